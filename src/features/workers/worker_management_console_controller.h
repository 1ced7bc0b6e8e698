#pragma once

#include "core/change_notifier.h"
#include "core/state/app_load_state.h"
#include "features/workers/worker_management_gateways.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

#include <memory>

// The worker console menu: which worker areas the signed-in user has.
class WorkerManagementConsoleController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerManagementConsoleController)

public:
    // The factory routes over the management client without a gateway.
    explicit WorkerManagementConsoleController(
        std::shared_ptr<const WorkerManagementGateway> gateway = nullptr, QObject *parent = nullptr);
    ~WorkerManagementConsoleController() override;

    const AppLoadState<QList<WorkerManagementMenuItem>> &menuState() const { return m_menu; }
    // The enabled items of a known kind, in the service's order; kept while a reload runs or failed.
    QList<WorkerManagementMenuItem> visibleItems() const;

    // Nothing while a load runs; an empty menu ends empty, a failure keeps the items read before.
    QCoro::Task<void> load();

private:
    static QCoro::Task<void> run(QPointer<WorkerManagementConsoleController> self,
                                 std::shared_ptr<const WorkerManagementGateway> gateway);

    std::shared_ptr<const WorkerManagementGateway> m_gateway;
    AppLoadState<QList<WorkerManagementMenuItem>> m_menu;
};
