#include "features/labor/desktop_labor_accounting_list_controller.h"

#include "core/errors.h"

namespace {

DesktopListSortRule laborListSortRule()
{
    DesktopListSortRule rule;
    rule.columns = DesktopLaborAccountingListController::sortableColumns();
    rule.defaultColumn = QStringLiteral("reportDate");
    rule.defaultDirection = QStringLiteral("descending");
    rule.unknownColumnText = QStringLiteral("不支持的用工核算排序字段");
    rule.cyclesThroughUnsorted = true;
    rule.clearsDetail = true;
    return rule;
}

} // namespace

DesktopLaborAccountingListController::DesktopLaborAccountingListController(
    std::shared_ptr<DesktopLaborAccountingListRepository> repository, Clock now, QObject *parent)
    : DesktopLaborAccountingListControllerBase(std::move(repository),
                                               DesktopLaborAccountingListQuery::currentYear(now()),
                                               laborListSortRule(), parent)
    , m_now(std::move(now))
{}

DesktopLaborAccountingListController::~DesktopLaborAccountingListController() = default;

const QStringList &DesktopLaborAccountingListController::sortableColumns()
{
    static const QStringList columns{
        QStringLiteral("projectNameSnapshot"),
        QStringLiteral("clientNameSnapshot"),
        QStringLiteral("clientPrincipalSnapshot"),
        QStringLiteral("projectManagerNameSnapshot"),
        QStringLiteral("reportDate"),
        QStringLiteral("sceneType"),
        QStringLiteral("totalSalaryAmount"),
        QStringLiteral("approveStatus"),
    };
    return columns;
}

QCoro::Task<void> DesktopLaborAccountingListController::toggleSort(QString column)
{
    if (isDisposed() || isDeleting()) {
        co_return;
    }
    // An empty column is no column of the list either (the shared sort would take the default).
    if (!sortableColumns().contains(column)) {
        throw ArgumentError(QStringLiteral("column"), sortRule().unknownColumnText, column);
    }
    co_await setOrderBy(std::move(column));
}

QString DesktopLaborAccountingListController::idOf(const DesktopLaborAccountingListRow &row) const
{
    return row.reportId;
}

QString DesktopLaborAccountingListController::detailIdOf(const ProductionReportVo &detail) const
{
    return detail.reportId.trimmed();
}

DesktopLaborAccountingListQuery DesktopLaborAccountingListController::initialQuery() const
{
    return DesktopLaborAccountingListQuery::currentYear(m_now());
}

bool DesktopLaborAccountingListController::reloadsAfterFailedRemoval(const std::exception_ptr &failure) const
{
    // A state error may come after the request was sent (the av adapters check the scope and the
    // rights again afterwards): the rows may be gone, so the page is read again.
    return isStateFailure(failure);
}
