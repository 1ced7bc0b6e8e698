/*
 * Answers the menu requests of the local test service from the menu records kept in the shared
 * users and roles state. The installed handler picks a state for the request, lets a seeded reply
 * win, and otherwise strips the prefix and runs `handleMenus` on the seed inside the state's
 * `change`. Menus are flat JSON records linked by "parentId"; lists sort a copy of them, and the
 * tree is built from such a sorted copy. Ids are compared as text throughout, so a number in a
 * record matches the same id taken from a path.
 */
#include "system_menu_routes.h"

#include "route_fields.h"

#include <algorithm>
#include <set>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

OrderedJson menuFailure(const std::string &message)
{
    return ServiceBody::envelope(500, message);
}

// Reads the field's text as a number for sorting. A text that is no number, or one too large for
// `long long`, makes `std::stoll` throw and counts as 0, so one odd record cannot break a list.
long long menuNumberOf(const OrderedJson &record, const char *key)
{
    try {
        return std::stoll(fieldText(record, key));
    } catch (...) {
        return 0;
    }
}

// The records as the service lists them: by parent, then by order.
std::vector<OrderedJson> sortedMenus(std::vector<OrderedJson> records)
{
    // With the sample records this gives 1, 2 (parent 0), 100, 101, 102 (parent 1), 200, 201
    // (parent 2), then 1001, 1002 (parent 100). The stable sort leaves records of equal parent and
    // order as they were stored.
    std::stable_sort(records.begin(), records.end(), [](const OrderedJson &left, const OrderedJson &right) {
        const long long leftParent = menuNumberOf(left, "parentId");
        const long long rightParent = menuNumberOf(right, "parentId");
        return leftParent != rightParent ? leftParent < rightParent
                                         : menuNumberOf(left, "orderNum") < menuNumberOf(right, "orderNum");
    });
    return records;
}

// The pointer goes into the vector itself, so it must not be used after a menu is added or erased.
OrderedJson *findMenu(std::vector<OrderedJson> &records, const std::string &id)
{
    for (OrderedJson &record : records) {
        if (fieldText(record, "menuId") == id) {
            return &record;
        }
    }
    return nullptr;
}

// A name is taken only by another menu under the same parent. `id` is the menu being updated,
// which may keep its own name; an addition passes an empty id.
bool nameTaken(const std::vector<OrderedJson> &records, const OrderedJson &body, const std::string &id)
{
    return std::any_of(records.begin(), records.end(), [&](const OrderedJson &record) {
        return fieldText(record, "menuId") != id &&
               fieldText(record, "menuName") == fieldText(body, "menuName") &&
               fieldText(record, "parentId") == fieldText(body, "parentId");
    });
}

