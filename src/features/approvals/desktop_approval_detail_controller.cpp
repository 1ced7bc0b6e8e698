/*
 * Supplies the inert defaults behind the virtual interface: queries answer false, an empty list or
 * no error, and operations finish without doing anything or emitting a change. A caller can
 * therefore await or read them without a special case for a workspace that has no approvals.
 */
#include "features/approvals/desktop_approval_detail_controller.h"

bool DesktopApprovalCommentGateway::isAvailable() const
{
    return false;
}

QList<DesktopApprovalComment> DesktopApprovalCommentGateway::comments() const
{
    return {};
}

bool DesktopApprovalCommentGateway::isLoading() const
{
    return false;
}

bool DesktopApprovalCommentGateway::isSubmitting() const
{
    return false;
}

std::optional<QString> DesktopApprovalCommentGateway::error() const
{
    return std::nullopt;
}

QCoro::Task<void> DesktopApprovalCommentGateway::refresh()
{
    // The bare co_return is what makes this body a coroutine. Without it the function would have
    // no task to return; with it the caller gets one that completes without waiting.
    co_return;
}

QCoro::Task<void> DesktopApprovalCommentGateway::send(QString)
{
    co_return;
}

QCoro::Task<void> DesktopApprovalCommentGateway::revoke(QString)
{
    co_return;
}

QCoro::Task<QStringList> DesktopApprovalCommentGateway::resolveAttachments(QStringList)
{
    co_return QStringList();
}

// The gateway is a QObject child of the controller, which deletes it, so comments() gives callers
// a non-null pointer that they must not delete or keep beyond the controller.
DesktopApprovalDetailController::DesktopApprovalDetailController(QObject *parent)
    : ChangeNotifier(parent)
    , m_comments(new DesktopApprovalCommentGateway(this))
{}

DesktopApprovalDetailController::~DesktopApprovalDetailController() = default;

QCoro::Task<void> DesktopApprovalDetailController::loadBusinessEntry(ApprovalDetailEntry)
{
    co_return;
}

QCoro::Task<void> DesktopApprovalDetailController::retryWorkflowHistory()
{
    co_return;
}

bool DesktopApprovalDetailController::isLoading() const
{
    return false;
}

bool DesktopApprovalDetailController::hasDetail() const
{
    return false;
}

QList<DesktopWorkflowTimelineNode> DesktopApprovalDetailController::workflowHistory() const
{
    return {};
}

std::optional<QString> DesktopApprovalDetailController::error() const
{
    return std::nullopt;
}

bool DesktopApprovalDetailController::isWorkflowHistoryLoading() const
{
    return false;
}

std::optional<QString> DesktopApprovalDetailController::workflowHistoryError() const
{
    return std::nullopt;
}

DesktopApprovalCommentGateway *DesktopApprovalDetailController::comments() const
{
    return m_comments;
}
