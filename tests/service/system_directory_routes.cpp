/*
 * Answers the department, post, dictionary and notice endpoints from JSON records held in memory.
 * A single handler is registered for all the path patterns: it picks a state, tries the seeded
 * replies, and then lets handle() walk a chain of method and path tests. Departments and posts are
 * read and changed inside the access state, so the users and roles routes work on the same
 * records, while dictionaries and notices belong to this state's own seed. handle() takes its own
 * lock first and the access state's lock second. The order of the path tests matters, because
 * several of them accept overlapping paths.
 */
#include "system_directory_routes.h"

#include "route_fields.h"
#include "service_workbook.h"
#include "system_access_routes.h"

#include <algorithm>
#include <set>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

// The failure is told by the code inside the body; no HTTP status is passed along with it.
OrderedJson directoryFailure(const std::string &message)
{
    return ServiceBody::envelope(500, message);
}

OrderedJson directoryDone()
{
    return ServiceBody::envelope(200, "操作成功");
}

// The filter is off while empty; a record's text contains it, or equals it where `exact`.
bool directoryFilterMatches(const OrderedJson &record, const Parameters &parameters, const char *key,
                            bool exact)
{
    // Trimming makes a filter of spaces alone count as empty, so it selects everything instead of
    // nothing.
    const std::string wanted = trimmed(parameter(parameters, key));
    if (wanted.empty()) {
        return true;
    }
    const std::string value = fieldText(record, key);
    return exact ? value == wanted : contains(value, wanted);
}

// The bounds are inclusive and compared as text, which follows time order only while both sides
// use the same zero-padded form. An empty bound leaves that side open.
bool directoryTimeMatches(const OrderedJson &record, const Parameters &parameters)
{
    const std::string created = fieldText(record, "createTime");
    const std::string begin = parameter(parameters, "params[beginTime]");
    const std::string end = parameter(parameters, "params[endTime]");
    return (begin.empty() || created >= begin) && (end.empty() || created <= end);
}

// The department and every department under it.
std::set<std::string> directoryBranch(const std::vector<OrderedJson> &departments, const std::string &root)
{
    // The root is in the branch from the start, even if no record has that id.
    std::set<std::string> branch{root};
    bool grew = true;
    // Passes repeat until one adds nothing, because a child may be stored before its parent. If
    // 103 (under 101) stood before 101, a search from 100 would add 101 in the first pass and 103
    // in the second. Only a successful insert counts as growth, so parents that form a loop still
    // let the search end.
    while (grew) {
        grew = false;
        for (const OrderedJson &department : departments) {
            if (branch.count(fieldText(department, "parentId")) &&
                branch.insert(fieldText(department, "deptId")).second) {
                grew = true;
            }
        }
    }
    return branch;
}

// Returns the first match, or null if there is none. The pointer leads into the vector, so it must
// not be used after a record is inserted or erased. Ids are compared as text, which lets a numeric
// id in a record meet one cut from a path.
OrderedJson *directoryFind(std::vector<OrderedJson> &records, const char *key, const std::string &id)
{
    for (OrderedJson &record : records) {
        if (fieldText(record, key) == id) {
            return &record;
        }
    }
    return nullptr;
}

// The path must already be known to start with the base, which the callers check with
// directoryPath(). "/system/post/3,4" gives "3" and "4".
std::vector<std::string> directoryIds(const std::string &path, const std::string &base)
{
    return split(path.substr(base.size()), ',');
}

// A new record: the body's members over the kind's own id and creation time.
OrderedJson directoryCreated(const OrderedJson &body, const char *idKey, long long id)
{
    OrderedJson record = body;
    // Set after the body is copied, so an id or creation time sent by the client is replaced.
    record[idKey] = id;
    record["createTime"] = stampNow();
    return record;
}

ServiceReply directoryUpdate(std::vector<OrderedJson> &records, const char *idKey, const OrderedJson &body)
{
    OrderedJson *record = directoryFind(records, idKey, fieldText(body, idKey));
    if (!record) {
        return directoryFailure("记录不存在");
    }
    // This merges instead of replacing: a body of {"deptId":102,"status":"1"} disables the
    // department and keeps its name and order. A member sent as null is stored as null.
    for (auto it = body.begin(); it != body.end(); ++it) {
        (*record)[it.key()] = it.value();
    }
    return directoryDone();
}

