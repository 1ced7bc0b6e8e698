#include "demo_routes.h"

#include "service/project_routes.h"

namespace {

const DemoRouteRegistration registration("projects", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        for (auto &[type, entries] : projectStatusDictionaries()) {
            seed.dictionaries[type] = entries;
        }
    });
    installProjectRoutes(context.service, demoFactoryProjects(), demoAvProjects(), context.prefix);
});

} // namespace
