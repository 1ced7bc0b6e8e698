#include "demo_project_costs.h"
#include "demo_routes.h"

#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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

// The approval a new project starts, as the service starts it on creation: waiting at its first
// node among the user's own applications.
WorkflowFlow establishmentFlow(bool av, const OrderedJson &project)
{
    WorkflowFlow flow;
    flow.businessId = idText(project["projectId"]);
    flow.flowCode = av ? "av_project_add" : "erp_project_add";
    flow.flowName = "项目立项审批";
    flow.businessKey = "project";
    flow.type = av ? "project" : "";
    flow.formPath = av ? "" : "/project/form";
    flow.nodeName = "总经理审批";
    flow.approverName = av ? "黄涛" : "李娜";
    const std::string name = RouteFields::fieldText(project, "projectName");
    const std::string client = RouteFields::fieldText(
        project,
        av && project.contains("peerName") && !project["peerName"].is_null() ? "peerName" : "clientName");
    flow.card = workflowCard("项目立项-" + name, "", "", "项目立项", flow.flowCode,
                             {{"项目名称", name},
                              {"客户名称", client},
                              {"初始立项金额", project.value("initialProjectAmount", OrderedJson())}});
    return flow;
}

// Saving a project form of either tenant: an edit replaces the listed record's fields with the form's
// (refused while the project is in approval or approved, as the service keeps it as the approval saw
// it), a new one joins the list and goes into approval.
ServiceReply saveProject(ProjectRoutesState &state, const DemoShared &shared, bool av,
                         const ServiceRequest &request, bool create)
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
    // A new project starts its establishment flow, which a suspended definition refuses.
    if (create) {
        if (const std::optional<std::string> refusal = shared.refusalToStart(av, "项目立项审批")) {
            return ServiceBody::envelope(500, *refusal);
        }
    }
    body = storedProject(std::move(body));
    bool found = false;
    bool held = false;
    OrderedJson created;
    state.change(av, [&](ProjectRoutesSeed &seed) {
        const std::string id = body.contains("projectId") ? idText(body["projectId"]) : std::string();
        for (OrderedJson &project : seed.projects) {
            if (!create && idText(project["projectId"]) == id) {
                found = true;
                if (RouteFields::isHeldByApproval(project)) {
                    held = true;
                    return;
                }
                for (const auto &[key, value] : body.items()) {
                    if (key != "projectId") {
                        project[key] = value;
                    }
                }
            }
        }
        if (create) {
            OrderedJson project = body;
            // Numbered after the highest id, so an id freed by a delete is never given again.
            long long id = av ? 2001 : 1001;
            for (const OrderedJson &stored : seed.projects) {
                id = std::max(id, std::atoll(idText(stored["projectId"]).c_str()) + 1);
            }
            project["projectId"] = id;
            project["projectNo"] = "XM" + std::to_string(id);
            project["projectStatus"] = "processing";
            project["approveStatus"] = av ? "pending" : "approving";
            project["invoiceStatus"] = "unissued";
            project["receiptStatus"] = "unreceived";
            project["createTime"] = demoNow();
            if (!project.contains("establishDate") || project["establishDate"].is_null()) {
                project["establishDate"] = demoNow();
            }
            seed.projects.insert(seed.projects.begin(), project);
            created = project;
            found = true;
        }
    });
    if (held) {
        return ServiceBody::envelope(500, RouteFields::heldByApprovalUpdateText);
    }
    if (!created.is_null()) {
        shared.startFlow(av, establishmentFlow(av, created), request);
    }
    return found ? ServiceBody::envelope(200, "操作成功") : ServiceBody::envelope(500, "项目不存在");
}

// A list or detail body with each project's figures reckoned from the tenant's records as they stand
// (labour, material, payments, reimbursements, cost entries, their total and the profit), as the
// settlement form and the dashboards reckon them.
OrderedJson withReckonedFigures(const DemoShared &shared, bool av, OrderedJson body)
{
    const DemoProjectCosts costs = demoSettledProjectCosts(shared, av);
    if (body.contains("rows") && body["rows"].is_array()) {
        for (OrderedJson &row : body["rows"]) {
            putDemoProjectFigures(costs, row);
        }
    }
    if (body.contains("data") && body["data"].is_object() && body["data"].contains("projectId")) {
        putDemoProjectFigures(costs, body["data"]);
    }
    return body;
}

