// The department business isolation of each demo tenant: the factory tenant prepares one, the av
// tenant runs one.
#include "demo_routes.h"

#include "service/department_scope_routes.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

// The seed holds one config, filed under the same id that is set as the current tenant, so each
// state knows a single tenant. Department 104 and scope 202 are added on top of the sample, the
// scope with a null manager department and not the default for new business.
DepartmentScopeRoutesSeed tenantSeed(const std::string &tenantId, const std::string &state)
{
    DepartmentScopeRoutesSeed seed;
    seed.currentTenant = tenantId;
    OrderedJson config = sampleDepartmentScopeConfig(tenantId, state, state == "PREPARING" ? 2 : 5);
    config["departments"].push_back(
        {{"deptId", "104"}, {"deptName", "项目一部"}, {"status", "0"}, {"parentId", "101"}});
    config["scopeBindings"].push_back({{"scopeId", "202"},
                                       {"scopeName", "项目一部范围"},
                                       {"managerDeptId", nullptr},
                                       {"newBusinessDefault", false}});
    seed.configs[tenantId] = std::move(config);
    return seed;
}

// Both states are made once here and captured, so a tenant's changes last across requests and stay
// out of the other's. Any request not recognised as av gets the factory state.
const DemoRouteRegistration departmentScopeRoutesRegistration("department_scope", [](DemoContext &context) {
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    auto factory = std::make_shared<DepartmentScopeRouteState>(tenantSeed("000001", "PREPARING"));
    auto av = std::make_shared<DepartmentScopeRouteState>(tenantSeed("000002", "ACTIVE"));
    installDepartmentScopeRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
});

} // namespace
