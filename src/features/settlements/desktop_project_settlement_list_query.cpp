/*
 * Describes the settlement list's two filters to the shared query code; only the project name is
 * sent under a different name.
 */
#include "features/settlements/desktop_project_settlement_list_query.h"

const DesktopListFilterFields<DesktopProjectSettlementListQuery> &
DesktopProjectSettlementListQuery::filterFields()
{
    using Query = DesktopProjectSettlementListQuery;
    // Built on the first call and kept, so the returned reference stays valid.
    static const DesktopListFilterFields<Query> fields(
        {
            {QStringLiteral("projectName"), &Query::projectName, QStringLiteral("projectNameSnapshot")},
            {QStringLiteral("approveStatus"), &Query::approveStatus},
        },
        QStringLiteral("settlementDate"));
    return fields;
}
