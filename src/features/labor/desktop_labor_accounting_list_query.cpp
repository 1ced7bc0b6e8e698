#include "features/labor/desktop_labor_accounting_list_query.h"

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

const DesktopListFilterFields<DesktopLaborAccountingListQuery> &
DesktopLaborAccountingListQuery::filterFields()
{
    using Query = DesktopLaborAccountingListQuery;
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("projectId"), &Query::projectId},
        {QStringLiteral("sceneType"), &Query::sceneType},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
    };
    return fields;
}