// The seeded approvals of a project tell what the project list holds: a card's 初始立项金额 is the
// stored project's amount (the shared sample flows were written with figures of their own).
void tellStoredAmounts(const std::vector<OrderedJson> &projects, WorkflowSeed &approvals)
{
    const auto tell = [&projects](OrderedJson &row) {
        if (RouteFields::fieldText(row, "businessKey") != "project" || !row.contains("approvalCard") ||
            !row["approvalCard"].contains("fields")) {
            return;
        }
        const std::string id = RouteFields::fieldText(row, "businessId");
        const auto project = std::find_if(projects.begin(), projects.end(), [&id](const OrderedJson &record) {
            return RouteFields::hasTrimmedId(record, "projectId", id);
        });
        if (project == projects.end()) {
            return;
        }
        for (OrderedJson &field : row["approvalCard"]["fields"]) {
            if (RouteFields::fieldText(field, "label") == "初始立项金额") {
                field["value"] = (*project)["initialProjectAmount"];
            }
        }
        // The flow's variables, which the task cards summarise, hold the amount the project started
        // its approval with: the stored one, of the type the variables keep it in.
        if (row.contains("variable") && row["variable"].is_string()) {
            OrderedJson variables = OrderedJson::parse(row["variable"].get<std::string>(), nullptr, false);
            if (variables.is_object() && variables.contains("initialProjectAmount")) {
                const std::string amount = RouteFields::fieldText(*project, "initialProjectAmount");
                OrderedJson value = OrderedJson(amount);
                if (variables["initialProjectAmount"].is_number()) {
                    value = OrderedJson::parse(amount, nullptr, false);
                }
                if (!value.is_discarded()) {
                    variables["initialProjectAmount"] = value;
                    row["variable"] = variables.dump();
                }
            }
        }
    };
    for (std::vector<OrderedJson> *rows :
         {&approvals.wait, &approvals.done, &approvals.copy, &approvals.mine}) {
        std::for_each(rows->begin(), rows->end(), tell);
    }
    for (auto &[task, detail] : approvals.taskDetails) {
        tell(detail);
    }
}

const DemoRouteRegistration projectRoutesRegistration("projects", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        for (auto &[type, entries] : projectStatusDictionaries()) {
            seed.dictionaries[type] = entries;
        }
        // The av tenant's menu names its own project establishment, whose rights the actions ask for.
        seed.avComponents["erp/project/index"] = "av/project/index";
    });
    ProjectRoutesSeed factory = demoFactoryProjects();
    ProjectRoutesSeed av = demoAvProjects();
    factory.refusesHeldRecords = true;
    av.refusesHeldRecords = true;
    auto state = installProjectRoutes(context.service, std::move(factory), std::move(av), context.prefix);
    context.shared->projects = state;
    const std::weak_ptr<ProjectRoutesState> told = state;
    context.shared->seededFlows.push_back([told](bool isAv, WorkflowSeed &approvals) {
        if (const std::shared_ptr<ProjectRoutesState> store = told.lock()) {
            tellStoredAmounts(store->projects(isAv), approvals);
        }
    });
    // A project's establishment approval settles its approval status (the project list and the
    // dashboards read it); a project carries no bill status.
    const std::weak_ptr<ProjectRoutesState> kept = state;
    context.shared->recordSettlers["project"] =
        [kept](bool isAv, const std::string &id, const std::string &ending) -> std::optional<std::string> {
        if (const std::shared_ptr<ProjectRoutesState> store = kept.lock()) {
            const std::string approveStatus = demoSettledStatus(ending, isAv).second;
            store->change(isAv, [&](ProjectRoutesSeed &stored) {
                for (OrderedJson &project : stored.projects) {
                    if (RouteFields::hasTrimmedId(project, "projectId", id)) {
                        project["approveStatus"] = approveStatus;
                    }
                }
            });
        }
        return std::nullopt;
    };
    // A project's establishment is filed by its project manager.
    context.shared->approvalKinds["project"] = {
        "projectId", "projectManagerName",
        [kept](bool isAv) {
            const std::shared_ptr<ProjectRoutesState> store = kept.lock();
            return store ? store->projects(isAv) : std::vector<OrderedJson>();
        },
        &establishmentFlow};
    const std::shared_ptr<const DemoShared> shared = context.shared;
    for (const bool isAv : {false, true}) {
        const std::string path = context.prefix + (isAv ? "/av/project/save" : "/erp/project");
        context.service.on("PUT", path, [state, shared, isAv](const ServiceRequest &request) {
            return saveProject(*state, *shared, isAv, request, false);
        });
        context.service.on("POST", path, [state, shared, isAv](const ServiceRequest &request) {
            return saveProject(*state, *shared, isAv, request, true);
        });
        const std::string base = context.prefix + (isAv ? "/av/project" : "/erp/project");
        context.service.on("GET", base + "/list", [state, shared, isAv](const ServiceRequest &request) {
            return ServiceReply(withReckonedFigures(*shared, isAv, state->list(isAv, request)));
        });
        context.service.on("GET", base + "/*", [state, shared, isAv, base](const ServiceRequest &request) {
            return ServiceReply(withReckonedFigures(
                *shared, isAv, state->detail(isAv, request.path.substr(base.size() + 1))));
        });
    }
});

} // namespace
