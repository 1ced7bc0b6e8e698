/*
 * Loads the worker management menu and keeps its load state for listeners. load() marks the state
 * as loading and hands over to run(), which awaits the gateway and stores failure, empty or
 * content. Earlier items stay available during a reload and after a failed one.
 */
#include "features/workers/worker_management_console_controller.h"

#include "core/async/completed_task.h"
#include "features/workers/worker_management_repository.h"

#include <QtCore/QPointer>

WorkerManagementConsoleController::WorkerManagementConsoleController(
    std::shared_ptr<const WorkerManagementGateway> gateway, QObject *parent)
    : ChangeNotifier(parent)
    , m_gateway(gateway ? std::move(gateway) : std::make_shared<WorkerManagementRepository>())
{}

WorkerManagementConsoleController::~WorkerManagementConsoleController() = default;

QList<WorkerManagementMenuItem> WorkerManagementConsoleController::visibleItems() const
{
    QList<WorkerManagementMenuItem> visible;
    if (!m_menu.data) {
        return visible;
    }
    // Keeps the order of the loaded items and drops those that are disabled or not known.
    for (const WorkerManagementMenuItem &item : *m_menu.data) {
        if (item.enabled && item.isKnown()) {
            visible.append(item);
        }
    }
    return visible;
}

QCoro::Task<void> WorkerManagementConsoleController::load()
{
    // A second call during a load sends nothing, and its task is already complete: awaiting it
    // does not wait for the running load.
    if (isDisposed() || m_menu.isLoading()) {
        return completedTask();
    }
    // Set before listeners are told, so a listener that calls load() again meets the guard above.
    m_menu = AppLoadState<QList<WorkerManagementMenuItem>>::loading(m_menu.data);
    notifyListeners();
    return run(this, m_gateway);
}

QCoro::Task<void>
WorkerManagementConsoleController::run(QPointer<WorkerManagementConsoleController> self,
                                       std::shared_ptr<const WorkerManagementGateway> gateway)
{
    std::exception_ptr failure;
    QList<WorkerManagementMenuItem> items;
    try {
        items = co_await gateway->getConsoleMenuItems();
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller may have been destroyed or disposed during the await. Both outcomes pass this
    // check before any state is touched, which is why the exception is stored first.
    if (!self || self->isDisposed()) {
        co_return;
    }
    if (failure) {
        self->m_menu = AppLoadState<QList<WorkerManagementMenuItem>>::failure(AppError::from(failure),
                                                                              self->m_menu.data);
    } else if (items.isEmpty()) {
        self->m_menu = AppLoadState<QList<WorkerManagementMenuItem>>::empty();
    } else {
        self->m_menu = AppLoadState<QList<WorkerManagementMenuItem>>::content(std::move(items));
    }
    self->notifyListeners();
}
