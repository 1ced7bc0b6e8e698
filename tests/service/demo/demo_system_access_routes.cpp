// The users and roles of each demo tenant, with their departments, posts and menu tree.
#include "demo_routes.h"

#include "service/system_access_routes.h"

#include <algorithm>

namespace {

using OrderedJson = nlohmann::ordered_json;

OrderedJson node(long long id, const std::string &label, OrderedJson children = nullptr)
{
    OrderedJson json = {{"id", id}, {"label", label}};
    if (!children.is_null()) {
        json["children"] = std::move(children);
    }
    return json;
}

OrderedJson post(long long id, const std::string &name, long long deptId, const std::string &status = "0")
{
    return {{"postId", id}, {"postName", name}, {"status", status}, {"deptId", deptId}};
}

// One tenant's organisation; the city names its headquarters and the id base keeps the tenants apart.
SystemAccessRoutesSeed tenantSeed(const std::string &company, const std::string &site, long long base)
{
    SystemAccessRoutesSeed seed;
    const long long hq = base;
    const long long engineering = base + 1;
    const long long finance = base + 2;
    const long long siteTeam = base + 3;
    seed.departments = OrderedJson::array(
        {node(hq, company,
              OrderedJson::array(
                  {node(engineering, "工程部", OrderedJson::array({node(siteTeam, site + "项目部")})),
                   node(finance, "财务部"), node(base + 4, "已撤销部门")}))});
    seed.departments[0]["children"][2]["disabled"] = true;
    seed.posts = {post(base + 11, "项目经理", engineering), post(base + 12, "施工员", siteTeam),
                  post(base + 13, "会计", finance), post(base + 14, "出纳", finance, "1")};
    OrderedJson pmRole = systemRoleRecord(2, "项目经理", "project_manager", 2);
    pmRole["dataScope"] = "4";
    pmRole["menuIds"] = OrderedJson::array({2000, 2001, 2002});
    OrderedJson financeRole = systemRoleRecord(3, "财务专员", "finance", 3);
    financeRole["dataScope"] = "2";
    financeRole["deptIds"] = OrderedJson::array({finance});
    seed.roles = {systemRoleRecord(1, "超级管理员", "admin", 1), pmRole, financeRole,
                  systemRoleRecord(4, "仓库管理员", "warehouse", 4, "1", "2026-05-12 14:20:00")};
    seed.users = {
        systemUserRecord(1, "demo", "演示管理员", hq, {1}, "0", "13800000000", "2026-01-05 09:00:00"),
        systemUserRecord(base + 21, "zhangwei", "张伟", engineering, {2}, "0", "13900001001",
                         "2026-02-10 10:30:00"),
        systemUserRecord(base + 22, "lina", "李娜", finance, {3}, "0", "13700002002", "2026-03-18 15:05:00"),
        systemUserRecord(base + 23, "wangqiang", "王强", siteTeam, {2}, "1", "13600003003",
                         "2026-04-01 08:45:00"),
        systemUserRecord(base + 24, "zhaomin", "赵敏", siteTeam, {2, 4}, "0", "", "2026-06-21 11:12:00")};
    seed.users[1]["postIds"] = OrderedJson::array({base + 11});
    seed.users[2]["email"] = "lina@example.com";
    seed.menus = OrderedJson::array(
        {node(1000, "系统管理", OrderedJson::array({node(1001, "用户管理"), node(1002, "角色管理")})),
         node(2000, "项目管理", OrderedJson::array({node(2001, "项目立项"), node(2002, "成本录入")})),
         node(3000, "财务", OrderedJson::array({node(3001, "发票申请"), node(3002, "付款申请")}))});
    seed.nextId = base + 100;
    return seed;
}

const DemoRouteRegistration systemAccessRoutesRegistration("system_access", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        auto &routers = seed.routers;
        routers.erase(std::remove_if(routers.begin(), routers.end(),
                                     [](const OrderedJson &route) {
                                         return route.is_object() &&
                                                route.value("path", std::string()) == "/system";
                                     }),
                      routers.end());
        routers.push_back(
            demoMenuSection("/system", "系统管理",
                            OrderedJson::array({demoMenu("user", "用户管理", "system/user/index"),
                                                demoMenu("role", "角色管理", "system/role/index")})));
    });
    // Each tenant keeps its own users and roles, answered to whoever signed in.
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    // A password reset is encrypted with the run's key, as the sign-in is.
    auto factory =
        std::make_shared<SystemAccessRouteState>(tenantSeed("上海建设集团", "浦东", 30000), context.decoder);
    auto av =
        std::make_shared<SystemAccessRouteState>(tenantSeed("深圳视听工程", "南山", 40000), context.decoder);
    installSystemAccessRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
    // The one user list of each tenant is this module's; the approvals' user pickers read it too, so
    // the workflow module leaves that route to it (the skip matches the route's pattern).
    context.shared->recordKindsServedElsewhere.push_back("/system/user/list");
});

} // namespace
