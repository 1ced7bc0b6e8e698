#include "demo_routes.h"

#include "service/base_data_routes.h"
#include "service/invoice_apply_list_routes.h"
#include "service/invoice_apply_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/sample_names.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

// The factory application the demo approvals return to its applicant, and the tasks of its flow.
const char *const returnedId = "6902";
const char *const returnedInstanceId = "1861000000000006902";
const char *const returnedTaskId = "1861100000000006902";

std::string twoDigits(int value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// The invoice stages, and the project invoice states the av stages are offered by; the project list's
// own states ("issued", "not_required") stay among the latter.
void addInvoiceDictionaries(TenantSeed &seed)
{
    seed.dictionaries["erp_invoice_apply_type"] = OrderedJson::array(
        {demoDictEntry("项目开票", "project", 1), demoDictEntry("无项目开票", "no_project", 2)});
    seed.dictionaries["erp_invoice_stage"] =
        OrderedJson::array({demoDictEntry("未开票", "unissued", 1), demoDictEntry("预付款", "advance", 2),
                            demoDictEntry("中期款", "middle", 3), demoDictEntry("尾款", "final", 4),
                            demoDictEntry("全款", "all_issued", 5)});
    OrderedJson statuses =
        OrderedJson::array({demoDictEntry("未开票", "unissued", 1), demoDictEntry("已开预付款", "advance", 2),
                            demoDictEntry("已开中期款", "middle", 3), demoDictEntry("已开尾款", "final", 4),
                            demoDictEntry("已全部开票", "all_issued", 5)});
    for (const OrderedJson &entry : seed.dictionaries["erp_invoice_status"]) {
        const std::string code = fieldText(entry, "dictValue");
        if (std::none_of(statuses.begin(), statuses.end(), [&code](const OrderedJson &known) {
                return fieldText(known, "dictValue") == code;
            })) {
            OrderedJson kept = entry;
            kept["dictSort"] = statuses.size() + 1;
            statuses.push_back(std::move(kept));
        }
    }
    seed.dictionaries["erp_invoice_status"] = std::move(statuses);
    // The payment forms' invoice types and tax rates are the invoice form's too.
    seed.dictionaries.emplace(
        "erp_invoice_type",
        OrderedJson::array({demoDictEntry("专票", "special", 1), demoDictEntry("普票", "normal", 2),
                            demoDictEntry("无需发票", "not_required", 3)}));
    seed.dictionaries.emplace(
        "erp_tax_rate", OrderedJson::array({demoDictEntry("3%", "3", 1), demoDictEntry("6%", "6", 2),
                                            demoDictEntry("9%", "9", 3), demoDictEntry("13%", "13", 4)}));
}

// One customer invoice profile: the registered name it is invoiced under and the short name the
// tenant calls it by; the bank details of the approvals' own records where they name it.
OrderedJson profile(const std::string &id, const std::string &title, const std::string &shortName,
                    const std::string &taxNo, const std::string &bankName, const std::string &bankAccount,
                    const std::string &phone)
{
    return {{"profileId", id}, {"invoiceTitle", title}, {"customerShortName", shortName},
            {"taxNo", taxNo},  {"bankName", bankName},  {"bankAccount", bankAccount},
            {"phone", phone},  {"status", "enabled"}};
}

// The factory clients, as many as the project forms offer (ids 5000 on, as the projects name them).
std::vector<OrderedJson> factoryProfiles()
{
    static const char *banks[] = {"中国工商银行上海分行", "招商银行上海分行", "中国建设银行上海分行",
                                  "交通银行上海分行"};
    std::vector<OrderedJson> profiles;
    for (int i = 0; i < 30; ++i) {
        // The factory projects and forms name a client by its registered name.
        const auto index = static_cast<std::size_t>(i);
        profiles.push_back(profile(std::to_string(5000 + i), SampleNames::clientTitle(false, index),
                                   SampleNames::clientShortName(false, index),
                                   "91310000MA1K" + std::to_string(100000 + i), banks[i % 4],
                                   "3100 6677 1018 " + std::to_string(2000 + i * 37),
                                   "021-6" + std::to_string(2345000 + i * 113)));
    }
    // The copied approval's record names client 3's account.
    profiles[3]["bankName"] = "交通银行上海分行";
    profiles[3]["bankAccount"] = "310066771018000123456";
    profiles[3]["phone"] = "021-62345678";
    return profiles;
}

// The av customers (ids 5000 on) and peer branches (7000 on) that its projects are made for.
std::vector<OrderedJson> avProfiles()
{
    static const char *banks[] = {"中国银行深圳分行", "平安银行深圳分行", "招商银行广州分行"};
    std::vector<OrderedJson> profiles;
    for (int i = 0; i < 30; ++i) {
        profiles.push_back(profile(
            std::to_string(5000 + i), SampleNames::clientTitle(true, static_cast<std::size_t>(i)),
            SampleNames::clientShortName(true, static_cast<std::size_t>(i)),
            "91440300MA5D" + std::to_string(100000 + i), banks[i % 3],
            "7580 0000 " + std::to_string(3000 + i * 41), "0755-8" + std::to_string(6100000 + i * 97)));
    }
    for (int i = 0; i < 13; ++i) {
        profiles.push_back(profile(
            std::to_string(7000 + i), SampleNames::peerTitle(static_cast<std::size_t>(i)),
            SampleNames::peerShortName(static_cast<std::size_t>(i)), "91440300MA5F0000" + twoDigits(i),
            banks[(i + 1) % 3], "6214 8502 " + std::to_string(1100 + i * 53),
            "020-8" + std::to_string(3200000 + i * 71)));
    }
    // The draft under approval names peer 5's account.
    OrderedJson &peer5 = profiles[30 + 5];
    peer5["bankName"] = "中国银行深圳分行";
    peer5["bankAccount"] = "7580 0000 1234 5678";
    peer5["phone"] = "0755-86001234";
    return profiles;
}

OrderedJson option(const char *idKey, const char *nameKey, const std::string &id, const std::string &name,
                   bool enabled = true)
{
    return {{idKey, id}, {nameKey, name}, {"status", enabled ? "enabled" : "disabled"}};
}

std::vector<OrderedJson> factoryItems()
{
    return {option("itemId", "itemName", "3201", "钢结构安装服务"),
            option("itemId", "itemName", "3202", "建筑工程施工"),
            option("itemId", "itemName", "3203", "建筑材料销售"),
            option("itemId", "itemName", "3204", "工程设计服务"),
            option("itemId", "itemName", "3205", "设备租赁服务"),
            option("itemId", "itemName", "3206", "技术咨询服务"),
            option("itemId", "itemName", "3207", "劳务分包服务", false)};
}

std::vector<OrderedJson> avItems()
{
    return {option("itemId", "itemName", "4201", "音响系统集成服务"),
            option("itemId", "itemName", "4202", "舞台灯光设备租赁"),
            option("itemId", "itemName", "4203", "演出技术服务"),
            option("itemId", "itemName", "4204", "音视频设备销售"),
            option("itemId", "itemName", "4205", "活动策划服务"),
            option("itemId", "itemName", "4206", "设备维修服务", false)};
}

// Our own companies that issue the invoices; a retired one still names its older applications.
std::vector<OrderedJson> factoryIssuers()
{
    return {option("issuerId", "issuerName", "3101", "上海筑衡建设工程有限公司"),
            option("issuerId", "issuerName", "3102", "上海筑衡钢结构工程有限公司"),
            option("issuerId", "issuerName", "3103", "苏州筑衡建材贸易有限公司"),
            option("issuerId", "issuerName", "3104", "上海筑衡劳务服务有限公司", false)};
}

std::vector<OrderedJson> avIssuers()
{
    return {option("issuerId", "issuerName", "4101", "深圳声域文化传播有限公司"),
            option("issuerId", "issuerName", "4102", "广州声域舞台设备租赁有限公司"),
            option("issuerId", "issuerName", "4103", "深圳声域演艺技术服务有限公司"),
            option("issuerId", "issuerName", "4104", "东莞声域灯光音响工程有限公司", false)};
}

// A project as the invoice form's picker lists it: the payment pickers' fields (both read this
// route, as the labour form does, which shows the dates), the profile it is made for and how far it is
// invoiced.
OrderedJson pickerRow(const OrderedJson &project, const std::string &profileId)
{
    return {{"projectId", fieldText(project, "projectId")},
            {"projectNo", fieldText(project, "projectNo")},
            {"projectName", fieldText(project, "projectName")},
            {"clientName", fieldText(project, "clientName")},
            {"clientPrincipal", fieldText(project, "clientPrincipal")},
            {"projectManagerId", fieldText(project, "projectManagerId")},
            {"projectManagerName", fieldText(project, "projectManagerName")},
            {"finalReceivableAmount", fieldText(project, "finalReceivableAmount")},
            {"receiptStatus", fieldText(project, "receiptStatus")},
            {"invoiceStatus", fieldText(project, "invoiceStatus")},
            {"clientProfileId", profileId},
            {"establishDate", project.value("establishDate", OrderedJson())},
            {"entryDate", project.value("entryDate", OrderedJson())},
            {"exitDate", project.value("exitDate", OrderedJson())}};
}

// The projects as the invoice form's picker lists them, as the project list holds them now: the
// project's invoice state (kept by its approved invoices) and receipt state (kept by the receipt
// marks), and for the av tenant the peer's name for a peer project and the receivable its stages are
// offered by: settled ones receive their final amount, the others their initial one; two without
// invoices (2004, 2009) have none yet and one (2008) answers only the final amount.
std::vector<OrderedJson> pickerRowsOf(bool av, const std::vector<OrderedJson> &projects)
{
    std::vector<OrderedJson> rows;
    for (const OrderedJson &project : projects) {
        const std::string client = fieldText(project, "clientProfileId");
        if (!av) {
            rows.push_back(pickerRow(project, client));
            continue;
        }
        OrderedJson row = pickerRow(project, client.empty() ? fieldText(project, "peerProfileId") : client);
        if (client.empty()) {
            row["clientName"] = fieldText(project, "peerName");
        }
        const std::string id = fieldText(project, "projectId");
        const bool settled = fieldText(project, "projectStatus") == "settled";
        row["projectReceivableAmount"] = id == "2004" || id == "2009" ? OrderedJson("0.00")
                                         : id == "2008"               ? OrderedJson()
                                         : settled ? OrderedJson(fieldText(project, "finalReceivableAmount"))
                                                   : OrderedJson(fieldText(project, "initialProjectAmount"));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The rank of an invoice stage, higher the further a project is invoiced; 0 for none.
int stageRank(const std::string &stage)
{
    static const char *stages[] = {"advance", "middle", "final", "all_issued"};
    for (int rank = 0; rank < 4; ++rank) {
        if (stage == stages[rank]) {
            return rank + 1;
        }
    }
    return 0;
}

// Each project's invoice state as its approved invoices give it: the furthest stage any of them was
// invoiced at; a project none invoiced is "unissued", or stays "not_required" when it needs none.
void invoiceStatesOfProjects(const DemoShared &shared, bool av, const InvoiceApplyRouteState &store)
{
    if (!shared.projects) {
        return;
    }
    std::map<std::string, std::string> furthest;
    store.read([&](const InvoiceApplyRoutesSeed &stored) {
        for (const OrderedJson &application : stored.domain(av).applications) {
            if (fieldText(application, "approveStatus") != "approved" ||
                !application.contains("relationItems") || !application["relationItems"].is_array()) {
                continue;
            }
            for (const OrderedJson &relation : application["relationItems"]) {
                const std::string stage = fieldText(relation, "invoiceStatus");
                std::string &kept = furthest[fieldText(relation, "projectId")];
                if (stageRank(stage) > stageRank(kept)) {
                    kept = stage;
                }
            }
        }
        return true;
    });
    shared.projects->change(av, [&furthest](ProjectRoutesSeed &seed) {
        for (OrderedJson &project : seed.projects) {
            const auto found = furthest.find(fieldText(project, "projectId"));
            if (found != furthest.end() && !found->second.empty()) {
                project["invoiceStatus"] = found->second;
            } else if (fieldText(project, "invoiceStatus") != "not_required") {
                project["invoiceStatus"] = "unissued";
            }
        }
    });
}

const OrderedJson *findById(const std::vector<OrderedJson> &rows, const char *key, const std::string &id)
{
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const OrderedJson &row) { return hasTrimmedId(row, key, id); });
    return found == rows.end() ? nullptr : &*found;
}

// One invoice line of a stored application.
struct DemoLine
{
    std::string itemId;
    std::string amount;
    std::string type;
    std::string stage;
    std::string taxRate;
};

// A stored application as its domain's table names it.
struct DemoApplication
{
    std::string id;
    std::string billNo;
    std::string profileId;
    // The related project (none for an application without projects).
    std::string projectId;
    std::string issuerId;
    std::vector<DemoLine> lines;
    std::string approveStatus;
    std::string createBy;
    std::string createTime;
    std::string remark;
};

// What the applications name: the domain's profiles, items, issuers and picker rows.
struct DemoCatalog
{
    std::vector<OrderedJson> profiles;
    std::vector<OrderedJson> items;
    std::vector<OrderedJson> issuers;
    std::vector<OrderedJson> projects;
};

// What the project is to receive as the picker lists it (the av tenant's receivable by its stage where
// the picker names one, else the final amount).
std::string receivableOf(const OrderedJson &project)
{
    return project.contains("projectReceivableAmount") && !project["projectReceivableAmount"].is_null()
               ? fieldText(project, "projectReceivableAmount")
               : fieldText(project, "finalReceivableAmount");
}

// An application's relation to a project as the picker lists it: the stage it is invoiced at and the
// project's snapshot (what the av tenant receives from it where the picker names that).
OrderedJson relationOf(const std::string &relationId, const OrderedJson &project, const std::string &stage)
{
    return {{"relationId", relationId},
            {"projectId", fieldText(project, "projectId")},
            {"invoiceStatus", stage},
            {"projectNo", fieldText(project, "projectNo")},
            {"projectNameSnapshot", fieldText(project, "projectName")},
            {"clientNameSnapshot", fieldText(project, "clientName")},
            {"clientPrincipalSnapshot", fieldText(project, "clientPrincipal")},
            {"projectManagerNameSnapshot", fieldText(project, "projectManagerName")},
            {"finalReceivableAmount", receivableOf(project)},
            {"receiptStatus", fieldText(project, "receiptStatus")}};
}

// The related projects a form sent ("projectRelations", else "projectIds" at the application's stage)
// kept as the service keeps them, as a seeded application has them: relations with the projects'
// snapshots, a project related before keeping its relation id.
void keepRelationsAsTheServiceDoes(OrderedJson &application, const std::vector<OrderedJson> &projects)
{
    std::vector<std::pair<std::string, std::string>> sent;
    const std::string stage = fieldText(application, "invoiceStage");
    const auto relations = application.find("projectRelations");
    const auto ids = application.find("projectIds");
    if (relations != application.end() && relations->is_array()) {
        for (const OrderedJson &relation : *relations) {
            const std::string status = fieldText(relation, "invoiceStatus");
            sent.emplace_back(fieldText(relation, "projectId"), status.empty() ? stage : status);
        }
    } else if (ids != application.end() && ids->is_array()) {
        for (const OrderedJson &id : *ids) {
            sent.emplace_back(textOf(id), stage);
        }
    } else {
        return;
    }
    const OrderedJson before = application.value("relationItems", OrderedJson::array());
    const std::string applyId = fieldText(application, "invoiceApplyId");
    OrderedJson kept = OrderedJson::array();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const auto &[projectId, status] = sent[i];
        const OrderedJson *project = findById(projects, "projectId", projectId);
        if (projectId.empty() || !project) {
            continue;
        }
        std::string relationId = applyId + std::to_string(11 + i);
        for (const OrderedJson &earlier : before.is_array() ? before : OrderedJson::array()) {
            if (fieldText(earlier, "projectId") == projectId && !fieldText(earlier, "relationId").empty()) {
                relationId = fieldText(earlier, "relationId");
            }
        }
        kept.push_back(relationOf(relationId, *project, status));
    }
    application.erase("projectRelations");
    application.erase("projectIds");
    application["projectId"] = kept.empty() ? OrderedJson() : kept.front()["projectId"];
    application["relationItems"] = std::move(kept);
}

