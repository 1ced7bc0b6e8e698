/*
 * Maps the factory read paths of the finance details to their av twins and puts that table into
 * the route registry under the area's key. It is registered while statics are initialised, and the
 * getter registers it on demand, so code that takes the key from the getter does not depend on
 * load order.
 */
#include "features/finance_details/finance_details_av_routes.h"

#include "features/av/av_route_registry.h"

namespace {

AvPathMap readPaths()
{
    AvPathMap map;
    map.exact = {
        {"/erp/finance/query/worker-wage/list", "/av/finance/query/worker-wage/list"},
        {"/erp/finance/query/worker-wage/summary", "/av/finance/query/worker-wage/summary"},
        {"/erp/finance/query/worker-performance/list", "/av/finance/query/worker-performance/list"},
        {"/erp/finance/query/worker-performance/summary", "/av/finance/query/worker-performance/summary"},
        {"/erp/selector/project/options", "/av/selector/project/options"},
        {"/erp/reimbursement/list", "/av/reimbursement/list"},
        {"/erp/reimbursement/summary", "/av/reimbursement/summary"},
    };
    // A dictionary type is one plain word: a suffix with "/", "." or "%" reaches no other route.
    map.unchanged = {QRegularExpression(QStringLiteral("^/system/dict/data/type/[A-Za-z0-9_]+$"))};
    return map;
}

// The comma expression only gives the void call a value, so that initialising this constant runs
// the registration.
const bool registeredAtLoad = (registerFinanceDetailsAvRoutes(), true);

} // namespace

void registerFinanceDetailsAvRoutes()
{
    AvRouteRegistry::registerPaths(financeDetailsAvArea, readPaths());
}

const QString &registeredFinanceDetailsAvArea()
{
    if (!AvRouteRegistry::isRegistered(financeDetailsAvArea)) {
        registerFinanceDetailsAvRoutes();
    }
    return financeDetailsAvArea;
}
