/*
 * Defines the starting query of the labour accounting list and the table that ties filter names to
 * query members.
 */
#include "features/labor/desktop_labor_accounting_list_query.h"

DesktopLaborAccountingListQuery DesktopLaborAccountingListQuery::currentYear(const QDateTime &now)
{
    return ofYear(now, QStringLiteral("reportDate"));
}

const DesktopListFilterFields<DesktopLaborAccountingListQuery> &
DesktopLaborAccountingListQuery::filterFields()
{
    using Query = DesktopLaborAccountingListQuery;
    // Built once and returned by reference. A new filter member needs its own entry here.
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("projectId"), &Query::projectId},
        {QStringLiteral("sceneType"), &Query::sceneType},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
    };
    return fields;
}
