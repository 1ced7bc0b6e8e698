/*
 * Registers the demo routes that tell a client who is signed in: the company list, the profile
 * with its avatar, the session's user information and the menu. A request is first matched to a
 * tenant user's session; without one, its token decides which of the two tenants' fixed demo
 * accounts answers. A tenant user's answers are built on each request from the user's record,
 * roles and menu records, and edits are written back through the shared context. The demo
 * accounts' profiles live in two long-lived states. The helpers turn records into JSON, and the
 * registration at the end connects them to the paths.
 */
#include "demo_people.h"
#include "demo_routes.h"

#include "service/company_routes.h"
#include "service/profile_routes.h"
#include "service/route_fields.h"
#include "service/service_reply.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The signed-in user's profile as 个人中心 reads it: the tenant's own person, company and department.
ProfileSeed profileOf(const DemoTenantPeople &tenant)
{
    // Only the person, the tenant and the department differ between the two demo accounts; the
    // role and post texts, the sex and the empty avatar are the same for both.
    const DemoPerson &me = tenant.signedIn();
    ProfileSeed seed;
    seed.user = {{"userId", me.userId},     {"tenantId", tenant.tenantId},
                 {"deptId", me.deptId},     {"userName", me.userName},
                 {"nickName", me.nickName}, {"email", me.email},
                 {"phonenumber", me.phone}, {"sex", "0"},
                 {"avatar", nullptr},       {"deptName", tenant.departmentName(me.deptId)},
                 {"postName", nullptr}};
    seed.roleGroup = "超级管理员";
    seed.postGroup = "项目经理";
    return seed;
}

// Ids are compared as text, so a menu id matches whether a role holds it as a number or as a
// string. One role holding the id is enough, and a role without "menuIds" grants nothing.
bool grants(const DemoTenantUser &user, const OrderedJson &record)
{
    const std::string id = RouteFields::fieldText(record, "menuId");
    for (const OrderedJson &role : user.roles) {
        for (const OrderedJson &granted : role.value("menuIds", OrderedJson::array())) {
            if (RouteFields::textOf(granted) == id) {
                return true;
            }
        }
    }
    return false;
}

// One role with this key is enough. Callers ask this first and then skip the single grants, so an
// administrator needs no menu ids in its roles.
bool isAdministrator(const DemoTenantUser &user)
{
    return std::any_of(user.roles.begin(), user.roles.end(), [](const OrderedJson &role) {
        return RouteFields::fieldText(role, "roleKey") == "admin";
    });
}

// The menu table's record of a menu entry: the directory of a section's path, or the page of that path
// under the directory.
const OrderedJson *menuRecordOf(const DemoTenantUser &user, const std::string &parentId,
                                const std::string &path)
{
    // The result points into the user's own records, so it is valid only while that user object
    // lives. Null means that no enabled record has this parent and path.
    for (const OrderedJson &record : user.menuRecords) {
        if (RouteFields::fieldText(record, "parentId") == parentId &&
            RouteFields::fieldText(record, "path") == path &&
            RouteFields::fieldText(record, "status") == "0") {
            return &record;
        }
    }
    return nullptr;
}

// The menu a session is sent, made of the tenant's menu table: its enabled directories and their
// enabled pages, each level in the table's order, under the table's names, a hidden one marked so.
OrderedJson routersOfMenuTable(const std::vector<OrderedJson> &table)
{
    // Picks one level of the menu: the records of one type under one parent, without the disabled
    // ones, as sorted copies. Records with the same order number stay in table order.
    const auto ordered = [&table](const std::string &parentId, const char *type) {
        std::vector<OrderedJson> kept;
        std::copy_if(table.begin(), table.end(), std::back_inserter(kept), [&](const OrderedJson &record) {
            return RouteFields::fieldText(record, "parentId") == parentId &&
                   RouteFields::fieldText(record, "menuType") == type &&
                   RouteFields::fieldText(record, "status") != "1";
        });
        std::stable_sort(kept.begin(), kept.end(), [](const OrderedJson &a, const OrderedJson &b) {
            // The leading "0" lets a record without an order number sort as 0, where stoll would
            // throw on empty text. It does not change a number: "05" is still read as 5.
            return std::stoll("0" + RouteFields::fieldText(a, "orderNum")) <
                   std::stoll("0" + RouteFields::fieldText(b, "orderNum"));
        });
        return kept;
    };
    const auto routeOf = [](const OrderedJson &record, const std::string &path,
                            const std::string &component) {
        OrderedJson route = demoMenu(path, RouteFields::fieldText(record, "menuName"), component);
        // A hidden entry is still sent and only carries the mark.
        route["hidden"] = RouteFields::fieldText(record, "visible") == "1";
        return route;
    };
    OrderedJson routers = OrderedJson::array();
    // Directories have type "M" and parent "0", and pages have type "C" and their directory's id
    // as parent. Exactly these two levels are followed, so records of other types never reach the
    // menu. A directory's path gets a leading slash, which routersOf() takes off again to find the
    // record.
    for (const OrderedJson &directory : ordered("0", "M")) {
        OrderedJson section = routeOf(directory, "/" + RouteFields::fieldText(directory, "path"), "Layout");
        // Set before the loop, so a directory without enabled pages is sent with an empty list and
        // not without one.
        section["children"] = OrderedJson::array();
        for (const OrderedJson &page : ordered(RouteFields::fieldText(directory, "menuId"), "C")) {
            section["children"].push_back(routeOf(page, RouteFields::fieldText(page, "path"),
                                                  RouteFields::fieldText(page, "component")));
        }
        routers.push_back(std::move(section));
    }
    return routers;
}

