/*
 * Builds the reimbursement records of the factory and av tenants in memory and serves them through
 * one shared state object. A successful create starts an approval flow from the saved record, and
 * the settler registered in the shared context edits the stored list when an approval moves on.
 * Other modules reach the same records through that context, so the state has to be installed
 * before anything is registered there. The two functions at the end add the flows that belong to
 * two of the seeded records, and must agree with them on id, person and amount.
 */
#include "demo_routes.h"

#include "service/expense_apply_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/workflow_routes.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Shared by the returned record and its approval flow, so that the flow always points at an
// existing record.
const char *const returnedReimbursementId = "6603";

// A reimbursement of the tenant's project, its money worked out exactly as the form does.
OrderedJson demoReimbursement(const std::string &id, long long projectId, const std::string &person,
                              const std::string &date, const std::string &actual, const std::string &loan,
                              const std::string &reimbursed, const std::string &invoice,
                              const std::string &approveStatus, const std::string &status, bool av)
{
    // The last three digits of the project id, less one, index the tenant's demo projects: 1004
    // gives 3 and 2001 gives 0. An id that is a multiple of 1000 would turn into a huge index.
    const OrderedJson project = demoProject(static_cast<std::size_t>(projectId % 1000 - 1), av);
    // The three amounts are stored as passed, so the caller keeps reimbursed equal to actual less
    // loan: 1280.00 less 500.00 is 780.00. The id is a number for av and a string for the factory,
    // and needs at least three characters because its last three end the bill number: 6604 gives
    // BX202612-604. An approved record starts as paid, so callers wanting an approved but unpaid
    // one overwrite paymentStatus afterwards.
    OrderedJson record = {{"reimbursementId", av ? OrderedJson(std::stoll(id)) : OrderedJson(id)},
                          {"billNo", std::string(av ? "AVBX" : "BX") + "202612-" + id.substr(id.size() - 3)},
                          {"reimbursementType", "project"},
                          {"projectId", projectId},
                          {"projectNo", "XM" + std::to_string(projectId)},
                          {"projectNameSnapshot", project["projectName"]},
                          {"clientNameSnapshot", project["clientName"]},
                          {"clientPrincipalSnapshot", project["clientPrincipal"]},
                          {"projectManagerId", std::to_string(projectId + 100)},
                          {"projectManagerNameSnapshot", project["projectManagerName"]},
                          {"reimbursementUserName", person},
                          {"reimbursementDate", date},
                          {"loanAmount", loan},
                          {"actualExpense", actual},
                          {"reimbursementAmount", reimbursed},
                          {"invoiceStatus", invoice},
                          {"invoiceType", invoice == "not_required" ? "not_required" : "normal"},
                          {"taxRate", invoice == "not_required" ? "none" : "3"},
                          {"status", status},
                          {"approveStatus", approveStatus},
                          {"paymentStatus", approveStatus == "approved" ? "paid" : "unpaid"},
                          {"attachmentUrl", ""},
                          {"remark", "项目现场差旅及材料零星采购"},
                          {"createByName", person},
                          {"createTime", date + " 18:00:00"}};
    return record;
}

