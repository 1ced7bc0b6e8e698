#include "features/inventory/inventory_av_routes.h"

#include "features/av/av_route_registry.h"

namespace {

AvPathMap inventoryPagePaths()
{
    AvPathMap map;
    map.exact = {
        {"/erp/purchase/inventory/list", "/av/purchase/inventory/list"},
        {"/erp/purchase/inventory/summary", "/av/purchase/inventory/summary"},
    };
    return map;
}

// Registered when the library loads, so the adapter finds it however it is reached.
const bool inventoryRoutesRegisteredAtLoad = (registerInventoryAvRoutes(), true);

} // namespace

void registerInventoryAvRoutes()
{
    AvRouteRegistry::registerPaths(inventoryAvArea, inventoryPagePaths());
}

const QString &registeredInventoryAvArea()
{
    if (!AvRouteRegistry::isRegistered(inventoryAvArea)) {
        registerInventoryAvRoutes();
    }
    return inventoryAvArea;
}
