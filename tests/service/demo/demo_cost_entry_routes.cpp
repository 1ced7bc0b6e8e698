#include "demo_people.h"
#include "demo_routes.h"

#include "service/cost_entry_routes.h"
#include "service/cost_entry_type_routes.h"
#include "service/route_fields.h"
#include "service/sample_names.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The types page edits the same types the cost entry form offers: each tenant's types as records.
CostEntryTypeRoutesSeed typeSeedOf(const CostEntryRoutesSeed &entries, long long nextId)
{
    CostEntryTypeRoutesSeed seed;
    int order = 1;
    for (const OrderedJson &type : entries.costTypes) {
        seed.types.push_back(costEntryTypeRecord(
            std::stoll(type.value("typeId", "0")), type.value("typeName", ""),
            type.value("entryType", "project_payment"), type.value("status", "enabled"), order++));
    }
    seed.nextId = nextId;
    return seed;
}

// The factory entry whose approval result the demo notices announce.
OrderedJson factoryApprovedEntry()
{
    return {{"costEntryId", "7101"},
            {"entryType", "project_payment"},
            {"projectId", "1004"},
            {"projectNo", "XM1004"},
            {"projectNameSnapshot", "金桥厂区污水站改造"},
            {"clientNameSnapshot", "上海金桥水务有限公司"},
            {"clientPrincipalSnapshot", "赵国庆"},
            {"projectManagerNameSnapshot", "徐明"},
            {"costType", "103"},
            {"costTypeName", "设备租赁费"},
            {"costAmount", "6800.00"},
            {"costDate", "2026-12-05 00:00:00"},
            {"paymentMethod", "bank_transfer"},
            {"supplierId", nullptr},
            {"supplierName", ""},
            {"payeeName", "南京金石设备租赁有限公司"},
            {"bankName", "交通银行南京分行"},
            {"bankAccount", "3210 6600 0018 0102 3"},
            {"paymentStatus", "unpaid"},
            {"paymentApplyId", nullptr},
            {"attachmentUrl", ""},
            {"status", "submitted"},
            {"approveStatus", "approved"},
            {"createByName", "演示管理员"},
            {"remark", "塔吊租赁十二月上旬"},
            {"createTime", "2026-12-05 14:20:00"}};
}

// The av tenant's cost entry under approval in the demo workflow, so its approval shows the record
// the list shows: lights rented on credit from a supplier of the tenant.
OrderedJson avEntryUnderApproval()
{
    return {{"costEntryId", "8201"},
            {"entryType", "project_payment"},
            {"projectId", "2004"},
            {"projectNo", "XM2004"},
            {"projectNameSnapshot", "东莞盛典品牌发布会"},
            {"clientNameSnapshot", "盛典活动"},
            {"clientPrincipalSnapshot", "梁晓敏"},
            {"projectManagerNameSnapshot", "罗建华"},
            {"costType", "201"},
            {"costTypeName", "设备采购费"},
            {"costAmount", "6800.00"},
            {"costDate", "2026-12-09 00:00:00"},
            {"paymentMethod", "credit"},
            {"centralSupplierFlag", "Y"},
            {"supplierId", "402"},
            {"supplierName", "广州星光舞台灯光工程有限公司"},
            {"peerProfileId", nullptr},
            {"peerName", ""},
            {"payeeName", "广州星光舞台灯光工程有限公司"},
            {"bankName", "中国银行广州天河支行"},
            {"bankAccount", "6446 5721 0301"},
            {"paymentStatus", "unpaid"},
            {"paymentApplyId", nullptr},
            {"attachmentUrl", ""},
            {"status", "submitted"},
            {"approveStatus", "pending"},
            {"createByName", "吴静"},
            {"remark", "发布会舞台灯光设备，月结赊购"},
            {"createTime", "2026-12-09 17:10:00"}};
}

