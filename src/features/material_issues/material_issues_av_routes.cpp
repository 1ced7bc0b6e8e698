#include "features/material_issues/material_issues_av_routes.h"

#include "features/av/av_route_registry.h"

namespace {

AvPathMap materialIssueListPaths()
{
    AvPathMap map;
    map.exact = {{"/erp/production/material-issue/list", "/av/production/material-issue/list"}};
    // One application at a time: a list of ids is no detail.
    map.singleIdPrefixes = {{"/erp/production/material-issue/", "/av/production/material-issue/"}};
    map.rights = {{"/erp/production/material-issue/list", MaterialIssueAvRights::enter},
                  {"/erp/production/material-issue/", MaterialIssueAvRights::enter}};
    return map;
}

AvFormPaths materialIssueFormPaths()
{
    AvFormPaths paths;
    // The stock preview only reads, though it is a POST.
    paths.reads = {
        QStringLiteral("/av/selector/project/options"),
        QStringLiteral("/av/selector/material/options"),
        QStringLiteral("/av/production/material-issue/stock-preview"),
        QStringLiteral("/system/user/profile"),
    };
    // [0-9] and not \d, so that only ASCII digits count.
    paths.readPatterns = {
        QRegularExpression(QStringLiteral("^/av/production/material-issue/[0-9]+$")),
        QRegularExpression(QStringLiteral("^/av/production/material-issue/project/[0-9]+/returnable-items$")),
    };
    paths.saves = {QStringLiteral("/av/production/material-issue/save")};
    return paths;
}

// Registered when the library loads, so the forms find it however they are reached.
const bool materialIssuesRegisteredAtLoad = (registerMaterialIssuesAvRoutes(), true);

} // namespace

void registerMaterialIssuesAvRoutes()
{
    AvRouteRegistry::registerPaths(materialIssuesAvArea, materialIssueListPaths());
    AvRouteRegistry::registerDeleteRights(
        materialIssuesAvArea, {{"/erp/production/material-issue/", "/av/production/material-issue/",
                                MaterialIssueAvRights::remove}});
    AvRouteRegistry::registerFormPaths(materialIssuesAvArea, materialIssueFormPaths());
}

const QString &registeredMaterialIssuesAvArea()
{
    if (!AvRouteRegistry::isRegistered(materialIssuesAvArea)) {
        registerMaterialIssuesAvRoutes();
    }
    return materialIssuesAvArea;
}
