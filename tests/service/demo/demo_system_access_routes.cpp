// The users and roles of each demo tenant, with their departments, posts and menu tree.
#include "demo_people.h"
#include "demo_routes.h"

#include "service/system_access_routes.h"
#include "service/system_menu_routes.h"

#include "service/route_fields.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Builds one post record. Status, code and sort have defaults, so a short call gives status "0",
// an empty code and sort 0. The remark is null and the creation time is the same for every post.
OrderedJson post(long long id, const std::string &name, long long deptId, const std::string &status = "0",
                 const std::string &code = {}, int sort = 0)
{
    return {{"postId", id},     {"postName", name},  {"status", status},
            {"deptId", deptId}, {"postCode", code},  {"postCategory", ""},
            {"postSort", sort}, {"remark", nullptr}, {"createTime", "2026-01-08 10:00:00"}};
}

// The list right of a page: the service's own name where it is not the component's
// ("erp/base/supplier/index" is "erp:supplier:list"), else named after the component
// ("system/user/index" gives "system:user:list").
std::string listRightOf(const std::string &component)
{
    // Matched on the whole component path, so a page with a different path falls through to the
    // derived name. Two pages may share a right: member-audit and profile both give
    // "erp:workerMember:list".
    static const std::map<std::string, std::string> named{
        {"erp/base/invoice-item/index", "erp:invoiceItem:list"},
        {"erp/base/invoice-profile/index", "erp:invoiceProfile:list"},
        {"erp/base/ratio/index", "erp:baseRatio:list"},
        {"erp/base/supplier/index", "erp:supplier:list"},
        {"erp/dashboard/index", "erp:dashboard:query"},
        {"erp/finance/invoice/index", "erp:invoiceApply:list"},
        {"erp/finance/receivable/index", "erp:receivableDetail:list"},
        {"erp/project/payment/index", "erp:projectPayment:list"},
        {"erp/project/performance/index", "erp:workerPerformance:list"},
        {"erp/worker/attendance", "erp:workerAttendance:list"},
        {"erp/worker/member-audit", "erp:workerMember:list"},
        {"erp/worker/profile", "erp:workerMember:list"},
        {"workflow/processDefinition/index", "workflow:definition:query"}};
    if (const auto found = named.find(component); found != named.end()) {
        return found->second;
    }
    // Each kept part is added with a trailing colon so that "list" can follow directly.
    // "monitor/operlog/index" grows to "monitor:operlog:" and becomes "monitor:operlog:list";
    // "erp/worker/clock-site" has no "index" to drop and gives "erp:worker:clock-site:list".
    std::string right;
    for (const std::string &part : RouteFields::split(component, '/')) {
        if (!part.empty() && part != "index") {
            right += part + ":";
        }
    }
    // An empty component, or one made only of slashes and "index", has no right at all rather than
    // a bare "list".
    return right.empty() ? std::string() : right + "list";
}

using Buttons = std::vector<std::pair<std::string, std::string>>;

// The 新增, 修改 and 删除 rights of one family ("erp:projectPayment"), and its 导出 when it has one.
Buttons writeButtons(const std::string &family, bool withExport = true)
{
    // The order counts: tenantMenuTable numbers buttons by their position in this list. Export
    // goes last, so leaving it out does not shift the ids of the other three.
    Buttons buttons{{"新增", family + ":add"}, {"修改", family + ":edit"}, {"删除", family + ":remove"}};
    if (withExport) {
        buttons.emplace_back("导出", family + ":export");
    }
    return buttons;
}