// The stored record with the form's keys, the detail's lines and projects, and the list's columns.
OrderedJson storedApplication(const DemoApplication &a, const DemoCatalog &catalog)
{
    const OrderedJson &profile = *findById(catalog.profiles, "profileId", a.profileId);
    const OrderedJson &issuer = *findById(catalog.issuers, "issuerId", a.issuerId);
    long long cents = 0;
    OrderedJson items = OrderedJson::array();
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const DemoLine &line = a.lines[i];
        cents += centsOf(line.amount);
        items.push_back(
            {{"invoiceItemId", a.id + "0" + std::to_string(i + 1)},
             {"invoiceItemMasterId", line.itemId},
             {"invoiceItem", fieldText(*findById(catalog.items, "itemId", line.itemId), "itemName")},
             {"invoiceAmount", line.amount},
             {"invoiceType", line.type},
             {"invoiceStage", line.stage},
             {"taxRate", line.taxRate},
             {"remark", nullptr}});
    }
    const DemoLine &first = a.lines.front();
    OrderedJson relations = OrderedJson::array();
    if (!a.projectId.empty()) {
        relations.push_back(
            relationOf(a.id + "11", *findById(catalog.projects, "projectId", a.projectId), first.stage));
    }
    OrderedJson record;
    record["invoiceApplyId"] = a.id;
    record["billNo"] = a.billNo;
    record["applyType"] = a.projectId.empty() ? "no_project" : "project";
    record["projectId"] = a.projectId.empty() ? OrderedJson() : OrderedJson(a.projectId);
    record["profileId"] = a.profileId;
    record["invoiceTitle"] = fieldText(profile, "invoiceTitle");
    record["invoiceIssuerId"] = a.issuerId;
    record["invoiceIssuerName"] = fieldText(issuer, "issuerName");
    for (const char *key : {"taxNo", "bankName", "bankAccount", "phone"}) {
        record[key] = fieldText(profile, key);
    }
    record["invoiceItem"] = items.front()["invoiceItem"];
    record["invoiceItemMasterId"] = first.itemId;
    record["invoiceAmount"] = centsText(cents);
    record["invoiceType"] = first.type;
    record["invoiceStage"] = first.stage;
    record["taxRate"] = first.taxRate;
    record["remark"] = a.remark.empty() ? OrderedJson() : OrderedJson(a.remark);
    record["status"] = a.approveStatus == "not_submitted" ? "draft" : "submitted";
    record["approveStatus"] = a.approveStatus;
    record["createByName"] = a.createBy;
    record["createTime"] = a.createTime;
    record["items"] = std::move(items);
    record["relationItems"] = std::move(relations);
    return record;
}

