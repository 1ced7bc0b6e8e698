/*
 * Gives each worker area a map of the exact paths it may read and hands these maps to the shared
 * av route registry. Paths beginning with "/erp" are rewritten to begin with "/av", while
 * dictionary paths keep their own address. The registration runs while this source file's static
 * objects are initialized, and ensureWorkersAvRoutes repeats it on demand when the members area is
 * missing.
 */
#include "features/workers/workers_av_routes.h"

#include "features/av/av_route_registry.h"

namespace {

const QString workersProjectOptions = QStringLiteral("/erp/selector/project/options");

// Exact paths only: a path with anything after the mapped one is refused.
AvPathMap workersAnchoredMap(const QList<QPair<QString, QString>> &exact)
{
    AvPathMap map;
    map.exact = exact;
    for (const auto &[path, target] : exact) {
        // The right is keyed by the source path, not by its target, so "/erp/worker/members/list"
        // is the key.
        map.rights.insert(path, WorkersAvRights::read);
    }
    return map;
}

QPair<QString, QString> workersToAv(const QString &path)
{
    QString target = path;
    // Swaps the first four characters without looking at them, so the path must start with "/erp":
    // "/erp/worker/members/list" becomes "/av/worker/members/list".
    target.replace(0, 4, QStringLiteral("/av"));
    return {path, target};
}

QPair<QString, QString> workersUnchanged(const QString &path)
{
    return {path, path};
}

// Must stay below workersProjectOptions: objects of one source file initialize in written order,
// and the call reads that path.
const bool workersRegisteredAtLoad = (registerWorkersAvRoutes(), true);

} // namespace

void registerWorkersAvRoutes()
{
    AvRouteRegistry::registerPaths(
        WorkersAvAreas::attendance,
        workersAnchoredMap({workersToAv(QStringLiteral("/erp/worker/attendance/list")),
                            workersToAv(workersProjectOptions)}));
    AvRouteRegistry::registerPaths(
        WorkersAvAreas::sites, workersAnchoredMap({workersToAv(QStringLiteral("/erp/worker/clock-site/list")),
                                                   workersToAv(QStringLiteral("/erp/worker/factory-config")),
                                                   workersToAv(workersProjectOptions)}));
    AvRouteRegistry::registerPaths(WorkersAvAreas::siteProjects,
                                   workersAnchoredMap({workersToAv(workersProjectOptions)}));
    AvRouteRegistry::registerPaths(
        WorkersAvAreas::members,
        workersAnchoredMap({workersToAv(QStringLiteral("/erp/worker/members/list")),
                            workersToAv(workersProjectOptions),
                            workersUnchanged(QStringLiteral("/system/dict/data/type/erp_price_work_type")),
                            workersUnchanged(QStringLiteral("/system/dict/data/type/erp_employment_type")),
                            workersUnchanged(QStringLiteral("/system/dict/data/type/erp_skill_level"))}));
}

void ensureWorkersAvRoutes()
{
    // The members area is registered last, so finding it implies that the three before it went
    // through as well.
    if (!AvRouteRegistry::isRegistered(WorkersAvAreas::members)) {
        registerWorkersAvRoutes();
    }
}
