#include "demo_routes.h"

#include "service/project_routes.h"
#include "service/route_fields.h"

#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;

// An id as text, whether it travels as a number or as a string.
std::string idText(const OrderedJson &value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// A date-time the form sends in ISO form ("2026-01-05T00:00:00.000", a trailing "Z" or none) as the
// service stores and answers it ("2026-01-05 00:00:00"); other values as they came.
OrderedJson storedDateTime(const OrderedJson &value)
{
    if (!value.is_string()) {
        return value;
    }
    const std::string text = value.get<std::string>();
    if (text.size() < 19 || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return value;
    }
    return text.substr(0, 10) + " " + text.substr(11, 8);
}

// The form's body as the service keeps it: its dates in the service's form and the amount with two
// places.
OrderedJson storedProject(OrderedJson body)
{
    for (const char *key : {"establishDate", "entryDate", "exitDate", "contractFinalPaymentTime"}) {
        if (body.contains(key)) {
            body[key] = storedDateTime(body[key]);
        }
    }
    if (body.contains("initialProjectAmount")) {
        RouteFields::ExactAmountSum amount;
        amount.add(body["initialProjectAmount"]);
        body["initialProjectAmount"] = amount.text();
    }
    return body;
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
    body = storedProject(std::move(body));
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
            const long long id = 1001 + static_cast<long long>(seed.projects.size());
            project["projectId"] = id;
            // A new project goes into approval at once, as the service starts its flow on creation.
            project["projectNo"] = "XM" + std::to_string(id);
            project["projectStatus"] = "processing";
            project["approveStatus"] = "approving";
            project["invoiceStatus"] = "unissued";
            project["receiptStatus"] = "unreceived";
            project["createTime"] = project.value("establishDate", OrderedJson("2026-12-16 09:00:00"));
            seed.projects.insert(seed.projects.begin(), project);
            found = true;
        }
    });
    return found ? ServiceBody::envelope(200, "操作成功") : ServiceBody::envelope(500, "项目不存在");
}

const DemoRouteRegistration projectRoutesRegistration("projects", [](DemoContext &context) {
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