DemoLine line(const char *itemId, const char *amount, const char *type, const char *stage,
              const char *taxRate)
{
    return {itemId, amount, type, stage, taxRate};
}

// An application with a related project, or without projects when the project id is empty.
DemoApplication application(std::string id, std::string billNo, std::string profileId, std::string projectId,
                            std::string issuerId, std::vector<DemoLine> lines, std::string approveStatus,
                            std::string createBy, std::string createTime, std::string remark = {})
{
    DemoApplication a;
    a.id = std::move(id);
    a.billNo = std::move(billNo);
    a.profileId = std::move(profileId);
    a.projectId = std::move(projectId);
    a.issuerId = std::move(issuerId);
    a.lines = std::move(lines);
    a.approveStatus = std::move(approveStatus);
    a.createBy = std::move(createBy);
    a.createTime = std::move(createTime);
    a.remark = std::move(remark);
    return a;
}

// The factory tenant's applications, newest first: every approval state, each issuer (the retired
// one too), two without projects and one of two lines. 6902 is the one returned to its applicant;
// 6901 is the sample approvals' copied one.
std::vector<DemoApplication> factoryApplications()
{
    return {
        application("6903", "KP202612-0013", "5011", "1012", "3101",
                    {line("3202", "3600.00", "special", "advance", "9")}, "approving", "演示管理员",
                    "2026-12-09 10:05:00"),
        application(returnedId, "KP202612-0012", "5012", "1013", "3102",
                    {line("3201", "4280.00", "special", "middle", "9")}, "rejected", "演示管理员",
                    "2026-12-08 15:20:00", "十二月进度款开票"),
        application("6901", "KP202612-0011", "5003", "1004", "3101",
                    {line("3201", "18800.00", "special", "middle", "9")}, "approved", "李娜",
                    "2026-12-01 14:00:00"),
        application("6904", "KP202611-0010", "5010", "1011", "3103",
                    {line("3203", "3551.25", "special", "final", "13")}, "rejected", "李娜",
                    "2026-11-04 13:50:00", "金额与合同不符"),
        application("6905", "KP202610-0009", "5008", "1009", "3102",
                    {line("3205", "3600.00", "normal", "advance", "13")}, "not_submitted", "演示管理员",
                    "2026-10-15 17:30:00"),
        application("6906", "KP202609-0008", "5006", "1007", "3101",
                    {line("3201", "4800.00", "special", "middle", "9")}, "approving", "张伟",
                    "2026-09-08 09:25:00"),
        application("6907", "KP202608-0007", "5009", "", "3103",
                    {line("3206", "15000.00", "normal", "all_issued", "6")}, "approving", "演示管理员",
                    "2026-08-19 14:00:00", "年度技术咨询服务费"),
        application("6908", "KP202607-0006", "5005", "1006", "3104",
                    {line("3202", "73500.00", "special", "all_issued", "9")}, "approved", "王芳",
                    "2026-07-03 10:10:00", "原劳务公司开具"),
        application("6909", "KP202606-0005", "5004", "1005", "3102",
                    {line("3201", "2400.00", "special", "final", "9"),
                     line("3205", "1200.00", "normal", "final", "13")},
                    "approved", "李娜", "2026-06-27 16:45:00"),
        application("6910", "KP202605-0004", "5002", "1003", "3101",
                    {line("3204", "6000.00", "special", "advance", "6")}, "approved", "张伟",
                    "2026-05-18 11:30:00"),
        application("6911", "KP202604-0003", "5007", "", "3103",
                    {line("3203", "8450.50", "normal", "all_issued", "13")}, "approved", "王芳",
                    "2026-04-09 09:40:00", "零星材料销售，无对应项目"),
        application("6912", "KP202603-0002", "5001", "1002", "3102",
                    {line("3202", "4800.00", "special", "middle", "9")}, "approved", "李娜",
                    "2026-03-22 15:05:00"),
        application("6913", "KP202602-0001", "5000", "1001", "3101",
                    {line("3201", "3600.00", "special", "advance", "9")}, "approved", "张伟",
                    "2026-02-14 10:20:00"),
    };
}

