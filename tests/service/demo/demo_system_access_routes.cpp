// The users and roles of each demo tenant, with their departments, posts and menu tree.
#include "demo_people.h"
#include "demo_routes.h"

#include "service/system_access_routes.h"
#include "service/system_menu_routes.h"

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

// The menu table of a tenant: directories, their menus and the buttons under them, one menu disabled
// and one hidden; the ids the roles were granted among them.
std::vector<OrderedJson> tenantMenus(bool av)
{
    using M = SystemMenuSeed;
    const std::vector<M> menus{
        {1000, 0, "系统管理", "M", 1, "system", {}, {}, "system"},
        {1001, 1000, "用户管理", "C", 1, "user", "system/user/index", "system:user:list", "user"},
        {100101, 1001, "用户查询", "F", 1, {}, {}, "system:user:query"},
        {100102, 1001, "用户新增", "F", 2, {}, {}, "system:user:add"},
        {100103, 1001, "用户删除", "F", 3, {}, {}, "system:user:remove"},
        {1002, 1000, "角色管理", "C", 2, "role", "system/role/index", "system:role:list", "peoples"},
        {100201, 1002, "角色修改", "F", 1, {}, {}, "system:role:edit"},
        {1003, 1000, "菜单管理", "C", 3, "menu", "system/menu/index", "system:menu:list", "tree-table"},
        {100301, 1003, "菜单新增", "F", 1, {}, {}, "system:menu:add"},
        {1004, 1000, "参数设置", "C", 4, "config", "system/config/index", "system:config:list", "edit"},
        {2000, 0, "项目管理", "M", 2, "project", {}, {}, "project"},
        {2001, 2000, "项目立项", "C", 1, "establish", "project/establish/index", "project:establish:list",
         "form"},
        {200101, 2001, "立项导出", "F", 1, {}, {}, "project:establish:export"},
        {2002, 2000, "成本录入", "C", 2, "cost", "project/cost/index", "project:cost:list", "money"},
        {2003, 2000, "项目结算", "C", 3, "settlement", "project/settlement/index", "project:settlement:list",
         "documentation"},
        {3000, 0, "财务", "M", 3, "finance", {}, {}, "money"},
        {3001, 3000, "发票申请", "C", 1, "invoice", "finance/invoice/index", "finance:invoice:list",
         "clipboard"},
        {3002, 3000, "付款申请", "C", 2, "payment", "finance/payment/index", "finance:payment:list",
         "shopping"},
        {3003, 3000, "旧版报销", "C", 3, "reimburse", "finance/reimburse/index", "finance:reimburse:list",
         "log", "1"},
        {3004, 3000, "收款看板", "C", 4, "receivable", "finance/receivable/index", "finance:receivable:list",
         "chart", "0", "1"},
    };
    std::vector<OrderedJson> records;
    for (const M &menu : menus) {
        records.push_back(systemMenuRecord(menu));
    }
    if (av) {
        records.push_back(systemMenuRecord(
            {2004, 2000, "设备租赁", "C", 4, "rental", "av/rental/index", "av:rental:list", "component"}));
    }
    return records;
}

// One tenant's organisation: its company, departments and people as every demo module names them.
SystemAccessRoutesSeed tenantSeed(const DemoTenantPeople &tenant, bool av)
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
    seed.menuRecords = tenantMenus(av);
    seed.nextId = hq + 100;
    return seed;
}

const DemoRouteRegistration systemAccessRoutesRegistration("system_access", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(seed.routers, "/system", "系统管理",
                           OrderedJson::array({demoMenu("user", "用户管理", "system/user/index"),
                                               demoMenu("role", "角色管理", "system/role/index"),
                                               demoMenu("menu", "菜单管理", "system/menu/index")}));
    });
    // Each tenant keeps its own users and roles, answered to whoever signed in.
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    // A password reset is encrypted with the run's key, as the sign-in is.
    auto factory =
        std::make_shared<SystemAccessRouteState>(tenantSeed(demoPeople(false), false), context.decoder);
    auto av = std::make_shared<SystemAccessRouteState>(tenantSeed(demoPeople(true), true), context.decoder);
    installSystemAccessRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
    installSystemMenuRoutes(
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