// A tenant user's menu: the sections and pages its roles were given in 角色管理 (every one for the
// administrator), in the tenant's order.
OrderedJson routersOf(const DemoTenantUser &user, const OrderedJson &routers)
{
    if (isAdministrator(user)) {
        return routers;
    }
    OrderedJson kept = OrderedJson::array();
    // Each section is taken by value because its children are replaced below, while the menu
    // passed in has to stay whole.
    for (OrderedJson section : routers) {
        // A section without a list of children has no pages to check against the roles, so it is
        // left out for everyone but an administrator.
        if (!section.is_object() || !section.contains("children") || !section["children"].is_array()) {
            continue;
        }
        // The menu writes "/system" where the table holds "system", so the slash has to go before
        // the lookup.
        const OrderedJson *directory =
            menuRecordOf(user, "0", RouteFields::trimmed(section.value("path", std::string()), "/"));
        if (!directory) {
            continue;
        }
        OrderedJson pages = OrderedJson::array();
        for (const OrderedJson &page : section["children"]) {
            // The page is looked up under its directory's id, because the same page path may occur
            // in two directories. Only the page itself must be granted; the directory comes along
            // with it.
            const OrderedJson *record = menuRecordOf(user, RouteFields::fieldText(*directory, "menuId"),
                                                     page.value("path", std::string()));
            if (record && grants(user, *record)) {
                pages.push_back(page);
            }
        }
        // A section with no granted page disappears, so the user gets no empty heading.
        if (!pages.empty()) {
            section["children"] = std::move(pages);
            kept.push_back(std::move(section));
        }
    }
    return kept;
}

// A tenant user's session information: the user's own record, the keys of its roles and the rights of
// the pages and buttons they were given.
OrderedJson userInfoOf(const DemoTenantUser &user, OrderedJson info)
{
    const DemoTenantPeople &people = demoPeople(user.av);
    // This reference must not be used once keys are added to info further down: an ordered_json
    // object keeps its members in a vector, and adding one can move them.
    OrderedJson &me = info["user"];
    // A field missing from the user's record is set to null, so the demo person's value from the
    // seeded information does not show through.
    for (const char *key : {"userId", "userName", "nickName", "phonenumber", "email", "sex", "deptId"}) {
        me[key] = user.user.value(key, OrderedJson());
    }
    me["tenantId"] = people.tenantId;
    const std::string deptId = RouteFields::fieldText(user.user, "deptId");
    // A user without a department gets id 0; stoll would throw on the empty text.
    const long long dept = deptId.empty() ? 0 : std::stoll(deptId);
    me["dept"] = {{"deptId", dept}, {"deptName", people.departmentName(dept)}};
    OrderedJson roles = OrderedJson::array();
    for (const OrderedJson &role : user.roles) {
        roles.push_back(RouteFields::fieldText(role, "roleKey"));
    }
    info["roles"] = roles;
    OrderedJson permissions = OrderedJson::array();
    // The administrator gets one wildcard right in place of a list. Other users get a right for
    // each granted record that names one, in the order of their menu records, buttons included.
    if (isAdministrator(user)) {
        permissions.push_back("*:*:*");
    } else {
        // Every user meets its own applications and tasks (我的任务).
        permissions.push_back("workflow:instance:currentList");
        for (const OrderedJson &record : user.menuRecords) {
            const std::string right = RouteFields::fieldText(record, "perms");
            if (!right.empty() && grants(user, record)) {
                permissions.push_back(right);
            }
        }
    }
    info["permissions"] = permissions;
    return info;
}

