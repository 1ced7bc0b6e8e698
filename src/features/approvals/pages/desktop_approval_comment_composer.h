#pragma once

#include "core/files/desktop_file_choosers.h"
#include "core/files/upload_pending_attachments.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QWidget;

// What the comment pieces call instead of the service: the comment gateway's send, revoke and
// attachment look-up, bound by whoever embeds them.
using DesktopApprovalCommentSend =
    std::function<QCoro::Task<DesktopApprovalCommentResult>(QString content, QStringList attachmentIds)>;
using DesktopApprovalCommentRevoke =
    std::function<QCoro::Task<DesktopApprovalCommentResult>(QString commentId)>;
using DesktopApprovalAttachmentResolver =
    std::function<QCoro::Task<DesktopApprovalCommentAttachmentResult>(QString commentId)>;

// Where the composer picks and uploads its files.
struct DesktopApprovalCommentComposerServices
{
    // The system's open dialog when empty.
    DesktopFileChooser chooser;
    // The object store of the management realm when empty.
    AttachmentUploader upload;
};

// The two dialogs of the comments: publishing one, with attachments that upload as soon as they are
// picked, and the question before revoking one.
class DesktopApprovalCommentComposer final
{
public:
    DesktopApprovalCommentComposer() = delete;

    // True once a comment was published; false when the dialog was closed without one.
    static QCoro::Task<bool> show(QWidget *context, DesktopApprovalCommentSend send,
                                  DesktopApprovalCommentComposerServices services = {});
    // True once the comment was revoked. A click beside the dialog never closes it.
    static QCoro::Task<bool> confirmRevoke(QWidget *context, DesktopApprovalComment comment,
                                           DesktopApprovalCommentRevoke revoke);
};
