/*
 * Coordinates the stock summary and the stock ledger for one destination. Each list controller
 * owns its rows, query, paging and errors; this class keeps no copies, so its getters read
 * straight through. Commands build a changed query from the one currently held and hand it to the
 * list concerned, and only load and applyFilter act on both. Changes of either list are passed on
 * to this object's listeners until dispose shuts all three down.
 */
#include "features/inventory/inventory_page_controller.h"

#include "core/list/desktop_list_paging.h"

// The repository member is declared before the lists and so is initialised first; the lists must
// take m_repository, as the parameter may already have been moved from. Both lists are children of
// this object, which deletes them.
InventoryPageController::InventoryPageController(std::shared_ptr<InventoryRepository> repository,
                                                 QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<InventoryRepository>())
    , m_summary(new DesktopInventorySummaryListController(m_repository, this))
    , m_ledger(new DesktopInventoryLedgerListController(m_repository, this))
{
    connect(m_summary, &ChangeNotifier::changed, this, &InventoryPageController::notifyListeners);
    connect(m_ledger, &ChangeNotifier::changed, this, &InventoryPageController::notifyListeners);
}

InventoryPageController::~InventoryPageController() = default;

QList<InventorySummaryVo> InventoryPageController::summaries() const
{
    return m_summary->rows();
}

QList<InventoryLedgerVo> InventoryPageController::ledgers() const
{
    return m_ledger->rows();
}

bool InventoryPageController::isLoadingSummary() const
{
    return m_summary->isLoading();
}

bool InventoryPageController::isLoadingLedgers() const
{
    return m_ledger->isLoading();
}

std::optional<QString> InventoryPageController::summaryError() const
{
    return m_summary->error();
}

std::optional<QString> InventoryPageController::ledgerError() const
{
    return m_ledger->error();
}

int InventoryPageController::stockPage() const
{
    return m_summary->pageNum();
}

int InventoryPageController::stockSize() const
{
    return m_summary->pageSize();
}

qint64 InventoryPageController::summaryTotal() const
{
    return m_summary->total();
}

int InventoryPageController::ledgerPage() const
{
    return m_ledger->pageNum();
}

int InventoryPageController::ledgerSize() const
{
    return m_ledger->pageSize();
}

qint64 InventoryPageController::ledgerTotal() const
{
    return m_ledger->total();
}

// The filter getters read the ledger's query because it holds the whole filter, whereas the
// summary takes only the material name. applyFilter keeps the name equal in both.
QString InventoryPageController::materialName() const
{
    return m_ledger->query().materialName;
}

QString InventoryPageController::operationType() const
{
    return m_ledger->query().operationType;
}

QString InventoryPageController::approveStatus() const
{
    return m_ledger->query().approveStatus;
}

std::optional<QString> InventoryPageController::beginTime() const
{
    return m_ledger->query().beginTime;
}

std::optional<QString> InventoryPageController::endTime() const
{
    return m_ledger->query().endTime;
}

QString InventoryPageController::sortColumn() const
{
    return m_ledger->sortColumn();
}

QString InventoryPageController::sortDirection() const
{
    return m_ledger->sortDirection();
}

QCoro::Task<void> InventoryPageController::load()
{
    return loadBoth(this);
}

// Static with a guarded pointer, so the coroutine does not depend on this object staying alive;
// self is not used after the two loads have started.
QCoro::Task<void> InventoryPageController::loadBoth(QPointer<InventoryPageController> self)
{
    if (!self || self->isDisposed()) {
        co_return;
    }
    // Tasks start at once, so both lists are read side by side.
    QCoro::Task<void> summary = self->m_summary->load();
    // Must be started before the first co_await, or the ledger would wait for the summary to
    // finish.
    QCoro::Task<void> ledger = self->m_ledger->load();
    co_await summary;
    co_await ledger;
}

QCoro::Task<void> InventoryPageController::loadSummary()
{
    return m_summary->load();
}

QCoro::Task<void> InventoryPageController::loadLedgers()
{
    return m_ledger->load();
}

QCoro::Task<void> InventoryPageController::loadSummary(int page, int pageSize)
{
    // Starts from the query in force, so the material name survives the change of page and size.
    return m_summary->applyQuery(DesktopListPaging::atPage(m_summary->query(), page, pageSize));
}

QCoro::Task<void> InventoryPageController::loadLedgers(int page, int pageSize, QString sortColumn,
                                                       QString sortDirection)
{
    InventoryLedgerQuery query = DesktopListPaging::atPage(m_ledger->query(), page, pageSize);
    // The sort is set directly and not through withOrderBy, which would reset the restored page to
    // 1.
    query.orderByColumn = std::move(sortColumn);
    query.isAsc = std::move(sortDirection);
    return m_ledger->applyQuery(std::move(query));
}

QCoro::Task<void> InventoryPageController::applyFilter(InventoryPageFilter filter, bool reload)
{
    if (isDisposed()) {
        co_return;
    }
    // Both start from their current queries, so page size and the ledger's sort outlast a new
    // filter.
    InventorySummaryQuery summary = m_summary->query().withPage(1);
    summary.materialName = filter.materialName.trimmed();
    InventoryLedgerQuery ledger = m_ledger->query().withPage(1);
    // Trimmed once and shared, so the two lists cannot differ in the name they search for.
    ledger.materialName = summary.materialName;
    ledger.operationType = std::move(filter.operationType);
    ledger.approveStatus = std::move(filter.approveStatus);
    ledger.beginTime = std::move(filter.beginTime);
    ledger.endTime = std::move(filter.endTime);
    // Both queries are in place before any load starts, so neither list is requested with the old
    // filter.
    m_summary->applyQueryWithoutReload(std::move(summary));
    m_ledger->applyQueryWithoutReload(std::move(ledger));
    if (reload) {
        // Nothing of this object is touched once the loads are under way.
        co_await load();
    }
}

QCoro::Task<void> InventoryPageController::changeSummaryPage(int page, int pageSize)
{
    // With a new size the old page number points at other rows: page 5 at 10 per page starts at
    // row 41, but at 20 per page at row 81. Hence page 1 unless the size is unchanged.
    return m_summary->changePage(pageSize == m_summary->pageSize() ? page : 1, pageSize);
}

QCoro::Task<void> InventoryPageController::changeLedgerPage(int page, int pageSize)
{
    return m_ledger->changePage(pageSize == m_ledger->pageSize() ? page : 1, pageSize);
}

QCoro::Task<void> InventoryPageController::sortLedgers(QString column, QString direction)
{
    return m_ledger->applyQuery(m_ledger->query().withOrderBy(column, direction));
}

// Also puts the ledger back to page 1, through withOrderBy, but starts no request.
void InventoryPageController::setLedgerSort(const QString &column, const QString &direction)
{
    m_ledger->applyQueryWithoutReload(m_ledger->query().withOrderBy(column, direction));
}

void InventoryPageController::dispose()
{
    // Makes a second call harmless; the lists are disposed before the base class.
    if (isDisposed()) {
        return;
    }
    m_summary->dispose();
    m_ledger->dispose();
    ChangeNotifier::dispose();
}
