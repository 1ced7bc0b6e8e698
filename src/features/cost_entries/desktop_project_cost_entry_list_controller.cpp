#include "features/cost_entries/desktop_project_cost_entry_list_controller.h"

#include "core/errors.h"

#include <QtCore/QPointer>

namespace {

DesktopListSortRule costEntrySortRule()
{
    DesktopListSortRule rule;
    rule.columns = DesktopProjectCostEntryListController::sortableColumns();
    // Without a column the service's own order applies.
    rule.defaultColumn = QString();
    rule.defaultDirection = QString();
    rule.unknownColumnText = QStringLiteral("不支持的成本录入排序字段");
    rule.cyclesThroughUnsorted = true;
    rule.clearsDetail = true;
    return rule;
}

} // namespace

DesktopProjectCostEntryListController::DesktopProjectCostEntryListController(
    std::shared_ptr<DesktopProjectCostEntryListRepository> repository, Clock now, QObject *parent)
    : DesktopProjectCostEntryListControllerBase(DesktopProjectCostEntryListQuery::currentYear(now()),
                                                costEntrySortRule(), parent)
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<DesktopProjectCostEntryListRepository>())
    , m_now(std::move(now))
{}

DesktopProjectCostEntryListController::~DesktopProjectCostEntryListController() = default;

const QStringList &DesktopProjectCostEntryListController::sortableColumns()
{
    static const QStringList columns{
        QStringLiteral("entryType"),     QStringLiteral("projectNameSnapshot"),
        QStringLiteral("costType"),      QStringLiteral("costDate"),
        QStringLiteral("costAmount"),    QStringLiteral("paymentMethod"),
        QStringLiteral("approveStatus"),
    };
    return columns;
}

QString DesktopProjectCostEntryListController::summaryText() const
{
    return m_summary.toFixed2();
}

QCoro::Task<void> DesktopProjectCostEntryListController::toggleSort(QString column)
{
    return setOrderBy(std::move(column));
}

QCoro::Task<void> DesktopProjectCostEntryListController::loadCostTypeOptions()
{
    if (isDisposed()) {
        co_return;
    }
    QPointer<DesktopProjectCostEntryListController> self(this);
    const std::shared_ptr<DesktopProjectCostEntryListRepository> repository = m_repository;
    QList<CostEntryTypeOption> options;
    try {
        QCoro::Task<QList<CostEntryTypeOption>> load = repository->loadCostTypeOptions();
        options = co_await std::move(load);
    } catch (...) {
        // The filter simply offers no cost types then.
        options.clear();
    }
    if (!self || isDisposed()) {
        co_return;
    }
    m_costTypeOptions = std::move(options);
    notifyListeners();
}

QCoro::Task<DesktopProjectCostEntryListController::Result>
DesktopProjectCostEntryListController::fetchPage(DesktopProjectCostEntryListQuery query)
{
    const std::shared_ptr<DesktopProjectCostEntryListRepository> repository = m_repository;
    DesktopProjectCostEntryListResult page = co_await repository->loadPage(std::move(query));
    co_return Result{std::move(page.rows), page.total};
}

QCoro::Task<ProjectCostEntryBusinessDetailVo> DesktopProjectCostEntryListController::fetchDetail(QString id)
{
    return m_repository->loadDetail(std::move(id));
}

QCoro::Task<void> DesktopProjectCostEntryListController::fetchRemoval(QStringList ids, bool single)
{
    return single ? m_repository->remove(ids.front()) : m_repository->removeMany(std::move(ids));
}

QString DesktopProjectCostEntryListController::idOf(const DesktopProjectCostEntryListRow &row) const
{
    return row.costEntryId;
}

QString
DesktopProjectCostEntryListController::detailIdOf(const ProjectCostEntryBusinessDetailVo &detail) const
{
    return detail.costEntryId.value_or(QString()).trimmed();
}

DesktopProjectCostEntryListQuery DesktopProjectCostEntryListController::initialQuery() const
{
    return DesktopProjectCostEntryListQuery::currentYear(m_now());
}

bool DesktopProjectCostEntryListController::isRemovable(const DesktopProjectCostEntryListRow &row) const
{
    return !row.isLockedCreditEntry();
}

QCoro::Task<void> DesktopProjectCostEntryListController::loadAlongside()
{
    // The page load has just taken its stamp; the summary of the same query counts under it.
    const quint64 stamp = listStamp().latest();
    m_summaryLoading = true;
    m_summaryError.reset();
    notifyListeners();
    QPointer<DesktopProjectCostEntryListController> self(this);
    const std::shared_ptr<DesktopProjectCostEntryListRepository> repository = m_repository;
    std::optional<Decimal> total;
    std::optional<QString> failure;
    try {
        QCoro::Task<Decimal> load = repository->loadPersonalSummary(query());
        total = co_await std::move(load);
    } catch (...) {
        failure = failureListText(std::current_exception());
    }
    if (!self || isDisposed() || !listStamp().isCurrent(stamp)) {
        co_return;
    }
    if (total) {
        m_summary = std::move(*total);
    } else {
        m_summaryError = failure;
    }
    m_summaryLoading = false;
    notifyListeners();
}