// A tenant user's own profile: its record, department, roles and posts.
ProfileSeed profileOf(const DemoTenantUser &user)
{
    // Unlike the session information, which falls back to department 0, the profile sends a null
    // department name for a user without a department.
    const DemoTenantPeople &people = demoPeople(user.av);
    const std::string deptId = RouteFields::fieldText(user.user, "deptId");
    ProfileSeed seed;
    seed.user = {
        {"userId", user.user.value("userId", OrderedJson())},
        {"tenantId", people.tenantId},
        {"deptId", user.user.value("deptId", OrderedJson())},
        {"userName", user.user.value("userName", OrderedJson())},
        {"nickName", user.user.value("nickName", OrderedJson())},
        {"email", user.user.value("email", OrderedJson())},
        {"phonenumber", user.user.value("phonenumber", OrderedJson())},
        {"sex", user.user.value("sex", OrderedJson())},
        {"avatar", nullptr},
        {"deptName", deptId.empty() ? OrderedJson() : OrderedJson(people.departmentName(std::stoll(deptId)))},
        {"postName", nullptr}};
    // The comma is added only once there is text before it, so two roles give "A,B", one gives "A"
    // and none gives an empty text.
    const auto joined = [](const std::vector<OrderedJson> &records, const char *key) {
        std::string text;
        for (const OrderedJson &record : records) {
            text += (text.empty() ? "" : ",") + RouteFields::fieldText(record, key);
        }
        return text;
    };
    seed.roleGroup = joined(user.roles, "roleName");
    seed.postGroup = joined(user.posts, "postName");
    return seed;
}