// The av tenant's applications, newest after the draft under approval (8801): customers and peer
// branches (a peer's project invoiced at its middle stage), every approval state, each issuer.
std::vector<DemoApplication> avApplications()
{
    return {
        application("8802", "AVKP202612-0011", "5013", "2014", "4101",
                    {line("4201", "9300.00", "special", "advance", "6")}, "not_submitted", "演示管理员",
                    "2026-12-03 10:40:00"),
        application("8803", "AVKP202611-0010", "7003", "", "4103",
                    {line("4203", "4580.50", "normal", "all_issued", "6")}, "rejected", "演示管理员",
                    "2026-11-19 17:00:00", "同行合作演出技术服务"),
        application("8804", "AVKP202610-0009", "7011", "2012", "4102",
                    {line("4202", "3750.00", "special", "middle", "13")}, "pending", "周敏",
                    "2026-10-28 09:15:00"),
        application("8805", "AVKP202609-0008", "5009", "2010", "4101",
                    {line("4205", "3000.00", "normal", "advance", "6")}, "pending", "吴静",
                    "2026-09-17 13:05:00"),
        application("8806", "AVKP202608-0007", "5007", "2008", "4104",
                    {line("4204", "5580.00", "special", "advance", "13")}, "approved", "黄涛",
                    "2026-08-11 10:30:00"),
        application("8807", "AVKP202607-0006", "5006", "2007", "4103",
                    {line("4203", "114000.00", "special", "all_issued", "6")}, "approved", "演示管理员",
                    "2026-07-21 15:40:00"),
        application("8808", "AVKP202606-0005", "5004", "2005", "4101",
                    {line("4201", "12000.00", "special", "final", "6")}, "approved", "周敏",
                    "2026-06-30 11:15:00", "结算后尾款"),
        application("8809", "AVKP202605-0004", "5020", "", "4103",
                    {line("4203", "6800.00", "normal", "all_issued", "6")}, "approved", "黄涛",
                    "2026-05-06 16:20:00", "商演技术支持，无立项"),
        application("8810", "AVKP202604-0003", "5001", "2002", "4102",
                    {line("4202", "4200.00", "special", "middle", "13")}, "approved", "吴静",
                    "2026-04-12 09:50:00"),
        application("8813", "AVKP202603-0012", "7005", "2006", "4102",
                    {line("4202", "21600.00", "special", "middle", "6")}, "approved", "黄涛",
                    "2026-03-18 10:20:00", "同行分包中期款"),
        application("8811", "AVKP202602-0002", "5001", "2002", "4102",
                    {line("4202", "3000.00", "normal", "advance", "13")}, "approved", "吴静",
                    "2026-02-25 14:30:00"),
        application("8812", "AVKP202601-0001", "5000", "2001", "4101",
                    {line("4201", "3000.00", "special", "advance", "6")}, "approved", "周敏",
                    "2026-01-16 10:00:00"),
    };
}

