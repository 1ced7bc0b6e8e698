/*
 * Answers requests about workflow categories, definitions and expressions from JSON records held
 * in memory. Each request first picks a state object; a canned reply stored for that request wins,
 * otherwise a method of the state reads or edits its seed and the result goes out as a code and
 * msg body. The public methods take the state's mutex and then use the helpers in the unnamed
 * namespace, which take no lock themselves. That mutex is not recursive, so a method holding it,
 * or a callback run by change(), must not call another locking method of the same state. Edits run
 * their checks before the first write, so a refused request leaves the records and the id counters
 * as they were.
 */
#include "workflow_admin_routes.h"

#include "route_fields.h"

#include <algorithm>
#include <cstdlib>
#include <set>

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

namespace {

// A refusal is an ordinary JSON body whose code is 500, so the state's methods report a missing
// record or a broken rule by returning this and not by throwing.
OrderedJson adminFailure(const std::string &message)
{
    return OrderedJson{{"code", 500}, {"msg", message}};
}

OrderedJson adminSuccess()
{
    return OrderedJson{{"code", 200}, {"msg", "操作成功"}};
}

OrderedJson adminData(OrderedJson data)
{
    return OrderedJson{{"code", 200}, {"msg", "操作成功"}, {"data", std::move(data)}};
}

// The rows must already be filtered, because pagedRows sees only what is passed here. The code and
// message are set afterwards on the body it returns.
OrderedJson adminPageOf(const std::vector<OrderedJson> &rows, const ServiceRequest &request)
{
    OrderedJson body = pagedRows(rows, request);
    body["code"] = 200;
    body["msg"] = "查询成功";
    return body;
}

// Gives the first match, or nullptr when there is none. The pointer refers into the vector itself,
// so it holds only while the caller keeps the lock and neither adds nor erases records.
const OrderedJson *findById(const std::vector<OrderedJson> &records, const char *key, const std::string &id)
{
    const auto found = std::find_if(records.begin(), records.end(), [key, &id](const OrderedJson &record) {
        return hasTrimmedId(record, key, id);
    });
    return found == records.end() ? nullptr : &*found;
}

// The category and every one below it, walked level by level (the stored parents may be any shape).
std::set<std::string> categoryAndBelow(const std::vector<OrderedJson> &categories, const std::string &id)
{
    // The starting id goes in without a check that it is stored, so an unknown category yields a
    // set of just that id. With the sample data "100" grows to 100, 110, 111, 112 and 120.
    std::set<std::string> found{trimmed(id)};
    bool grew = true;
    // One pass is not enough when a child is stored before its parent, so passes repeat until one
    // adds nothing. A pass that repeats the loop has added at least one new id, which makes it end
    // even if the stored parents form a cycle.
    while (grew) {
        grew = false;
        for (const OrderedJson &category : categories) {
            const std::string own = trimmed(fieldText(category, "categoryId"));
            if (!found.contains(own) && found.contains(trimmed(fieldText(category, "parentId")))) {
                found.insert(own);
                grew = true;
            }
        }
    }
    return found;
}

// The nodes under the parent, in stored order, each with its own below it; `seen` stops a stored cycle.
// The categories as the service lists them: by their order number (a number or its text), then as
// stored; as stored when the seed says so.
std::vector<OrderedJson> categoriesInOrder(std::vector<OrderedJson> categories, bool byOrder)
{
    if (!byOrder) {
        return categories;
    }
    const auto order = [](const OrderedJson &category) {
        // The default covers a missing key only. A stored null comes back as null, is neither
        // number nor string, and so ends up as 0 through the empty text below.
        const OrderedJson &value = category.value("orderNum", OrderedJson(0));
        if (value.is_number()) {
            return value.get<double>();
        }
        const std::string text = value.is_string() ? value.get<std::string>() : std::string();
        char *end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        // The text counts only if strtod consumed all of it: "2.5" sorts as 2.5, while "2x" and an
        // empty text sort as 0.
        return end && *end == '\0' && !text.empty() ? parsed : 0.0;
    };
    // The sort has to be stable, since categories with equal order numbers must keep their stored
    // order. Order numbers are compared across the whole list, not per parent; the tree still
    // comes out right because it picks siblings from this list in sequence.
    std::stable_sort(categories.begin(), categories.end(),
                     [&order](const OrderedJson &a, const OrderedJson &b) { return order(a) < order(b); });
    return categories;
}

// Scans the full list once for each node it places and recurses with that node's id as the new
// parent. One `seen` set is shared by the whole walk, so an id appears at most once in the tree,
// and a category whose chain of parents never reaches the starting parent does not appear at all.
OrderedJson treeNodes(const std::vector<OrderedJson> &categories, const std::string &parent,
                      std::set<std::string> &seen)
{
    OrderedJson nodes = OrderedJson::array();
    for (const OrderedJson &category : categories) {
        const std::string id = trimmed(fieldText(category, "categoryId"));
        // The parent test must come first, because the insert marks the id as used. If 111 were
        // marked while the top level is scanned, it would be missing later when the children of
        // 110 are collected.
        if (trimmed(fieldText(category, "parentId")) != parent || !seen.insert(id).second) {
            continue;
        }
        OrderedJson node{{"id", category.value("categoryId", OrderedJson())},
                         {"parentId", category.value("parentId", OrderedJson())},
                         {"label", category.value("categoryName", OrderedJson())}};
        OrderedJson children = treeNodes(categories, id, seen);
        // A leaf gets no "children" key, rather than an empty array.
        if (!children.empty()) {
            node["children"] = std::move(children);
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// Why a category's save is refused: a parent that is neither "0" nor a stored category other than
// itself, or a sibling of the same name.
std::optional<std::string> categoryRefusal(const std::vector<OrderedJson> &categories,
                                           const OrderedJson &body)
{
    const std::string id = trimmed(fieldText(body, "categoryId"));
    const std::string parent = trimmed(fieldText(body, "parentId"));
    const std::string name = trimmed(fieldText(body, "categoryName"));
    // "0" is the virtual root and has no record, so it is let through before the lookup.
    if (parent != "0" && (parent == id || !findById(categories, "categoryId", parent))) {
        return "上级分类不存在";
    }
    for (const OrderedJson &category : categories) {
        // The record being saved is skipped by its id, so an update that keeps its name is not
        // refused for clashing with itself. Names need to differ only under one parent: in the
        // sample, renaming 110 to "财务类" clashes with 120 under 100, but the same name under 200
        // would pass.
        if (trimmed(fieldText(category, "categoryId")) != id &&
            trimmed(fieldText(category, "parentId")) == parent &&
            fieldText(category, "categoryName") == name) {
            return "新增分类'" + name + "'失败，分类名称已存在";
        }
    }
    return std::nullopt;
}

// An empty filter accepts every expression; when both are given, both must match.
bool spelMatches(const OrderedJson &spel, const ServiceRequest &request)
{
    const std::string component = trimmed(queryText(request, "componentName"));
    const std::string method = trimmed(queryText(request, "methodName"));
    return (component.empty() || contains(fieldText(spel, "componentName"), component)) &&
           (method.empty() || contains(fieldText(spel, "methodName"), method));
}

// Writes all six fields as text and leaves "id" alone. A key the body leaves out is still
// overwritten, so an update replaces the expression and does not merge into it. The view text is
// taken from the body as sent, not built from the component and method as workflowSpelRecord does.
void takeSpelFields(OrderedJson &record, const OrderedJson &body)
{
    for (const char *key : {"componentName", "methodName", "methodParams", "viewSpel", "status", "remark"}) {
        record[key] = fieldText(body, key);
    }
}

} // namespace

OrderedJson workflowCategoryRecord(long long id, long long parentId, const std::string &name,
                                   OrderedJson orderNum, const std::string &createTime)
{
    return OrderedJson{{"categoryId", id},
                       {"parentId", parentId},
                       {"categoryName", name},
                       {"orderNum", std::move(orderNum)},
                       {"createTime", createTime}};
}

// The category id is stored as text here but as a number in the category's own record, which is
// why the lookups compare both sides as trimmed text.
OrderedJson workflowDefinitionRecord(const std::string &id, const std::string &flowName, long long categoryId,
                                     const std::string &categoryName, const std::string &version,
                                     int isPublish, int activityStatus)
{
    return OrderedJson{{"id", id},
                       {"flowName", flowName},
                       {"category", std::to_string(categoryId)},
                       {"categoryName", categoryName},
                       {"version", version},
                       {"isPublish", isPublish},
                       {"activityStatus", activityStatus}};
}

// Builds the view text from the parts. With neither component nor method the params become a plain
// variable, so "initiator" gives "${initiator}". Otherwise it is a bean call: "roleKey,deptId" on
// spelRuleComponent.selectUserIdsByRoleKey gives
// "#{@spelRuleComponent.selectUserIdsByRoleKey(#roleKey,#deptId)}".
OrderedJson workflowSpelRecord(long long id, const std::string &component, const std::string &method,
                               const std::string &params, const std::string &status,
                               const std::string &remark)
{
    std::string view;
    if (component.empty() && method.empty()) {
        view = "${" + params + "}";
    } else {
        std::string arguments;
        for (const std::string &name : split(params, ',')) {
            const std::string part = trimmed(name);
            // Blank parts are dropped, so "a,,b" becomes "#a,#b" with no stray comma. The
            // separator depends on what has been collected so far, not on the position in the
            // list.
            if (!part.empty()) {
                arguments += (arguments.empty() ? "#" : ",#") + part;
            }
        }
        view = "#{@" + component + "." + method + "(" + arguments + ")}";
    }
    return OrderedJson{
        {"id", id},         {"componentName", component}, {"methodName", method}, {"methodParams", params},
        {"viewSpel", view}, {"status", status},           {"remark", remark}};
}

WorkflowAdminRouteState::WorkflowAdminRouteState(WorkflowAdminRoutesSeed seed)
    : m_seed(std::move(seed))
{}

// Hands out a copy made under the lock, so editing the result does not touch the state; edits go
// through change().
WorkflowAdminRoutesSeed WorkflowAdminRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

OrderedJson WorkflowAdminRouteState::categoryList(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    const std::string name = trimmed(queryText(request, "categoryName"));
    // Starting from an explicit array makes an unmatched filter answer [] and not null. This list
    // is not paged.
    OrderedJson rows = OrderedJson::array();
    for (const OrderedJson &category : categoriesInOrder(m_seed.categories, m_seed.categoriesByOrder)) {
        if (name.empty() || contains(fieldText(category, "categoryName"), name)) {
            rows.push_back(category);
        }
    }
    return adminData(std::move(rows));
}

// The root is made up here and always carries "children", even when empty, unlike the nodes below
// it. The data is an array holding that single root.
OrderedJson WorkflowAdminRouteState::categoryTree() const
{
    std::lock_guard lock(m_mutex);
    std::set<std::string> seen;
    OrderedJson root{
        {"id", 0},
        {"label", "全部分类"},
        {"children", treeNodes(categoriesInOrder(m_seed.categories, m_seed.categoriesByOrder), "0", seen)}};
    return adminData(OrderedJson::array({std::move(root)}));
}

OrderedJson WorkflowAdminRouteState::categoryDetail(const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    const OrderedJson *category = findById(m_seed.categories, "categoryId", id);
    return category ? adminData(*category) : adminFailure("流程分类不存在");
}

// Appends the new category after the stored ones. Ids come from the seed's counter without a check
// that they are free, so a seed with category ids of 300 or more must raise nextCategoryId too.
OrderedJson WorkflowAdminRouteState::createCategory(const OrderedJson &body)
{
    std::lock_guard lock(m_mutex);
    if (const std::optional<std::string> refusal = categoryRefusal(m_seed.categories, body)) {
        return adminFailure(*refusal);
    }
    // The check above has settled that the parent is "0" or a stored id. The leading "0" keeps
    // stoll from throwing on text without digits and does not alter a number: "0110" is read in
    // base ten as 110.
    const long long parent = std::stoll("0" + trimmed(fieldText(body, "parentId")));
    m_seed.categories.push_back(workflowCategoryRecord(m_seed.nextCategoryId++, parent,
                                                       trimmed(fieldText(body, "categoryName")),
                                                       body.value("orderNum", OrderedJson(0)), stampNow()));
    return adminSuccess();
}

// Replaces the parent, name and order number and keeps the id and creation time. An order number
// left out of the body resets to 0.
OrderedJson WorkflowAdminRouteState::updateCategory(const OrderedJson &body)
{
    std::lock_guard lock(m_mutex);
    const std::string id = fieldText(body, "categoryId");
    const auto found =
        std::find_if(m_seed.categories.begin(), m_seed.categories.end(),
                     [&id](const OrderedJson &record) { return hasTrimmedId(record, "categoryId", id); });
    if (found == m_seed.categories.end()) {
        return adminFailure("流程分类不存在");
    }
    // This has to run before the writes below, and it only reads the list, so the iterator found
    // above stays valid.
    if (const std::optional<std::string> refusal = categoryRefusal(m_seed.categories, body)) {
        return adminFailure(*refusal);
    }
    (*found)["parentId"] = std::stoll("0" + trimmed(fieldText(body, "parentId")));
    (*found)["categoryName"] = trimmed(fieldText(body, "categoryName"));
    (*found)["orderNum"] = body.value("orderNum", OrderedJson(0));
    return adminSuccess();
}

// Only a category with nothing under it can go, so removal works from the bottom up. In the
// sample, 210 is held by definition 1007 and 200 by category 210: delete 1007 first, then 210,
// then 200.
OrderedJson WorkflowAdminRouteState::removeCategory(const std::string &id)
{
    std::lock_guard lock(m_mutex);
    if (!findById(m_seed.categories, "categoryId", id)) {
        return adminFailure("流程分类不存在");
    }
    for (const OrderedJson &category : m_seed.categories) {
        if (trimmed(fieldText(category, "parentId")) == trimmed(id)) {
            return adminFailure("存在下级分类,不允许删除");
        }
    }
    for (const OrderedJson &definition : m_seed.definitions) {
        if (trimmed(fieldText(definition, "category")) == trimmed(id)) {
            return adminFailure("分类下存在流程定义,不允许删除");
        }
    }
    std::erase_if(m_seed.categories,
                  [&id](const OrderedJson &record) { return hasTrimmedId(record, "categoryId", id); });
    return adminSuccess();
}

// Serves both lists, with `published` choosing which. In the sample, category "110" with
// `published` true gives 1001, 1002 and 1003, because their categories 111 and 112 lie below 110.
OrderedJson WorkflowAdminRouteState::definitionList(const ServiceRequest &request, bool published) const
{
    std::lock_guard lock(m_mutex);
    const std::string name = trimmed(queryText(request, "flowName"));
    const std::string category = trimmed(queryText(request, "category"));
    // Without a category filter the set stays empty and is never consulted, as the row test checks
    // for the empty filter first.
    const std::set<std::string> categories =
        category.empty() ? std::set<std::string>() : categoryAndBelow(m_seed.categories, category);
    std::vector<OrderedJson> rows;
    for (const OrderedJson &definition : m_seed.definitions) {
        const bool isPublished = textOf(definition.value("isPublish", OrderedJson())) == "1";
        if (isPublished == published && (name.empty() || contains(fieldText(definition, "flowName"), name)) &&
            (category.empty() || categories.contains(trimmed(fieldText(definition, "category"))))) {
            rows.push_back(definition);
        }
    }
    return adminPageOf(rows, request);
}

// All or nothing: each id is checked before anything is erased. In the sample "1002,1004" removes
// both, one being suspended and the other unpublished, while "1002,1001" removes neither because
// 1001 is published and active.
OrderedJson WorkflowAdminRouteState::removeDefinitions(const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    const std::vector<std::string> wanted = split(ids, ',');
    for (const std::string &id : wanted) {
        const OrderedJson *definition = findById(m_seed.definitions, "id", id);
        if (!definition) {
            return adminFailure("流程定义不存在");
        }
        if (textOf(definition->value("isPublish", OrderedJson())) == "1" &&
            textOf(definition->value("activityStatus", OrderedJson())) == "1") {
            return adminFailure("流程定义【" + fieldText(*definition, "flowName") +
                                "】已发布且激活，不能删除");
        }
    }
    // Erasing after the loop also means that an id given twice passes its check both times.
    std::erase_if(m_seed.definitions, [&wanted](const OrderedJson &record) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&record](const std::string &id) { return hasTrimmedId(record, "id", id); });
    });
    return adminSuccess();
}

