#pragma once

#include "features/workers/worker_management_gateways.h"
#include "features/workers/worker_management_list_controller.h"

#include <QCoro/QCoroTask>

#include <memory>

using WorkerManagementMemberListController =
    WorkerManagementListController<WorkerManagementMember, WorkerManagementMemberQuery>;

// One member list (the entry audit's or the profiles'), its form options and its actions.
class WorkerManagementMemberController final : public WorkerManagementMemberListController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerManagementMemberController)

public:
    // The query starts at page 1; the factory routes over the management client without a gateway.
    explicit WorkerManagementMemberController(
        WorkerManagementMemberQuery query,
        std::shared_ptr<const WorkerManagementMemberGateway> gateway = nullptr, QObject *parent = nullptr);
    ~WorkerManagementMemberController() override;

    const std::shared_ptr<const WorkerManagementMemberGateway> &gateway() const { return m_gateway; }
    const AppLoadState<WorkerManagementMemberOptions> &optionsState() const { return m_options; }

    // The three dictionaries and the first project page together; nothing while they load, and a
    // failure keeps the options read before.
    QCoro::Task<void> loadOptions();
    // One page of 50 selectable projects; failures reach the caller.
    QCoro::Task<QList<WorkerManagementProjectOption>> loadProjectPage(QString keyword, int page) const;

    // True when the action was done and the list read again.
    QCoro::Task<bool> auditMember(WorkerManagementMemberAuditRequest request);
    QCoro::Task<bool> leaveMember(WorkerManagementMemberLeaveRequest request);
    QCoro::Task<bool> updateMemberProfile(WorkerManagementMemberProfileRequest request);

protected:
    QString idOf(const WorkerManagementMember &row) const override { return row.memberId; }
    QCoro::Task<Page> readPage(WorkerManagementMemberQuery query) override;

private:
    static QCoro::Task<void> runOptionsLoad(QPointer<WorkerManagementMemberController> self,
                                            std::shared_ptr<const WorkerManagementMemberGateway> gateway);

    std::shared_ptr<const WorkerManagementMemberGateway> m_gateway;
    AppLoadState<WorkerManagementMemberOptions> m_options;
};