// The signed-in user's own profile, the user information of the session and the company badge of the
// top bar, all of the tenant that signed in.
const DemoRouteRegistration accountRoutesRegistration("account", [](DemoContext &context) {
    auto companies = installCompanyRoutes(context.service, context.prefix);
    // The platform's own entry comes first, then the two tenants in the fixed order of the loop
    // below.
    OrderedJson tenants =
        OrderedJson::array({{{"tenantId", "000000"}, {"companyName", "平台管理"}, {"domain", nullptr}}});
    for (const bool av : {false, true}) {
        tenants.push_back({{"tenantId", demoPeople(av).tenantId},
                           {"companyName", demoPeople(av).company},
                           {"domain", nullptr}});
    }
    companies->setReply(CompanyRoutesState::tenantList(std::move(tenants)));

    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    // Installed once for the paths, then answered per tenant.
    installProfileRoutes(context.service, profileOf(demoPeople(false)), context.prefix);
    // Each tenant has its own state, so an edit to one demo account's profile lasts for later
    // requests and does not show in the other's. The handlers share ownership of both, which keeps
    // them alive after this function returns.
    auto factory = std::make_shared<ProfileRoutesState>(profileOf(demoPeople(false)));
    auto av = std::make_shared<ProfileRoutesState>(profileOf(demoPeople(true)));
    const auto pick = [tokens, factory, av](const ServiceRequest &request) {
        return tokens->isAv(request) ? av : factory;
    };
    // A tenant user's session reads and edits that user's own record.
    const auto tenantUserOf = [shared = context.shared](const ServiceRequest &request) {
        // The lookup is an optional hook, and calling an empty std::function would throw, so it is
        // tested first. An empty result covers both no session and no such user; the profile
        // handlers then answer from the demo account of the request's tenant.
        const auto session = shared->tenantSessions->of(request);
        return session && shared->tenantUserNamed ? shared->tenantUserNamed(session->userName)
                                                  : std::optional<DemoTenantUser>();
    };
    const std::string profile = context.prefix + "/system/user/profile";
    context.service.on("GET", profile, [pick, tenantUserOf](const ServiceRequest &request) {
        if (const std::optional<DemoTenantUser> user = tenantUserOf(request)) {
            // The state is built for this one request from the current record, so changes made to
            // the user elsewhere show at once.
            return ProfileRoutesState(profileOf(*user)).get();
        }
        return pick(request)->get();
    });
    context.service.on(
        "PUT", profile, [pick, tenantUserOf, shared = context.shared](const ServiceRequest &request) {
            if (const std::optional<DemoTenantUser> user = tenantUserOf(request)) {
                // A short-lived state handles the request just as it would for a demo account, and
                // the edited values are read back from it. Without the write-back below the edit
                // would be lost with this object.
                ProfileRoutesState own(profileOf(*user));
                ServiceReply reply = own.put(request);
                OrderedJson members = OrderedJson::object();
                // Only these four fields are carried back to the shared record, so the user name,
                // department and tenant cannot change this way. The record is found by the user
                // name it had before the request.
                for (const char *key : {"nickName", "email", "phonenumber", "sex"}) {
                    members[key] = own.seed().user.value(key, OrderedJson());
                }
                shared->changeTenantUser(user->av, RouteFields::fieldText(user->user, "userName"), members);
                return reply;
            }
            return pick(request)->put(request);
        });
    // The stored function asks for the address each time it is called, so it gives the one the
    // service has at that moment. It holds a plain pointer, so the service must outlive these
    // states. The prefix is copied because the function stays in use after the registration has
    // returned.
    LocalService *own = &context.service;
    for (const auto &state : {factory, av}) {
        state->change([own, prefix = context.prefix](ProfileSeed &seed) {
            seed.serviceAddress = [own, prefix] { return own->baseAddress() + prefix; };
        });
    }
    context.service.on("POST", profile + "/avatar",
                       [pick](const ServiceRequest &request) { return pick(request)->avatar(request); });
    const std::string avatars = profile + "/avatar/";
    context.service.on("GET", avatars + "*", [pick, avatars](const ServiceRequest &request) {
        // The avatar base ends in a slash, so what remains of the path is the bare file name:
        // "/avatar/a.png" leaves "a.png".
        return pick(request)->avatarFile(request.path.substr(avatars.size()));
    });

    // The session's user information names the same person, tenant and department.
    auto tenant = context.tenant;
    context.service.on(
        "GET", context.prefix + "/system/user/getInfo",
        [tenant, tokens, shared = context.shared](const ServiceRequest &request) -> ServiceReply {
            // A tenant user's session is looked at before the token. If its user can no longer be
            // found, the answer is 401 in both the body and the HTTP status, and does not fall
            // back to a demo account.
            if (const auto session = shared->tenantSessions->of(request)) {
                if (const auto user =
                        shared->tenantUserNamed ? shared->tenantUserNamed(session->userName) : std::nullopt) {
                    return ServiceBody::ok(userInfoOf(*user, tenant->seed().userInfo));
                }
                return ServiceReply(ServiceBody::envelope(401, "登录已过期"), 401);
            }
            const DemoTenantPeople &people = demoPeople(tokens->isAv(request));
            const DemoPerson &me = people.signedIn();
            // Changes are made to a copy of the seeded information, and whatever is not set below,
            // such as the roles and permissions, is sent as seeded.
            OrderedJson info = tenant->seed().userInfo;
            OrderedJson &user = info["user"];
            user["userId"] = me.userId;
            user["tenantId"] = people.tenantId;
            user["userName"] = me.userName;
            user["nickName"] = me.nickName;
            user["phonenumber"] = me.phone;
            user["deptId"] = me.deptId;
            user["dept"] = {{"deptId", me.deptId}, {"deptName", people.departmentName(me.deptId)}};
            return ServiceBody::ok(info);
        });
    // A tenant user's session is sent the menu of its roles; a demo account's the tenant's whole menu.
    context.service.on(
        "GET", context.prefix + "/system/menu/getRouters",
        [tenant, tokens, shared = context.shared](const ServiceRequest &request) -> ServiceReply {
            const bool av = tokens->isAv(request);
            // The table is read on each request, so an edited menu shows the next time it is
            // fetched. Without the hook, or with an empty table, the tenant's seeded menu is used.
            const std::vector<OrderedJson> table =
                shared->menuTable ? shared->menuTable(av) : std::vector<OrderedJson>();
            const OrderedJson routers =
                table.empty() ? tenantRoutersOf(tenant->seed(), av) : routersOfMenuTable(table);
            if (const auto session = shared->tenantSessions->of(request)) {
                if (const auto user =
                        shared->tenantUserNamed ? shared->tenantUserNamed(session->userName) : std::nullopt) {
                    // The roles narrow down whichever menu was chosen above, so both sources
                    // follow the same grants.
                    return ServiceBody::ok(routersOf(*user, routers));
                }
                return ServiceReply(ServiceBody::envelope(401, "登录已过期"), 401);
            }
            return ServiceBody::ok(routers);
        });
});

} // namespace