// Does not look at whether the definition is published, and setting the status it already has
// succeeds too.
OrderedJson WorkflowAdminRouteState::setActive(const std::string &id, bool active)
{
    std::lock_guard lock(m_mutex);
    const auto definition =
        std::find_if(m_seed.definitions.begin(), m_seed.definitions.end(),
                     [&id](const OrderedJson &record) { return hasTrimmedId(record, "id", id); });
    if (definition == m_seed.definitions.end()) {
        return adminFailure("流程定义不存在");
    }
    (*definition)["activityStatus"] = active ? 1 : 0;
    return adminSuccess();
}

// Needs the exact flow name, without trimming. In the sample "项目结算审批" is refused, while "请假审批" is
// not: it is suspended but unpublished. An unknown name gives no refusal either.
std::optional<std::string> WorkflowAdminRouteState::startRefusal(const std::string &flowName) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &definition : m_seed.definitions) {
        if (fieldText(definition, "flowName") == flowName &&
            textOf(definition.value("isPublish", OrderedJson())) == "1" &&
            textOf(definition.value("activityStatus", OrderedJson())) == "0") {
            return "流程定义【" + flowName + "】已挂起，不能发起流程";
        }
    }
    return std::nullopt;
}

OrderedJson WorkflowAdminRouteState::spelList(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    std::vector<OrderedJson> rows;
    std::copy_if(m_seed.spels.begin(), m_seed.spels.end(), std::back_inserter(rows),
                 [&request](const OrderedJson &spel) { return spelMatches(spel, request); });
    return adminPageOf(rows, request);
}

