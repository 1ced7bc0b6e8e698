#include "features/labor/desktop_labor_accounting_list_query.h"

#include "core/list/desktop_list_query_fields.h"

DesktopLaborAccountingListQuery DesktopLaborAccountingListQuery::currentYear(const QDateTime &now)
{
    const QString year = QString::number(now.toLocalTime().date().year());
    DesktopLaborAccountingListQuery query;
    query.beginTime = year + QStringLiteral("-01-01 00:00:00");
    query.endTime = year + QStringLiteral("-12-31 23:59:59");
    query.orderByColumn = QStringLiteral("reportDate");
    query.isAsc = QStringLiteral("descending");
    return query;
}

namespace {

const DesktopListFilterFields<DesktopLaborAccountingListQuery> &laborListFilterFields()
{
    using Query = DesktopLaborAccountingListQuery;
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("projectId"), &Query::projectId},
        {QStringLiteral("sceneType"), &Query::sceneType},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
    };
    return fields;
}

} // namespace

QStringList DesktopLaborAccountingListQuery::filterKeys()
{
    return laborListFilterFields().keys();
}

QString DesktopLaborAccountingListQuery::filterValue(const QString &key) const
{
    return laborListFilterFields().value(*this, key);
}

void DesktopLaborAccountingListQuery::setFilterValue(const QString &key, const QString &value)
{
    laborListFilterFields().set(*this, key, value);
}

QueryParameters DesktopLaborAccountingListQuery::toQueryParameters() const
{
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    appendTrimmedListParameter(parameters, "projectId", projectId);
    appendTrimmedListParameter(parameters, "sceneType", sceneType);
    appendTrimmedListParameter(parameters, "approveStatus", approveStatus);
    appendDesktopListDateRange(parameters, beginTime, endTime);
    appendTrimmedListParameter(parameters, "orderByColumn", orderByColumn);
    appendTrimmedListParameter(parameters, "isAsc", isAsc);
    return parameters;
}
