#pragma once

#include "core/files/desktop_file_choosers.h"
#include "core/files/upload_pending_attachments.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class DesktopAttachmentQueue;
class DesktopFormField;
class DesktopModalDialog;
class DesktopModalRoute;
class DesktopTextInput;

// One attachment of the dialog: its own id and where its upload stands.
struct DesktopApprovalActionAttachment
{
    QString id;
    UploadResult upload;
};

struct DesktopApprovalActionDialogOptions
{
    // The system's open dialog unless told (tests pick without one).
    DesktopFileChooser chooser = systemFileChooser();
    // The object store of the management realm when empty.
    AttachmentUploader upload;
    // When set, the action is sent only while the facade still shows this task: a quick action never
    // lands on a task the facade loaded in the meantime.
    std::optional<QString> taskId;
    // The frame's title, when the host names what is approved ("同意报销申请"); the dialog's own otherwise.
    QString title = {};
    // The opinion alone, for a host whose dialog asks nothing more: one field whose hint says what to
    // write ("审批意见（可选）", "请填写驳回原因"), no attachments and no note above it; a rejection
    // without a reason closes the dialog and sends nothing.
    bool opinionOnly = false;
};

// Approves or rejects the task the facade has loaded, with an opinion and attachments that are
// uploaded only on confirm. It closes itself only when the action was accepted; a refusal stays in the
// dialog with the opinion and the attachments already uploaded, and nothing closes it while it submits.
// This widget is the form inside the kit's modal frame (frame()).
class DesktopApprovalActionDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalActionDialog)

public:
    using Options = DesktopApprovalActionDialogOptions;

    // The modal frame holding a new dialog; the route is closed with true when the action was
    // accepted and with false when cancelled.
    static DesktopModalDialog *build(DesktopModalRoute *route, DesktopApprovalDetailController *facade,
                                     bool approve, Options options = {});
    // Shows the dialog over the context's window: true when accepted, false when cancelled.
    static QCoro::Task<bool> show(QWidget *context, DesktopApprovalDetailController *facade, bool approve,
                                  Options options = {});

    static QString statusLabel(const UploadResult &upload);

    bool isApprove() const { return m_approve; }
    bool isSubmitting() const { return m_submitting; }
    const QList<DesktopApprovalActionAttachment> &attachments() const { return m_attachments; }
    const std::optional<QString> &opinionError() const { return m_opinionError; }
    const std::optional<QString> &attachmentError() const { return m_attachmentError; }
    DesktopModalDialog *frame() const { return m_frame; }
    DesktopTextInput *opinionInput() const { return m_opinion; }
    DesktopAttachmentQueue *attachmentQueue() const { return m_queue; }

    // The pick area, the rows' remove and the confirm button, as the user runs them.
    void pick();
    void remove(const QString &id);
    void submit();

private:
    // The action with the opinion, its attachments uploaded first.
    void send(const QString &opinion);
    DesktopApprovalActionDialog(DesktopModalRoute *route, DesktopApprovalDetailController *facade,
                                bool approve, Options options, DesktopModalDialog *frame);

    bool isOpen() const;
    void refresh();
    void takeProgress(const QList<UploadResult> &entries);
    void failAttachments(std::exception_ptr failure);
    void refuse(const QString &message);
    static QCoro::Task<void> runPick(QPointer<DesktopApprovalActionDialog> self);
    static QCoro::Task<void> runSubmit(QPointer<DesktopApprovalActionDialog> self, QString opinion);
    // Asks before sending again an action whose last answer never came, then sends it when told to.
    static QCoro::Task<void> askThenSend(QPointer<DesktopApprovalActionDialog> self, QString opinion);

    QPointer<DesktopModalRoute> m_route;
    QPointer<DesktopApprovalDetailController> m_facade;
    bool m_approve;
    Options m_options;
    std::optional<DesktopFilePicker> m_picker;
    std::optional<DesktopApprovalActionAttachmentPreparer> m_preparer;
    QList<DesktopApprovalActionAttachment> m_attachments;
    int m_nextAttachment = 0;
    bool m_submitting = false;
    bool m_picking = false;
    std::optional<QString> m_opinionError;
    std::optional<QString> m_attachmentError;

    DesktopModalDialog *m_frame;
    DesktopTextInput *m_opinion;
    DesktopFormField *m_opinionField;
    DesktopAttachmentQueue *m_queue;
    DesktopFormField *m_attachmentField;
};