OrderedJson WorkflowAdminRouteState::spelDetail(const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    const OrderedJson *spel = findById(m_seed.spels, "id", id);
    return spel ? adminData(*spel) : adminFailure("流程表达式不存在");
}

OrderedJson WorkflowAdminRouteState::createSpel(const OrderedJson &body)
{
    std::lock_guard lock(m_mutex);
    // Duplicates are judged by the view text alone, not by component and method.
    for (const OrderedJson &spel : m_seed.spels) {
        if (fieldText(spel, "viewSpel") == fieldText(body, "viewSpel")) {
            return adminFailure("流程表达式'" + fieldText(body, "viewSpel") + "'已存在");
        }
    }
    OrderedJson record{{"id", m_seed.nextSpelId++}};
    takeSpelFields(record, body);
    // New expressions go to the front, so the latest one leads the stored order, whereas new
    // categories are appended.
    m_seed.spels.insert(m_seed.spels.begin(), std::move(record));
    return adminSuccess();
}

OrderedJson WorkflowAdminRouteState::updateSpel(const OrderedJson &body)
{
    std::lock_guard lock(m_mutex);
    const std::string id = fieldText(body, "id");
    for (OrderedJson &spel : m_seed.spels) {
        if (hasTrimmedId(spel, "id", id)) {
            takeSpelFields(spel, body);
            return adminSuccess();
        }
    }
    return adminFailure("流程表达式不存在");
}

