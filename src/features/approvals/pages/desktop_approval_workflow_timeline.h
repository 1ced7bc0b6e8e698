#pragma once

#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_comment_composer.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopApprovalCommentTimelineItem;
class QVBoxLayout;

// What a timeline shows; the embedder gives it anew whenever its facade changes.
struct DesktopApprovalWorkflowTimelineInputs
{
    // In the facade's order.
    QList<DesktopApprovalWorkflowRecord> records;
    QList<DesktopApprovalComment> comments;
    bool commentsLoading = false;
    bool commentSubmitting = false;
    std::optional<QString> commentsError;
    std::function<void()> onRetryComments;
    DesktopApprovalCommentSend onSendComment;
    DesktopApprovalCommentRevoke onRevokeComment;
    DesktopApprovalAttachmentResolver onResolveAttachments;
    // Whether "发表评论" is offered.
    bool showComposer = true;
    // Where the composer picks and uploads files.
    DesktopApprovalCommentComposerServices composerServices;

    // Comments take part only when all three comment functions are given.
    bool commentsEnabled() const;

    // As every embedder builds it: the facade's records and, only while its comment gateway is
    // available, the gateway's comments, flags and functions.
    static DesktopApprovalWorkflowTimelineInputs fromFacade(DesktopApprovalDetailController *facade,
                                                            bool showComposer = true);
};

// One entry of the merged timeline.
struct DesktopApprovalTimelineEntry
{
    enum class Kind
    {
        record,
        comment
    };
    Kind kind = Kind::record;
    // Records count from 0 in their order, comments on from the number of records.
    qsizetype index = 0;
    // "record:" and the index, or "comment:" and the comment id.
    QString key;
    friend bool operator==(const DesktopApprovalTimelineEntry &,
                           const DesktopApprovalTimelineEntry &) = default;
};

// The workflow history of one approval and its comments as one timeline ordered by time, with the
// "发表评论" button, revoking of own comments and their attachments. Holds no state of its own beyond
// the comment rows, which it keeps per comment id across updates.
class DesktopApprovalWorkflowTimeline final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalWorkflowTimeline)

public:
    explicit DesktopApprovalWorkflowTimeline(DesktopApprovalWorkflowTimelineInputs inputs,
                                             QWidget *parent = nullptr);
    ~DesktopApprovalWorkflowTimeline() override;

    void setInputs(DesktopApprovalWorkflowTimelineInputs inputs);
    const DesktopApprovalWorkflowTimelineInputs &inputs() const { return m_inputs; }

    // Records, and comments when enabled, sorted by time: timed entries first, earliest first (equal
    // times keep their order); untimed ones after them by index.
    static QList<DesktopApprovalTimelineEntry>
    orderedEntries(const QList<DesktopApprovalWorkflowRecord> &records,
                   const QList<DesktopApprovalComment> &comments, bool commentsEnabled);
    // The time an entry sorts by: trimmed, the first blank as "T", read as an ISO date-time.
    static std::optional<QDateTime> entryTime(const QString &text);

    // The keys of the entries shown, top to bottom.
    const QStringList &shownKeys() const { return m_shownKeys; }
    // While the comments load for the first time: the records alone and a progress bar.
    bool isShowingLoadingView() const { return m_loadingView; }
    DesktopApprovalCommentTimelineItem *commentRow(const QString &commentId) const;

private:
    void rebuild();
    QWidget *buildRecordEntry(const DesktopApprovalWorkflowRecord &record, qsizetype index, bool last);
    QWidget *buildCommentEntry(const DesktopApprovalComment &comment, bool last);
    QWidget *buildErrorRow();
    QWidget *buildComposerButton();
    void retire(QWidget *widget);
    static QCoro::Task<void> compose(QPointer<DesktopApprovalWorkflowTimeline> self,
                                     DesktopApprovalCommentSend send,
                                     DesktopApprovalCommentComposerServices services);
    static QCoro::Task<void> revoke(QPointer<DesktopApprovalWorkflowTimeline> self,
                                    DesktopApprovalComment comment, DesktopApprovalCommentRevoke revoke);

    DesktopApprovalWorkflowTimelineInputs m_inputs;
    QVBoxLayout *m_layout;
    QList<QPointer<QWidget>> m_parts;
    QHash<QString, QPointer<DesktopApprovalCommentTimelineItem>> m_rows;
    QStringList m_shownKeys;
    bool m_loadingView = false;
};