std::vector<OrderedJson> storedApplications(const std::vector<DemoApplication> &table,
                                            const DemoCatalog &catalog)
{
    std::vector<OrderedJson> records;
    for (const DemoApplication &a : table) {
        records.push_back(storedApplication(a, catalog));
    }
    return records;
}

InvoiceApplyDomainSeed domainOf(DemoCatalog catalog, const std::vector<DemoApplication> &table)
{
    InvoiceApplyDomainSeed domain;
    domain.applications = storedApplications(table, catalog);
    domain.profiles = std::move(catalog.profiles);
    domain.invoiceItems = std::move(catalog.items);
    domain.issuers = std::move(catalog.issuers);
    domain.projects = std::move(catalog.projects);
    return domain;
}

// The base-data pages keep what the forms choose from: the same issuers, items and profiles, with
// what only the base-data pages show (the default issuer and the order, remarks, company types and
// addresses).
BaseDataRoutesSeed baseSeedOf(const DemoCatalog &catalog, const std::string &city, long long nextId)
{
    BaseDataRoutesSeed seed;
    long long order = 0;
    for (OrderedJson issuer : catalog.issuers) {
        const bool enabled = fieldText(issuer, "status") == "enabled";
        issuer["remark"] = order == 0 ? "默认开票主体" : (enabled ? "" : "已停止开票");
        issuer["defaultFlag"] = order == 0;
        issuer["orderNum"] = ++order;
        seed.issuers.push_back(std::move(issuer));
    }
    for (OrderedJson item : catalog.items) {
        item["remark"] = fieldText(item, "status") == "enabled" ? "" : "不再开具";
        seed.items.push_back(std::move(item));
    }
    int number = 0;
    for (const OrderedJson &stored : catalog.profiles) {
        const std::string id = fieldText(stored, "profileId");
        OrderedJson profile = {{"profileId", id},
                               {"companyType", id.rfind('7', 0) == 0 ? "peer" : "customer"},
                               {"invoiceTitle", fieldText(stored, "invoiceTitle")},
                               {"customerShortName", fieldText(stored, "customerShortName")},
                               {"phone", fieldText(stored, "phone")},
                               {"address", city + "市建设路 " + std::to_string(100 + ++number) + " 号"},
                               {"bankName", fieldText(stored, "bankName")},
                               {"bankAccount", fieldText(stored, "bankAccount")},
                               {"taxNo", fieldText(stored, "taxNo")},
                               {"status", fieldText(stored, "status")},
                               {"remark", ""}};
        seed.profiles.push_back(std::move(profile));
    }
    seed.nextId = nextId;
    return seed;
}