// What the av tenant owes peer branches for work they did on its projects (approved entries paid
// through the peer, 同行挂账), set against the projects it carried out for those peers on 同行看板:
// 光影舞台 (7002), 星光舞美 (7005) and 博声音频 (7008), each on a project of its own.
std::vector<OrderedJson> avPeerPayables()
{
    struct PeerPayable
    {
        const char *id;
        std::size_t peer;
        const char *projectId;
        const char *typeId;
        const char *typeName;
        const char *amount;
        const char *day;
        const char *by;
        const char *remark;
    };
    static const PeerPayable payables[] = {
        {"8211", 2, "2005", "202", "安装调试费", "12680.00", "2026-11-06", "周敏", "剧场扩声调试外协"},
        {"8212", 5, "2008", "203", "场地搭建费", "18600.00", "2026-10-12", "黄涛", "会议中心舞台搭建"},
        {"8213", 8, "2010", "202", "安装调试费", "9850.00", "2026-11-24", "吴静", "开幕式音频外协"},
    };
    const std::vector<OrderedJson> projects = demoAvProjects().projects;
    std::vector<OrderedJson> entries;
    for (const PeerPayable &payable : payables) {
        const auto project = std::find_if(projects.begin(), projects.end(), [&](const OrderedJson &row) {
            return RouteFields::fieldText(row, "projectId") == payable.projectId;
        });
        if (project == projects.end()) {
            continue;
        }
        const std::string peer = SampleNames::peerShortName(payable.peer);
        entries.push_back(
            {{"costEntryId", payable.id},
             {"entryType", "project_payment"},
             {"projectId", payable.projectId},
             {"projectNo", RouteFields::fieldText(*project, "projectNo")},
             {"projectNameSnapshot", RouteFields::fieldText(*project, "projectName")},
             {"clientNameSnapshot", RouteFields::fieldText(*project, "clientName")},
             {"clientPrincipalSnapshot", RouteFields::fieldText(*project, "clientPrincipal")},
             {"projectManagerNameSnapshot", RouteFields::fieldText(*project, "projectManagerName")},
             {"costType", payable.typeId},
             {"costTypeName", payable.typeName},
             {"costAmount", payable.amount},
             {"costDate", std::string(payable.day) + " 00:00:00"},
             {"paymentMethod", "peer_company"},
             {"centralSupplierFlag", "N"},
             {"supplierId", nullptr},
             {"supplierName", ""},
             {"peerProfileId", std::to_string(7000 + payable.peer)},
             {"peerName", peer},
             {"payeeName", peer},
             {"bankName", ""},
             {"bankAccount", ""},
             {"paymentStatus", "unpaid"},
             {"paymentApplyId", nullptr},
             {"attachmentUrl", ""},
             {"status", "submitted"},
             {"approveStatus", "approved"},
             {"createByName", payable.by},
             {"remark", payable.remark},
             {"createTime", std::string(payable.day) + " 16:30:00"}});
    }
    return entries;
}

// The approval a new entry goes into, waiting at finance.
WorkflowFlow costEntryFlow(bool av, const OrderedJson &entry)
{
    WorkflowFlow flow;
    flow.businessId = RouteFields::fieldText(entry, "costEntryId");
    flow.flowCode = av ? "av_cost_entry" : "erp_project_cost_entry_add";
    flow.flowName = "成本录入审批";
    flow.businessKey = "project_cost_entry";
    flow.type = av ? "project_cost_entry" : "";
    flow.nodeName = "财务审批";
    flow.approverName = av ? "黄涛" : "李娜";
    const std::string project = RouteFields::fieldText(entry, "projectNameSnapshot");
    // An entry of no project (a general cost) is titled by its cost type.
    const std::string subject = project.empty() ? RouteFields::fieldText(entry, "costTypeName") : project;
    flow.card = workflowCard("成本录入-" + subject, "", "", "成本录入", flow.flowCode,
                             {{"项目名称", project},
                              {"成本类型", entry.value("costTypeName", OrderedJson())},
                              {"成本金额", entry.value("costAmount", OrderedJson())}});
    return flow;
}

// One tenant's type routes answer the request of whoever signed in.
void installTypeRoutes(DemoContext &context, std::shared_ptr<DemoTokenAccounts> tokens,
                       std::shared_ptr<CostEntryTypeRoutesState> factory,
                       std::shared_ptr<CostEntryTypeRoutesState> av)
{
    const auto pick = [tokens, factory, av](const ServiceRequest &request) {
        return tokens->isAv(request) ? av : factory;
    };
    const std::string base = context.prefix + "/erp/base/cost-entry-type";
    context.service.on("GET", base + "/list", [pick](const ServiceRequest &request) {
        return ServiceReply(pick(request)->list(request));
    });
    context.service.on("GET", base + "/*", [pick, base](const ServiceRequest &request) {
        return ServiceReply(pick(request)->detail(request.path.substr(base.size() + 1)));
    });
    context.service.on("POST", base, [pick](const ServiceRequest &request) {
        return ServiceReply(pick(request)->create(request.json()));
    });
    context.service.on("PUT", base, [pick](const ServiceRequest &request) {
        return ServiceReply(pick(request)->update(request.json()));
    });
    context.service.on("DELETE", base + "/*", [pick, base](const ServiceRequest &request) {
        return ServiceReply(pick(request)->remove(request.path.substr(base.size() + 1)));
    });
}