// The approved reimbursements the finance staff review over several pages: project ones of the
// tenant's projects and general ("admin") ones, unpaid, paid and bound to a payment application.
void addDemoReviewedReimbursements(std::vector<OrderedJson> &records)
{
    const char *const people[] = {"李娜", "王芳", "张伟", "演示管理员", "赵磊", "陈静"};
    const char *const invoices[] = {"issued", "unissued", "not_required", "issued"};
    const char *const cents[] = {"00", "50", "25", "80", "05"};
    // Everything is derived from the index, so each start yields the same rows. Index 5 gives id
    // 6615, project 1006, day 2026-12-06 and amount 365.00, since 180 + 5 * 37 is 365 and cents[0]
    // is "00". Indexes 9 to 17 repeat the days 01 to 09 in November.
    for (int index = 0; index < 18; ++index) {
        const std::string id = std::to_string(6610 + index);
        const std::string day = "2026-" + std::string(index < 9 ? "12-" : "11-") +
                                (index % 9 + 1 < 10 ? "0" : "") + std::to_string(index % 9 + 1);
        const std::string amount = std::to_string(180 + index * 37) + "." + cents[index % 5];
        OrderedJson record = demoReimbursement(id, 1001 + index % 8, people[index % 6], day, amount, "0.00",
                                               amount, invoices[index % 4], "approved", "completed", false);
        // Replaces the "paid" that approval implies: indexes 3, 7, 11 and 15 stay paid, the rest
        // become unpaid.
        record["paymentStatus"] = index % 4 == 3 ? "paid" : "unpaid";
        // Index 5 is one of the unpaid rows, which matters because the expenditure board tests
        // paid before it looks at paymentApplyId. Bound and unpaid, this row shows there as
        // pending.
        if (index == 5) {
            record["paymentApplyId"] = "7460";
        }
        records.push_back(std::move(record));
    }
    const char *const purposes[] = {"办公用品采购", "员工培训费", "季度水电费", "车辆保险",
                                    "招待费",       "快递物流费", "软件订阅费", "会议场地费"};
    for (int index = 0; index < 8; ++index) {
        const std::string id = std::to_string(6630 + index);
        const std::string day = "2026-10-" + std::to_string(10 + index * 2);
        const std::string amount = std::to_string(260 + index * 145) + "." + cents[(index + 2) % 5];
        // Project 1001 is only a placeholder, as the helper needs a project to look up; the fields
        // taken from it are blanked below. Index 4 gives id 6634, day 2026-10-18 and amount
        // 840.50.
        OrderedJson record = demoReimbursement(id, 1001, people[(index + 2) % 6], day, amount, "0.00", amount,
                                               invoices[(index + 1) % 4], "approved", "completed", false);
        record["reimbursementType"] = "admin";
        // The keys are kept with empty strings rather than removed, so general records have the
        // same shape as project ones.
        for (const char *key :
             {"projectId", "projectNo", "projectNameSnapshot", "clientNameSnapshot",
              "clientPrincipalSnapshot", "projectManagerId", "projectManagerNameSnapshot"}) {
            record[key] = "";
        }
        record["remark"] = purposes[index];
        record["paymentStatus"] = index % 3 == 2 ? "paid" : "unpaid";
        // As above, the bound row has to be an unpaid one: 4 % 3 is 1, and only a remainder of 2
        // is paid.
        if (index == 4) {
            record["paymentApplyId"] = "7461";
        }
        records.push_back(std::move(record));
    }
}

// The factory tenant: the approvals' own records (6601 a draft, 6602 waiting today), the application
// returned to the demo user (6603) and applications in every other state.
std::vector<OrderedJson> factoryReimbursements()
{
    std::vector<OrderedJson> records;
    WorkflowSeed approvals = sampleWorkflowSeed();
    // Has to run before the loop, which copies the records; later changes to the approvals would
    // not reach the copies.
    alignDemoRecordsWithFlows(approvals);
    for (const auto &[path, record] : approvals.records) {
        // True only when the path begins with the prefix, since rfind starting at position 0 can
        // match nowhere else.
        if (path.rfind("/erp/reimbursement/", 0) == 0) {
            records.push_back(record);
        }
    }
    // The detail names the task the demo user may approve; the factory calls the approval under way
    // "approving".
    for (OrderedJson &record : records) {
        if (RouteFields::fieldText(record, "reimbursementId") == "6602") {
            record["taskId"] = "1861100000000006602";
            record["approveStatus"] = "approving";
        }
    }
    // The person, the date and the 780.00 appear again in the flow added by
    // addDemoReturnedReimbursement; change them together.
    OrderedJson returned =
        demoReimbursement(returnedReimbursementId, 1004, "演示管理员", "2026-12-08", "1280.00", "500.00",
                          "780.00", "issued", "rejected", "submitted", false);
    returned["attachmentUrl"] = "301,302";
    returned["remark"] = "展厅布展材料运输，发票金额待核对";
    records.insert(records.begin(), returned);
    records.push_back(demoReimbursement("6604", 1002, "演示管理员", "2026-11-20", "560.00", "0.00", "560.00",
                                        "issued", "approved", "completed", false));
    // The loan exceeds the expense, so the reimbursed amount is negative: 2300.00 less 2500.00 is
    // -200.00.
    records.push_back(demoReimbursement("6605", 1003, "李娜", "2026-11-12", "2300.00", "2500.00", "-200.00",
                                        "unissued", "approved", "completed", false));
    records.push_back(demoReimbursement("6606", 1008, "王芳", "2026-10-28", "318.60", "0.00", "318.60",
                                        "not_required", "cancelled", "draft", false));
    records.push_back(demoReimbursement("6607", 1005, "演示管理员", "2026-12-12", "945.00", "300.00",
                                        "645.00", "issued", "not_submitted", "draft", false));
    addDemoReviewedReimbursements(records);
    return records;
}