ServiceReply directoryRemove(std::vector<OrderedJson> &records, const char *idKey,
                             const std::vector<std::string> &ids)
{
    // All ids are looked up before the erase, so one unknown id refuses the whole request and
    // leaves the records as they were. An id given twice is harmless.
    for (const std::string &id : ids) {
        if (!directoryFind(records, idKey, id)) {
            return directoryFailure("记录不存在");
        }
    }
    std::erase_if(records, [&ids, idKey](const OrderedJson &record) {
        return std::find(ids.begin(), ids.end(), fieldText(record, idKey)) != ids.end();
    });
    return directoryDone();
}

OrderedJson directoryPage(const std::vector<OrderedJson> &rows, const ServiceRequest &request)
{
    OrderedJson body = pagedRows(rows, request);
    body["code"] = 200;
    body["msg"] = "查询成功";
    return body;
}

// The cells of a line follow the order of the keys, so a caller has to list its column titles in
// the same order.
std::vector<std::vector<std::string>> directoryCells(const std::vector<OrderedJson> &rows,
                                                     const std::vector<const char *> &keys)
{
    std::vector<std::vector<std::string>> cells;
    for (const OrderedJson &row : rows) {
        std::vector<std::string> line;
        for (const char *key : keys) {
            line.push_back(fieldText(row, key));
        }
        cells.push_back(std::move(line));
    }
    return cells;
}

// The path has to be longer than the base, so "/system/dept/" with nothing after it does not count
// as a request for a department. Whatever follows is accepted, including further slashes, which is
// why the more specific paths are tested earlier in handle().
bool directoryPath(const std::string &path, const std::string &base)
{
    return path.size() > base.size() && path.compare(0, base.size(), base) == 0;
}

} // namespace

// The contact fields are present but null, so a reader finds the members even though the sample
// gives them no value.
OrderedJson systemDepartmentRecord(long long id, long long parentId, const std::string &name, int order,
                                   const std::string &status, const std::string &category)
{
    return {{"deptId", id},      {"parentId", parentId},
            {"deptName", name},  {"deptCategory", category},
            {"orderNum", order}, {"leader", nullptr},
            {"phone", nullptr},  {"email", nullptr},
            {"status", status},  {"createTime", "2026-01-10 09:00:00"}};
}

OrderedJson systemPostRecord(long long id, long long deptId, const std::string &code, const std::string &name,
                             int sort, const std::string &status, const std::string &category)
{
    return {{"postId", id},     {"deptId", deptId},         {"postCode", code},
            {"postName", name}, {"postCategory", category}, {"postSort", sort},
            {"status", status}, {"remark", nullptr},        {"createTime", "2026-02-01 09:00:00"}};
}

OrderedJson systemDictTypeRecord(long long id, const std::string &name, const std::string &type,
                                 const std::string &createTime, const std::string &remark)
{
    return {{"dictId", id},
            {"dictName", name},
            {"dictType", type},
            {"remark", remark},
            {"createTime", createTime}};
}

OrderedJson systemDictDataRecord(long long code, const std::string &type, const std::string &label,
                                 const std::string &value, int sort, const std::string &listClass)
{
    return {{"dictCode", code},   {"dictType", type},  {"dictLabel", label},
            {"dictValue", value}, {"cssClass", ""},    {"listClass", listClass},
            {"dictSort", sort},   {"remark", nullptr}, {"createTime", "2026-01-05 10:00:00"}};
}

OrderedJson systemNoticeRecord(long long id, const std::string &title, const std::string &type,
                               const std::string &status, const std::string &content,
                               const std::string &createBy)
{
    return {{"noticeId", id},     {"noticeTitle", title},
            {"noticeType", type}, {"noticeContent", content},
            {"status", status},   {"createByName", createBy},
            {"remark", nullptr},  {"createTime", "2026-06-01 09:00:00"}};
}

// The access state must not be null: handle() goes through it for every request, including those
// about dictionaries and notices.
SystemDirectoryRouteState::SystemDirectoryRouteState(SystemDirectoryRoutesSeed seed,
                                                     std::shared_ptr<SystemAccessRouteState> access)
    : m_seed(std::move(seed))
    , m_access(std::move(access))
{}

// Returns a copy taken under the lock. It has no departments or posts that were changed through
// these routes, since those are kept in the access state.
SystemDirectoryRoutesSeed SystemDirectoryRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

