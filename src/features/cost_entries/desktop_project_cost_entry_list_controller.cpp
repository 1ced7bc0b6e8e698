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
    : DesktopProjectCostEntryListControllerBase(std::move(repository),
                                                DesktopProjectCostEntryListQuery::currentYear(now()),
                                                costEntrySortRule(), parent)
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
    const std::shared_ptr<DesktopProjectCostEntryListRepository> repository = this->repository();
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
    const std::shared_ptr<DesktopProjectCostEntryListRepository> repository = this->repository();
    const DesktopProjectCostEntryListQuery applied = query();
    QCoro::Task<std::optional<DesktopListPaging::Reply<Decimal>>> read =
        DesktopListPaging::Stamped<Decimal>::await(this, listStamp(), stamp, [repository, applied] {
            return repository->loadPersonalSummary(applied);
        });
    std::optional<DesktopListPaging::Reply<Decimal>> reply = co_await std::move(read);
    if (!reply) {
        co_return;
    }
    if (reply->value) {
        m_summary = std::move(*reply->value);
    } else {
        m_summaryError = reply->failure;
    }
    m_summaryLoading = false;
    notifyListeners();
}