// The av tenant's records, with numeric ids and projects from 2001 on: one returned, one waiting,
// one whose loan exceeds the expense, one draft, then a run of approved ones.
std::vector<OrderedJson> avReimbursements()
{
    std::vector<OrderedJson> records;
    OrderedJson returned = demoReimbursement("8301", 2003, "演示管理员", "2026-12-05", "1850.00", "500.00",
                                             "1350.00", "issued", "rejected", "submitted", true);
    returned["remark"] = "现场布线差旅";
    returned["createTime"] = "2026-12-05 20:15:00";
    records.push_back(returned);
    OrderedJson waiting = demoReimbursement("8302", 2001, "周敏", "2026-12-11", "720.00", "0.00", "720.00",
                                            "issued", "pending", "submitted", true);
    // The same task id as in addDemoReimbursementUnderApproval, which ties this record to its
    // waiting approval.
    waiting["taskId"] = "286110000008302";
    waiting["attachmentUrl"] = "303";
    records.push_back(waiting);
    records.push_back(demoReimbursement("8303", 2002, "周敏", "2026-11-26", "1600.00", "2000.00", "-400.00",
                                        "unissued", "approved", "completed", true));
    records.push_back(demoReimbursement("8304", 2004, "吴静", "2026-11-03", "260.00", "0.00", "260.00",
                                        "not_required", "not_submitted", "draft", true));
    // Approved ones the av finance staff review and pay, most of them still unpaid.
    const char *const avPeople[] = {"周敏", "吴静", "演示管理员"};
    // Indexes 0 to 5 fall on 2026-12-01 to 12-06 and 6 to 11 on 2026-11-11 to 11-16. Odd indexes
    // end in .50, so index 1 costs 295.50. Only indexes 4 and 9 are left paid.
    for (int index = 0; index < 12; ++index) {
        const std::string amount = std::to_string(240 + index * 55) + (index % 2 ? ".50" : ".00");
        OrderedJson record = demoReimbursement(
            std::to_string(8310 + index), 2001 + index % 4, avPeople[index % 3],
            "2026-" + std::string(index < 6 ? "12-0" : "11-1") + std::to_string(index % 6 + 1), amount,
            "0.00", amount, index % 3 ? "issued" : "not_required", "approved", "completed", true);
        record["paymentStatus"] = index % 5 == 4 ? "paid" : "unpaid";
        records.push_back(std::move(record));
    }
    return records;
}

// The cash loan the demo user holds for a project: a few hundred for some, none for others.
OrderedJson demoLoan(const std::string &projectId, const std::string &name)
{
    long long id = 0;
    // The id is read digit by digit, so one with any other character ends in a plain 0 instead of
    // an exception.
    for (const char c : projectId) {
        if (c < '0' || c > '9') {
            return 0;
        }
        id = id * 10 + (c - '0');
    }
    // Others hold 200.00 on even project ids and nothing on odd ones. The result is either a
    // string amount or the number 0, so a reader has to accept both.
    if (name != "演示管理员") {
        return id % 2 == 0 ? OrderedJson("200.00") : OrderedJson(0);
    }
    // The demo user's loan cycles with the project id: 1001 gives 250.00, 1003 gives 750.00 and
    // 1004 gives 0.00.
    return std::to_string((id % 4) * 250) + ".00";
}

// The approval a new application goes into, waiting at finance.
WorkflowFlow reimbursementFlow(bool av, const OrderedJson &record)
{
    WorkflowFlow flow;
    flow.businessId = RouteFields::fieldText(record, "reimbursementId");
    flow.flowCode = av ? "av_reimbursement" : "erp_reimbursement_add";
    flow.flowName = "报销审批";
    flow.businessKey = "reimbursement";
    flow.type = av ? "reimbursement" : "";
    flow.formPath = av ? "" : "/reimbursement/form";
    flow.nodeName = "财务审批";
    flow.approverName = av ? "黄涛" : "王芳";
    const std::string person = RouteFields::fieldText(record, "reimbursementUserName");
    // The second and third arguments, which the seeded flows below fill with the applicant and
    // creation time, stay empty here. A record without an amount puts a null on the card instead
    // of throwing.
    flow.card = workflowCard("报销申请-" + person, "", "", "报销申请", flow.flowCode,
                             {{"报销人", person},
                              {"报销金额", record.value("reimbursementAmount", OrderedJson())},
                              {"报销类型", "项目报销"}});
    return flow;
}

