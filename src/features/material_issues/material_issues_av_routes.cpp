#include "features/material_issues/material_issues_av_routes.h"

#include "features/av/av_route_registry.h"

namespace {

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
    AvRouteRegistry::registerFormPaths(materialIssuesAvArea, materialIssueFormPaths());
}

const QString &registeredMaterialIssuesAvArea()
{
    if (!AvRouteRegistry::isRegistered(materialIssuesAvArea)) {
        registerMaterialIssuesAvRoutes();
    }
    return materialIssuesAvArea;
}
