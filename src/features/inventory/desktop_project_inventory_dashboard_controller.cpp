#include "features/inventory/desktop_project_inventory_dashboard_controller.h"

#include "core/errors.h"

#include <exception>

DesktopProjectInventoryDashboardController::DesktopProjectInventoryDashboardController(
    std::shared_ptr<const DesktopProjectInventoryDashboardRepository> repository, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::move(repository))
{}

DesktopProjectInventoryDashboardController::~DesktopProjectInventoryDashboardController() = default;

QCoro::Task<void> DesktopProjectInventoryDashboardController::load(QueryParameters query)
{
    if (isDisposed()) {
        return loadFor(nullptr, m_repository, {}, 0);
    }
    const quint64 stamp = m_dashboardStamp.next();
    // A ledger reply for the previous query no longer belongs to the dashboard shown.
    m_ledgersStamp.invalidate();
    m_ledgers.clear();
    m_isLoadingLedgers = false;
    m_ledgersError.reset();
    m_query = query;
    m_result.reset();
    m_isLoading = true;
    m_error.reset();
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
    std::optional<DesktopProjectInventoryDashboardResult> result;
    std::exception_ptr failure;
    try {
        result = co_await repository->load(std::move(query));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->isDisposed() || !self->m_dashboardStamp.isCurrent(stamp)) {
        co_return;
    }
    if (failure) {
        self->m_error = failureListText(failure);
    } else {
        self->m_result = std::move(result);
    }
    self->m_isLoading = false;
    self->notifyListeners();
}

QCoro::Task<void> DesktopProjectInventoryDashboardController::loadLedgers(QString projectId)
{
    if (isDisposed()) {
        return loadLedgersFor(nullptr, m_repository, {}, {}, 0);
    }
    const quint64 stamp = m_ledgersStamp.next();
    m_ledgers.clear();
    m_isLoadingLedgers = true;
    m_ledgersError.reset();
    notifyListeners();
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
    QList<DesktopProjectInventoryDashboardRow> rows;
    std::exception_ptr failure;
    try {
        rows = co_await repository->ledgers(std::move(projectId), std::move(query));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->isDisposed() || !self->m_ledgersStamp.isCurrent(stamp)) {
        co_return;
    }
    if (failure) {
        self->m_ledgersError = failureListText(failure);
    } else {
        self->m_ledgers = std::move(rows);
    }
    self->m_isLoadingLedgers = false;
    self->notifyListeners();
}

void DesktopProjectInventoryDashboardController::dispose()
{
    m_dashboardStamp.invalidate();
    m_ledgersStamp.invalidate();
    ChangeNotifier::dispose();
}