// As with definitions, one unknown id refuses the whole request before anything is erased.
OrderedJson WorkflowAdminRouteState::removeSpels(const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    const std::vector<std::string> wanted = split(ids, ',');
    for (const std::string &id : wanted) {
        if (!findById(m_seed.spels, "id", id)) {
            return adminFailure("流程表达式不存在");
        }
    }
    std::erase_if(m_seed.spels, [&wanted](const OrderedJson &record) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&record](const std::string &id) { return hasTrimmedId(record, "id", id); });
    });
    return adminSuccess();
}

// Looks for a canned body for this request. The lock is released on return, so the method that may
// run next takes it afresh.
std::optional<OrderedJson> WorkflowAdminRouteState::replyFor(const ServiceRequest &request,
                                                             const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

// The one state answers every request. The routes share ownership of it, and the caller gets it
// back to inspect or change the data while the service runs.
std::shared_ptr<WorkflowAdminRouteState>
installWorkflowAdminRoutes(LocalService &service, WorkflowAdminRoutesSeed seed, const std::string &prefix)
{
    auto state = std::make_shared<WorkflowAdminRouteState>(std::move(seed));
    installWorkflowAdminRoutes(
        service, [state](const ServiceRequest &) { return state; }, prefix);
    return state;
}

void installWorkflowAdminRoutes(LocalService &service, WorkflowAdminStatePicker pick,
                                const std::string &prefix)
{
    using State = WorkflowAdminRouteState;
    using Answer = std::function<OrderedJson(State & state, const ServiceRequest &request)>;
    // The registered handlers outlive this call, so they hold their own copies of the picker,
    // prefix and answer. The service is held by reference because it is needed only while
    // registering.
    const auto route = [&service, pick, prefix](const std::string &method, const std::string &path,
                                                Answer answer) {
        service.on(method, prefix + path, [pick, prefix, answer](const ServiceRequest &request) {
            const std::shared_ptr<State> state = pick(request);
            // A canned reply ends the request here, so a create, update or delete answered this
            // way changes no record.
            if (auto reply = state->replyFor(request, prefix)) {
                return ServiceReply(*reply);
            }
            return ServiceReply(answer(*state, request));
        });
    };
    // The rest of the path after the route's own prefix.
    const auto rest = [prefix](const ServiceRequest &request, const std::string &base) {
        // The base must be the registered pattern without its "*": for "/workflow/category/110"
        // and an empty prefix, 19 characters are cut and "110" remains. A path shorter than the
        // cut would make substr throw.
        return request.path.substr(prefix.size() + base.size());
    };
    route("GET", "/workflow/category/list",
          [](State &state, const ServiceRequest &request) { return state.categoryList(request); });
    route("GET", "/workflow/category/categoryTree",
          [](State &state, const ServiceRequest &) { return state.categoryTree(); });
    route("GET", "/workflow/category/*", [rest](State &state, const ServiceRequest &request) {
        return state.categoryDetail(rest(request, "/workflow/category/"));
    });
    route("POST", "/workflow/category",
          [](State &state, const ServiceRequest &request) { return state.createCategory(request.json()); });
    route("PUT", "/workflow/category",
          [](State &state, const ServiceRequest &request) { return state.updateCategory(request.json()); });
    route("DELETE", "/workflow/category/*", [rest](State &state, const ServiceRequest &request) {
        return state.removeCategory(rest(request, "/workflow/category/"));
    });
    route("GET", "/workflow/definition/list",
          [](State &state, const ServiceRequest &request) { return state.definitionList(request, true); });
    route("GET", "/workflow/definition/unPublishList",
          [](State &state, const ServiceRequest &request) { return state.definitionList(request, false); });
    route("PUT", "/workflow/definition/active/*", [rest](State &state, const ServiceRequest &request) {
        // "active" in the query, or in a JSON body.
        std::string active = queryText(request, "active");
        // The body is read only when the query gave nothing, so the query wins if both are
        // present.
        if (active.empty() && !request.body.empty()) {
            // With exceptions turned off, malformed JSON yields a discarded value, which is not an
            // object, and `active` stays empty.
            const OrderedJson body = OrderedJson::parse(request.body, nullptr, false);
            active = body.is_object() ? textOf(body.value("active", OrderedJson())) : std::string();
        }
        // Only the exact text "true" activates; anything else, including a missing value,
        // suspends.
        return state.setActive(rest(request, "/workflow/definition/active/"), active == "true");
    });
    // What follows the base may be several ids joined by commas; removeDefinitions does the
    // splitting.
    route("DELETE", "/workflow/definition/*", [rest](State &state, const ServiceRequest &request) {
        return state.removeDefinitions(rest(request, "/workflow/definition/"));
    });
    route("GET", "/workflow/spel/list",
          [](State &state, const ServiceRequest &request) { return state.spelList(request); });
    route("GET", "/workflow/spel/*", [rest](State &state, const ServiceRequest &request) {
        return state.spelDetail(rest(request, "/workflow/spel/"));
    });
    route("POST", "/workflow/spel",
          [](State &state, const ServiceRequest &request) { return state.createSpel(request.json()); });
    route("PUT", "/workflow/spel",
          [](State &state, const ServiceRequest &request) { return state.updateSpel(request.json()); });
    route("DELETE", "/workflow/spel/*", [rest](State &state, const ServiceRequest &request) {
        return state.removeSpels(rest(request, "/workflow/spel/"));
    });
}

// Ids stay below the counters' starting values of 300 and 900, so created records do not collide
// with these. categoriesByOrder keeps its default of false, so the categories are answered as
// stored unless the caller sets it.
WorkflowAdminRoutesSeed sampleWorkflowAdminSeed()
{
    WorkflowAdminRoutesSeed seed;
    // The order numbers include a fraction (2.5) and a null, which sorts as 0, to exercise the
    // ordering.
    seed.categories = {
        workflowCategoryRecord(100, 0, "业务审批", 1, "2026-01-10 09:00:00"),
        workflowCategoryRecord(110, 100, "项目类", 1, "2026-01-10 09:05:00"),
        workflowCategoryRecord(111, 110, "立项与结算", 1, "2026-01-10 09:06:00"),
        workflowCategoryRecord(112, 110, "成本与付款", 2.5, "2026-01-10 09:07:00"),
        workflowCategoryRecord(120, 100, "财务类", 2, "2026-01-11 10:00:00"),
        workflowCategoryRecord(200, 0, "行政审批", 2, "2026-01-12 11:00:00"),
        workflowCategoryRecord(210, 200, "人事", OrderedJson(), "2026-01-12 11:05:00"),
    };
    // Publication and activity are mixed on purpose of the rules above: 1002 is published but
    // suspended, 1004 and 1006 are unpublished but active, and 1007 is neither published nor
    // active.
    seed.definitions = {
        workflowDefinitionRecord("1001", "项目立项审批", 111, "立项与结算", "3", 1),
        workflowDefinitionRecord("1002", "项目结算审批", 111, "立项与结算", "1", 1, 0),
        workflowDefinitionRecord("1003", "成本录入审批", 112, "成本与付款", "2", 1),
        workflowDefinitionRecord("1004", "项目付款审批", 112, "成本与付款", "1", 0),
        workflowDefinitionRecord("1005", "报销审批", 120, "财务类", "4", 1),
        workflowDefinitionRecord("1006", "开票申请审批", 120, "财务类", "1", 0),
        workflowDefinitionRecord("1007", "请假审批", 210, "人事", "2", 0, 0),
    };
    // 803 has neither component nor method and so takes the "${...}" form; the other three become
    // bean calls.
    seed.spels = {
        workflowSpelRecord(801, "spelRuleComponent", "selectDeptLeaderById", "deptId", "0", "部门负责人"),
        workflowSpelRecord(802, "spelRuleComponent", "selectUserIdsByRoleKey", "roleKey,deptId", "0"),
        workflowSpelRecord(803, "", "", "initiator", "0", "发起人"),
        workflowSpelRecord(804, "spelRuleComponent", "selectProjectManager", "projectId", "1", "已停用"),
    };
    return seed;
}
