// The users and roles of each demo tenant, with their departments, posts and menu tree.
#include "demo_people.h"
#include "demo_routes.h"

#include "service/system_access_routes.h"

#include <algorithm>

namespace {

using OrderedJson = nlohmann::ordered_json;

OrderedJson post(long long id, const std::string &name, long long deptId, const std::string &status = "0",
                 const std::string &code = {}, int sort = 0)
{
    return {{"postId", id},     {"postName", name},  {"status", status},
            {"deptId", deptId}, {"postCode", code},  {"postCategory", ""},
            {"postSort", sort}, {"remark", nullptr}, {"createTime", "2026-01-08 10:00:00"}};
}

OrderedJson menuNode(long long id, const std::string &label, OrderedJson children = nullptr)
{
    OrderedJson json = {{"id", id}, {"label", label}};
    if (!children.is_null()) {
        json["children"] = std::move(children);
    }
    return json;
}

// One tenant's organisation: its company, departments and people as every demo module names them.
SystemAccessRoutesSeed tenantSeed(const DemoTenantPeople &tenant)
{
    SystemAccessRoutesSeed seed;
    const long long hq = tenant.departments.front().id;
    const long long engineering = hq + 1;
    const long long finance = hq + 2;
    const long long siteTeam = hq + 3;
    seed.departments = tenant.departmentTree();
    int order = 0;
    for (const DemoDepartment &department : tenant.departments) {
        OrderedJson record = {{"deptId", department.id},
                              {"parentId", department.parentId},
                              {"deptName", department.name},
                              {"deptCategory", department.parentId == 0 ? "HQ" : ""},
                              {"orderNum", order++},
                              {"leader", nullptr},
                              {"phone", nullptr},
                              {"email", nullptr},
                              {"status", department.disabled ? "1" : "0"},
                              {"createTime", "2026-01-05 09:00:00"}};
        seed.deptRecords.push_back(std::move(record));
    }
    seed.posts = {post(hq + 11, "项目经理", engineering, "0", "pm", 1),
                  post(hq + 12, "施工员", siteTeam, "0", "builder", 2),
                  post(hq + 15, "安全员", siteTeam, "0", "safety", 3),
                  post(hq + 13, "会计", finance, "0", "accountant", 4),
                  post(hq + 14, "出纳", finance, "1", "cashier", 5),
                  post(hq + 16, "总经理", hq, "0", "ceo", 0)};
    OrderedJson pmRole = systemRoleRecord(2, "项目经理", "project_manager", 2);
    pmRole["dataScope"] = "4";
    pmRole["menuIds"] = OrderedJson::array({2000, 2001, 2002});
    OrderedJson financeRole = systemRoleRecord(3, "财务专员", "finance", 3);
    financeRole["dataScope"] = "2";
    financeRole["deptIds"] = OrderedJson::array({finance});
    seed.roles = {systemRoleRecord(1, "超级管理员", "admin", 1), pmRole, financeRole,
                  systemRoleRecord(4, "仓库管理员", "warehouse", 4, "1", "2026-05-12 14:20:00")};
    for (const DemoPerson &person : tenant.people) {
        OrderedJson user = systemUserRecord(person.userId, person.userName, person.nickName, person.deptId,
                                            person.roleIds, person.status, person.phone, person.createTime);
        user["email"] = person.email;
        seed.users.push_back(std::move(user));
    }
    seed.users[1]["postIds"] = OrderedJson::array({hq + 11});
    seed.menus = OrderedJson::array(
        {menuNode(1000, "系统管理",
                  OrderedJson::array({menuNode(1001, "用户管理"), menuNode(1002, "角色管理")})),
         menuNode(2000, "项目管理",
                  OrderedJson::array({menuNode(2001, "项目立项"), menuNode(2002, "成本录入")})),
         menuNode(3000, "财务",
                  OrderedJson::array({menuNode(3001, "发票申请"), menuNode(3002, "付款申请")}))});
    seed.nextId = hq + 100;
    return seed;
}

const DemoRouteRegistration systemAccessRoutesRegistration("system_access", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(seed.routers, "/system", "系统管理",
                           OrderedJson::array({demoMenu("user", "用户管理", "system/user/index"),
                                               demoMenu("role", "角色管理", "system/role/index")}));
    });
    // Each tenant keeps its own users and roles, answered to whoever signed in.
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    // A password reset is encrypted with the run's key, as the sign-in is.
    auto factory = std::make_shared<SystemAccessRouteState>(tenantSeed(demoPeople(false)), context.decoder);
    auto av = std::make_shared<SystemAccessRouteState>(tenantSeed(demoPeople(true)), context.decoder);
    installSystemAccessRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
    context.shared->factoryAccess = factory;
    context.shared->avAccess = av;
    // The one user list of each tenant is this module's; the approvals' user pickers read it too, so
    // the workflow module leaves that route to it (the skip matches the route's pattern).
    context.shared->recordKindsServedElsewhere.push_back("/system/user/list");
});

} // namespace
