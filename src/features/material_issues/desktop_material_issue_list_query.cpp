#include "features/material_issues/desktop_material_issue_list_query.h"

#include "core/list/desktop_list_query_fields.h"

namespace {

const DesktopListFilterFields<DesktopMaterialIssueListQuery> &materialIssueListFilterFields()
{
    using Query = DesktopMaterialIssueListQuery;
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("projectName"), &Query::projectName},
        {QStringLiteral("operationType"), &Query::operationType},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
    };
    return fields;
}

const QString materialIssueApprovalColumn = QStringLiteral("approveStatus");

} // namespace

DesktopMaterialIssueListQuery DesktopMaterialIssueListQuery::currentYear(const QDateTime &now)
{
    const QString year = QString::number(now.toLocalTime().date().year());
    DesktopMaterialIssueListQuery query;
    query.beginTime = year + QStringLiteral("-01-01 00:00:00");
    query.endTime = year + QStringLiteral("-12-31 23:59:59");
    return query;
}

QStringList DesktopMaterialIssueListQuery::filterKeys()
{
    return materialIssueListFilterFields().keys();
}

QString DesktopMaterialIssueListQuery::filterValue(const QString &key) const
{
    return materialIssueListFilterFields().value(*this, key);
}

void DesktopMaterialIssueListQuery::setFilterValue(const QString &key, const QString &value)
{
    materialIssueListFilterFields().set(*this, key, value);
}

DesktopMaterialIssueListQuery DesktopMaterialIssueListQuery::withoutApproval() const
{
    DesktopMaterialIssueListQuery query = *this;
    query.approveStatus.clear();
    if (query.orderByColumn == materialIssueApprovalColumn) {
        query.orderByColumn.clear();
        query.isAsc.clear();
    }
    return query;
}

QueryParameters DesktopMaterialIssueListQuery::toQueryParameters() const
{
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    appendTrimmedListParameter(parameters, "projectNameSnapshot", projectName);
    appendTrimmedListParameter(parameters, "operationType", operationType);
    appendTrimmedListParameter(parameters, "approveStatus", approveStatus);
    appendDesktopListDateRange(parameters, beginTime, endTime);
    appendDesktopListSortOrLatest(parameters, orderByColumn, isAsc, QStringLiteral("createTime"));
    return parameters;
}
