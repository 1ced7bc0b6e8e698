/*
 * Answers department-scope requests of a local service from configurations held in memory, one per
 * tenant. An installed route asks the picker for a request's state and passes the request to
 * `handle`, which tries a seeded whole reply first, then finds the tenant, then reads, previews,
 * activates or saves. Requests and test changes work on one seed under one mutex, so the next read
 * sees a save. A client has to send the current revision with a save or activation, and success
 * raises it by one.
 */
#include "department_scope_routes.h"

#include "service_reply.h"

using OrderedJson = nlohmann::ordered_json;

// `state` also shapes the rest of the sample. "ACTIVE" and "UNIFIED" give the boundary ["101"] and
// let department 101 manage scope 201 as the default for new business; another state, such as
// "PREPARING", gives [], null and false there.
OrderedJson sampleDepartmentScopeConfig(const std::string &tenantId, const std::string &state,
                                        long long revision)
{
    const bool active = state == "ACTIVE" || state == "UNIFIED";
    OrderedJson config = {{"tenantId", tenantId},
                          {"state", state},
                          {"revision", revision},
                          {"publicDeptId", "102"},
                          {"boundaryDeptIds", active ? OrderedJson::array({"101"}) : OrderedJson::array()},
                          {"headquartersRoleIds", OrderedJson::array({"2"})},
                          {"legacyGrantReviewRequired", false}};
    config["departments"] = OrderedJson::array(
        {{{"deptId", "100"}, {"deptName", "总公司"}, {"status", "0"}, {"parentId", "0"}},
         {{"deptId", "101"}, {"deptName", "工程部"}, {"status", "0"}, {"parentId", "100"}},
         {{"deptId", "102"}, {"deptName", "财务部"}, {"status", "0"}, {"parentId", "100"}},
         {{"deptId", "103"}, {"deptName", "停用部门"}, {"status", "1"}, {"parentId", "100"}}});
    config["roles"] = OrderedJson::array({{{"roleId", "2"}, {"roleName", "总部财务"}, {"status", "0"}},
                                          {{"roleId", "3"}, {"roleName", "审计"}, {"status", "0"}}});
    // The manager's two branches are built as JSON values because a bare choice between "101" and
    // nullptr would have the type const char *, whose null is not a JSON null.
    config["scopeBindings"] =
        OrderedJson::array({{{"scopeId", "0"},
                             {"scopeName", "公司公共"},
                             {"managerDeptId", nullptr},
                             {"newBusinessDefault", false}},
                            {{"scopeId", "201"},
                             {"scopeName", "工程范围"},
                             {"managerDeptId", active ? OrderedJson("101") : OrderedJson(nullptr)},
                             {"newBusinessDefault", active}}});
    return config;
}

DepartmentScopeRouteState::DepartmentScopeRouteState(DepartmentScopeRoutesSeed seed)
    : m_seed(std::move(seed))
{}

// Returns a copy taken under the lock, so the caller can inspect it while requests go on changing
// the state.
DepartmentScopeRoutesSeed DepartmentScopeRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

namespace {

// Gives -1 for a missing or non-integer revision, so a body without one, or with the text "1",
// does not match a stored 1.
long long revisionOf(const OrderedJson &object)
{
    return object.contains("revision") && object["revision"].is_number_integer()
               ? object["revision"].get<long long>()
               : -1;
}

} // namespace

ServiceReply DepartmentScopeRouteState::handle(const ServiceRequest &request, const std::string &action)
{
    // Held to the end, so comparing and raising the revision are one step: of two saves sent with
    // revision 1, the first stores 2 and the second gets 409.
    std::lock_guard lock(m_mutex);
    // Comes before the tenant lookup, so a seeded reply also answers for an unknown tenant, and
    // the configuration stays as it was.
    if (const auto it = m_seed.replies.find(request.method + " " + action); it != m_seed.replies.end()) {
        return it->second;
    }
    const std::string tenant = request.queryValue("tenantId").value_or(m_seed.currentTenant);
    const auto found = m_seed.configs.find(tenant);
    if (found == m_seed.configs.end()) {
        return ServiceBody::envelope(500, "租户未配置部门业务隔离");
    }
    // A reference into the seed, so the assignments below are the save itself.
    OrderedJson &config = found->second;
    if (request.method == "GET" && action == "config") {
        return ServiceBody::ok(config);
    }
    OrderedJson body;
    try {
        body = request.json();
    } catch (const std::exception &) {
        return ServiceBody::envelope(400, "请求格式错误");
    }
    if (action == "preview") {
        // A preview neither compares the body's revision nor changes the configuration;
        // `previewRevision` lets a test report one that differs from the stored one.
        return ServiceBody::ok({{"revision", m_seed.previewRevision.value_or(revisionOf(config))},
                                {"changes", m_seed.previewChanges},
                                {"businessCounts", m_seed.businessCounts}});
    }
    if (action == "activate") {
        if (m_seed.activateRefusal) {
            return ServiceBody::envelope(500, *m_seed.activateRefusal);
        }
        if (revisionOf(body) != revisionOf(config) || config.value("state", "") != "PREPARING") {
            return ServiceBody::envelope(409, "配置版本已变化");
        }
        config["state"] = "ACTIVE";
        config["revision"] = revisionOf(config) + 1;
        return ServiceBody::envelope(200, "操作成功");
    }
    // What is left is the save; a seeded refusal wins over the revision check.
    if (m_seed.saveRefusal) {
        return ServiceBody::envelope(500, *m_seed.saveRefusal);
    }
    if (revisionOf(body) != revisionOf(config)) {
        return ServiceBody::envelope(409, "配置版本已变化");
    }
    // A key the draft leaves out keeps its stored value, and other keys, such as "departments",
    // are ignored.
    for (const char *key : {"state", "boundaryDeptIds", "headquartersRoleIds", "scopeBindings"}) {
        if (body.contains(key)) {
            config[key] = body[key];
        }
    }
    // Unlike the keys above, a draft without this one clears the stored department to null.
    config["publicDeptId"] = body.contains("publicDeptId") ? body["publicDeptId"] : OrderedJson(nullptr);
    if (body.value("confirmLegacyGrantReset", false)) {
        config["legacyGrantReviewRequired"] = false;
    }
    config["revision"] = revisionOf(config) + 1;
    return ServiceBody::envelope(200, "操作成功");
}

void installDepartmentScopeRoutes(LocalService &service, DepartmentScopeStatePicker pick,
                                  const std::string &prefix)
{
    const std::string base = prefix + "/erp/departmentScope/";
    for (const auto &[method, action] : std::initializer_list<std::pair<const char *, const char *>>{
             {"GET", "config"}, {"PUT", "config"}, {"POST", "preview"}, {"POST", "activate"}}) {
        const std::string name = action;
        service.on(method, base + action, [pick, name](const ServiceRequest &request) -> ServiceReply {
            // The returned pointer lives until the call ends, so the state survives even if the
            // picker's owner drops it meanwhile. The picker must not return null.
            return pick(request)->handle(request, name);
        });
    }
}

std::shared_ptr<DepartmentScopeRouteState>
installDepartmentScopeRoutes(LocalService &service, DepartmentScopeRoutesSeed seed, const std::string &prefix)
{
    // Shared by the route handlers and the caller, who can therefore change the seed after
    // installation.
    auto state = std::make_shared<DepartmentScopeRouteState>(std::move(seed));
    installDepartmentScopeRoutes(
        service, [state](const ServiceRequest &) { return state; }, prefix);
    return state;
}