// The tenant's base data takes the invoice families and the next id of the seed.
void takeInvoiceBaseData(BaseDataRouteState &state, BaseDataRoutesSeed invoices)
{
    state.change([&invoices](BaseDataRoutesSeed &seed) {
        seed.issuers = std::move(invoices.issuers);
        seed.items = std::move(invoices.items);
        seed.profiles = std::move(invoices.profiles);
        seed.nextId = std::max(seed.nextId, invoices.nextId);
    });
}

// The forms of the domain choose from what its base-data pages keep, new and edited records included:
// each selector read takes the base data as it is now.
void offerBaseData(DemoContext &context, std::shared_ptr<InvoiceApplyRouteState> apply,
                   std::shared_ptr<BaseDataRouteState> base, bool av)
{
    using Family = BaseDataRouteState::Family;
    using Read = ServiceReply (InvoiceApplyRouteState::*)(bool, const ServiceRequest &);
    const std::string selector = context.prefix + (av ? "/av" : "/erp") + "/selector";
    const std::vector<std::pair<std::string, Read>> routes{
        {av ? "/all-invoice-profile/options" : "/invoice-profile/options",
         &InvoiceApplyRouteState::profileOptions},
        {"/invoice-item/options", &InvoiceApplyRouteState::invoiceItemOptions},
        {"/invoiceIssuers", &InvoiceApplyRouteState::issuerOptions}};
    for (const auto &[path, read] : routes) {
        context.service.on("GET", selector + path,
                           [apply, base, av, read = read](const ServiceRequest &request) {
                               apply->change([&](InvoiceApplyRoutesSeed &seed) {
                                   InvoiceApplyDomainSeed &domain = seed.domain(av);
                                   domain.profiles = base->records(Family::profiles);
                                   domain.invoiceItems = base->records(Family::items);
                                   domain.issuers = base->records(Family::issuers);
                               });
                               return ((*apply).*read)(av, request);
                           });
    }
}

// What each stored application's related projects are to receive, as the projects stand now (settled
// ones their final amount, the others their initial one): the service reads the project, not the amount
// the project had when an application was made, so one project counts one amount in every total.
void receivablesAsProjectsStand(const DemoShared &shared, InvoiceApplyRouteState &state, bool av)
{
    if (!shared.projects) {
        return;
    }
    const std::vector<OrderedJson> projects = pickerRowsOf(av, shared.projects->projects(av));
    state.change([&](InvoiceApplyRoutesSeed &stored) {
        for (OrderedJson &application : stored.domain(av).applications) {
            const auto relations = application.find("relationItems");
            if (relations == application.end() || !relations->is_array()) {
                continue;
            }
            for (OrderedJson &relation : *relations) {
                const OrderedJson *project =
                    findById(projects, "projectId", fieldText(relation, "projectId"));
                if (project) {
                    relation["finalReceivableAmount"] = receivableOf(*project);
                }
            }
        }
    });
}

// The application `which` names among the stored ones keeps its related projects as the service does,
// over the projects as the tenant's list holds them now.
void keepRelationsOf(const DemoShared &shared, InvoiceApplyRouteState &state, bool av,
                     const std::function<std::string(const std::vector<OrderedJson> &)> &which)
{
    const std::vector<OrderedJson> projects =
        shared.projects ? pickerRowsOf(av, shared.projects->projects(av)) : std::vector<OrderedJson>();
    state.change([&](InvoiceApplyRoutesSeed &stored) {
        std::vector<OrderedJson> &applications = stored.domain(av).applications;
        const std::string id = which(applications);
        for (OrderedJson &application : applications) {
            if (!id.empty() && hasTrimmedId(application, "invoiceApplyId", id)) {
                keepRelationsAsTheServiceDoes(application,
                                              projects.empty() ? stored.domain(av).projects : projects);
            }
        }
    });
}

