/*
 * Maps the list's filters to the names they are sent under and derives the query used while
 * approvals are hidden.
 */
#include "features/material_issues/desktop_material_issue_list_query.h"

namespace {

const QString materialIssueApprovalColumn = QStringLiteral("approveStatus");

} // namespace

const DesktopListFilterFields<DesktopMaterialIssueListQuery> &DesktopMaterialIssueListQuery::filterFields()
{
    using Query = DesktopMaterialIssueListQuery;
    // Built once on first use and shared by all queries, as it holds member pointers and no
    // values.
    static const DesktopListFilterFields<Query> fields(
        {
            {QStringLiteral("projectName"), &Query::projectName, QStringLiteral("projectNameSnapshot")},
            {QStringLiteral("operationType"), &Query::operationType},
            {QStringLiteral("approveStatus"), &Query::approveStatus},
        },
        QStringLiteral("createTime"));
    return fields;
}

DesktopMaterialIssueListQuery DesktopMaterialIssueListQuery::withoutApproval() const
{
    DesktopMaterialIssueListQuery query = *this;
    query.approveStatus.clear();
    // Column and direction go together: a query sorted by "approveStatus" comes back with both
    // empty, one sorted by "createTime" keeps both.
    if (query.orderByColumn == materialIssueApprovalColumn) {
        query.orderByColumn.clear();
        query.isAsc.clear();
    }
    return query;
}
