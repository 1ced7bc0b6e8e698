/*
 * Loads the dashboard and one project's ledger rows through two separate load states. A public
 * call stamps its load, tells the listeners and passes the stamp to a static coroutine, which
 * notifies again when the awaited load answers true. A ledger load reuses the query stored by the
 * last dashboard load, so the dashboard has to be loaded first for its filters to apply.
 */
#include "features/inventory/desktop_project_inventory_dashboard_controller.h"

DesktopProjectInventoryDashboardController::DesktopProjectInventoryDashboardController(
    std::shared_ptr<const DesktopProjectInventoryDashboardRepository> repository, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::move(repository))
{}

DesktopProjectInventoryDashboardController::~DesktopProjectInventoryDashboardController() = default;

const QList<DesktopProjectInventoryDashboardRow> &DesktopProjectInventoryDashboardController::ledgers() const
{
    // Gives the returned reference something lasting to point to while no rows are held.
    static const QList<DesktopProjectInventoryDashboardRow> none;
    return m_ledgers.value() ? *m_ledgers.value() : none;
}

QCoro::Task<void> DesktopProjectInventoryDashboardController::load(QueryParameters query)
{
    if (isDisposed()) {
        // The null pointer makes loadFor finish at once, so a caller can still await the task
        // after dispose and no request is sent.
        return loadFor(nullptr, m_repository, {}, 0);
    }
    // A ledger reply for the previous query no longer belongs to the dashboard shown.
    m_ledgers.clear();
    m_query = query;
    // Started before the listeners are told, so they already see the new load's state and the new
    // query.
    const quint64 stamp = m_result.start();
    notifyListeners();
    return loadFor(this, m_repository, std::move(query), stamp);
}

QCoro::Task<void> DesktopProjectInventoryDashboardController::loadFor(
    QPointer<DesktopProjectInventoryDashboardController> self,
    std::shared_ptr<const DesktopProjectInventoryDashboardRepository> repository, QueryParameters query,
    quint64 stamp)
{
    if (!self) {
        co_return;
    }
    // The callback owns copies of the repository pointer and the query, so it doesn't depend on
    // the controller's members.
    QCoro::Task<bool> read =
        self->m_result.await(self.data(), stamp, [repository, query] { return repository->load(query); });
    if (co_await std::move(read)) {
        self->notifyListeners();
    }
}

QCoro::Task<void> DesktopProjectInventoryDashboardController::loadLedgers(QString projectId)
{
    if (isDisposed()) {
        return loadLedgersFor(nullptr, m_repository, {}, {}, 0);
    }
    const quint64 stamp = m_ledgers.start();
    notifyListeners();
    // The stored query is copied into the coroutine, so a later dashboard load can't alter the
    // filters of this request.
    return loadLedgersFor(this, m_repository, std::move(projectId), m_query, stamp);
}

QCoro::Task<void> DesktopProjectInventoryDashboardController::loadLedgersFor(
    QPointer<DesktopProjectInventoryDashboardController> self,
    std::shared_ptr<const DesktopProjectInventoryDashboardRepository> repository, QString projectId,
    QueryParameters query, quint64 stamp)
{
    if (!self) {
        co_return;
    }
    QCoro::Task<bool> read = self->m_ledgers.await(
        self.data(), stamp, [repository, projectId, query] { return repository->ledgers(projectId, query); });
    if (co_await std::move(read)) {
        self->notifyListeners();
    }
}