// Every entry is entered by one of the tenant's people: the signed-in user's ("管理员") and the
// finance clerks' ("财务 1" and so on) entries are named after the tenant's own, and the personal
// summary adds the signed-in person's.
void enteredByThePeople(CostEntryRoutesSeed &seed, bool av)
{
    const DemoTenantPeople &people = demoPeople(av);
    const std::vector<std::string> clerks = av ? std::vector<std::string>{"黄涛", "周敏", "吴静", "黄涛"}
                                               : std::vector<std::string>{"李娜", "王芳", "张伟", "陈杰"};
    seed.userName = people.signedIn().nickName;
    for (OrderedJson &entry : seed.entries) {
        const std::string by = entry.value("createByName", std::string());
        if (by == "管理员") {
            entry["createByName"] = people.signedIn().nickName;
        } else if (by.rfind("财务 ", 0) == 0) {
            entry["createByName"] =
                clerks[std::stoul(by.substr(std::string("财务 ").size())) % clerks.size()];
        }
    }
}

// The service lists a tenant's entries newest first when no sort is asked for, and the routes keep
// them as stored, a new entry in front; so the seed is stored that way, the latest entered first.
void newestFirst(CostEntryRoutesSeed &seed)
{
    std::stable_sort(
        seed.entries.begin(), seed.entries.end(), [](const OrderedJson &a, const OrderedJson &b) {
            return RouteFields::fieldText(a, "createTime") > RouteFields::fieldText(b, "createTime");
        });
}