// The expense applications of both demo tenants: the form's loans, reads and saves; the projects,
// dictionaries and files are the other modules'. The approvals read the reimbursement records here.
const DemoRouteRegistration expenseRoutesRegistration("expenses", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        // One menu for both tenants; the av tenant's names the av page.
        seed.avComponents["erp/reimbursement/index"] = "av/reimbursement/index";
        addDemoMenuEntries(
            seed.routers, "/project", "项目",
            OrderedJson::array({demoMenu("reimbursement", "报销申请", "erp/reimbursement/index")}));
    });
    ExpenseApplyRoutesSeed seed;
    seed.factory.records = factoryReimbursements();
    seed.factory.nextId = 6701;
    seed.av.records = avReimbursements();
    seed.av.nextId = 8311;
    seed.refusesHeldRecords = true;
    ExpenseApplyRoutesOptions options;
    options.prefix = context.prefix;
    // Other modules of the demo serve the projects and dictionaries, so this one must not install
    // its own.
    options.installProjects = false;
    options.installDictionaries = false;
    options.loanOf = [](bool, const std::string &projectId, const std::string &name) {
        return demoLoan(projectId, name);
    };
    auto state = installExpenseApplyRoutes(context.service, std::move(seed), options);
    // The expenditure board reads the reimbursements through this pointer at each request, so it
    // sees changes made here.
    context.shared->expenses = state;
    // The two tenants differ only in path and flag. The handlers copy the flag because they
    // outlive the loop.
    for (const bool av : {false, true}) {
        installDemoCreateTelling(
            context.service, "POST", context.prefix + (av ? "/av/reimbursement/save" : "/erp/reimbursement"),
            [state, av](const ServiceRequest &request) {
                // The stored clock is set before the save, so the save runs against the demo's
                // current time and not that of an earlier request.
                state->change([](ExpenseApplyRoutesSeed &stored) { stored.now = demoNow(); });
                return state->save(av, request);
            },
            [state, av] { return state->newest(av); }, "reimbursementId",
            [shared = context.shared, av](const ServiceRequest &request, const OrderedJson &record) {
                shared->startFlow(av, reimbursementFlow(av, record), request);
            },
            [shared = context.shared, av](const ServiceRequest &) {
                return shared->refusalToStart(av, "报销审批");
            });
    }
    // The closures placed in the shared context hold the state weakly and so do not keep it alive
    // themselves. Once it is gone, an edit does nothing and the listing comes back empty.
    const std::weak_ptr<ExpenseApplyRoutesState> kept = state;
    context.shared->recordSettlers["reimbursement"] = demoListSettler(
        [kept](bool av, std::function<void(std::vector<OrderedJson> &)> edit) {
            if (const auto store = kept.lock()) {
                // The callback refers to edit and av on this call's stack, so it relies on change
                // running it before returning. Only the list of the tenant concerned is handed
                // over.
                store->change([&](ExpenseApplyRoutesSeed &stored) {
                    edit(av ? stored.av.records : stored.factory.records);
                });
            }
        },
        "reimbursementId", true);
    context.shared->recordKindsServedElsewhere.push_back("reimbursement/");
    // Names the id and creator fields, lists a tenant's current records and builds flows with the
    // same function as a fresh save, so both give the same card.
    context.shared->approvalKinds["reimbursement"] = {"reimbursementId", "createByName",
                                                      [kept](bool av) {
                                                          const auto store = kept.lock();
                                                          if (!store) {
                                                              return std::vector<OrderedJson>();
                                                          }
                                                          const ExpenseApplyRoutesSeed stored = store->seed();
                                                          return av ? stored.av.records
                                                                    : stored.factory.records;
                                                      },
                                                      &reimbursementFlow};
});

} // namespace

// Adds the waiting approval of av record 8302. Its task id, applicant, 720.00 and creation time,
// which is the record's date at 18:00:00, are written out again here, so a change to that record
// has to be repeated.
void addDemoReimbursementUnderApproval(WorkflowSeed &seed)
{
    WorkflowFlow f;
    f.businessId = "8302";
    f.instanceId = "286100000008302";
    f.taskId = "286110000008302";
    f.flowCode = "av_reimbursement";
    f.flowName = "报销审批";
    f.type = "reimbursement";
    f.businessKey = "reimbursement";
    f.applicantId = "12";
    f.applicantName = "周敏";
    f.createTime = "2026-12-11 18:00:00";
    f.card = workflowCard("报销申请-周敏", "周敏", f.createTime, "报销申请", f.flowCode,
                          {{"报销人", "周敏"}, {"报销金额", "720.00"}, {"报销类型", "项目报销"}});
    f.wait = true;
    addWorkflowFlow(seed, f);
}

// Adds the finished step of the factory's returned record: sent in on 2026-12-08 at 18:00:00, as
// the record says, and sent back by finance the next day. It uses the flow code, form path and
// approver that reimbursementFlow gives a new factory application.
void addDemoReturnedReimbursement(WorkflowSeed &seed)
{
    WorkflowFlow f;
    f.businessId = returnedReimbursementId;
    f.instanceId = "1861000000000006603";
    f.taskId = "1861100000000006603";
    f.flowCode = "erp_reimbursement_add";
    f.flowName = "报销审批";
    f.businessKey = "reimbursement";
    f.formPath = "/reimbursement/form";
    f.nodeName = "财务审批";
    f.approverName = "王芳";
    f.createTime = "2026-12-08 18:00:00";
    f.updateTime = "2026-12-09 11:20:00";
    f.card = workflowCard("报销申请-演示管理员", "演示管理员", f.createTime, "报销申请", f.flowCode,
                          {{"报销人", "演示管理员"}, {"报销金额", "780.00"}, {"报销类型", "项目报销"}});
    f.mine = "back";
    addWorkflowFlow(seed, f);
}
