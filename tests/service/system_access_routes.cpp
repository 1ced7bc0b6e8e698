/*
 * Answers user, role, post and menu-tree calls of a system administration API from JSON records
 * held in memory. A request goes first to the state chosen for it, which looks for a seeded reply
 * and, finding none, works through a chain of method and path checks. Reads filter the stored
 * records and shape them into pages, options or trees, while edits, grants and deletions change
 * the same records, so a later read shows their effect. One mutex guards both the seed and the
 * log. The order of the checks matters, because fixed paths such as /system/user/list also begin
 * with the prefix of the by-id routes.
 */
#include "system_access_routes.h"

#include "encrypted_request_decoder.h"
#include "route_fields.h"
#include "service_workbook.h"
#include "system_menu_routes.h"

#include <algorithm>
#include <set>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

OrderedJson idList(const std::vector<long long> &ids)
{
    // Starting from array() makes an empty id vector come out as [], where a default-constructed
    // JSON value would be null.
    OrderedJson list = OrderedJson::array();
    for (long long id : ids) {
        list.push_back(id);
    }
    return list;
}

// Searches the whole subtree depth first and stops at the first match. Ids are compared as text,
// so a node's numeric id 101 is looked up as "101".
bool treeHas(const OrderedJson &nodes, const std::string &id)
{
    for (const OrderedJson &node : nodes) {
        if (fieldText(node, "id") == id || (node.contains("children") && treeHas(node["children"], id))) {
            return true;
        }
    }
    return false;
}

