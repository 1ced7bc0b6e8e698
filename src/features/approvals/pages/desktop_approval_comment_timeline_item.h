#pragma once

#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_comment_composer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopPdfPreviewLoader;
class QVBoxLayout;

// One comment in the workflow timeline: who wrote it and when, its text (or that it was revoked), its
// attachments behind a button that loads them on first expansion, and the revoke button where the
// comment may be revoked. The timeline keeps a row per comment id, so a row shown again after the
// comments were reloaded keeps its expanded list and what it loaded.
class DesktopApprovalCommentTimelineItem final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalCommentTimelineItem)

public:
    // Without a revoke action there is no revoke button; without a PDF loader the row makes its own
    // over the shared PDF file loader.
    DesktopApprovalCommentTimelineItem(DesktopApprovalComment comment, bool busy,
                                       std::function<void()> onRevoke,
                                       DesktopApprovalAttachmentResolver resolveAttachments,
                                       std::shared_ptr<const DesktopPdfPreviewLoader> pdfLoader = {},
                                       QWidget *parent = nullptr);
    ~DesktopApprovalCommentTimelineItem() override;

    // The same comment as it stands now; what the row loaded and whether it is expanded stay.
    void update(DesktopApprovalComment comment, bool busy, std::function<void()> onRevoke,
                DesktopApprovalAttachmentResolver resolveAttachments);

    const DesktopApprovalComment &comment() const { return m_comment; }
    bool isExpanded() const { return m_expanded; }
    bool isAttachmentsLoading() const { return m_attachmentsLoading; }
    const QList<DesktopApprovalCommentAttachment> &attachments() const { return m_attachments; }
    const std::optional<QString> &attachmentsError() const { return m_attachmentsError; }

    // "我" for the user's own comment, else the author's name, "有人" without one.
    static QString authorLabel(const DesktopApprovalComment &comment);

private:
    void rebuild();
    QWidget *buildAttachmentList();
    void toggleAttachments();
    void startAttachmentLoad();
    static QCoro::Task<void> loadAttachments(QPointer<DesktopApprovalCommentTimelineItem> self,
                                             DesktopApprovalAttachmentResolver resolve, QString commentId);

    DesktopApprovalComment m_comment;
    bool m_busy = false;
    std::function<void()> m_onRevoke;
    DesktopApprovalAttachmentResolver m_resolveAttachments;
    std::shared_ptr<const DesktopPdfPreviewLoader> m_pdfLoader;
    bool m_expanded = false;
    bool m_attachmentsLoading = false;
    QList<DesktopApprovalCommentAttachment> m_attachments;
    std::optional<QString> m_attachmentsError;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
};
