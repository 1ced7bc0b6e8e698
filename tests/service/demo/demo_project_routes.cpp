#include "demo_routes.h"

#include "service/project_routes.h"

#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;

// An id as text, whether it travels as a number or as a string.
std::string idText(const OrderedJson &value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Saving a factory project form: an edit replaces the listed record's fields with the form's, a new
// one joins the list, so a resubmitted or created project shows as saved.
ServiceReply saveProject(ProjectRoutesState &state, const ServiceRequest &request, bool create)
{
    OrderedJson body;
    try {
        body = request.json();
    } catch (const std::exception &) {
        return ServiceBody::envelope(500, "请求格式错误");
    }
    if (!body.is_object()) {
        return ServiceBody::envelope(500, "请求格式错误");
    }
    bool found = false;
    state.change(false, [&](ProjectRoutesSeed &seed) {
        const std::string id = body.contains("projectId") ? idText(body["projectId"]) : std::string();
        for (OrderedJson &project : seed.projects) {
            if (!create && idText(project["projectId"]) == id) {
                for (const auto &[key, value] : body.items()) {
                    if (key != "projectId") {
                        project[key] = value;
                    }
                }
                found = true;
            }
        }
        if (create) {
            OrderedJson project = body;
            project["projectId"] = 1001 + static_cast<long long>(seed.projects.size());
            seed.projects.insert(seed.projects.begin(), project);
            found = true;
        }
    });
    return found ? ServiceBody::envelope(200, "操作成功") : ServiceBody::envelope(500, "项目不存在");
}

const DemoRouteRegistration registration("projects", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        for (auto &[type, entries] : projectStatusDictionaries()) {
            seed.dictionaries[type] = entries;
        }
        // The av tenant's menu names its own project establishment, whose rights the actions ask for.
        seed.avComponents["erp/project/index"] = "av/project/index";
    });
    auto state =
        installProjectRoutes(context.service, demoFactoryProjects(), demoAvProjects(), context.prefix);
    context.service.on("PUT", context.prefix + "/erp/project", [state](const ServiceRequest &request) {
        return saveProject(*state, request, false);
    });
    context.service.on("POST", context.prefix + "/erp/project",
                       [state](const ServiceRequest &request) { return saveProject(*state, request, true); });
});

} // namespace