// Same walk as treeHas, but hands back the node itself. The pointer refers into the tree passed
// in, so it holds only as long as that tree is neither rebuilt nor destroyed; nullptr means no
// node has the id.
const OrderedJson *treeFind(const OrderedJson &nodes, const std::string &id)
{
    for (const OrderedJson &node : nodes) {
        if (fieldText(node, "id") == id) {
            return &node;
        }
        if (node.contains("children")) {
            if (const OrderedJson *found = treeFind(node["children"], id)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The department and everything under it.
bool inDepartment(const OrderedJson &departments, const std::string &wanted, const std::string &deptId)
{
    // No department asked for means no restriction, so each user passes.
    if (wanted.empty()) {
        return true;
    }
    // An unknown department matches nobody. With the sample tree, wanted "100" accepts a user of
    // "101" because 101 is among its children, while wanted "101" refuses a user of "100": the
    // search goes down the tree, not up.
    const OrderedJson *node = treeFind(departments, wanted);
    return node && (fieldText(*node, "id") == deptId ||
                    (node->contains("children") && treeHas((*node)["children"], deptId)));
}

std::string departmentName(const OrderedJson &departments, const std::string &deptId)
{
    const OrderedJson *node = treeFind(departments, deptId);
    // A department id that is not in the tree gives an empty name and not an error, which is what
    // a user newly created with department 0 gets if the tree has no such node.
    return node ? fieldText(*node, "label") : std::string();
}

// The times are compared as text. That agrees with time order only while records and parameters
// share the year-first, zero-padded form that nowText() uses. Both bounds are inclusive, and an
// empty bound leaves its side open.
bool timeMatches(const OrderedJson &record, const Parameters &parameters)
{
    const std::string created = fieldText(record, "createTime");
    const std::string begin = parameter(parameters, "params[beginTime]");
    const std::string end = parameter(parameters, "params[endTime]");
    return (begin.empty() || created >= begin) && (end.empty() || created <= end);
}

long long pageNumber(const Parameters &parameters, const char *name, long long fallback)
{
    try {
        // Values below 1 are raised to 1, so "0" and "-3" both give 1. Text that is empty, not a
        // number or too large for long long makes stoll throw, and the fallback is used.
        return std::max(1LL, std::stoll(parameter(parameters, name)));
    } catch (...) {
        return fallback;
    }
}

// Cuts one page out of the rows that already passed the caller's filter. The defaults are page 1
// with 10 rows.
OrderedJson pageOf(const std::vector<OrderedJson> &rows, const Parameters &parameters)
{
    const PageSpan span =
        pageSpan(pageNumber(parameters, "pageNum", 1), pageNumber(parameters, "pageSize", 10), rows.size());
    OrderedJson page = OrderedJson::array();
    for (std::size_t index = span.first; index < span.last; ++index) {
        page.push_back(rows[index]);
    }
    // The total is the count of all matching rows, not of those on this page, so a client can work
    // out how many pages there are.
    return ServiceBody::page(page, static_cast<long long>(rows.size()));
}

// A refusal is told by code 500 inside the envelope. The last return of handle() differs: it also
// passes 404 as the status of the reply itself.
OrderedJson accessFailure(const std::string &message)
{
    return ServiceBody::envelope(500, message);
}

// Returns everything after base, so "/system/user/2,3" with base "/system/user/" gives "2,3". It
// does not compare the two strings; callers must first check that path starts with base. A path no
// longer than base gives an empty string.
std::string lastSegment(const std::string &path, const std::string &base)
{
    return path.size() > base.size() ? path.substr(base.size()) : std::string();
}

std::vector<std::string> textIds(const OrderedJson &list)
{
    std::vector<std::string> ids;
    // Anything but an array, null included, counts as an empty list, so a grant field of another
    // type reads as no grants.
    if (list.is_array()) {
        for (const OrderedJson &id : list) {
            ids.push_back(textOf(id));
        }
    }
    return ids;
}

bool holds(const OrderedJson &list, const std::string &id)
{
    const std::vector<std::string> ids = textIds(list);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Turns id text back into a number where the whole text is one, so grants that arrive as
// parameters are stored like the numeric ids of the seed. "12" becomes 12. "12a" stays text
// because stoll uses only 2 of its 3 characters, and "abc" stays text because stoll throws.
OrderedJson withId(const std::string &text)
{
    try {
        std::size_t used = 0;
        const long long number = std::stoll(text, &used);
        if (used == text.size()) {
            return number;
        }
    } catch (...) {
    }
    return text;
}

OrderedJson idsJson(const std::vector<std::string> &ids)
{
    OrderedJson list = OrderedJson::array();
    for (const std::string &id : ids) {
        list.push_back(withId(id));
    }
    return list;
}

// Returns the first record whose key field has this text, or nullptr. The pointer goes into the
// vector, so callers can edit the record in place, but adding to or erasing from the vector may
// leave it dangling.
OrderedJson *findRecord(std::vector<OrderedJson> &records, const char *key, const std::string &id)
{
    for (OrderedJson &record : records) {
        if (fieldText(record, key) == id) {
            return &record;
        }
    }
    return nullptr;
}

// What the list and detail answer for a user: the stored record without its grants.
OrderedJson userRow(const OrderedJson &user, const OrderedJson &departments)
{
    OrderedJson row = user;
    row.erase("roleIds");
    row.erase("postIds");
    // The password is there only after a resetPwd call has stored it; erasing a key that is absent
    // does nothing.
    row.erase("password");
    // The name is looked up on each call and not stored with the user, so a renamed or moved
    // department shows at once.
    row["deptName"] = departmentName(departments, fieldText(user, "deptId"));
    return row;
}

// Drops the menu and department grants for lists and options. The role detail route skips this
// helper and returns the stored record with both.
OrderedJson roleRow(const OrderedJson &role)
{
    OrderedJson row = role;
    row.erase("menuIds");
    row.erase("deptIds");
    return row;
}

OrderedJson roleOptions(const std::vector<OrderedJson> &roles, const OrderedJson &granted)
{
    OrderedJson options = OrderedJson::array();
    for (const OrderedJson &role : roles) {
        // Role 1 is never offered as an option, even to a user who holds it. In the sample seed
        // that is the "admin" role, so user 1 sees only roles 2 and 3, both with flag false.
        if (fieldText(role, "roleId") == "1") {
            continue;
        }
        OrderedJson option = roleRow(role);
        option["flag"] = holds(granted, fieldText(role, "roleId"));
        options.push_back(option);
    }
    return options;
}

OrderedJson postOptions(const std::vector<OrderedJson> &posts, const std::string &deptId)
{
    OrderedJson options = OrderedJson::array();
    for (const OrderedJson &post : posts) {
        // A post without a department is offered everywhere, and an empty deptId asks for all
        // posts. The match is on the department itself; posts of departments above or below it are
        // left out.
        if (deptId.empty() || fieldText(post, "deptId").empty() || fieldText(post, "deptId") == deptId) {
            OrderedJson option = post;
            // The department served only to choose the posts and is not part of the answer. The
            // erase works on a copy, so the stored post keeps it for the next call.
            option.erase("deptId");
            options.push_back(option);
        }
    }
    return options;
}

// All given filters must hold together. Status must match exactly when present, and the department
// filter also takes in the departments beneath it. The list and the export share this function, so
// both select the same users.
bool userMatches(const OrderedJson &user, const Parameters &parameters, const OrderedJson &departments)
{
    return contains(fieldText(user, "userName"), parameter(parameters, "userName")) &&
           contains(fieldText(user, "nickName"), parameter(parameters, "nickName")) &&
           contains(fieldText(user, "phonenumber"), parameter(parameters, "phonenumber")) &&
           (parameter(parameters, "status").empty() ||
            fieldText(user, "status") == parameter(parameters, "status")) &&
           inDepartment(departments, parameter(parameters, "deptId"), fieldText(user, "deptId")) &&
           timeMatches(user, parameters);
}

// Shared by the role list and the role export for the same reason as userMatches: both must choose
// the same roles for the same parameters.
bool roleMatches(const OrderedJson &role, const Parameters &parameters)
{
    return contains(fieldText(role, "roleName"), parameter(parameters, "roleName")) &&
           contains(fieldText(role, "roleKey"), parameter(parameters, "roleKey")) &&
           (parameter(parameters, "status").empty() ||
            fieldText(role, "status") == parameter(parameters, "status")) &&
           timeMatches(role, parameters);
}

std::string nowText()
{
    // A fixed time makes records created during a run come out the same on each run. Its form must
    // stay that of the other createTime values, since timeMatches compares them as text.
    return "2026-12-16 10:00:00";
}

} // namespace

OrderedJson systemUserRecord(long long id, const std::string &userName, const std::string &nickName,
                             long long deptId, const std::vector<long long> &roleIds,
                             const std::string &status, const std::string &phone,
                             const std::string &createTime)
{
    // The two grant arrays are present even when empty because handle() reads them from const
    // records with operator[], which requires the key to exist. A user record built by hand needs
    // them as well.
    return {{"userId", id},
            {"deptId", deptId},
            {"userName", userName},
            {"nickName", nickName},
            {"email", ""},
            {"phonenumber", phone},
            {"sex", "0"},
            {"status", status},
            {"remark", ""},
            {"createTime", createTime},
            {"roleIds", idList(roleIds)},
            {"postIds", OrderedJson::array()}};
}

OrderedJson systemRoleRecord(long long id, const std::string &roleName, const std::string &roleKey,
                             long long sort, const std::string &status, const std::string &createTime)
{
    // menuIds and deptIds start as empty arrays so that the tree routes can return them as
    // checkedKeys for a role that has no grants yet.
    return {{"roleId", id},
            {"roleName", roleName},
            {"roleKey", roleKey},
            {"roleSort", sort},
            {"status", status},
            {"dataScope", "1"},
            {"menuCheckStrictly", true},
            {"deptCheckStrictly", true},
            {"remark", ""},
            {"createTime", createTime},
            {"menuIds", OrderedJson::array()},
            {"deptIds", OrderedJson::array()}};
}

SystemAccessRouteState::SystemAccessRouteState(SystemAccessRoutesSeed seed,
                                               std::shared_ptr<const EncryptedRequestDecoder> decoder)
    : m_seed(std::move(seed))
    , m_decoder(std::move(decoder))
{}

// Returns a copy made under the lock, so the caller sees one consistent moment and can read it
// while requests go on changing the state. Changing the copy has no effect on the service.
SystemAccessRoutesSeed SystemAccessRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

SystemAccessRouteLog SystemAccessRouteState::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

// Gives a seeded reply the chance to replace the built-in behaviour. An empty result tells the
// route handler to go on to handle(). The lock is released in between, so the two calls are not
// one atomic step.
std::optional<OrderedJson> SystemAccessRouteState::replyFor(const ServiceRequest &request,
                                                            const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

ServiceReply SystemAccessRouteState::handle(const ServiceRequest &request, const std::string &path)
{
    // Held until the reply is built, because the branches below keep pointers into the seed's
    // vectors and a parallel request could otherwise move or erase the records under them.
    std::lock_guard lock(m_mutex);
    SystemAccessRoutesSeed &seed = m_seed;
    // The directory's departments, as they stand now.
    if (!seed.deptRecords.empty()) {
        // Rebuilt on each request, so department records take precedence over the tree given in
        // the seed. Without records the seeded tree stays as it is.
        seed.departments = systemDepartmentNodes(seed.deptRecords);
    }
    const std::string &method = request.method;
    const Parameters parameters = parametersOf(request);
    const auto bodyOf = [&request]() {
        // An empty body becomes an empty object, so the field lookups and the merge loops below
        // work without a special case.
        return request.body.empty() ? OrderedJson::object() : request.json();
    };

    // Users.
    if (method == "GET" && path == "/system/user/list") {
        std::vector<OrderedJson> rows;
        for (const OrderedJson &user : seed.users) {
            if (userMatches(user, parameters, seed.departments)) {
                rows.push_back(userRow(user, seed.departments));
            }
        }
        return pageOf(rows, parameters);
    }
    // Must stand before the general GET on /system/user/, which would otherwise take
    // "list/dept/101" for a user id. The same holds for the deptTree and authRole reads below.
    // Only users directly in the department are listed, not those of its sub-departments.
    if (method == "GET" && path.rfind("/system/user/list/dept/", 0) == 0) {
        const std::string deptId = lastSegment(path, "/system/user/list/dept/");
        OrderedJson users = OrderedJson::array();
        for (const OrderedJson &user : seed.users) {
            if (fieldText(user, "deptId") == deptId) {
                users.push_back({{"userId", user["userId"]}, {"userName", user["userName"]}});
            }
        }
        return ServiceBody::ok(users);
    }
    if (method == "GET" && path == "/system/user/deptTree") {
        return ServiceBody::ok(seed.departments);
    }
    if (method == "GET" && path == "/system/post/optionselect") {
        return ServiceBody::ok(postOptions(seed.posts, parameter(parameters, "deptId")));
    }
    if (method == "GET" && (path == "/system/user/" || path == "/system/user")) {
        // This is the form for a new user: with no grants yet, each role option has flag false,
        // and with no department chosen all posts are offered.
        return ServiceBody::ok({{"roles", roleOptions(seed.roles, OrderedJson::array())},
                                {"posts", postOptions(seed.posts, {})}});
    }
    if (method == "GET" && path.rfind("/system/user/authRole/", 0) == 0) {
        const OrderedJson *user =
            findRecord(seed.users, "userId", lastSegment(path, "/system/user/authRole/"));
        if (!user) {
            return accessFailure("用户不存在");
        }
        return ServiceBody::ok({{"user", userRow(*user, seed.departments)},
                                {"roles", roleOptions(seed.roles, (*user)["roleIds"])}});
    }
    if (method == "PUT" && path == "/system/user/authRole") {
        // Both the user and the role ids come from the parameters here, not from the body.
        OrderedJson *user = findRecord(seed.users, "userId", parameter(parameters, "userId"));
        if (!user) {
            return accessFailure("用户不存在");
        }
        std::vector<std::string> ids;
        for (const std::string &id : split(parameter(parameters, "roleIds"), ',')) {
            // Empty pieces are dropped, so an empty roleIds parameter clears the user's roles. The
            // new list replaces the old one: "2,3" leaves exactly roles 2 and 3.
            if (!id.empty()) {
                ids.push_back(id);
            }
        }
        (*user)["roleIds"] = idsJson(ids);
        return ServiceBody::envelope(200, "操作成功");
    }
    if (method == "PUT" && path == "/system/user/resetPwd") {
        // Decryption and JSON parsing both report trouble by throwing, and both end in the same
        // refusal below. An unknown user returns from inside the block with its own message.
        try {
            const EncryptedRequestDecoder::Decrypted decrypted =
                (m_decoder ? *m_decoder : EncryptedRequestDecoder::demo()).decrypt(request);
            // Logged before parsing and before the user lookup, so a test can inspect the
            // decrypted text even when the request is then refused.
            m_log.resetBody = decrypted.body;
            const OrderedJson body = OrderedJson::parse(decrypted.body);
            OrderedJson *user = findRecord(seed.users, "userId", fieldText(body, "userId"));
            if (!user) {
                return accessFailure("用户不存在");
            }
            (*user)["password"] = fieldText(body, "password");
        } catch (const std::exception &) {
            // As the real service: the reason stays in the service, the caller learns only the refusal.
            return accessFailure("解密失败");
        }
        return ServiceBody::envelope(200, "操作成功");
    }
    if (method == "PUT" && path == "/system/user/changeStatus") {
        const OrderedJson body = bodyOf();
        OrderedJson *user = findRecord(seed.users, "userId", fieldText(body, "userId"));
        if (!user) {
            return accessFailure("用户不存在");
        }
        (*user)["status"] = fieldText(body, "status");
        return ServiceBody::envelope(200, "操作成功");
    }
    if (method == "POST" && path == "/system/user/export") {
        std::vector<std::vector<std::string>> rows;
        for (const OrderedJson &user : seed.users) {
            // Takes the filter of the user list but no paging, so the workbook holds all matching
            // users.
            if (userMatches(user, parameters, seed.departments)) {
                rows.push_back({fieldText(user, "userId"), fieldText(user, "userName"),
                                fieldText(user, "nickName"),
                                departmentName(seed.departments, fieldText(user, "deptId")),
                                fieldText(user, "phonenumber"), fieldText(user, "status")});
            }
        }
        return ServiceWorkbook::reply(ServiceWorkbook::of(
            {"用户序号", "登录名称", "用户名称", "部门名称", "手机号码", "帐号状态"}, rows));
    }
    if (method == "POST" && path == "/system/user/importTemplate") {
        return ServiceWorkbook::reply(ServiceWorkbook::of(
            {"部门编号", "登录名称", "用户名称", "用户邮箱", "手机号码", "用户性别", "帐号状态"}, {}));
    }
    if (method == "POST" && path == "/system/user/importData") {
        // The uploaded content is not read and no user is added. What counts is that a part was
        // sent: its file name and the updateSupport parameter go to the log, and the success text
        // is fixed.
        if (request.parts.empty()) {
            return accessFailure("请选择导入文件");
        }
        m_log.importFileName = request.parts.front().fileName;
        m_log.importUpdateSupport = parameter(parameters, "updateSupport");
        return ServiceBody::envelope(
            200, "恭喜您，数据已全部导入成功！共 1 条，数据如下：<br/>1、账号 <b>import01</b> 导入成功");
    }
    if ((method == "POST" || method == "PUT") && path == "/system/user") {
        OrderedJson body = bodyOf();
        const std::string name = fieldText(body, "userName");
        for (const OrderedJson &user : seed.users) {
            // A login name may belong to one user only. The id comparison leaves out the record
            // being edited, so a PUT that keeps its own name passes, while one that takes another
            // user's name is refused.
            if (fieldText(user, "userName") == name &&
                fieldText(user, "userId") != fieldText(body, "userId")) {
                return accessFailure("新增用户'" + name + "'失败，登录账号已存在");
            }
        }
        // POST creates and PUT edits. From here on stored is null only for a POST, since a PUT
        // with an unknown id has returned.
        OrderedJson *stored =
            method == "PUT" ? findRecord(seed.users, "userId", fieldText(body, "userId")) : nullptr;
        if (method == "PUT" && !stored) {
            return accessFailure("用户不存在");
        }
        if (!stored) {
            // The new record starts with defaults and the merge below lays the body over them. The
            // id comes from nextId, which users and roles share, so a new user and a new role
            // never draw the same number from it.
            seed.users.push_back(systemUserRecord(seed.nextId++, name, {}, 0, {}, "0", {}, nowText()));
            // Taken after push_back, since growing the vector may move its elements.
            stored = &seed.users.back();
        }
        for (auto it = body.begin(); it != body.end(); ++it) {
            // The id in the body is ignored so that the record keeps the one it was stored under.
            // Null values are skipped too, leaving the default or earlier value in place.
            if (it.key() != "userId" && !it.value().is_null()) {
                (*stored)[it.key()] = it.value();
            }
        }
        return ServiceBody::envelope(200, "操作成功");
    }
    // Reached only by GET paths that none of the fixed routes above has taken, so the rest of the
    // path is read as a user id. A new fixed GET route under /system/user/ must be placed before
    // this one.
    if (method == "GET" && path.rfind("/system/user/", 0) == 0) {
        const OrderedJson *user = findRecord(seed.users, "userId", lastSegment(path, "/system/user/"));
        if (!user) {
            return accessFailure("用户不存在");
        }
        OrderedJson userJson = userRow(*user, seed.departments);
        return ServiceBody::ok({{"user", userJson},
                                {"roleIds", (*user)["roleIds"]},
                                {"postIds", (*user)["postIds"]},
                                {"roles", roleOptions(seed.roles, (*user)["roleIds"])},
                                {"posts", postOptions(seed.posts, fieldText(*user, "deptId"))}});
    }
    if (method == "DELETE" && path.rfind("/system/user/", 0) == 0) {
        // One call can delete several users, as in "2,3". Ids that match nobody are passed over
        // and the answer is still a success.
        const std::vector<std::string> ids = split(lastSegment(path, "/system/user/"), ',');
        std::erase_if(seed.users, [&ids](const OrderedJson &user) {
            return std::find(ids.begin(), ids.end(), fieldText(user, "userId")) != ids.end();
        });
        return ServiceBody::envelope(200, "操作成功");
    }

    // Roles.
    if (method == "GET" && path == "/system/role/list") {
        std::vector<OrderedJson> rows;
        for (const OrderedJson &role : seed.roles) {
            if (roleMatches(role, parameters)) {
                rows.push_back(roleRow(role));
            }
        }
        return pageOf(rows, parameters);
    }
    // Menu records, when there are any, win over the seeded menu tree, as with departments. The
    // tree is built here because none of the user routes above needs it.
    const OrderedJson menus = seed.menuRecords.empty() ? seed.menus : systemMenuTreeOf(seed.menuRecords);
    if (method == "GET" && path == "/system/menu/treeselect") {
        return ServiceBody::ok(menus);
    }
    if (method == "GET" && path.rfind("/system/menu/roleMenuTreeselect/", 0) == 0) {
        const OrderedJson *role =
            findRecord(seed.roles, "roleId", lastSegment(path, "/system/menu/roleMenuTreeselect/"));
        if (!role) {
            return accessFailure("角色不存在");
        }
        return ServiceBody::ok({{"menus", menus}, {"checkedKeys", (*role)["menuIds"]}});
    }
    if (method == "GET" && path.rfind("/system/role/deptTree/", 0) == 0) {
        const OrderedJson *role =
            findRecord(seed.roles, "roleId", lastSegment(path, "/system/role/deptTree/"));
        if (!role) {
            return accessFailure("角色不存在");
        }
        return ServiceBody::ok({{"depts", seed.departments}, {"checkedKeys", (*role)["deptIds"]}});
    }
    if (method == "GET" &&
        (path == "/system/role/authUser/allocatedList" || path == "/system/role/authUser/unallocatedList")) {
        const bool allocated = path == "/system/role/authUser/allocatedList";
        const std::string roleId = parameter(parameters, "roleId");
        std::vector<OrderedJson> rows;
        for (const OrderedJson &user : seed.users) {
            // One condition serves both lists: a user belongs to the allocated list when holding
            // the role and to the other one when not, so before the name and phone filters the two
            // split the users between them.
            if (holds(user["roleIds"], roleId) == allocated &&
                contains(fieldText(user, "userName"), parameter(parameters, "userName")) &&
                contains(fieldText(user, "phonenumber"), parameter(parameters, "phonenumber"))) {
                rows.push_back(userRow(user, seed.departments));
            }
        }
        return pageOf(rows, parameters);
    }
    if (method == "PUT" &&
        (path == "/system/role/authUser/selectAll" || path == "/system/role/authUser/cancelAll")) {
        const bool select = path == "/system/role/authUser/selectAll";
        const std::string roleId = parameter(parameters, "roleId");
        for (const std::string &userId : split(parameter(parameters, "userIds"), ',')) {
            OrderedJson *user = findRecord(seed.users, "userId", userId);
            if (!user) {
                continue;
            }
            std::vector<std::string> ids = textIds((*user)["roleIds"]);
            // Removing the role first keeps it from being listed twice when it is granted again.
            // With roles 2 and 3, selecting 2 gives 3, 2 and cancelling 2 gives just 3.
            std::erase(ids, roleId);
            if (select) {
                ids.push_back(roleId);
            }
            (*user)["roleIds"] = idsJson(ids);
        }
        return ServiceBody::envelope(200, "操作成功");
    }
    if (method == "PUT" && path == "/system/role/changeStatus") {
        const OrderedJson body = bodyOf();
        OrderedJson *role = findRecord(seed.roles, "roleId", fieldText(body, "roleId"));
        if (!role) {
            return accessFailure("角色不存在");
        }
        (*role)["status"] = fieldText(body, "status");
        return ServiceBody::envelope(200, "操作成功");
    }
    if (method == "POST" && path == "/system/role/export") {
        std::vector<std::vector<std::string>> rows;
        for (const OrderedJson &role : seed.roles) {
            if (roleMatches(role, parameters)) {
                rows.push_back({fieldText(role, "roleId"), fieldText(role, "roleName"),
                                fieldText(role, "roleKey"), fieldText(role, "roleSort"),
                                fieldText(role, "status")});
            }
        }
        return ServiceWorkbook::reply(
            ServiceWorkbook::of({"角色序号", "角色名称", "角色权限", "角色排序", "角色状态"}, rows));
    }
    if ((method == "POST" || method == "PUT") &&
        (path == "/system/role" || path == "/system/role/dataScope")) {
        OrderedJson body = bodyOf();
        OrderedJson *stored =
            method == "PUT" ? findRecord(seed.roles, "roleId", fieldText(body, "roleId")) : nullptr;
        if (method == "PUT" && !stored) {
            return accessFailure("角色不存在");
        }
        if (!stored) {
            seed.roles.push_back(systemRoleRecord(seed.nextId++, {}, {}, 0, "0", nowText()));
            stored = &seed.roles.back();
        }
        for (auto it = body.begin(); it != body.end(); ++it) {
            // As with users, the stored id stays whatever the body says. Other keys overwrite or
            // extend the record, which is how menuIds and deptIds arrive for the tree routes.
            if (it.key() != "roleId") {
                (*stored)[it.key()] = it.value();
            }
        }
        return ServiceBody::envelope(200, "操作成功");
    }
    // The counterpart of the user detail route: the role list, deptTree and authUser reads have to
    // be checked before it, or their names would be taken for role ids.
    if (method == "GET" && path.rfind("/system/role/", 0) == 0) {
        const OrderedJson *role = findRecord(seed.roles, "roleId", lastSegment(path, "/system/role/"));
        if (!role) {
            return accessFailure("角色不存在");
        }
        return ServiceBody::ok(*role);
    }
    if (method == "DELETE" && path.rfind("/system/role/", 0) == 0) {
        const std::vector<std::string> ids = split(lastSegment(path, "/system/role/"), ',');
        std::erase_if(seed.roles, [&ids](const OrderedJson &role) {
            return std::find(ids.begin(), ids.end(), fieldText(role, "roleId")) != ids.end();
        });
        return ServiceBody::envelope(200, "操作成功");
    }
    // Reached by requests that match a registered pattern but no branch above, such as a DELETE on
    // /system/role.
    return ServiceReply(ServiceBody::envelope(404, "not found"), 404);
}

// Turns flat records with deptId and parentId into the nested nodes that the department filter,
// the name lookup and the tree routes use. Each record must have a deptId, which is read with
// operator[] on a const value.
OrderedJson systemDepartmentNodes(const std::vector<OrderedJson> &records)
{
    std::set<std::string> ids;
    for (const OrderedJson &record : records) {
        ids.insert(fieldText(record, "deptId"));
    }
    // Made bottom-up: every record's node, then each hung under its parent from the last record on, so
    // children keep the records' order.
    std::vector<OrderedJson> nodes;
    for (const OrderedJson &record : records) {
        OrderedJson node = {{"id", record["deptId"]}, {"label", fieldText(record, "deptName")}};
        if (fieldText(record, "status") == "1") {
            node["disabled"] = true;
        }
        nodes.push_back(std::move(node));
    }
    std::map<std::string, std::vector<std::size_t>> childrenOf;
    std::vector<std::size_t> roots;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const std::string parent = fieldText(records[index], "parentId");
        // A record whose parent is not in the list, or which names itself as parent, becomes a
        // root and stays visible. Records that are only each other's parents reach no root and do
        // not appear in the tree.
        if (ids.count(parent) && parent != fieldText(records[index], "deptId")) {
            childrenOf[parent].push_back(index);
        } else {
            roots.push_back(index);
        }
    }
    // A record of the tree only once the records under it have their children.
    std::vector<std::size_t> order;
    // Take 100 with children 101 and 102. The stack yields 100, 102, 101, and the loop after it
    // runs backwards: 101, 102, 100. Children are copied by value into their parent, so a node
    // must be complete before it is copied; anything added to it later would not reach the tree.
    std::vector<std::size_t> pending(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
        const std::size_t index = pending.back();
        pending.pop_back();
        order.push_back(index);
        for (std::size_t child : childrenOf[fieldText(records[index], "deptId")]) {
            pending.push_back(child);
        }
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const auto found = childrenOf.find(fieldText(records[*it], "deptId"));
        if (found != childrenOf.end()) {
            OrderedJson children = OrderedJson::array();
            // Follows the index list collected in record order, so the reversed walk does not
            // reverse the children: 101 still comes before 102.
            for (std::size_t child : found->second) {
                children.push_back(nodes[child]);
            }
            nodes[*it]["children"] = std::move(children);
        }
    }
    OrderedJson tree = OrderedJson::array();
    for (std::size_t root : roots) {
        tree.push_back(nodes[root]);
    }
    return tree;
}

void installSystemAccessRoutes(LocalService &service, SystemAccessStatePicker pick, const std::string &prefix)
{
    const auto handler = [pick, prefix](const ServiceRequest &request) -> ServiceReply {
        // The state is picked anew for each request, so one service can serve several states side
        // by side. The picker must return a non-null pointer, as it is used unchecked; the local
        // shared_ptr keeps the state alive until the reply is made.
        const std::shared_ptr<SystemAccessRouteState> state = pick(request);
        if (auto reply = state->replyFor(request, prefix)) {
            return *reply;
        }
        // The routes are registered under the prefix, while handle() compares bare paths, so it is
        // cut off: with prefix "/api", "/api/system/user/list" becomes "/system/user/list".
        // replyFor instead gets the whole request along with the prefix.
        return state->handle(request, request.path.substr(prefix.size()));
    };
    // Registers each of the 7 patterns for all 4 methods, 28 in total. A new branch in handle() is
    // reached only if its path fits one of these patterns.
    for (const char *method : {"GET", "POST", "PUT", "DELETE"}) {
        for (const char *path :
             {"/system/user", "/system/user/*", "/system/role", "/system/role/*", "/system/post/optionselect",
              "/system/menu/treeselect", "/system/menu/roleMenuTreeselect/*"}) {
            service.on(method, prefix + path, handler);
        }
    }
}

std::shared_ptr<SystemAccessRouteState>
installSystemAccessRoutes(LocalService &service, SystemAccessRoutesSeed seed, const std::string &prefix)
{
    auto state = std::make_shared<SystemAccessRouteState>(std::move(seed));
    // The lambda returns the same state for each request and shares its ownership with the caller,
    // who can then read seed() and log() to see what the requests changed.
    installSystemAccessRoutes(
        service, [state](const ServiceRequest &) { return state; }, prefix);
    return state;
}

SystemAccessRoutesSeed sampleSystemAccessSeed()
{
    SystemAccessRoutesSeed seed;
    // The tree is given directly, without department records, and has one level under 100, enough
    // to show that filtering by 100 also finds the users of 101 and 102.
    seed.departments = OrderedJson::array(
        {{{"id", 100},
          {"label", "总公司"},
          {"children", OrderedJson::array({{{"id", 101}, {"label", "工程部"}},
                                           {{"id", 102}, {"label", "财务部"}},
                                           {{"id", 103}, {"label", "停用部门"}, {"disabled", true}}})}}});
    // Role 3, user 3 and post 4 have status "1" where the others have "0", so a status filter has
    // something to separate.
    seed.roles = {systemRoleRecord(1, "超级管理员", "admin", 1), systemRoleRecord(2, "项目经理", "pm", 2),
                  systemRoleRecord(3, "财务", "finance", 3, "1")};
    seed.users = {systemUserRecord(1, "admin", "管理员", 100, {1}, "0", "13800000000"),
                  systemUserRecord(2, "pm01", "王工", 101, {2}, "0", "13900000001"),
                  systemUserRecord(3, "fin01", "李会计", 102, {3}, "1", "13700000002")};
    // Posts 1 and 2 belong to department 101 and posts 3 and 4 to 102, so asking for the options
    // of 101 returns two of the four.
    seed.posts = {{{"postId", 1}, {"postName", "项目经理"}, {"status", "0"}, {"deptId", 101}},
                  {{"postId", 2}, {"postName", "施工员"}, {"status", "0"}, {"deptId", 101}},
                  {{"postId", 3}, {"postName", "会计"}, {"status", "0"}, {"deptId", 102}},
                  {{"postId", 4}, {"postName", "出纳"}, {"status", "1"}, {"deptId", 102}}};
    seed.menus = OrderedJson::array(
        {{{"id", 1},
          {"label", "系统管理"},
          {"children",
           OrderedJson::array({{{"id", 100}, {"label", "用户管理"}}, {{"id", 101}, {"label", "角色管理"}}})}},
         {{"id", 2},
          {"label", "项目管理"},
          {"children", OrderedJson::array(
                           {{{"id", 200}, {"label", "项目立项"}}, {{"id", 201}, {"label", "项目成本"}}})}}});
    return seed;
}
