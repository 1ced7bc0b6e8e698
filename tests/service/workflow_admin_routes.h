#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the workflow administration routes answer from: the category tree, the workflow definitions
// and the expression library, each in stored order.
struct WorkflowAdminRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // {"categoryId","parentId","categoryName","orderNum","createTime"}; a root's parent is "0".
    std::vector<OrderedJson> categories;
    // True: the list and the tree give the categories by order number (then as stored), as the service
    // does; false keeps them as stored, for tests of what the client does with the service's order.
    bool categoriesByOrder = false;
    // {"id","flowName","category" (a category id),"categoryName","version","isPublish","activityStatus"}.
    std::vector<OrderedJson> definitions;
    // {"id","componentName","methodName","methodParams","viewSpel","status","remark"}.
    std::vector<OrderedJson> spels;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (prefix and query left
    // out, the path decoded).
    std::map<std::string, OrderedJson> replies;
    long long nextCategoryId = 300;
    long long nextSpelId = 900;
};

nlohmann::ordered_json workflowCategoryRecord(long long id, long long parentId, const std::string &name,
                                              nlohmann::ordered_json orderNum = 0,
                                              const std::string &createTime = "2026-02-01 09:00:00");
nlohmann::ordered_json workflowDefinitionRecord(const std::string &id, const std::string &flowName,
                                                long long categoryId, const std::string &categoryName,
                                                const std::string &version, int isPublish,
                                                int activityStatus = 1);
nlohmann::ordered_json workflowSpelRecord(long long id, const std::string &component,
                                          const std::string &method, const std::string &params,
                                          const std::string &status = "0", const std::string &remark = {});

// The routes of "/workflow/category", "/workflow/definition" and "/workflow/spel":
// - categories: the list in stored order (by order number with `categoriesByOrder`), filtered by a
//   name the category's contains; the tree ("/categoryTree") under a virtual root "0" labelled
//   "全部分类"; a detail; a create (the next id)
//   and an update refuse a parent that is no category (nor "0") and a sibling of the same name; a
//   delete refuses a category holding others or definitions;
// - definitions: "/list" the published ones (isPublish 1), "/unPublishList" the others, filtered by a
//   name their flow name contains and a category (the category or one below it), paged; a delete of
//   ids joined by "," refuses an unknown id and an active published definition; a PUT of
//   "/active/<id>" with "active" true or false (query or JSON body) activates or suspends one;
// - expressions: the page filtered by component and method names they contain, a detail, a create (the
//   next id; refuses a component and method already stored), an update, a delete of ids joined by ",".
// A missing record answers code 500.
class WorkflowAdminRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit WorkflowAdminRouteState(WorkflowAdminRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    WorkflowAdminRoutesSeed seed() const;

    OrderedJson categoryList(const ServiceRequest &request) const;
    OrderedJson categoryTree() const;
    OrderedJson categoryDetail(const std::string &id) const;
    OrderedJson createCategory(const OrderedJson &body);
    OrderedJson updateCategory(const OrderedJson &body);
    OrderedJson removeCategory(const std::string &id);

    OrderedJson definitionList(const ServiceRequest &request, bool published) const;
    OrderedJson removeDefinitions(const std::string &ids);
    // Activates or suspends a definition ("PUT /workflow/definition/active/<id>?active=true|false").
    OrderedJson setActive(const std::string &id, bool active);
    // The refusal of a new flow of that name while its published definition is suspended.
    std::optional<std::string> startRefusal(const std::string &flowName) const;

    OrderedJson spelList(const ServiceRequest &request) const;
    OrderedJson spelDetail(const std::string &id) const;
    OrderedJson createSpel(const OrderedJson &body);
    OrderedJson updateSpel(const OrderedJson &body);
    OrderedJson removeSpels(const std::string &ids);

    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    mutable std::mutex m_mutex;
    WorkflowAdminRoutesSeed m_seed;
};

std::shared_ptr<WorkflowAdminRouteState> installWorkflowAdminRoutes(LocalService &service,
                                                                    WorkflowAdminRoutesSeed seed = {},
                                                                    const std::string &prefix = {});

using WorkflowAdminStatePicker =
    std::function<std::shared_ptr<WorkflowAdminRouteState>(const ServiceRequest &request)>;
// The same routes, each request answered from the state picked for it (the demo keeps one per tenant).
void installWorkflowAdminRoutes(LocalService &service, WorkflowAdminStatePicker pick,
                                const std::string &prefix);

// Three levels of categories, definitions of both tabs and expressions of both forms and statuses.
WorkflowAdminRoutesSeed sampleWorkflowAdminSeed();
