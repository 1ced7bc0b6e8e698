/*
 * Adds the amount summary and the cost type options to the shared list controller. The base calls
 * the overrides here: one starts the summary beside a page load, the others supply the row for a
 * shown detail and decide what may be removed. Both loads are coroutines that can resume late, so
 * each checks that its result still counts before it is stored or announced.
 */
#include "features/cost_entries/desktop_project_cost_entry_list_controller.h"

#include "core/errors.h"

#include <QtCore/QPointer>

// The base receives a function and not a finished query, so the clock is read whenever it asks for
// the default one.
DesktopProjectCostEntryListController::DesktopProjectCostEntryListController(
    std::shared_ptr<DesktopProjectCostEntryListRepository> repository, Clock now, QObject *parent)
    : DesktopProjectCostEntryListControllerBase(
          std::move(repository),
          [now = std::move(now)] { return DesktopProjectCostEntryListQuery::currentYear(now()); }, parent)
{}

DesktopProjectCostEntryListController::~DesktopProjectCostEntryListController() = default;

QString DesktopProjectCostEntryListController::summaryText() const
{
    return Traits::summaryTextOf(summary());
}

QCoro::Task<void> DesktopProjectCostEntryListController::loadCostTypeOptions()
{
    if (isDisposed()) {
        co_return;
    }
    QPointer<DesktopProjectCostEntryListController> self(this);
    // Held locally so the repository stays alive across the await even if the controller goes
    // away.
    const std::shared_ptr<DesktopProjectCostEntryListRepository> repository = this->repository();
    QList<CostEntryTypeOption> options;
    try {
        QCoro::Task<QList<CostEntryTypeOption>> load = repository->loadCostTypeOptions();
        options = co_await std::move(load);
    } catch (...) {
        // The filter simply offers no cost types then.
        options.clear();
    }
    // The pointer must be tested first: if the controller was destroyed during the await, calling
    // isDisposed() would touch a dead object.
    if (!self || isDisposed()) {
        co_return;
    }
    m_costTypeOptions = std::move(options);
    notifyListeners();
}

std::optional<DesktopProjectCostEntryListRow>
DesktopProjectCostEntryListController::rowOfShownDetail(const ProjectCostEntryBusinessDetailVo &detail) const
{
    const QString id = detail.costEntryId.value_or(QString()).trimmed();
    if (std::optional<DesktopProjectCostEntryListRow> row = rowWithId(id)) {
        return row;
    }
    // The entry is not among the rows at hand, so one is built from the detail; row fields not set
    // here keep their defaults.
    DesktopProjectCostEntryListRow row;
    row.costEntryId = id;
    row.entryType = detail.entryType;
    row.projectNameSnapshot = detail.projectNameSnapshot;
    row.costType = detail.costType;
    row.costTypeName = detail.costTypeName;
    row.costDate = detail.costDate;
    row.costAmount = detail.costAmount;
    row.paymentMethod = detail.paymentMethod;
    row.payeeName = detail.payeeName;
    row.supplierName = detail.supplierName;
    row.createByName = detail.createByName;
    row.approveStatus = detail.approveStatus;
    row.paymentStatus = detail.paymentStatus;
    return row;
}

bool DesktopProjectCostEntryListController::isRemovable(const DesktopProjectCostEntryListRow &row) const
{
    return !row.isLockedCreditEntry();
}

QCoro::Task<void> DesktopProjectCostEntryListController::loadAlongside()
{
    // The page load has just taken its stamp; the summary of the same query counts only under it, and
    // the last total stays shown meanwhile.
    const quint64 page = listStamp().latest();
    // Two stamps guard the result: this one belongs to the summary, while `page` ties it to the
    // page load. Once a newer page load has taken a stamp, the older one is no longer current.
    const quint64 stamp = m_summary.start(true);
    notifyListeners();
    const std::shared_ptr<DesktopProjectCostEntryListRepository> repository = this->repository();
    // A copy, so a query changed while the read is under way does not alter what was asked.
    const DesktopProjectCostEntryListQuery applied = query();
    QCoro::Task<bool> read = m_summary.await(
        this, stamp, [repository, applied] { return repository->loadSummary(applied); },
        [this, page] { return listStamp().isCurrent(page); });
    if (co_await std::move(read)) {
        notifyListeners();
    }
}
