/*
 * Presents the stock summary and the stock ledger to the desktop pages on top of one inner page
 * controller, which holds the data and does the loading. Rows are converted to desktop records on
 * the way out, and the desktop filter is turned into the inner one on the way in. Changes of the
 * inner controller are passed on as this object's own notifications. The filter shown to the pages
 * is kept here, so it has to be changed through the methods of this class to stay in step with the
 * inner one.
 */
#include "features/inventory/desktop_inventory_controller.h"

#include "core/list/desktop_list_paging.h"

namespace {

// Operation and approval state are passed on as the codes the filter works out for itself; the
// other values are copied.
InventoryPageFilter pageFilterOf(const DesktopInventoryFilter &filter)
{
    InventoryPageFilter applied;
    applied.materialName = filter.materialName;
    applied.operationType = filter.operationCode();
    applied.approveStatus = filter.approvalCode();
    applied.beginTime = filter.beginTime;
    applied.endTime = filter.endTime;
    return applied;
}

} // namespace

DesktopInventoryController::DesktopInventoryController(std::shared_ptr<InventoryRepository> repository,
                                                       QObject *parent)
    : ChangeNotifier(parent)
    , m_inner(new InventoryPageController(std::move(repository), this))
    , m_filter(DesktopInventoryFilter::currentYear())
{
    // The inner controller is a child of this object and reports here; without this connection
    // listeners would not hear of finished loads.
    connect(m_inner, &ChangeNotifier::changed, this, &DesktopInventoryController::notifyListeners);
}

DesktopInventoryController::~DesktopInventoryController() = default;

// The records are built afresh at each call, so a caller that needs the list repeatedly should
// keep the result.
QList<DesktopInventorySummary> DesktopInventoryController::summaries() const
{
    QList<DesktopInventorySummary> rows;
    for (const InventorySummaryVo &row : m_inner->summaries()) {
        rows.append(DesktopInventorySummary::fromRoot(row));
    }
    return rows;
}

QList<DesktopInventoryLedger> DesktopInventoryController::ledgers() const
{
    QList<DesktopInventoryLedger> rows;
    for (const InventoryLedgerVo &row : m_inner->ledgers()) {
        rows.append(DesktopInventoryLedger::fromRoot(row));
    }
    return rows;
}

QCoro::Task<void> DesktopInventoryController::applyFilter(DesktopInventoryFilter filter, bool reload)
{
    if (isDisposed()) {
        // A task has to be returned even after disposal; this one comes from an empty filter
        // without a reload, and the stored filter stays as it was.
        return m_inner->applyFilter({}, false);
    }
    // Trimmed before it is stored, so the kept filter and the one sent agree. It is stored before
    // the inner call, so listeners notified during that call already see the new values.
    filter.materialName = filter.materialName.trimmed();
    m_filter = filter;
    return m_inner->applyFilter(pageFilterOf(filter), reload);
}

QCoro::Task<void> DesktopInventoryController::applyLedgerFilter(DesktopInventoryFilter filter)
{
    return applyThenLoadLedgers(this, std::move(filter));
}

// Static with a guarded pointer, because the controller may be destroyed while the coroutine
// waits. After an await, `self` must be tested again before it is used.
QCoro::Task<void> DesktopInventoryController::applyThenLoadLedgers(QPointer<DesktopInventoryController> self,
                                                                   DesktopInventoryFilter filter)
{
    if (!self || self->isDisposed()) {
        co_return;
    }
    // Applied without a reload, so that the ledger load below is the one request this method
    // starts itself.
    QCoro::Task<void> applied = self->applyFilter(std::move(filter), false);
    co_await std::move(applied);
    if (!self || self->isDisposed()) {
        co_return;
    }
    QCoro::Task<void> ledgers = self->m_inner->loadLedgers();
    co_await std::move(ledgers);
}

// The sort is set back before the filter is applied, so the reload that follows already runs in
// the default order. The inner controller is left alone once this one is disposed.
QCoro::Task<void> DesktopInventoryController::resetFilter()
{
    if (!isDisposed()) {
        m_inner->setLedgerSort(QStringLiteral("createTime"), DesktopListPaging::descending);
    }
    return applyFilter(DesktopInventoryFilter::currentYear());
}

// The same order as resetFilter(), but the load that follows is the ledger's alone.
QCoro::Task<void> DesktopInventoryController::resetLedgerFilter()
{
    if (!isDisposed()) {
        m_inner->setLedgerSort(QStringLiteral("createTime"), DesktopListPaging::descending);
    }
    return applyLedgerFilter(DesktopInventoryFilter::currentYear());
}

QCoro::Task<void> DesktopInventoryController::loadSummary(int page, int pageSize)
{
    return m_inner->loadSummary(page, pageSize);
}

QCoro::Task<void> DesktopInventoryController::loadLedgers(int page, int pageSize, QString sortColumn,
                                                          QString sortDirection)
{
    return m_inner->loadLedgers(page, pageSize, std::move(sortColumn), std::move(sortDirection));
}

QCoro::Task<void> DesktopInventoryController::changeStockPage(int page, int pageSize)
{
    return m_inner->changeSummaryPage(page, pageSize);
}

QCoro::Task<void> DesktopInventoryController::changeLedgerPage(int page, int pageSize)
{
    return m_inner->changeLedgerPage(page, pageSize);
}

QCoro::Task<void> DesktopInventoryController::sortLedgers(QString column, QString direction)
{
    return m_inner->sortLedgers(std::move(column), std::move(direction));
}

QCoro::Task<void> DesktopInventoryController::refresh()
{
    return m_inner->load();
}

QCoro::Task<void> DesktopInventoryController::refreshSummary()
{
    return m_inner->loadSummary();
}

QCoro::Task<void> DesktopInventoryController::refreshLedgers()
{
    return m_inner->loadLedgers();
}

namespace {

// Running requests and failures count as well as rows, so an empty list still holds something
// while it loads or shows an error.
template <typename List>
bool inventoryListHolds(const List *list)
{
    return !list->rows().isEmpty() || list->isLoading() || list->error().has_value();
}

} // namespace

bool DesktopInventoryController::holdsState() const
{
    return inventoryListHolds(summaryList()) || inventoryListHolds(ledgerList());
}

void DesktopInventoryController::suspend()
{
    if (isDisposed()) {
        return;
    }
    // Each list notifies as it lets go, and a listener may ask again: only a list holding something.
    if (inventoryListHolds(summaryList())) {
        summaryList()->applyQueryWithoutReload(summaryList()->query());
    }
    // Asked after the summary has let go, not beforehand, because its notification may have
    // changed the ledger list. Passing the list's own query back keeps paging and conditions for
    // the return.
    if (inventoryListHolds(ledgerList())) {
        ledgerList()->applyQueryWithoutReload(ledgerList()->query());
    }
}

void DesktopInventoryController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // The connection goes first, so notifications sent while the inner controller shuts down do
    // not reach listeners here. The base is disposed last, and the test above makes a second call
    // return at once.
    disconnect(m_inner, nullptr, this, nullptr);
    m_inner->dispose();
    ChangeNotifier::dispose();
}