// The first list is taken by value, so the caller's list is not changed. Duplicates are kept, and
// the second list's buttons come after the first's.
Buttons joined(Buttons first, const Buttons &more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// The buttons under each page, by the component the tenant's menu names: the rights the service
// checks on the page's writes, which 角色管理 gives a role with the page.
const std::map<std::string, Buttons> &pageButtons()
{
    // Built once, on the first call, and then shared by reference. Callers may compare an iterator
    // from one call with end() from another, as tenantMenuTable does, because both belong to this
    // same map.
    static const std::map<std::string, Buttons> buttons = [] {
        // These entries spell out the whole right, domain included, because there is one component
        // for both tenants. The business rows further down leave the domain out and get it in the
        // loop.
        std::map<std::string, Buttons> pages{
            {"system/user/index",
             {{"用户查询", "system:user:query"},
              {"用户新增", "system:user:add"},
              {"用户删除", "system:user:remove"},
              {"用户修改", "system:user:edit"},
              {"用户导出", "system:user:export"},
              {"重置密码", "system:user:resetPwd"},
              {"用户导入", "system:user:import"}}},
            {"system/role/index",
             {{"角色修改", "system:role:edit"},
              {"角色新增", "system:role:add"},
              {"角色删除", "system:role:remove"},
              {"角色导出", "system:role:export"}}},
            {"system/menu/index",
             {{"菜单新增", "system:menu:add"},
              {"菜单修改", "system:menu:edit"},
              {"菜单删除", "system:menu:remove"}}},
            {"system/dept/index", writeButtons("system:dept", false)},
            {"system/post/index", writeButtons("system:post")},
            {"system/dict/index", writeButtons("system:dict")},
            {"system/config/index", writeButtons("system:config")},
            {"system/notice/index", writeButtons("system:notice", false)},
            {"system/client/index", writeButtons("system:client")},
            {"monitor/operlog/index",
             {{"查询", "monitor:operlog:query"},
              {"删除", "monitor:operlog:remove"},
              {"导出", "monitor:operlog:export"}}},
            {"monitor/logininfor/index",
             {{"删除", "monitor:logininfor:remove"},
              {"解锁", "monitor:logininfor:unlock"},
              {"导出", "monitor:logininfor:export"}}},
            {"system/oss/index",
             {{"上传", "system:oss:upload"}, {"下载", "system:oss:download"}, {"删除", "system:oss:remove"}}},
            {"workflow/category/index", writeButtons("workflow:category", false)},
            {"workflow/spel/index", writeButtons("workflow:spel", false)},
            {"workflow/processDefinition/index", {{"删除", "workflow:definition:remove"}}},
            {"erp/base/labor-calculation-rule/index", {{"修改", "erp:laborCalculationRule:edit"}}},
            {"erp/base/invoice-issuer/index", writeButtons("erp:invoiceIssuer", false)},
        };
        // The business pages of both tenants: the factory's "erp:" rights, the av pages' "av:" ones.
        const std::vector<std::tuple<std::string, std::string, Buttons>> business{
            {"erp/project/index", "av/project/index", writeButtons("project")},
            {"erp/project/payment/index", "av/project/payment/index", writeButtons("projectPayment")},
            {"erp/admin/payment/index", "av/admin/payment/index", writeButtons("adminPayment")},
            {"erp/finance/invoice/index", "av/finance/invoice/index", writeButtons("invoiceApply")},
            {"erp/reimbursement/index", "av/reimbursement/index", writeButtons("reimbursement")},
            {"erp/project/settlement", "av/project/settlement", writeButtons("projectSettlement")},
            {"erp/project/cost-entry/index", "av/project/cost-entry/index",
             writeButtons("projectCostEntry", false)},
            {"erp/project/performance/index",
             "av/project/performance/index",
             {{"导出", "workerPerformance:export"}}},
            {"erp/production/material-issue/index", "av/production/material-issue/index",
             writeButtons("materialIssue")},
            {"erp/production/inventory/index", "av/production/inventory/index",
             writeButtons("inventoryLedger")},
            {"erp/production/report/index", "av/production/report/index", writeButtons("productionReport")},
            {"erp/purchase/payable/index",
             "av/purchase/payable/index",
             {{"付款", "supplierPayable:pay"},
              {"修改", "supplierPayable:edit"},
              {"导出", "supplierPayable:export"}}},
            {"erp/finance/receivable/index",
             "av/finance/receivable/index",
             {{"查询", "receivableDetail:query"}, {"导出", "receivableDetail:export"}}},
            {"erp/finance/payable/index",
             "av/finance/payable/index",
             {{"修改", "payableDetail:edit"}, {"导出", "payableDetail:export"}}},
            {"erp/finance/wage/index", "av/finance/wage/index", {{"导出", "workerWage:export"}}},
            {"erp/finance/reimbursement/index",
             "av/finance/reimbursement/index",
             {{"导出", "reimbursement:export"}, {"删除", "reimbursementDetail:remove"}}},
            {"erp/finance/performance/index",
             "av/finance/performance/index",
             {{"导出", "workerPerformance:export"}}},
            {"erp/warningRule/index", "av/warningRule/index", {{"修改", "warningRule:edit"}}},
            {"erp/worker/member-audit", "av/worker/member-audit", {{"审核", "workerMember:audit"}}},
            {"erp/worker/profile",
             "av/worker/profile",
             {{"修改", "workerMember:edit"}, {"离场", "workerMember:leave"}}},
            {"erp/worker/attendance",
             "av/worker/attendance",
             {{"审核", "workerAttendance:audit"}, {"生成用工核算", "workerAttendance:generateReport"}}},
            {"erp/worker/clock-site",
             "av/worker/clock-site",
             {{"新增", "workerClockSite:add"}, {"修改", "workerClockSite:edit"}}},
            {"", "av/worker/pre-register",
             joined(writeButtons("workerRoster", false), {{"进场", "workerRoster:enter"},
                                                          {"限制", "workerRoster:status"},
                                                          {"离场", "workerMember:leave"}})},
            {"", "av/offset-dashboard/index", {{"提交", "offsetRecord:submit"}}},
            {"", "av/warning-notice/index", {{"删除", "warningNotice:remove"}}},
        };
        // Each row makes up to two pages with the same buttons and a different domain. The
        // clock-site row's "workerClockSite:add" becomes "erp:workerClockSite:add" on the factory
        // page and "av:workerClockSite:add" on the av page.
        for (const auto &[factoryPage, avPage, rights] : business) {
            // Both pairs must deduce to one type for the braced list to compile. They do, because
            // pair's deduction turns the two literals of different length into plain character
            // pointers.
            for (const auto &[page, domain] : {std::pair{factoryPage, "erp:"}, std::pair{avPage, "av:"}}) {
                // An empty factory path marks a page that only the av tenant has; without the skip
                // its buttons would be stored under an empty component.
                if (page.empty()) {
                    continue;
                }
                Buttons named;
                for (const auto &[name, right] : rights) {
                    named.emplace_back(name, domain + right);
                }
                // Assignment replaces whatever the map already holds for the component, so a
                // component listed twice keeps the later buttons.
                pages[page] = std::move(named);
            }
        }
        // The base data pages the factory and av menus share name the factory's rights.
        for (const auto &[page, family] : std::vector<std::pair<std::string, std::string>>{
                 {"erp/base/ratio/index", "erp:baseRatio"},
                 {"erp/base/supplier/index", "erp:supplier"},
                 {"erp/base/material/index", "erp:material"},
                 {"erp/base/invoice-profile/index", "erp:invoiceProfile"},
                 {"erp/base/invoice-item/index", "erp:invoiceItem"},
                 {"erp/base/cost-entry-type/index", "erp:costEntryType"}}) {
            // Here the family already carries its "erp:" domain, so both tenants check the same
            // right on these pages.
            pages[page] = writeButtons(family);
        }
        return pages;
    }();
    return buttons;
}

// The menu table of a tenant is the menu its sessions are sent: a directory per section and a page
// per entry, in the menu's order, with the component the tenant's own menu names (an av page for an
// av tenant) and the list right of the page; the pages' buttons under them; and two pages the
// sidebar leaves out under the finance section, one disabled and one hidden.
std::vector<OrderedJson> tenantMenuTable(const TenantSeed &tenant, bool av)
{
    using M = SystemMenuSeed;
    std::vector<OrderedJson> records;
    // Ids are built from position. Sections take 1000, 2000 and so on, the pages of the first
    // section 1001, 1002, and the buttons of page 1001 start at 100101. This stays unique while a
    // section has fewer than 1000 pages, a page fewer than 100 buttons and the menu fewer than 100
    // sections.
    long long sectionId = 0;
    int sectionOrder = 0;
    long long financeId = 0;
    for (const OrderedJson &section : tenant.routers) {
        // Entries without a list of children are passed over before the counters move, so they
        // leave no gap in the section ids or their order.
        if (!section.is_object() || !section.contains("children") || !section["children"].is_array()) {
            continue;
        }
        sectionId += 1000;
        const std::string title = section.value("meta", OrderedJson::object()).value("title", std::string());
        const std::string path = RouteFields::trimmed(section.value("path", std::string()), "/");
        records.push_back(systemMenuRecord(M{sectionId, 0, title, "M", ++sectionOrder, path, {}, {}, path}));
        // Remembers the finance section and keeps the earlier value for every other one. Without a
        // finance section it stays 0, which no section id equals, so the two extra pages are then
        // not added.
        financeId = path == "finance" ? sectionId : financeId;
        // Starts at the section's own id and is raised before use, so the first page gets the
        // section's id plus one.
        long long pageId = sectionId;
        int order = 0;
        for (const OrderedJson &page : section["children"]) {
            std::string component = page.value("component", std::string());
            // The component is settled before anything is derived from it, since the list right
            // and the buttons are both looked up by the final path. An av tenant gets its own page
            // where one is mapped; the factory tenant drops the pages meant only for av, before
            // they take an id or an order.
            if (av && tenant.avComponents.count(component) > 0) {
                component = tenant.avComponents.at(component);
            } else if (!av && tenant.avOnlyComponents.count(component) > 0) {
                continue;
            }
            ++pageId;
            const std::string name = page.value("meta", OrderedJson::object()).value("title", std::string());
            records.push_back(
                systemMenuRecord(M{pageId, sectionId, name, "C", ++order, page.value("path", std::string()),
                                   component, listRightOf(component), "#"}));
            // A page with no entry in the button map is still added, with no buttons under it.
            const auto buttons = pageButtons().find(component);
            int buttonOrder = 0;
            for (const auto &[buttonName, right] :
                 buttons == pageButtons().end() ? Buttons() : buttons->second) {
                // Braced initialisers are evaluated from left to right, so the id reads
                // buttonOrder before the later argument raises it. The first button of page 1001
                // gets 1001 * 100 + 0 + 1 = 100101 and order 1. Turning this into an ordinary
                // function call would lose that guarantee.
                records.push_back(systemMenuRecord(M{
                    pageId * 100 + buttonOrder + 1, pageId, buttonName, "F", ++buttonOrder, {}, {}, right}));
            }
        }
        // Runs after the section's own pages, so the extra two continue its ids and order: after a
        // last page 3007 they would be 3008 and 3009. Their rights are written out instead of
        // derived, and they get no buttons.
        if (sectionId == financeId) {
            records.push_back(
                systemMenuRecord(M{++pageId, sectionId, "旧版报销", "C", ++order, "reimburse",
                                   "finance/reimburse/index", "finance:reimburse:list", "log", "1"}));
            records.push_back(systemMenuRecord(M{++pageId, sectionId, "收款看板", "C", ++order, "receivable",
                                                 "finance/receivable/index", "finance:receivable:list",
                                                 "chart", "0", "1"}));
        }
    }
    return records;
}

// The ids of the named directory and of the named pages under it.
OrderedJson menuIdsOf(const std::vector<OrderedJson> &records, const std::string &directory,
                      const std::vector<std::string> &pages)
{
    // The result follows the order of the table, not of the given names. Names that match nothing
    // are ignored, and buttons are left out because their parent is a page, not the directory.
    OrderedJson ids = OrderedJson::array();
    std::string parent;
    for (const OrderedJson &record : records) {
        // A directory is recognised by parent 0 as well as by name, so a page with the same title
        // is not taken for it. Ids are compared as text throughout this function, but the record's
        // own value is what goes into the result.
        if (RouteFields::fieldText(record, "parentId") == "0" &&
            RouteFields::fieldText(record, "menuName") == directory) {
            parent = RouteFields::fieldText(record, "menuId");
            ids.push_back(record["menuId"]);
        }
    }
    // Needs the parent found by the first pass. If no directory matched, the guard keeps this loop
    // from adding anything and the result is an empty array.
    for (const OrderedJson &record : records) {
        if (!parent.empty() && RouteFields::fieldText(record, "parentId") == parent &&
            std::find(pages.begin(), pages.end(), RouteFields::fieldText(record, "menuName")) !=
                pages.end()) {
            ids.push_back(record["menuId"]);
        }
    }
    return ids;
}

// One tenant's organisation: its company, departments and people as every demo module names them.
SystemAccessRoutesSeed tenantSeed(const DemoTenantPeople &tenant, bool av)
{
    SystemAccessRoutesSeed seed;
    // The first department must be the head office, and the list must not be empty. The other
    // three ids are taken by offset, so the people data has to number engineering, finance and the
    // site team directly after it.
    const long long hq = tenant.departments.front().id;
    const long long engineering = hq + 1;
    const long long finance = hq + 2;
    const long long siteTeam = hq + 3;
    seed.departments = tenant.departmentTree();
    int order = 0;
    // The order number is the position in the list, starting at 0. A department with parent 0 is
    // the one put in the "HQ" category.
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
    // Post ids are offsets from the head office id, which keeps them apart from the departments at
    // hq to hq + 3. The cashier post is the one with status "1".
    seed.posts = {post(hq + 11, "项目经理", engineering, "0", "pm", 1),
                  post(hq + 12, "施工员", siteTeam, "0", "builder", 2),
                  post(hq + 15, "安全员", siteTeam, "0", "safety", 3),
                  post(hq + 13, "会计", finance, "0", "accountant", 4),
                  post(hq + 14, "出纳", finance, "1", "cashier", 5),
                  post(hq + 16, "总经理", hq, "0", "ceo", 0)};
    // The key "project_manager" is how the registration below finds this role again to give it its
    // menu ids. Changing it in one place only would leave the role without them.
    OrderedJson pmRole = systemRoleRecord(2, "项目经理", "project_manager", 2);
    pmRole["dataScope"] = "4";
    OrderedJson financeRole = systemRoleRecord(3, "财务专员", "finance", 3);
    financeRole["dataScope"] = "2";
    // This is the only role seeded with a department list, and the list holds just the finance
    // department.
    financeRole["deptIds"] = OrderedJson::array({finance});
    seed.roles = {systemRoleRecord(1, "超级管理员", "admin", 1), pmRole, financeRole,
                  systemRoleRecord(4, "仓库管理员", "warehouse", 4, "1", "2026-05-12 14:20:00")};
    for (const DemoPerson &person : tenant.people) {
        OrderedJson user = systemUserRecord(person.userId, person.userName, person.nickName, person.deptId,
                                            person.roleIds, person.status, person.phone, person.createTime);
        user["email"] = person.email;
        seed.users.push_back(std::move(user));
    }
    // Gives the second person the project manager post, hq + 11. The people list must therefore
    // have at least two entries, and reordering it moves the post to someone else.
    seed.users[1]["postIds"] = OrderedJson::array({hq + 11});
    // The menu table is the tenant's menu, made once every module has added its pages to it.
    seed.nextId = hq + 100;
    // The next id is hq + 100, well above the highest post id, hq + 16.
    return seed;
}

const DemoRouteRegistration systemAccessRoutesRegistration("system_access", [](DemoContext &context) {
    // The system pages join the tenant's menu while the modules are being registered, so they are
    // there when the menu table is later made from it.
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
    // The two tenants have separate states, so a change to a user or role in one does not show in
    // the other.
    auto av = std::make_shared<SystemAccessRouteState>(tenantSeed(demoPeople(true), true), context.decoder);
    // Requests come once every module has run, so the first one of a tenant finds its whole menu.
    auto tabled = std::make_shared<std::array<std::once_flag, 2>>();
    // The pointers are captured by value because the callbacks below keep copies of this function
    // after registration returns. The once flags can be neither copied nor moved, so they sit
    // behind a shared pointer, and every copy uses the same pair.
    const auto stateOf = [factory, av, tabled, tenant = context.tenant](bool isAv) {
        const std::shared_ptr<SystemAccessRouteState> &state = isAv ? av : factory;
        // Each tenant has its own flag: 1 for av, 0 for factory. Requests arriving together wait
        // for the first to finish, and if that one throws, the next call tries again. Filling the
        // table just once also keeps later menu edits from being overwritten.
        std::call_once((*tabled)[isAv ? 1 : 0], [&] {
            const std::vector<OrderedJson> table = tenantMenuTable(tenant->seed(), isAv);
            state->change([&table](SystemAccessRoutesSeed &seed) {
                seed.menuRecords = table;
                for (OrderedJson &role : seed.roles) {
                    if (RouteFields::fieldText(role, "roleKey") == "project_manager") {
                        // The role's menu ids can only be set here, because page ids depend on the
                        // finished menu. The role gets the directory's id and those of the two
                        // named pages.
                        role["menuIds"] = menuIdsOf(table, "项目管理", {"项目立项", "项目结算"});
                    }
                }
            });
        });
        return state;
    };
    // Reading the table this way also builds it when no request has done so yet. It must not be
    // called while modules are still registering, or pages added afterwards would be missing for
    // the rest of the run.
    context.shared->menuTable = [stateOf](bool isAv) { return stateOf(isAv)->seed().menuRecords; };
    // The tenant is picked from the token on every request, so one set of routes serves both.
    const SystemAccessStatePicker pick = [tokens, stateOf](const ServiceRequest &request) {
        return stateOf(tokens->isAv(request));
    };
    // The users a tenant keeps sign in as the service's own users do: the factory tenant's first.
    context.shared->tenantUserNamed =
        [stateOf](const std::string &userName) -> std::optional<DemoTenantUser> {
        // If both tenants have a user of the same name, the factory one is returned and the av one
        // is never reached.
        for (const bool isAv : {false, true}) {
            // Works on one local copy, so the iterator stays valid and the user, roles and posts
            // all come from the same moment even if another request changes the state meanwhile.
            const SystemAccessRoutesSeed seed = stateOf(isAv)->seed();
            const auto user =
                std::find_if(seed.users.begin(), seed.users.end(), [&](const OrderedJson &each) {
                    return RouteFields::fieldText(each, "userName") == userName;
                });
            if (user == seed.users.end()) {
                continue;
            }
            DemoTenantUser found;
            found.av = isAv;
            found.user = *user;
            found.menuRecords = seed.menuRecords;
            const OrderedJson granted = user->value("roleIds", OrderedJson::array());
            // Walks the tenant's roles rather than the user's ids, so the result is in the
            // tenant's order and an id with no matching role is dropped.
            for (const OrderedJson &role : seed.roles) {
                const bool has = std::any_of(granted.begin(), granted.end(), [&](const OrderedJson &id) {
                    // Compared as text, so an id saved as "2" still matches a role whose id is the
                    // number 2.
                    return RouteFields::textOf(id) == RouteFields::fieldText(role, "roleId");
                });
                // Only roles with status "0" are passed on; a user whose roles are all disabled
                // gets an empty list, not a failed lookup.
                if (has && RouteFields::fieldText(role, "status") == "0") {
                    found.roles.push_back(role);
                }
            }
            // Posts are matched the same way as roles but without a look at their status. A user
            // with no "postIds" simply gets none.
            const OrderedJson posts = user->value("postIds", OrderedJson::array());
            for (const OrderedJson &post : seed.posts) {
                if (std::any_of(posts.begin(), posts.end(), [&](const OrderedJson &id) {
                        return RouteFields::textOf(id) == RouteFields::fieldText(post, "postId");
                    })) {
                    found.posts.push_back(post);
                }
            }
            return found;
        }
        return std::nullopt;
    };
    context.shared->changeTenantUser = [stateOf](bool isAv, const std::string &userName,
                                                 const OrderedJson &members) {
        stateOf(isAv)->change([&](SystemAccessRoutesSeed &seed) {
            for (OrderedJson &user : seed.users) {
                if (RouteFields::fieldText(user, "userName") == userName) {
                    // Merges the given members into the user: existing ones are replaced, new ones
                    // added and the rest left alone. An unknown user name changes nothing.
                    // Iterators are used because the loop needs each member's key.
                    for (auto member = members.begin(); member != members.end(); ++member) {
                        user[member.key()] = member.value();
                    }
                }
            }
        });
    };
    // Both sets of routes get the same picker, so the role pages and the menu pages work on one
    // state per tenant.
    installSystemAccessRoutes(context.service, pick, context.prefix);
    installSystemMenuRoutes(context.service, pick, context.prefix);
    // These are the states themselves, not the function that fills them. Read directly, their menu
    // records are still empty until something has gone through stateOf for that tenant.
    context.shared->factoryAccess = factory;
    context.shared->avAccess = av;
    // The one user list of each tenant is this module's; the approvals' user pickers read it too, so
    // the workflow module leaves that route to it (the skip matches the route's pattern).
    context.shared->recordKindsServedElsewhere.push_back("/system/user/list");
});

} // namespace
