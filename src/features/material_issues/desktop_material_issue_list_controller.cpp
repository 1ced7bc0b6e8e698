/*
 * Keeps the approval filter and sort out of the list's query while approvals are hidden. One flag
 * drives it: hiding approvals strips the query already applied, setOrderBy ignores the approval
 * column, and admitQuery strips the queries passed through it. Paging, loading and deleting are
 * left to the shared base.
 */
#include "features/material_issues/desktop_material_issue_list_controller.h"

namespace {

const QString materialIssueApproveStatusColumn = QStringLiteral("approveStatus");

} // namespace

DesktopMaterialIssueListController::DesktopMaterialIssueListController(
    std::shared_ptr<DesktopMaterialIssueListRepository> repository, Clock now, QObject *parent)
    : PagedListController(
          std::move(repository), [now] { return DesktopMaterialIssueListQuery::ofYear(now()); }, parent)
{}

DesktopMaterialIssueListController::~DesktopMaterialIssueListController() = default;

bool DesktopMaterialIssueListController::setApprovalVisibility(bool visible)
{
    m_approvalVisible = visible;
    if (visible) {
        // Showing approvals leaves the query as it is; a filter dropped earlier is not brought
        // back.
        return false;
    }
    const DesktopMaterialIssueListQuery &applied = query();
    if (applied.approveStatus.isEmpty() && applied.orderByColumn != materialIssueApproveStatusColumn) {
        return false;
    }
    replaceQuery(applied.withoutApproval());
    dropListLoad();
    return true;
}

QCoro::Task<void> DesktopMaterialIssueListController::setOrderBy(QString column)
{
    // Tested before the column is checked, so while disposed or deleting even an unknown column is
    // ignored instead of refused.
    if (isDisposed() || isDeleting() || (column == materialIssueApproveStatusColumn && !m_approvalVisible)) {
        co_return;
    }
    // An empty column is no column of the list either (the shared sort would take the default).
    if (!sortRule().columns.contains(column)) {
        // Thrown inside a coroutine, so the caller meets it on awaiting the task.
        throw ArgumentError(QStringLiteral("column"), sortRule().unknownColumnText, column);
    }
    QCoro::Task<void> sorted = PagedListController::setOrderBy(std::move(column));
    co_await std::move(sorted);
}

DesktopMaterialIssueListQuery
DesktopMaterialIssueListController::admitQuery(DesktopMaterialIssueListQuery query)
{
    return m_approvalVisible ? query : query.withoutApproval();
}