OrderedJson menuTreeUnder(const std::vector<OrderedJson> &records, const std::string &parent, int depth)
{
    OrderedJson nodes = OrderedJson::array();
    // Bounds the recursion however the parent ids are linked. The roots' children start at depth
    // 1, so at most 32 levels hang below a root and deeper ones are left out.
    if (depth > 32) {
        return nodes;
    }
    for (const OrderedJson &record : records) {
        if (fieldText(record, "parentId") != parent) {
            continue;
        }
        OrderedJson node{{"id", record["menuId"]}, {"label", fieldText(record, "menuName")}};
        OrderedJson children = menuTreeUnder(records, fieldText(record, "menuId"), depth + 1);
        // A leaf gets no "children" key at all rather than an empty array.
        if (!children.empty()) {
            node["children"] = std::move(children);
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

ServiceReply handleMenus(SystemAccessRoutesSeed &seed, const ServiceRequest &request, const std::string &path)
{
    const std::string &method = request.method;
    std::vector<OrderedJson> &menus = seed.menuRecords;
    if (method == "GET" && path == "/system/menu/list") {
        const std::string name = queryText(request, "menuName");
        const std::string status = queryText(request, "status");
        OrderedJson rows = OrderedJson::array();
        for (const OrderedJson &record : sortedMenus(menus)) {
            if (contains(fieldText(record, "menuName"), name) &&
                (status.empty() || fieldText(record, "status") == status)) {
                rows.push_back(record);
            }
        }
        return ServiceBody::ok(rows);
    }
    const std::string cascadeBase = "/system/menu/cascade/";
    // This has to come before the general id branch, which would otherwise take "cascade/5" for a
    // menu id.
    if (method == "DELETE" && path.rfind(cascadeBase, 0) == 0) {
        const std::vector<std::string> ids = split(path.substr(cascadeBase.size()), ',');
        const std::set<std::string> removed(ids.begin(), ids.end());
        // Exactly the listed ids go. A sub-menu that is not listed stays and becomes a root in
        // `systemMenuTreeOf`, and an unknown id is passed over with the answer still 200.
        std::erase_if(menus, [&removed](const OrderedJson &record) {
            return removed.count(fieldText(record, "menuId")) > 0;
        });
        for (OrderedJson &role : seed.roles) {
            if (role.contains("menuIds") && role["menuIds"].is_array()) {
                OrderedJson kept = OrderedJson::array();
                for (const OrderedJson &id : role["menuIds"]) {
                    // `textOf` lets a role's ids match whether they are held as numbers or as
                    // strings.
                    if (removed.count(textOf(id)) == 0) {
                        kept.push_back(id);
                    }
                }
                role["menuIds"] = std::move(kept);
            }
        }
        return ServiceBody::envelope(200, "操作成功");
    }
    const std::string base = "/system/menu/";
    if (path.rfind(base, 0) == 0 && (method == "GET" || method == "DELETE")) {
        const std::string id = path.substr(base.size());
        OrderedJson *menu = findMenu(menus, id);
        if (!menu) {
            return menuFailure("菜单不存在");
        }
        if (method == "GET") {
            return ServiceBody::ok(*menu);
        }
        // One direct child is enough to refuse: in the sample, menu 100 stays while 1001 or 1002
        // exists, and the menus are left untouched.
        const bool hasChildren = std::any_of(menus.begin(), menus.end(), [&id](const OrderedJson &record) {
            return fieldText(record, "parentId") == id;
        });
        if (hasChildren) {
            return ServiceBody::envelope(601, "存在子菜单,不允许删除");
        }
        std::erase_if(menus, [&id](const OrderedJson &record) { return fieldText(record, "menuId") == id; });
        return ServiceBody::envelope(200, "操作成功");
    }
    if ((method == "POST" || method == "PUT") && path == "/system/menu") {
        const OrderedJson body = request.body.empty() ? OrderedJson::object() : request.json();
        const bool update = method == "PUT";
        const std::string id = update ? fieldText(body, "menuId") : std::string();
        const std::string verb = update ? "修改" : "新增";
        // The checks all run before anything is written, so a refused save leaves the records as
        // they were and uses up no id.
        if (nameTaken(menus, body, id)) {
            return menuFailure(verb + "菜单'" + fieldText(body, "menuName") + "'失败，菜单名称已存在");
        }
        if (update && fieldText(body, "parentId") == id) {
            return menuFailure(verb + "菜单'" + fieldText(body, "menuName") + "'失败，上级菜单不能选择自己");
        }
        OrderedJson *stored = update ? findMenu(menus, id) : nullptr;
        if (update && !stored) {
            return menuFailure("菜单不存在");
        }
        if (!stored) {
            // A new menu starts from the defaults of `SystemMenuSeed`, so fields the body leaves
            // out still exist. `stored` is taken after the `push_back`, which may move the
            // records, and the fixed creation time is replaced by the current one.
            SystemMenuSeed fresh;
            fresh.id = seed.nextId++;
            menus.push_back(systemMenuRecord(fresh));
            stored = &menus.back();
            (*stored)["createTime"] = stampNow();
        }
        // The body is laid over the record: absent fields keep their value and unknown ones are
        // added. "menuId" is skipped so that a new menu keeps the id just given and an updated one
        // keeps its stored form.
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (it.key() != "menuId") {
                (*stored)[it.key()] = it.value();
            }
        }
        return ServiceBody::envelope(200, "操作成功");
    }
    // Reached by method and path pairs none of the branches take, such as PUT "/system/menu/5" or
    // GET "/system/menu".
    return ServiceReply(ServiceBody::envelope(404, "not found"), 404);
}

} // namespace

// An empty component becomes null and an empty icon "#". The other optional texts stay empty
// strings, and the creation time is the same for each seeded record.
OrderedJson systemMenuRecord(const SystemMenuSeed &menu)
{
    return {{"menuId", menu.id},
            {"parentId", menu.parentId},
            {"menuName", menu.name},
            {"orderNum", menu.order},
            {"path", menu.path},
            {"component", menu.component.empty() ? OrderedJson() : OrderedJson(menu.component)},
            {"queryParam", ""},
            {"isFrame", "1"},
            {"isCache", "0"},
            {"menuType", menu.type},
            {"visible", menu.visible},
            {"status", menu.status},
            {"perms", menu.perms},
            {"icon", menu.icon.empty() ? std::string("#") : menu.icon},
            {"remark", ""},
            {"createTime", "2026-01-05 09:00:00"}};
}

OrderedJson systemMenuTreeOf(const std::vector<OrderedJson> &records)
{
    const std::vector<OrderedJson> sorted = sortedMenus(records);
    std::set<std::string> ids;
    for (const OrderedJson &record : sorted) {
        ids.insert(fieldText(record, "menuId"));
    }
    OrderedJson roots = OrderedJson::array();
    for (const OrderedJson &record : sorted) {
        // A root is a record whose parent is not among the records, so a partial list still gives
        // a tree: without menu 1, its child 100 becomes a root. A menu that is its own parent has
        // its parent present and so does not become a root.
        if (ids.count(fieldText(record, "parentId")) == 0) {
            OrderedJson node{{"id", record["menuId"]}, {"label", fieldText(record, "menuName")}};
            OrderedJson children = menuTreeUnder(sorted, fieldText(record, "menuId"), 1);
            if (!children.empty()) {
                node["children"] = std::move(children);
            }
            roots.push_back(std::move(node));
        }
    }
    return roots;
}

void installSystemMenuRoutes(LocalService &service, SystemAccessStatePicker pick, const std::string &prefix)
{
    // The handler holds its own copies of `pick` and `prefix`, as it outlives this call. Cutting
    // the prefix by length relies on the routes below being registered with that same prefix.
    const auto handler = [pick, prefix](const ServiceRequest &request) -> ServiceReply {
        const std::shared_ptr<SystemAccessRouteState> state = pick(request);
        if (auto reply = state->replyFor(request, prefix)) {
            return *reply;
        }
        const std::string path = request.path.substr(prefix.size());
        std::optional<ServiceReply> reply;
        // `change` has to run the callback before it returns, since `reply` is read right after;
        // `handleMenus` returns a reply on each of its paths.
        state->change([&](SystemAccessRoutesSeed &seed) { reply = handleMenus(seed, request, path); });
        return *reply;
    };
    for (const char *method : {"GET", "POST", "PUT", "DELETE"}) {
        for (const char *path : {"/system/menu", "/system/menu/list", "/system/menu/*"}) {
            service.on(method, prefix + path, handler);
        }
    }
}

void installSystemMenuRoutes(LocalService &service, std::shared_ptr<SystemAccessRouteState> state,
                             const std::string &prefix)
{
    // The captured pointer keeps the state alive as long as the service holds the handler.
    installSystemMenuRoutes(
        service, [state](const ServiceRequest &) { return state; }, prefix);
}

std::vector<OrderedJson> sampleSystemMenuRecords()
{
    std::vector<OrderedJson> menus;
    // The values follow the field order of `SystemMenuSeed`, ending in icon, status, visible. Menu
    // 102 is the one with status "1"; 201 has to spell out status "0" to reach its visible "1".
    for (const SystemMenuSeed &menu : std::vector<SystemMenuSeed>{
             {1, 0, "系统管理", "M", 1, "system", {}, {}, "system"},
             {100, 1, "用户管理", "C", 1, "user", "system/user/index", "system:user:list", "user"},
             {1001, 100, "用户新增", "F", 1, {}, {}, "system:user:add"},
             {1002, 100, "用户删除", "F", 2, {}, {}, "system:user:remove"},
             {101, 1, "角色管理", "C", 2, "role", "system/role/index", "system:role:list", "peoples"},
             {102, 1, "菜单管理", "C", 3, "menu", "system/menu/index", "system:menu:list", "tree-table", "1"},
             {2, 0, "项目管理", "M", 2, "project", {}, {}, "project"},
             {200, 2, "项目立项", "C", 1, "establish", "project/establish/index", "project:establish:list",
              "form"},
             {201, 2, "项目成本", "C", 2, "cost", "project/cost/index", "project:cost:list", "money", "0",
              "1"},
         }) {
        menus.push_back(systemMenuRecord(menu));
    }
    return menus;
}
