#pragma once

#include "core/change_notifier.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "kit/timeline/desktop_workflow_timeline_node.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

// One comment on a workflow.
struct DesktopApprovalComment
{
    QString id;
    QString author;
    QString time;
    QString text;
    bool revocable = false;

    friend bool operator==(const DesktopApprovalComment &, const DesktopApprovalComment &) = default;
};

// The comments of the loaded workflow. This base is the gateway of a detail that takes no comments:
// never available, no comments, every flag false and every operation a no-op.
class DesktopApprovalCommentGateway : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalCommentGateway)

public:
    using ChangeNotifier::ChangeNotifier;

    virtual bool isAvailable() const;
    virtual QList<DesktopApprovalComment> comments() const;
    virtual bool isLoading() const;
    virtual bool isSubmitting() const;
    virtual std::optional<QString> error() const;
    virtual QCoro::Task<void> refresh();
    virtual QCoro::Task<void> send(QString text);
    virtual QCoro::Task<void> revoke(QString commentId);
    // The attachment ids of a comment as addresses that can be opened.
    virtual QCoro::Task<QStringList> resolveAttachments(QStringList attachmentIds);
};

// The approval section of a business record: the workflow history of the record's approval and its
// comments. This base is the controller of a workspace without the approval subsystem: nothing is
// ever loaded and no comment can be made; loading completes at once.
class DesktopApprovalDetailController : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalDetailController)

public:
    explicit DesktopApprovalDetailController(QObject *parent = nullptr);
    ~DesktopApprovalDetailController() override;

    virtual QCoro::Task<void> loadBusinessEntry(ApprovalDetailEntry entry);
    virtual QCoro::Task<void> retryWorkflowHistory();
    virtual bool isLoading() const;
    virtual bool hasDetail() const;
    // The history nodes of the loaded detail, oldest first.
    virtual QList<DesktopWorkflowTimelineNode> workflowHistory() const;
    // The controller's own error, else that of the load underneath.
    virtual std::optional<QString> error() const;
    virtual bool isWorkflowHistoryLoading() const;
    virtual std::optional<QString> workflowHistoryError() const;
    virtual DesktopApprovalCommentGateway *comments() const;

private:
    DesktopApprovalCommentGateway *m_comments;
};
