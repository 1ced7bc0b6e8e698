#include "features/labor/labor_av_routes.h"

#include "features/av/av_route_registry.h"

namespace {

AvPathMap laborListPaths()
{
    AvPathMap map;
    map.exact = {{"/erp/production/report/list", "/av/production/report/list"}};
    // One report at a time: a list of ids is no detail.
    map.singleIdPrefixes = {{"/erp/production/report/", "/av/production/report/"}};
    map.rights = {{"/erp/production/report/list", LaborAvRights::read},
                  {"/erp/production/report/", LaborAvRights::read}};
    return map;
}

AvFormPaths laborFormPaths()
{
    AvFormPaths paths;
    paths.reads = {
        QStringLiteral("/av/production/report/calculation-rule"),
        QStringLiteral("/av/selector/project/options"),
        QStringLiteral("/system/dict/data/type/erp_report_scene_type"),
        QStringLiteral("/system/dict/data/type/erp_price_work_type"),
        QStringLiteral("/system/dict/data/type/erp_employment_type"),
        QStringLiteral("/system/dict/data/type/erp_skill_level"),
    };
    // [0-9] and not \d, so that only ASCII digits count.
    paths.readPatterns = {QRegularExpression(QStringLiteral("^/av/production/report/[0-9]+$"))};
    paths.saves = {QStringLiteral("/av/production/report/save")};
    return paths;
}

// Registered when the library loads, so the area's adapters find it however they are reached.
const bool laborRegisteredAtLoad = (registerLaborAvRoutes(), true);

} // namespace

void registerLaborAvRoutes()
{
    AvRouteRegistry::registerPaths(laborAvArea, laborListPaths());
    AvRouteRegistry::registerDeleteRights(
        laborAvArea, {{"/erp/production/report/", "/av/production/report/", LaborAvRights::remove}});
    AvRouteRegistry::registerFormPaths(laborAvArea, laborFormPaths());
}

const QString &registeredLaborAvArea()
{
    if (!AvRouteRegistry::isRegistered(laborAvArea)) {
        registerLaborAvRoutes();
    }
    return laborAvArea;
}