// The approval a new application goes into, waiting at finance.
WorkflowFlow invoiceApplyFlow(bool av, const OrderedJson &application)
{
    WorkflowFlow flow;
    flow.businessId = RouteFields::fieldText(application, "invoiceApplyId");
    flow.flowCode = av ? "av_invoice_apply" : "erp_invoice_apply_add";
    flow.flowName = "发票申请审批";
    flow.businessKey = "invoice_apply";
    flow.type = av ? "invoice_apply" : "";
    flow.formPath = av ? "" : "/invoice-apply/form";
    flow.nodeName = "财务审批";
    flow.approverName = av ? "黄涛" : "王芳";
    const std::string title = RouteFields::fieldText(application, "invoiceTitle");
    flow.card =
        workflowCard("发票申请-" + title, "", "", "发票申请", flow.flowCode,
                     {{"开票抬头", title}, {"开票金额", application.value("invoiceAmount", OrderedJson())}});
    return flow;
}

// The av draft the av approvals name (8801), as its approval card shows it.
DemoApplication avDraftUnderApproval()
{
    return application("8801", "AVKP202612-0012", "7005", "2006", "4101",
                       {line("4201", "36000.00", "special", "final", "6")}, "not_submitted", "演示管理员",
                       "2026-12-10 08:45:00", "演出季音响系统集成");
}