// The cost entries of both demo tenants with their menus, the types page and the form's options.
const DemoRouteRegistration costEntryRoutesRegistration("cost_entries", [](DemoContext &context) {
    // One menu for both tenants; the av tenant's names the av cost entry page.
    context.tenant->change([](TenantSeed &seed) {
        seed.avComponents["erp/project/cost-entry/index"] = "av/project/cost-entry/index";
        if (std::find(seed.avFeatures.begin(), seed.avFeatures.end(), "project_cost_entry") ==
            seed.avFeatures.end()) {
            seed.avFeatures.push_back("project_cost_entry");
        }
        seed.routers.push_back(demoMenuSection(
            "/cost", "成本",
            OrderedJson::array(
                {demoMenu("cost-entry", "成本录入", "erp/project/cost-entry/index"),
                 demoMenu("cost-entry-type", "成本录入类型", "erp/base/cost-entry-type/index")})));
    });
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    CostEntryRoutesSeed factory = demoFactoryCostEntries();
    CostEntryRoutesSeed av = demoAvCostEntries();
    factory.entries.insert(factory.entries.begin(), factoryApprovedEntry());
    av.entries.insert(av.entries.begin(), avEntryUnderApproval());
    for (OrderedJson &payable : avPeerPayables()) {
        av.entries.push_back(std::move(payable));
    }
    newestFirst(factory);
    newestFirst(av);
    factory.refusesHeldRecords = true;
    av.refusesHeldRecords = true;
    enteredByThePeople(factory, false);
    enteredByThePeople(av, true);
    auto factoryTypes = std::make_shared<CostEntryTypeRoutesState>(typeSeedOf(factory, 120));
    auto avTypes = std::make_shared<CostEntryTypeRoutesState>(typeSeedOf(av, 220));
    installTypeRoutes(context, tokens, factoryTypes, avTypes);

    CostEntryRoutesOptions options;
    options.prefix = context.prefix;
    options.isAvRequest = [tokens](const ServiceRequest &request) { return tokens->isAv(request); };
    // The form offers the types the types page keeps, new and edited ones included.
    options.typeOptionsSource = [factoryTypes, avTypes](bool isAv) {
        return (isAv ? avTypes : factoryTypes)->types();
    };
    // The peer companies are the project forms' (their module answers for both forms).
    options.installPeerOptions = false;
    const std::shared_ptr<CostEntryRoutesState> entries =
        installCostEntryRoutes(context.service, std::move(factory), std::move(av), options);
    context.shared->costEntries = entries;
    // The forms offer the suppliers the supplier page keeps (one list for the cost entry and payment
    // forms), new and edited ones included.
    for (const bool isAv : {false, true}) {
        context.service.on("GET",
                           context.prefix + (isAv ? "/av/selector" : "/erp/selector") + "/supplier/options",
                           [entries, shared = context.shared, isAv](const ServiceRequest &request) {
                               const std::vector<OrderedJson> suppliers =
                                   (isAv ? shared->avBaseData : shared->factoryBaseData)
                                       ->records(BaseDataRouteState::Family::suppliers);
                               entries->change(isAv, [&suppliers](CostEntryRoutesSeed &seed) {
                                   seed.suppliers = suppliers;
                               });
                               return entries->supplierOptions(isAv, request);
                           });
    }
    // A new entry goes into approval at once: the user meets it among the own applications.
    for (const bool isAv : {false, true}) {
        installDemoCreateTelling(
            context.service, "POST",
            context.prefix + (isAv ? "/av/project/cost-entry/save" : "/erp/project/cost-entry"),
            [entries, isAv](const ServiceRequest &request) { return entries->create(isAv, request); },
            [entries, isAv]() -> std::optional<OrderedJson> {
                const std::vector<OrderedJson> stored = entries->seed(isAv).entries;
                return stored.empty() ? std::nullopt : std::optional(stored.front());
            },
            "costEntryId",
            [shared = context.shared, isAv](const ServiceRequest &request, const OrderedJson &entry) {
                shared->startFlow(isAv, costEntryFlow(isAv, entry), request);
            },
            [shared = context.shared, isAv](const ServiceRequest &) {
                return shared->refusalToStart(isAv, "成本录入审批");
            });
    }
    const std::weak_ptr<CostEntryRoutesState> kept = entries;
    context.shared->recordSettlers["project_cost_entry"] = demoListSettler(
        [kept](bool isAv, std::function<void(std::vector<OrderedJson> &)> edit) {
            if (const auto store = kept.lock()) {
                store->change(isAv, [&](CostEntryRoutesSeed &stored) { edit(stored.entries); });
            }
        },
        "costEntryId", false);
    // The approvals of cost entries read the records this module keeps.
    context.shared->recordKindsServedElsewhere.push_back("project/cost-entry/");
    context.shared->approvalKinds["project_cost_entry"] = {"costEntryId", "createByName",
                                                           [kept](bool isAv) {
                                                               const auto store = kept.lock();
                                                               return store ? store->seed(isAv).entries
                                                                            : std::vector<OrderedJson>();
                                                           },
                                                           &costEntryFlow};
    // The seeded entries' approvals tell what is stored here, where the lists already show them: the
    // factory's 7101, entered and approved the next day (as its notice says), and the av 8201, which
    // waits for the demo user.
    const std::weak_ptr<CostEntryRoutesState> stored = entries;
    context.shared->seededFlows.push_back([stored](bool isAv, WorkflowSeed &approvals) {
        const std::shared_ptr<CostEntryRoutesState> store = stored.lock();
        const std::string id = isAv ? "8201" : "7101";
        const std::vector<OrderedJson> kept = store ? store->seed(isAv).entries : std::vector<OrderedJson>();
        const auto entry = std::find_if(kept.begin(), kept.end(), [&id](const OrderedJson &record) {
            return RouteFields::fieldText(record, "costEntryId") == id;
        });
        if (entry == kept.end()) {
            return;
        }
        WorkflowFlow flow = costEntryFlow(isAv, *entry);
        flow.instanceId = (isAv ? "28610000000" : "186100000000000") + id;
        flow.taskId = (isAv ? "28611000000" : "186110000000000") + id;
        flow.applicantName = RouteFields::fieldText(*entry, "createByName");
        flow.createTime = RouteFields::fieldText(*entry, "createTime");
        flow.card["initiatorName"] = flow.applicantName;
        flow.card["startTime"] = flow.createTime;
        if (isAv) {
            flow.approverName = demoPeople(true).signedIn().nickName;
            flow.wait = true;
        } else {
            flow.formPath = "/project-cost-entry/form";
            flow.approverName = "王芳";
            flow.updateTime = "2026-12-06 16:00:00";
            flow.mine = "finish";
        }
        retellWorkflowFlow(approvals, flow);
    });
});

} // namespace