int SystemDirectoryRouteState::cacheRefreshes() const
{
    std::lock_guard lock(m_mutex);
    return m_cacheRefreshes;
}

// Takes and releases the lock by itself, so it has to run before handle() and not from inside it.
std::optional<OrderedJson> SystemDirectoryRouteState::replyFor(const ServiceRequest &request,
                                                               const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

// The lock is held for the whole request, so a check and the change that follows it cannot be
// split by another request to the same state.
ServiceReply SystemDirectoryRouteState::handle(const ServiceRequest &request, const std::string &path)
{
    std::lock_guard lock(m_mutex);
    SystemDirectoryRoutesSeed &seed = m_seed;
    const std::string &method = request.method;
    // The lists and their exports filter on this same set of parameters, so an export holds the
    // rows of the matching list before paging.
    const Parameters parameters = parametersOf(request);
    // The body is parsed only when a create or update asks for it. An empty one becomes an empty
    // object, so a create then stores a record with just its id and creation time.
    const auto body = [&request] { return request.body.empty() ? OrderedJson::object() : request.json(); };

    // The lambda below cannot return from handle(), so it leaves its answer here. If it stays
    // empty, no department or post path matched and the tests go on with the dictionaries.
    std::optional<ServiceReply> reply;
    // Departments and posts live with the users and roles.
    m_access->change([&](SystemAccessRoutesSeed &access) {
        std::vector<OrderedJson> &departments = access.deptRecords;
        std::vector<OrderedJson> &posts = access.posts;
        // The fixed paths come before the "/system/dept/" test further down, which would otherwise
        // take "list" for a department id.
        if (method == "GET" && path == "/system/dept/list") {
            OrderedJson rows = OrderedJson::array();
            for (const OrderedJson &department : departments) {
                if (directoryFilterMatches(department, parameters, "deptName", false) &&
                    directoryFilterMatches(department, parameters, "deptCategory", false) &&
                    directoryFilterMatches(department, parameters, "status", true)) {
                    rows.push_back(department);
                }
            }
            reply = ServiceReply(ServiceBody::ok(rows));
        } else if (method == "GET" && directoryPath(path, "/system/dept/list/exclude/")) {
            // Leaves out the department and all below it, so a department cannot be offered a
            // parent from its own branch. For 101 in the sample the branch is 101 and 103, and the
            // answer holds 100, 102, 104 and 105.
            const std::set<std::string> branch =
                directoryBranch(departments, path.substr(std::string("/system/dept/list/exclude/").size()));
            OrderedJson rows = OrderedJson::array();
            for (const OrderedJson &department : departments) {
                if (!branch.count(fieldText(department, "deptId"))) {
                    rows.push_back(department);
                }
            }
            reply = ServiceReply(ServiceBody::ok(rows));
        } else if (method == "GET" && directoryPath(path, "/system/dept/")) {
            // 13 is the length of "/system/dept/"; the post paths below have the same length.
            OrderedJson *found = directoryFind(departments, "deptId", path.substr(13));
            if (found) {
                // Works on a copy, so the parent's name is added to the answer and not to the
                // stored record. 103 gets the name of 101, while 100 gets no "parentName", because
                // no record has the id 0.
                OrderedJson record = *found;
                if (OrderedJson *parent =
                        directoryFind(departments, "deptId", fieldText(record, "parentId"))) {
                    record["parentName"] = (*parent)["deptName"];
                }
                reply = ServiceReply(ServiceBody::ok(record));
            } else {
                reply = ServiceReply(directoryFailure("部门不存在"));
            }
        } else if (method == "POST" && path == "/system/dept") {
            // One counter numbers the departments, posts, dictionary entries and notices created
            // here, so a new id is not reused between these kinds. The post increment hands out
            // the current value and leaves the next one ready.
            departments.push_back(directoryCreated(body(), "deptId", seed.nextId++));
            reply = ServiceReply(directoryDone());
        } else if (method == "PUT" && path == "/system/dept") {
            reply = directoryUpdate(departments, "deptId", body());
        } else if (method == "DELETE" && directoryPath(path, "/system/dept/")) {
            // The whole tail is a single id here; unlike the post, dictionary and notice deletes,
            // it is not split at commas.
            const std::string id = path.substr(13);
            const bool parent =
                std::any_of(departments.begin(), departments.end(),
                            [&id](const OrderedJson &d) { return fieldText(d, "parentId") == id; });
            const bool staffed =
                std::any_of(access.users.begin(), access.users.end(),
                            [&id](const OrderedJson &u) { return fieldText(u, "deptId") == id; });
            // Sub-departments are tested first, so a department that has both children and users
            // reports the children. In the sample 101 is refused because of 103, while 103 has no
            // children and depends only on whether a user belongs to it.
            reply = parent    ? ServiceReply(directoryFailure("存在下级部门,不允许删除"))
                    : staffed ? ServiceReply(directoryFailure("部门存在用户,不允许删除"))
                              : directoryRemove(departments, "deptId", {id});
        } else if (method == "GET" && path == "/system/post/deptTree") {
            // The tree is built from the flat records on each request, so it shows departments
            // added or changed a moment before.
            reply = ServiceReply(ServiceBody::ok(systemDepartmentNodes(departments)));
        } else if ((method == "GET" && path == "/system/post/list") ||
                   (method == "POST" && path == "/system/post/export")) {
            const std::string dept = parameter(parameters, "deptId");
            const std::string belong = parameter(parameters, "belongDeptId");
            // The set is filled only when the filter is given, and the row test checks for an
            // empty filter first, since an empty set would match no post.
            const std::set<std::string> inDept =
                dept.empty() ? std::set<std::string>() : directoryBranch(departments, dept);
            const std::set<std::string> inBelong =
                belong.empty() ? std::set<std::string>() : directoryBranch(departments, belong);
            std::vector<OrderedJson> rows;
            for (const OrderedJson &post : posts) {
                const std::string deptId = fieldText(post, "deptId");
                // Both department filters take in sub-departments, and a post has to pass both
                // when both are given. With deptId 101 in the sample the branch is 101 and 103, so
                // posts 1 and 2 are kept and the two posts of 102 are not.
                if (directoryFilterMatches(post, parameters, "postCode", false) &&
                    directoryFilterMatches(post, parameters, "postName", false) &&
                    directoryFilterMatches(post, parameters, "postCategory", false) &&
                    directoryFilterMatches(post, parameters, "status", true) &&
                    (dept.empty() || inDept.count(deptId)) && (belong.empty() || inBelong.count(deptId))) {
                    // The department's name is joined onto a copy of the post at reading time, so
                    // renaming a department shows at once. A post whose department is gone gets a
                    // null name and stays in the list.
                    OrderedJson row = post;
                    const OrderedJson *department = directoryFind(departments, "deptId", deptId);
                    row["deptName"] = department ? (*department)["deptName"] : OrderedJson(nullptr);
                    rows.push_back(std::move(row));
                }
            }
            // Only the GET is paged; the export writes all the filtered rows. Titles and keys are
            // matched by position and have to be changed together.
            reply =
                method == "GET"
                    ? ServiceReply(directoryPage(rows, request))
                    : ServiceWorkbook::reply(ServiceWorkbook::of(
                          {"岗位编号", "岗位编码", "岗位名称", "岗位排序", "状态"},
                          directoryCells(rows, {"postId", "postCode", "postName", "postSort", "status"})));
        } else if (method == "GET" && directoryPath(path, "/system/post/")) {
            OrderedJson *found = directoryFind(posts, "postId", path.substr(13));
            reply =
                found ? ServiceReply(ServiceBody::ok(*found)) : ServiceReply(directoryFailure("岗位不存在"));
        } else if (method == "POST" && path == "/system/post") {
            // New posts go to the front and so appear first in the list, whereas new departments
            // are added at the end.
            posts.insert(posts.begin(), directoryCreated(body(), "postId", seed.nextId++));
            reply = ServiceReply(directoryDone());
        } else if (method == "PUT" && path == "/system/post") {
            reply = directoryUpdate(posts, "postId", body());
        } else if (method == "DELETE" && directoryPath(path, "/system/post/")) {
            reply = directoryRemove(posts, "postId", directoryIds(path, "/system/post/"));
        }
    });
    // The access state's lock is already released here, and the rest works on this state's own
    // seed alone.
    if (reply) {
        return *reply;
    }

    // Dictionary types.
    if ((method == "GET" && path == "/system/dict/type/list") ||
        (method == "POST" && path == "/system/dict/type/export")) {
        std::vector<OrderedJson> rows;
        for (const OrderedJson &type : seed.dictTypes) {
            if (directoryFilterMatches(type, parameters, "dictName", false) &&
                directoryFilterMatches(type, parameters, "dictType", false) &&
                directoryTimeMatches(type, parameters)) {
                rows.push_back(type);
            }
        }
        return method == "GET" ? ServiceReply(directoryPage(rows, request))
                               : ServiceWorkbook::reply(ServiceWorkbook::of(
                                     {"字典主键", "字典名称", "字典类型", "备注"},
                                     directoryCells(rows, {"dictId", "dictName", "dictType", "remark"})));
    }
    // Has to come before the DELETE by id below, which would otherwise look for a dictionary type
    // with the id "refreshCache".
    if (method == "DELETE" && path == "/system/dict/type/refreshCache") {
        ++m_cacheRefreshes;
        return directoryDone();
    }
    if (method == "GET" && directoryPath(path, "/system/dict/type/")) {
        // 18 is the length of "/system/dict/type/", and also that of "/system/dict/data/" further
        // down.
        OrderedJson *found = directoryFind(seed.dictTypes, "dictId", path.substr(18));
        return found ? ServiceReply(ServiceBody::ok(*found))
                     : ServiceReply(directoryFailure("字典类型不存在"));
    }
    if (method == "POST" && path == "/system/dict/type") {
        seed.dictTypes.insert(seed.dictTypes.begin(), directoryCreated(body(), "dictId", seed.nextId++));
        return directoryDone();
    }
    if (method == "PUT" && path == "/system/dict/type") {
        return directoryUpdate(seed.dictTypes, "dictId", body());
    }
    if (method == "DELETE" && directoryPath(path, "/system/dict/type/")) {
        // A type that still has dictionary data stops the delete for all the ids, before anything
        // is removed. The link is the type's text and not its id: deleting 2,3 from the sample
        // fails at 2, because entries 3 and 4 carry "sys_notice_status".
        const std::vector<std::string> ids = directoryIds(path, "/system/dict/type/");
        for (const std::string &id : ids) {
            const OrderedJson *type = directoryFind(seed.dictTypes, "dictId", id);
            const std::string code = type ? fieldText(*type, "dictType") : std::string();
            if (std::any_of(seed.dictData.begin(), seed.dictData.end(), [&code](const OrderedJson &data) {
                    return fieldText(data, "dictType") == code;
                })) {
                return directoryFailure(fieldText(*type, "dictName") + "已分配,不能删除");
            }
        }
        return directoryRemove(seed.dictTypes, "dictId", ids);
    }

    // Dictionary data, and the dictionaries the app reads by type.
    if (method == "GET" && directoryPath(path, "/system/dict/data/type/")) {
        // This path also begins with "/system/dict/data/", so it is tested before the detail
        // below, which would take "type/…" for an entry's code. The entries come in stored order
        // without paging, and an unknown type gives an empty list instead of a failure.
        const std::string type = path.substr(23);
        OrderedJson rows = OrderedJson::array();
        for (const OrderedJson &data : seed.dictData) {
            if (fieldText(data, "dictType") == type) {
                rows.push_back(data);
            }
        }
        return ServiceBody::ok(rows);
    }
    if ((method == "GET" && path == "/system/dict/data/list") ||
        (method == "POST" && path == "/system/dict/data/export")) {
        std::vector<OrderedJson> rows;
        for (const OrderedJson &data : seed.dictData) {
            // The type must be equal here, while the list of types accepts a part of it:
            // "sys_notice" finds two types there but no entries here.
            if (directoryFilterMatches(data, parameters, "dictType", true) &&
                directoryFilterMatches(data, parameters, "dictLabel", false)) {
                rows.push_back(data);
            }
        }
        // Sorted by number, so 10 comes after 2, and before paging, so the order runs across
        // pages. Entries with the same sort value keep their stored order: the unfiltered sample
        // comes out as 1, 3, 5, 2, 4, 6, 7. Text that is not a number counts as 0.
        std::stable_sort(rows.begin(), rows.end(), [](const OrderedJson &left, const OrderedJson &right) {
            return std::atoll(fieldText(left, "dictSort").c_str()) <
                   std::atoll(fieldText(right, "dictSort").c_str());
        });
        return method == "GET"
                   ? ServiceReply(directoryPage(rows, request))
                   : ServiceWorkbook::reply(ServiceWorkbook::of(
                         {"字典编码", "字典标签", "字典键值", "字典排序"},
                         directoryCells(rows, {"dictCode", "dictLabel", "dictValue", "dictSort"})));
    }
    if (method == "GET" && directoryPath(path, "/system/dict/data/")) {
        OrderedJson *found = directoryFind(seed.dictData, "dictCode", path.substr(18));
        return found ? ServiceReply(ServiceBody::ok(*found))
                     : ServiceReply(directoryFailure("字典数据不存在"));
    }
    if (method == "POST" && path == "/system/dict/data") {
        // Added at the end, which is also where the lookup by type shows it; the paged list places
        // it by its sort value.
        seed.dictData.push_back(directoryCreated(body(), "dictCode", seed.nextId++));
        return directoryDone();
    }
    if (method == "PUT" && path == "/system/dict/data") {
        return directoryUpdate(seed.dictData, "dictCode", body());
    }
    if (method == "DELETE" && directoryPath(path, "/system/dict/data/")) {
        return directoryRemove(seed.dictData, "dictCode", directoryIds(path, "/system/dict/data/"));
    }

    // Notices.
    if (method == "GET" && path == "/system/notice/list") {
        std::vector<OrderedJson> rows;
        for (const OrderedJson &notice : seed.notices) {
            // Title and author match on a part of the text, the type only as a whole. No filter
            // reads the status, so closed notices are listed too.
            if (directoryFilterMatches(notice, parameters, "noticeTitle", false) &&
                directoryFilterMatches(notice, parameters, "createByName", false) &&
                directoryFilterMatches(notice, parameters, "noticeType", true)) {
                rows.push_back(notice);
            }
        }
        return directoryPage(rows, request);
    }
    if (method == "GET" && directoryPath(path, "/system/notice/")) {
        // 15 is the length of "/system/notice/".
        OrderedJson *found = directoryFind(seed.notices, "noticeId", path.substr(15));
        return found ? ServiceReply(ServiceBody::ok(*found)) : ServiceReply(directoryFailure("公告不存在"));
    }
    if (method == "POST" && path == "/system/notice") {
        OrderedJson notice = directoryCreated(body(), "noticeId", seed.nextId++);
        // The service writes the signed-in user as the notice's author.
        if (!seed.author.empty()) {
            // Replaces any author named in the body. With no author in the seed, the notice keeps
            // what the body gave.
            notice["createByName"] = seed.author;
        }
        seed.notices.insert(seed.notices.begin(), std::move(notice));
        return directoryDone();
    }
    if (method == "PUT" && path == "/system/notice") {
        return directoryUpdate(seed.notices, "noticeId", body());
    }
    if (method == "DELETE" && directoryPath(path, "/system/notice/")) {
        return directoryRemove(seed.notices, "noticeId", directoryIds(path, "/system/notice/"));
    }
    // Reached when the pattern is registered but the method does not fit the path, such as DELETE
    // on "/system/dept" without an id. Unlike the failures above, it passes 404 as the HTTP status
    // as well as in the body.
    return ServiceReply(ServiceBody::envelope(404, "not found"), 404);
}

void installSystemDirectoryRoutes(LocalService &service, SystemDirectoryStatePicker pick,
                                  const std::string &prefix, bool servesDictionaries)
{
    // Captures by value, because the service keeps the handler after this function returns. The
    // picker runs for each request and must not return null.
    const auto handler = [pick, prefix](const ServiceRequest &request) -> ServiceReply {
        const std::shared_ptr<SystemDirectoryRouteState> state = pick(request);
        if (auto reply = state->replyFor(request, prefix)) {
            return *reply;
        }
        // handle() compares paths without the prefix, so it is cut off here. The registered
        // patterns begin with the prefix, so the path is at least that long.
        return state->handle(request, request.path.substr(prefix.size()));
    };
    // All four methods are registered for the ten patterns, 40 routes in all, and handle() decides
    // which pairs have an answer. A new endpoint under one of these patterns therefore needs only
    // a branch there.
    for (const char *method : {"GET", "POST", "PUT", "DELETE"}) {
        for (const char *path : {"/system/dept", "/system/dept/*", "/system/post", "/system/post/*",
                                 "/system/dict/type", "/system/dict/type/*", "/system/dict/data",
                                 "/system/dict/data/*", "/system/notice", "/system/notice/*"}) {
            service.on(method, prefix + path, handler);
        }
    }
    if (servesDictionaries) {
        // Uses the same handler, so the entries read by type come from the records that the
        // dictionary routes edit.
        service.on("GET", prefix + "/system/dict/data/type/*", handler);
    }
}

SystemDirectoryRoutes installSystemDirectoryRoutes(LocalService &service, SystemDirectoryRoutesSeed seed,
                                                   std::shared_ptr<SystemAccessRouteState> access,
                                                   const std::string &prefix, bool servesDictionaries)
{
    // The users and roles routes get the same access state as the directory state below, so a
    // department created here can be seen there without copying.
    installSystemAccessRoutes(
        service, [access](const ServiceRequest &) { return access; }, prefix);
    // The pointer is copied and not moved, because it is needed again for the returned pair.
    auto state = std::make_shared<SystemDirectoryRouteState>(std::move(seed), access);
    installSystemDirectoryRoutes(
        service, [state](const ServiceRequest &) { return state; }, prefix, servesDictionaries);
    // The caller gets both states: dictionaries, notices and the refresh count are read from the
    // first, departments and posts from the second.
    return {state, access};
}

SystemDirectorySample sampleSystemDirectory()
{
    SystemDirectorySample sample;
    // Departments and posts stand apart from `directory`, since they have to go into the access
    // state's seed. 105 is active under the disabled 104, and 103 gives the tree a third level.
    sample.departments = {systemDepartmentRecord(100, 0, "总公司", 0),
                          systemDepartmentRecord(101, 100, "工程部", 1, "0", "ENG"),
                          systemDepartmentRecord(102, 100, "财务部", 2, "0", "FIN"),
                          systemDepartmentRecord(103, 101, "一分队", 1),
                          systemDepartmentRecord(104, 100, "停用部门", 3, "1"),
                          systemDepartmentRecord(105, 104, "停用部门下属", 1)};
    // Department 102 has one active and one disabled post, so its branch with status "0" gives
    // only post 3.
    sample.posts = {systemPostRecord(1, 101, "pm", "项目经理", 1),
                    systemPostRecord(2, 103, "worker", "施工员", 2),
                    systemPostRecord(3, 102, "acct", "会计", 3, "0", "FIN"),
                    systemPostRecord(4, 102, "cash", "出纳", 4, "1")};
    SystemDirectoryRoutesSeed &directory = sample.directory;
    // Only type 3 was created after January, so a begin time of "2026-03-01 00:00:00" leaves it
    // alone in the list.
    directory.dictTypes = {
        systemDictTypeRecord(1, "通知类型", "sys_notice_type", "2026-01-05 10:00:00"),
        systemDictTypeRecord(2, "通知状态", "sys_notice_status", "2026-01-05 10:00:00"),
        systemDictTypeRecord(3, "付款方式", "erp_payment_method", "2026-03-15 09:00:00", "付款申请")};
    // The entries point to their types by the "dictType" text, so it must be spelled as in the
    // types above. All three types have entries, which means none of them can be deleted until its
    // entries are gone.
    directory.dictData = {
        systemDictDataRecord(1, "sys_notice_type", "通知", "1", 1, "warning"),
        systemDictDataRecord(2, "sys_notice_type", "公告", "2", 2, "success"),
        systemDictDataRecord(3, "sys_notice_status", "正常", "0", 1, "primary"),
        systemDictDataRecord(4, "sys_notice_status", "关闭", "1", 2, "danger"),
        systemDictDataRecord(5, "erp_payment_method", "电汇", "bank_transfer", 1, "default"),
        systemDictDataRecord(6, "erp_payment_method", "现金", "cash", 2, "info"),
        systemDictDataRecord(7, "erp_payment_method", "挂账", "credit", 3)};
    // Notice 3 has the type "3", for which "sys_notice_type" holds no entry, and it is the only
    // one with status "1".
    directory.notices = {systemNoticeRecord(1, "系统维护通知", "1", "0", "<p>今晚 <b>22:00</b> 维护</p>"),
                         systemNoticeRecord(2, "新版本上线", "2", "0", "<p>新功能</p>", "demo"),
                         systemNoticeRecord(3, "旧公告", "3", "1", "<p>已关闭</p>")};
    return sample;
}