// The invoice applications of both demo tenants with their menu entry, the forms' choices and the
// list. It overrides the project and profile selectors of the projects, project form and payments
// modules: its project pickers answer the payment forms too, and its invoice states extend the
// project list's. The workflow module leaves the invoice records to it.
const DemoRouteRegistration invoiceRoutesRegistration(
    "invoices",
    [](DemoContext &context) {
        context.tenant->change([](TenantSeed &seed) {
            // One menu for both tenants; the av tenant's names the av invoice page.
            seed.avComponents["erp/finance/invoice/index"] = "av/finance/invoice/index";
            addDemoMenuEntries(
                seed.routers, "/finance", "财务",
                OrderedJson::array({demoMenu("invoice", "发票申请", "erp/finance/invoice/index")}));
            addDemoMenuEntries(
                seed.routers, "/base", "基础设置",
                OrderedJson::array(
                    {demoMenu("invoice-profile", "客户开票信息", "erp/base/invoice-profile/index"),
                     demoMenu("invoice-item", "开票项目", "erp/base/invoice-item/index"),
                     demoMenu("invoice-issuer", "开票主体", "erp/base/invoice-issuer/index")}));
            addInvoiceDictionaries(seed);
        });

        DemoCatalog factory{factoryProfiles(), factoryItems(), factoryIssuers(),
                            pickerRowsOf(false, demoFactoryProjects().projects)};
        DemoCatalog av{avProfiles(), avItems(), avIssuers(), pickerRowsOf(true, demoAvProjects().projects)};
        // Each tenant keeps its own base data (the base-data module answers it to whoever signed in).
        const std::shared_ptr<BaseDataRouteState> factoryBase = context.shared->factoryBaseData;
        const std::shared_ptr<BaseDataRouteState> avBase = context.shared->avBaseData;
        takeInvoiceBaseData(*factoryBase, baseSeedOf(factory, "上海", 13001));
        takeInvoiceBaseData(*avBase, baseSeedOf(av, "深圳", 14001));

        InvoiceApplyRoutesSeed seed;
        seed.factory = domainOf(std::move(factory), factoryApplications());
        std::vector<DemoApplication> avTable = avApplications();
        avTable.insert(avTable.begin(), avDraftUnderApproval());
        seed.av = domainOf(std::move(av), avTable);
        seed.userName = "演示管理员";
        seed.createTime = "2026-12-16 09:00:00";
        seed.nextId = 9901;
        seed.refusesHeldRecords = true;
        InvoiceApplyRoutesOptions options;
        options.prefix = context.prefix;
        // The tenant's dictionaries answer every form.
        options.installDictionaries = false;
        auto state = installInvoiceApplyRoutes(context.service, std::move(seed), options);
        context.shared->invoiceApplications = state;
        offerBaseData(context, state, factoryBase, false);
        offerBaseData(context, state, avBase, true);
        InvoiceApplyListRoutesOptions listOptions;
        listOptions.prefix = context.prefix;
        const auto listState = installInvoiceApplyListRoutes(context.service, state, listOptions);
        // The totals' project base reads the projects as they stand.
        for (const bool isAv : {false, true}) {
            context.service.on(
                "GET", context.prefix + (isAv ? "/av" : "/erp") + "/finance/invoice/summary",
                [state, listState, shared = context.shared, isAv](const ServiceRequest &request) {
                    receivablesAsProjectsStand(*shared, *state, isAv);
                    return listState->summary(isAv, request);
                });
        }
        // A new application is stamped with the moment and goes into approval at once; its approval
        // settles it.
        for (const bool isAv : {false, true}) {
            installDemoCreateTelling(
                context.service, "POST",
                context.prefix + (isAv ? "/av/finance/invoice/save" : "/erp/finance/invoice"),
                [state, shared = context.shared, isAv](const ServiceRequest &request) {
                    state->change([](InvoiceApplyRoutesSeed &stored) { stored.createTime = demoNow(); });
                    const std::size_t before = state->read([isAv](const InvoiceApplyRoutesSeed &stored) {
                        return stored.domain(isAv).applications.size();
                    });
                    ServiceReply reply = state->create(isAv, request);
                    keepRelationsOf(*shared, *state, isAv, [before](const std::vector<OrderedJson> &stored) {
                        return stored.size() > before ? fieldText(stored.front(), "invoiceApplyId")
                                                      : std::string();
                    });
                    return reply;
                },
                [state, isAv]() -> std::optional<OrderedJson> {
                    return state->read([isAv](const InvoiceApplyRoutesSeed &stored) {
                        const std::vector<OrderedJson> &applications = stored.domain(isAv).applications;
                        return applications.empty() ? std::nullopt : std::optional(applications.front());
                    });
                },
                "invoiceApplyId",
                [shared = context.shared, isAv](const ServiceRequest &request,
                                                const OrderedJson &application) {
                    shared->startFlow(isAv, invoiceApplyFlow(isAv, application), request);
                },
                [shared = context.shared, isAv](const ServiceRequest &) {
                    return shared->refusalToStart(isAv, "发票申请审批");
                });
        }
        // An edit's related projects are kept as a new application's are.
        for (const bool isAv : {false, true}) {
            context.service.on("PUT",
                               context.prefix + (isAv ? "/av/finance/invoice/save" : "/erp/finance/invoice"),
                               [state, shared = context.shared, isAv](const ServiceRequest &request) {
                                   ServiceReply reply = state->update(isAv, request);
                                   std::string id;
                                   try {
                                       id = fieldText(request.json(), "invoiceApplyId");
                                   } catch (const nlohmann::json::exception &) {
                                       return reply;
                                   }
                                   keepRelationsOf(*shared, *state, isAv,
                                                   [id](const std::vector<OrderedJson> &) { return id; });
                                   return reply;
                               });
        }
        const std::weak_ptr<InvoiceApplyRouteState> kept = state;
        const DemoShared::RecordSettler settle = demoListSettler(
            [kept](bool isAv, std::function<void(std::vector<OrderedJson> &)> edit) {
                if (const auto store = kept.lock()) {
                    store->change(
                        [&](InvoiceApplyRoutesSeed &stored) { edit(stored.domain(isAv).applications); });
                }
            },
            "invoiceApplyId", false);
        // An approved invoice moves its projects' invoice states in 项目立项 and the pickers.
        const std::weak_ptr<const DemoShared> world = context.shared;
        context.shared->recordSettlers["invoice_apply"] =
            demoSettlerThen(settle, [kept, world](bool isAv, const std::string &) {
                const std::shared_ptr<InvoiceApplyRouteState> store = kept.lock();
                const std::shared_ptr<const DemoShared> shared = world.lock();
                if (store && shared) {
                    invoiceStatesOfProjects(*shared, isAv, *store);
                }
            });
        for (const bool isAv : {false, true}) {
            invoiceStatesOfProjects(*context.shared, isAv, *state);
        }
        // The pickers (the invoice form's, and the payment forms' on the same path) list the projects
        // as they stand: new ones, and their invoice and receipt states as approvals moved them.
        const std::shared_ptr<const DemoShared> shared = context.shared;
        for (const bool isAv : {false, true}) {
            context.service.on("GET", context.prefix + (isAv ? "/av" : "/erp") + "/selector/project/options",
                               [state, shared, isAv](const ServiceRequest &request) {
                                   if (shared->projects) {
                                       std::vector<OrderedJson> rows =
                                           pickerRowsOf(isAv, shared->projects->projects(isAv));
                                       state->change([&rows, isAv](InvoiceApplyRoutesSeed &stored) {
                                           stored.domain(isAv).projects = std::move(rows);
                                       });
                                   }
                                   return state->projectOptions(isAv, request);
                               });
        }

        // The approvals of invoice applications read the records this module keeps.
        context.shared->recordKindsServedElsewhere.push_back("finance/invoice/");
        context.shared->approvalKinds["invoice_apply"] = {
            "invoiceApplyId", "createByName",
            [kept](bool isAv) {
                const auto store = kept.lock();
                return store ? store->read([isAv](const InvoiceApplyRoutesSeed &stored) {
                    return stored.domain(isAv).applications;
                })
                             : std::vector<OrderedJson>();
            },
            &invoiceApplyFlow};
    },
    DemoRouteStage::Overrides);

} // namespace

void addDemoReturnedInvoiceApply(WorkflowSeed &seed)
{
    WorkflowFlow f;
    f.businessId = returnedId;
    f.instanceId = returnedInstanceId;
    f.taskId = returnedTaskId;
    f.flowCode = "erp_invoice_apply_add";
    f.flowName = "发票申请审批";
    f.businessKey = "invoice_apply";
    f.formPath = "/invoice-apply/form";
    f.nodeName = "财务审批";
    f.approverName = "王芳";
    f.createTime = "2026-12-08 15:20:00";
    f.updateTime = "2026-12-09 10:12:00";
    f.card = workflowCard(
        "发票申请-上海虹桥商务开发有限公司", "演示管理员", f.createTime, "发票申请", f.flowCode,
        {{"开票抬头", "上海虹桥商务开发有限公司"}, {"开票金额", "4280.00"}, {"发票类型", "专票"}});
    f.mine = "back";
    addWorkflowFlow(seed, f);
}
