/*
 * Seeds the approval workflow of a demo service for two tenants, factory and av, and installs its
 * routes. Two builders fill a WorkflowSeed per tenant with flows, comments, files and the records
 * the approval details read, then passes over the finished lists add business keys, applicant ids
 * and matching statuses. The workflow registration lets other modules add flows, sorts the lists,
 * moves the seeds into two shared states and hooks in callbacks that reach the modules' records. A
 * request is then answered from the state its account selects. Flows must be added before the
 * passes that read them.
 */
#include "demo_people.h"
#include "demo_routes.h"

#include "service/route_fields.h"
#include "service/sample_names.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Both domains share the workflow paths, so the approvals answered depend on who signed in: a token
// belongs to the account that was signed in when it was first seen.
class DemoWorkflowAccounts final
{
public:
    DemoWorkflowAccounts(std::shared_ptr<AuthRoutesState> auth, std::shared_ptr<WorkflowRoutesState> factory,
                         std::shared_ptr<WorkflowRoutesState> av)
        : m_accounts(std::move(auth))
        , m_factory(std::move(factory))
        , m_av(std::move(av))
    {}

    // The state of the request's tenant, its clock set to the moment: what the request changes (a
    // comment, an approval) carries the time it was made.
    std::shared_ptr<WorkflowRoutesState> stateFor(const ServiceRequest &request)
    {
        // Accounts that are not av get the factory state. The choice is made anew for each
        // request, while the two states stay the same objects, so a change made by one request is
        // seen by the tenant's later ones.
        std::shared_ptr<WorkflowRoutesState> state = m_accounts.isAv(request) ? m_av : m_factory;
        const std::string now = demoNow();
        // The lambda holds the local time string by reference, so it must run before this function
        // returns; storing it for later would leave a dangling reference.
        state->change([&now](WorkflowSeed &seed) { seed.now = now; });
        return state;
    }

private:
    // Asked on each request which tenant the caller belongs to. One DemoWorkflowAccounts object
    // serves the whole route set, so what is remembered about a token lasts from request to
    // request.
    DemoTokenAccounts m_accounts;
    std::shared_ptr<WorkflowRoutesState> m_factory;
    std::shared_ptr<WorkflowRoutesState> m_av;
};

// Fills the fields that the av flows have in common and derives two ids from the business id by
// appending it to a fixed prefix: "8101" gives instance 286100000008101 and task 286110000008101.
// Distinct business ids therefore give distinct instance and task ids. Node, applicant, times,
// card and list flags are left for the caller.
WorkflowFlow avFlow(const char *businessId, const char *flowCode, const char *type, const char *flowName)
{
    WorkflowFlow flow;
    flow.businessId = businessId;
    flow.instanceId = std::string("28610000000") + businessId;
    flow.taskId = std::string("28611000000") + businessId;
    flow.flowCode = flowCode;
    flow.type = type;
    flow.flowName = flowName;
    return flow;
}

// The av tenant's approvals: flow codes of its own that the business directory does not know, so
// the rows name their type; digit-only ids whose records answer under "/av/".
WorkflowSeed demoAvWorkflowSeed()
{
    WorkflowSeed seed;
    // This start value lies 100000000000000 below the seeded comment id 2862100000000000001 and
    // further still below the seeded file id. When adding seed data with long ids, keep them clear
    // of the numbers just above this one.
    seed.nextId = 2862000000000000001;
    // Captures the seed by reference, so each block below builds its own flow f, hands it over and
    // drops it. The blocks' scopes let the same name be used again without fields leaking from one
    // flow into the next.
    const auto add = [&seed](const WorkflowFlow &flow) { addWorkflowFlow(seed, flow); };

    {
        WorkflowFlow f = avFlow("8101", "av_project_payment", "project_payment", "项目付款审批");
        f.applicantId = "12";
        f.applicantName = "周敏";
        f.createTime = "2026-12-10 09:30:00";
        // The card takes the creation time and flow code from f, so both have to be set before
        // this call. The amount is a JSON number here and text in the other cards of this
        // function; code that reads card fields meets both forms.
        f.card = workflowCard(
            "项目付款-华影颁奖盛典扩声", "周敏", f.createTime, "项目付款", f.flowCode,
            {{"项目名称", "华影颁奖盛典扩声"}, {"收款人", "深圳声联音响科技有限公司"}, {"付款金额", 1200.0}});
        // wait, done and copy are plain flags, while mine holds a status word such as "draft",
        // "waiting" or "back". They correspond to the four row lists of the seed that the later
        // passes walk through.
        f.wait = true;
        add(f);
    }
    {
        WorkflowFlow f = avFlow("8201", "av_cost_entry", "project_cost_entry", "成本录入审批");
        f.applicantId = "14";
        f.applicantName = "吴静";
        f.createTime = "2026-12-09 17:10:00";
        f.card = workflowCard(
            "项目成本录入-东莞盛典品牌发布会", "吴静", f.createTime, "项目成本录入", f.flowCode,
            {{"项目名称", "东莞盛典品牌发布会"}, {"成本类型", "设备采购费"}, {"成本金额", "6800.00"}});
        // Told anew from its record by the cost entry module, which serves the record the approval reads.
        f.wait = true;
        add(f);
    }
    {
        // The one batch flow among the waiting tasks. Its total and its people are repeated in the
        // record "/av/finance/batch-payment/8901" below, so a change to the card needs the same
        // change there.
        WorkflowFlow f =
            avFlow("8901", "av_performance_payment", "worker_performance_payment", "绩效付款审批");
        f.nodeName = "财务审批";
        f.applicantId = "13";
        f.applicantName = "黄涛";
        f.createTime = "2026-12-08 11:25:00";
        f.card = workflowCard("绩效批量付款-2026年11月", "黄涛", f.createTime, "绩效付款", f.flowCode,
                              {{"业务名称", "2026年11月项目绩效"},
                               {"人员摘要", "演示管理员、周敏、吴静"},
                               {"合计金额", "7200.00"}});
        f.wait = true;
        add(f);
    }
    {
        // The flows with a mine value set no applicant id or name, unlike the waiting, finished
        // and copied ones, and leave those fields at the struct's defaults. A draft also has no
        // node or approver yet.
        WorkflowFlow f = avFlow("8801", "av_invoice_apply", "invoice_apply", "发票申请审批");
        f.createTime = "2026-12-10 08:45:00";
        f.card =
            workflowCard("发票申请-深圳市星光舞美工程有限公司", "演示管理员", f.createTime, "发票申请",
                         f.flowCode, {{"开票抬头", "深圳市星光舞美工程有限公司"}, {"开票金额", "36000.00"}});
        f.mine = "draft";
        add(f);
    }
    {
        // The user's own establishment of 2007, waiting at the general manager (2003, named here before,
        // is settled for its peer).
        WorkflowFlow f = avFlow("2007", "av_project_add", "project", "项目立项审批");
        // Set by hand to the same word as the flow's type. nameBusinessKeys leaves a row alone
        // once it has a key, so this value stands.
        f.businessKey = "project";
        f.nodeName = "总经理审批";
        f.approverName = "黄涛";
        f.createTime = "2026-12-09 14:00:00";
        // The project and client names are both requested with the arguments true and 6. Change
        // the two calls together, or the card may pair a project with the client of another.
        const std::string project = SampleNames::projectName(true, 6);
        f.card = workflowCard("项目立项-" + project, "演示管理员", f.createTime, "项目立项", f.flowCode,
                              {{"项目名称", project},
                               {"客户名称", SampleNames::clientName(true, 6)},
                               {"初始立项金额", "10002.00"}});
        f.mine = "waiting";
        add(f);
    }
    {
        WorkflowFlow f = avFlow("8401", "av_admin_payment", "admin_payment", "综合付款审批");
        f.nodeName = "财务审批";
        f.approverName = "黄涛";
        f.createTime = "2026-12-08 09:05:00";
        f.card = workflowCard(
            "综合付款-租赁费", "演示管理员", f.createTime, "综合付款", f.flowCode,
            {{"费用类型", "租赁费"}, {"收款人", "广州光影舞台设备有限公司"}, {"付款金额", "9800.00"}});
        f.mine = "waiting";
        add(f);
    }
    {
        WorkflowFlow f = avFlow("8301", "av_reimbursement", "reimbursement", "报销审批");
        f.approverName = "黄涛";
        f.createTime = "2026-12-05 20:15:00";
        // Later than the creation time, since the flow was sent back after it started. The
        // applicant's own list is still ordered by createTime, so this value does not move the row
        // there.
        f.updateTime = "2026-12-06 09:40:00";
        f.card = workflowCard("报销申请-演示管理员", "演示管理员", f.createTime, "报销申请", f.flowCode,
                              {{"报销人", "演示管理员"}, {"报销金额", "1350.00"}, {"报销类型", "项目报销"}});
        f.mine = "back";
        add(f);
    }
    addDemoReimbursementUnderApproval(seed);
    {
        WorkflowFlow f = avFlow("8501", "av_material_outbound", "material_issue", "出库申请");
        f.formPath = "/warehouse-out/form";
        f.nodeName = "仓库管理员审批";
        f.applicantId = "12";
        f.applicantName = "周敏";
        f.createTime = "2026-12-04 10:20:00";
        // Finished flows need an update time: sortNewestFirst orders the done list by it. With
        // 11:00 on the 4th this flow comes before 8701, which was finished at 08:30 that day.
        f.updateTime = "2026-12-04 11:00:00";
        f.card = workflowCard(
            "出库申请-华影颁奖盛典扩声", "周敏", f.createTime, "出入库申请", f.flowCode,
            {{"项目名称", "华影颁奖盛典扩声"}, {"物料", "线阵音箱 LA-12"}, {"总金额", "24000.00"}});
        f.done = true;
        add(f);
    }
    {
        WorkflowFlow f = avFlow("8701", "av_production_report", "production_report", "用工核算审批");
        f.applicantId = "12";
        f.applicantName = "周敏";
        f.createTime = "2026-12-03 18:00:00";
        f.updateTime = "2026-12-04 08:30:00";
        f.card = workflowCard("用工核算-深圳湾新年音乐会", "周敏", f.createTime, "用工核算", f.flowCode,
                              {{"项目名称", "深圳湾新年音乐会"}, {"人员", "马超"}, {"合计金额", "880.00"}});
        f.done = true;
        add(f);
    }
    {
        WorkflowFlow f = avFlow("8601", "av_project_settlement", "project_settlement", "项目结算审批");
        f.nodeName = "总经理审批";
        f.applicantId = "14";
        f.applicantName = "吴静";
        f.approverName = "黄涛";
        f.createTime = "2026-12-02 15:30:00";
        f.updateTime = "2026-12-03 10:10:00";
        f.card = workflowCard("项目结算-蓝海剧场音响升级", "吴静", f.createTime, "项目结算", f.flowCode,
                              {{"项目名称", "蓝海剧场音响升级"}, {"结算金额", "48000.00"}});
        // A copied flow is not read by alignDemoRecordsWithFlows, so the record of 8601 below
        // keeps the approval status written in it and must be given the right one by hand.
        f.copy = true;
        add(f);
    }
    {
        WorkflowFlow f = avFlow("9001", "av_inventory_consume", "inventory_ledger", "库存消耗审批");
        f.nodeName = "仓库管理员审批";
        f.applicantId = "12";
        f.applicantName = "周敏";
        f.approverName = "吴静";
        f.createTime = "2026-12-01 16:40:00";
        f.card = workflowCard(
            "库存消耗-无线话筒电池", "周敏", f.createTime, "库存消耗", f.flowCode,
            {{"物料名称", "无线话筒电池"}, {"数量", "40"}, {"单位", "节"}, {"操作类型", "outbound"}});
        f.copy = true;
        add(f);
    }

    // Comments are keyed by business id, here the project payment flow. The attachment id must
    // match an entry in ossFiles, and the author's id is written out because nameApplicants
    // corrects the rows of the four lists but not the comments.
    seed.comments["8101"] = OrderedJson::array({{{"commentId", "2862100000000000001"},
                                                 {"businessId", "8101"},
                                                 {"taskId", nullptr},
                                                 {"content", "请确认设备已到场后再付款。"},
                                                 {"attachmentIds", "2862200000000000001"},
                                                 {"revoked", false},
                                                 {"createBy", "13"},
                                                 {"createByName", "黄涛"},
                                                 {"createTime", "2026-12-10 09:52:00"},
                                                 {"canRevoke", false}}});
    // This assignment replaces the file list instead of adding to it, so files put into the seed
    // earlier would be lost. addDemoProjectFiles appends its files and therefore has to run after
    // this function.
    seed.ossFiles = {{{"ossId", "2862200000000000001"},
                      {"fileName", "2862200000000000001_到货签收单.pdf"},
                      {"originalName", "到货签收单.pdf"},
                      {"fileSuffix", ".pdf"},
                      {"url", "/resource/oss/download/2862200000000000001"}}};

    // The key of a record is the path its detail is read from, and its last segment must be the
    // flow's business id: alignDemoRecordsWithFlows cuts "8901" out of
    // "/av/finance/batch-payment/8901" to find the flow.
    auto &records = seed.records;
    // The figures agree with one another and with the card: 1800 + 3000 + 2400 = 7200 over three
    // details, the itemCount. One amount is a JSON number while the others are text, and the
    // remark appears on one detail alone.
    records["/av/finance/batch-payment/8901"] = {
        {"paymentApplyId", "8901"},
        {"billNo", "AVPL202612-0002"},
        {"businessType", "performance"},
        {"businessName", "2026年11月项目绩效"},
        {"payeeNames", "演示管理员、周敏、吴静"},
        {"projectNames", "前海车展舞台搭建、深圳湾新年音乐会、华影颁奖盛典扩声"},
        {"totalAmount", "7200.00"},
        {"itemCount", 3},
        {"status", "submitted"},
        {"approveStatus", "pending"},
        {"remark", nullptr},
        {"createTime", "2026-12-08 11:25:00"},
        {"detailList", OrderedJson::array({{{"userName", "演示管理员"},
                                            {"projectNameSnapshot", "前海车展舞台搭建"},
                                            {"amount", "1800.00"},
                                            {"businessDate", "2026-11-30"}},
                                           {{"userName", "周敏"},
                                            {"projectNameSnapshot", "深圳湾新年音乐会"},
                                            {"amount", "3000.00"},
                                            {"businessDate", "2026-11-30"}},
                                           {{"userName", "吴静"},
                                            {"projectNameSnapshot", "华影颁奖盛典扩声"},
                                            {"amount", 2400.0},
                                            {"businessDate", "2026-11-30"},
                                            {"remark", "含项目奖励"}}})}};
    // The amount paid back is the expense less the loan: 1850.00 - 500.00 = 1350.00, as on the
    // card. The status "rejected" is not the final one: once the flow's row says "back",
    // alignDemoRecordsWithFlows turns it into "returned".
    records["/av/reimbursement/8301"] = {{"reimbursementId", 8301},
                                         {"reimbursementType", "project"},
                                         {"projectId", 2003},
                                         {"projectNameSnapshot", "前海车展舞台搭建"},
                                         {"clientNameSnapshot", "海岸会展"},
                                         {"clientPrincipalSnapshot", "黄伟杰"},
                                         {"projectManagerNameSnapshot", "何文龙"},
                                         {"reimbursementUserName", "演示管理员"},
                                         {"reimbursementDate", "2026-12-05"},
                                         {"loanAmount", "500.00"},
                                         {"actualExpense", "1850.00"},
                                         {"reimbursementAmount", "1350.00"},
                                         {"invoiceStatus", "issued"},
                                         {"invoiceType", "normal"},
                                         {"taxRate", "3"},
                                         {"status", "submitted"},
                                         {"approveStatus", "rejected"},
                                         {"paymentStatus", "unpaid"},
                                         {"attachmentUrl", ""},
                                         {"remark", "现场布线差旅"},
                                         {"createTime", "2026-12-05 20:15:00"}};
    // The single item carries the full 36000.00 of the application. Its flow is a draft, a status
    // the alignment has no case for, so "not_submitted" stays as written.
    records["/av/finance/invoice/8801"] = {{"invoiceApplyId", "8801"},
                                           {"createByName", "演示管理员"},
                                           {"applyType", "project"},
                                           {"invoiceTitle", "深圳市星光舞美工程有限公司"},
                                           {"taxNo", "91440300MA5F000005"},
                                           {"bankName", "中国银行深圳分行"},
                                           {"bankAccount", "7580 0000 1234 5678"},
                                           {"phone", "0755-86001234"},
                                           {"invoiceAmount", "36000.00"},
                                           {"approveStatus", "not_submitted"},
                                           {"remark", "演出季音响系统集成"},
                                           {"items", OrderedJson::array({{{"invoiceItem", "音响系统集成服务"},
                                                                          {"invoiceAmount", "36000.00"},
                                                                          {"invoiceType", "special"},
                                                                          {"invoiceStage", "final"},
                                                                          {"taxRate", "6"},
                                                                          {"remark", nullptr}}})}};
    // The salary follows from the shifts: 1 x 800.00 plus 2 overtime hours x 40.00 = 880.00, which
    // is also the report's total and the amount on the card.
    records["/av/production/report/8701"] = {{"reportId", "8701"},
                                             {"createByName", "周敏"},
                                             {"projectId", 2001},
                                             {"projectNameSnapshot", "深圳湾新年音乐会"},
                                             {"clientNameSnapshot", "星河文化"},
                                             {"clientPrincipalSnapshot", "林志华"},
                                             {"projectManagerNameSnapshot", "郑家乐"},
                                             {"reportDate", "2026-12-03"},
                                             {"sceneType", "team_report"},
                                             {"totalSalaryAmount", "880.00"},
                                             {"status", "completed"},
                                             {"approveStatus", "approved"},
                                             {"remark", nullptr},
                                             {"items", OrderedJson::array({{{"userName", "马超"},
                                                                            {"workType", "tuner"},
                                                                            {"employmentType", "daily"},
                                                                            {"skillLevel", "senior"},
                                                                            {"normalShiftCount", 1},
                                                                            {"normalUnitPrice", "800.00"},
                                                                            {"overtimeShiftCount", 0},
                                                                            {"overtimeHours", 2},
                                                                            {"overtimeUnitPrice", "40.00"},
                                                                            {"workHours", 10},
                                                                            {"salaryAmount", "880.00"},
                                                                            {"remark", "彩排调音"}}})}};
    // The totals can be checked by hand. Costs: 12000 + 15250 + 3000 + 1000, with the other three
    // at zero, make 31250. Profit: 48000 - 31250 = 16750. Bonus: 8 percent of 16750 = 1340, given
    // whole to one person. Changing a cost means working the later figures out again.
    records["/av/project/settlement/8601"] = {
        {"settlementId", "8601"},
        {"projectId", 2005},
        {"projectNameSnapshot", "蓝海剧场音响升级"},
        {"clientNameSnapshot", "蓝海演艺"},
        {"clientPrincipalSnapshot", "冯子健"},
        {"projectManagerNameSnapshot", "梁志远"},
        {"settlementDate", "2026-12-02"},
        {"finalReceivableAmount", "48000.00"},
        {"totalCostAmount", "31250.00"},
        {"laborCost", "12000.00"},
        {"materialCost", "15250.00"},
        {"paymentAmount", "3000.00"},
        {"reimbursementAmount", "1000.00"},
        {"otherCost", "0.00"},
        {"costEntryAmount", "0.00"},
        {"allocatedCost", "0.00"},
        {"profitAmount", "16750.00"},
        {"bonusRate", "8"},
        {"bonusAmount", "1340.00"},
        {"bonusItems", OrderedJson::array({{{"userName", "吴静"}, {"bonusAmount", "1340.00"}}})},
        {"status", "completed"},
        {"approveStatus", "approved"},
        {"laborAttachmentUrl", ""},
        {"materialAttachmentUrl", ""},
        {"otherAttachmentUrl", ""},
        {"remark", nullptr},
        {"createTime", "2026-12-02 15:30:00"}};
    return seed;
}

// The files the demo projects name (attachment ids 300 to 308), so their attachments resolve.
void addDemoProjectFiles(WorkflowSeed &seed)
{
    // Both ends are included, which makes nine files. They are appended, so files already in the
    // seed are kept. For id 300 the stored name is "300_合同扫描件.pdf" and the original name
    // "合同扫描件-300.pdf".
    for (int id = 300; id <= 308; ++id) {
        const std::string ossId = std::to_string(id);
        seed.ossFiles.push_back({{"ossId", ossId},
                                 {"fileName", ossId + "_合同扫描件.pdf"},
                                 {"originalName", "合同扫描件-" + ossId + ".pdf"},
                                 {"fileSuffix", ".pdf"},
                                 {"url", "/resource/oss/download/" + ossId}});
    }
}

// A warehouse-in application returned to its applicant: its detail names the warehouse-in form; its
// record is the material issue module's (demo_material_issue_routes.cpp).
void addReturnedWarehouseIn(WorkflowSeed &seed)
{
    // Built by hand because avFlow would give the ids the av prefixes. As there, the instance and
    // task ids end in the business id. No business key is set: nameBusinessKeys later derives
    // "material_issue" from the flow code, so this must run before that pass.
    WorkflowFlow f;
    f.businessId = "6203";
    f.instanceId = "1861000000000006203";
    f.taskId = "1861100000000006203";
    f.flowCode = "erp_other_inbound";
    f.flowName = "入库申请";
    f.formPath = "/warehouse-in/form";
    f.nodeName = "仓库管理员审批";
    f.approverName = "陈杰";
    f.createTime = "2026-12-06 15:40:00";
    f.updateTime = "2026-12-07 09:12:00";
    f.card =
        workflowCard("入库申请-浦东机场货运站维修", "演示管理员", f.createTime, "出入库申请", f.flowCode,
                     {{"项目名称", "浦东机场货运站维修"}, {"物料", "膨胀螺栓 M12"}, {"总金额", "192.00"}});
    f.variable = {{"operationType", "inbound"}};
    f.mine = "back";
    addWorkflowFlow(seed, f);
}

// Every row names its applicant by the tenant's one id of that person, so a search by applicant
// (the user list's id) finds the person's flows.
void nameApplicants(WorkflowSeed &seed, const DemoTenantPeople &people)
{
    // Maps a nickname to the person's id as text. If two people of a tenant shared a nickname, the
    // later one in the list would win, so nicknames have to be unique for the ids to be right.
    std::map<std::string, std::string> ids;
    for (const DemoPerson &person : people.people) {
        ids[person.nickName] = std::to_string(person.userId);
    }
    // Replaces the user list outright. The pass runs twice on each seed, and the second run simply
    // writes the same list and ids again.
    seed.users = people.userRows();
    // The loop goes over pointers so that the rows are edited in place; a braced list of the
    // vectors themselves would hold copies, and the changes would be lost.
    for (std::vector<OrderedJson> *rows : {&seed.wait, &seed.done, &seed.copy, &seed.mine}) {
        for (OrderedJson &row : *rows) {
            const auto known = ids.find(RouteFields::fieldText(row, "createByName"));
            // A row whose applicant is not among the tenant's people keeps the createBy it came
            // with.
            if (row.is_object() && known != ids.end()) {
                row["createBy"] = known->second;
            }
        }
    }
}

// The service names the business table of every flow on its rows and task details: a flow the seeds
// leave without one gets the key its flow code stands for (an av flow its type), so that a returned
// application of any kind can be resubmitted from the applicant's own list.
void nameBusinessKeys(WorkflowSeed &seed)
{
    // Holds the factory flow codes; three of them stand for the same key, "material_issue". The av
    // codes are absent on purpose of the fallback below: a row with code "av_cost_entry" and type
    // "project_cost_entry" gets its type as key.
    static const std::map<std::string, std::string> keysByFlowCode = {
        {"erp_project_add", "project"},
        {"erp_project_payment_add", "project_payment"},
        {"erp_admin_payment_add", "admin_payment"},
        {"erp_other_inbound", "material_issue"},
        {"erp_other_outbound", "material_issue"},
        {"erp_material_issue_add", "material_issue"},
        {"erp_reimbursement_add", "reimbursement"},
        {"erp_project_cost_entry_add", "project_cost_entry"},
        {"erp_invoice_apply_add", "invoice_apply"},
        {"erp_project_settlement_add", "project_settlement"},
        {"erp_production_report_add", "production_report"},
        {"erp_inventory_record", "inventory_ledger"},
        {"erp_receivable_receipt_mark", "receivable_receipt_mark"},
    };
    // Works in place on one row or task detail. Those that already have a key are left alone, so a
    // key set by a builder takes precedence and running the pass again changes nothing.
    const auto name = [](OrderedJson &row) {
        if (!row.is_object() || !RouteFields::fieldText(row, "businessKey").empty()) {
            return;
        }
        const auto known = keysByFlowCode.find(RouteFields::fieldText(row, "flowCode"));
        const std::string key =
            known != keysByFlowCode.end() ? known->second : RouteFields::fieldText(row, "type");
        // With neither a known flow code nor a type, the row stays without the field instead of
        // getting an empty key.
        if (!key.empty()) {
            row["businessKey"] = key;
        }
    };
    for (std::vector<OrderedJson> *rows : {&seed.wait, &seed.done, &seed.copy, &seed.mine}) {
        for (OrderedJson &row : *rows) {
            name(row);
        }
    }
    // Task details are held apart from the list rows, so naming the rows does not reach them and
    // they need a pass of their own.
    for (auto &[taskId, detail] : seed.taskDetails) {
        name(detail);
    }
}

// The factory tenant's approvals: the sample, and a project establishment, a warehouse-in, an invoice
// application and a labour report returned to their applicant, which their forms resubmit.
WorkflowSeed demoFactoryWorkflowSeed()
{
    // Starts from the shared sample and adds to it, so the flows below come after the sample's in
    // their lists until sortNewestFirst reorders them.
    WorkflowSeed seed = sampleWorkflowSeed();
    addDemoProjectFiles(seed);
    WorkflowFlow f;
    f.businessId = "1005";
    f.instanceId = "1861000000000001005";
    f.taskId = "1861100000000001005";
    f.flowCode = "erp_project_add";
    f.flowName = "项目立项审批";
    f.businessKey = "project";
    f.formPath = "/project/form";
    f.nodeName = "总经理审批";
    f.approverName = "李娜";
    f.createTime = "2026-12-07 10:00:00";
    f.updateTime = "2026-12-08 16:30:00";
    f.card = workflowCard("项目立项-嘉定汽配厂房扩建", "演示管理员", f.createTime, "项目立项", f.flowCode,
                          {{"项目名称", "嘉定汽配厂房扩建"},
                           {"客户名称", "上海嘉定汽车配件有限公司"},
                           {"初始立项金额", "10004.00"}});
    f.mine = "back";
    addWorkflowFlow(seed, f);
    addReturnedWarehouseIn(seed);
    addDemoReturnedInvoiceApply(seed);
    addDemoReturnedSettlement(seed);
    addDemoReturnedReimbursement(seed);
    addDemoReturnedLaborReport(seed);
    // The bool passed to these helpers selects the tenant: false here for factory, true in the av
    // builder. demoPeople takes it in the same sense, and a mixed-up value would give rows the ids
    // of the other tenant's people.
    addDemoLaborReportUnderApproval(seed, false);
    addDemoInventoryHistories(seed, false);
    addDemoPerformancePayments(seed, false);
    // These three passes work on what the seed holds at this moment, so a new flow or record
    // belongs above them. A flow added below would miss its business key, and its record would
    // miss the status of the flow.
    nameBusinessKeys(seed);
    nameApplicants(seed, demoPeople(false));
    alignDemoRecordsWithFlows(seed);
    return seed;
}

// Completes the av seed in the order the factory builder uses: first the flows, files and records,
// then the three passes over them. demoAvWorkflowSeed has to come first, since it starts from an
// empty seed and assigns its file list whole.
WorkflowSeed demoAvWorkflowSeedWithFiles()
{
    WorkflowSeed seed = demoAvWorkflowSeed();
    addDemoLaborReportUnderApproval(seed, true);
    addDemoProjectFiles(seed);
    addDemoInventoryHistories(seed, true);
    addDemoPerformancePayments(seed, true);
    nameBusinessKeys(seed);
    nameApplicants(seed, demoPeople(true));
    alignDemoRecordsWithFlows(seed);
    return seed;
}

// The service lists the newest first: tasks and own applications by when they arrived or started,
// finished tasks by when they were finished. The modules add their seeded flows last, so the lists
// are put in that order once all are in.
void sortNewestFirst(WorkflowSeed &seed)
{
    // Returns a comparison for the named field; the key is captured by value because the
    // comparison outlives this call. Times are compared as text, which works since they are
    // zero-padded from year to second: "2026-12-10 09:30:00" sorts before "2026-12-09 17:10:00".
    // Keep new seed times in that form. A row whose field reads as empty goes to the end.
    const auto byNewest = [](const char *key) {
        return [key](const OrderedJson &a, const OrderedJson &b) {
            return RouteFields::fieldText(a, key) > RouteFields::fieldText(b, key);
        };
    };
    // The sort is stable, so rows with equal times keep the order in which they were added and the
    // lists come out the same on each start.
    std::stable_sort(seed.wait.begin(), seed.wait.end(), byNewest("createTime"));
    std::stable_sort(seed.copy.begin(), seed.copy.end(), byNewest("createTime"));
    std::stable_sort(seed.mine.begin(), seed.mine.end(), byNewest("createTime"));
    std::stable_sort(seed.done.begin(), seed.done.end(), byNewest("updateTime"));
}

// The dictionaries the approval details name their codes with, where no module brought its own. They
// are the tenant's before the directory module takes the tenant's dictionaries as its own (its name
// sorts just before), which then answers every dictionary read: added with the approvals, they were
// never read, and the details showed the raw codes ("submitted").
const DemoRouteRegistration approvalDictionariesRegistration(
    "system_approval_dictionaries",
    [](DemoContext &context) {
        context.tenant->change([](TenantSeed &seed) {
            for (auto &[type, entries] : sampleApprovalDictionaries()) {
                // emplace does nothing if the type is already there, so a dictionary brought by a
                // module is kept and the sample fills the gaps.
                seed.dictionaries.emplace(type, entries);
            }
            // The factory records in approval say "approving" (the av ones "pending"), and a returned
            // one "returned".
            OrderedJson &approvals = seed.dictionaries["erp_approve_status"];
            // If no approval status dictionary existed, the lookup above has just created a null
            // value. The search then finds nothing, and the first push_back turns the null into an
            // array.
            for (const auto &[label, value] : {std::pair{"审批中", "approving"}, {"已退回", "returned"}}) {
                // Matches on the code, not the label, so an entry that a module has labelled
                // differently is kept and the code is not listed twice.
                const bool known = std::any_of(approvals.begin(), approvals.end(),
                                               [value = value](const OrderedJson &entry) {
                                                   return RouteFields::fieldText(entry, "dictValue") == value;
                                               });
                if (!known) {
                    // The number passed is the next one after the entries present: a dictionary of
                    // four gets 5, and the second added code then gets 6.
                    approvals.push_back(demoDictEntry(label, value, int(approvals.size()) + 1));
                }
            }
        });
    },
    DemoRouteStage::Overrides);

// The approvals of each demo account, with the records their details read.
const DemoRouteRegistration workflowRoutesRegistration(
    "workflow",
    [](DemoContext &context) {
        // Both seeds stay local until they are complete, which lets the steps below edit them
        // directly. After they are moved into the states, changes have to go through change().
        WorkflowSeed factorySeed = demoFactoryWorkflowSeed();
        WorkflowSeed avSeed = demoAvWorkflowSeedWithFiles();
        // Each module's function is called once per tenant, false for factory and true for av. It
        // must be in seededFlows before this runs. The flows added here are not put through
        // nameBusinessKeys in this registration, so they should bring their own business key:
        // cardOf below looks a kind up by that field alone.
        for (const auto &add : context.shared->seededFlows) {
            add(false, factorySeed);
            add(true, avSeed);
        }
        // Repeated although the builders have done it, because the modules may just have added
        // rows that name their applicant without the tenant's id.
        nameApplicants(factorySeed, demoPeople(false));
        nameApplicants(avSeed, demoPeople(true));
        // Has to follow the last addition, as nothing in this registration sorts the lists again.
        sortNewestFirst(factorySeed);
        sortNewestFirst(avSeed);
        context.shared->factoryWorkflow = std::make_shared<WorkflowRoutesState>(std::move(factorySeed));
        context.shared->avWorkflow = std::make_shared<WorkflowRoutesState>(std::move(avSeed));
        // The module that keeps a record settles it when its approval ends.
        const std::weak_ptr<const DemoShared> world = context.shared;
        // Runs once per tenant and gives each state its own callbacks, with av captured by value.
        // They hold the shared world weakly: it owns the states and the states own the callbacks,
        // so a strong pointer would close a cycle and none of them would be freed.
        for (const bool av : {false, true}) {
            (av ? context.shared->avWorkflow : context.shared->factoryWorkflow)
                ->change([world, av](WorkflowSeed &seed) {
                    seed.settle = [world,
                                   av](const OrderedJson &row,
                                       const std::string &approveStatus) -> std::optional<std::string> {
                        // The locked pointer keeps the world alive while the settler runs. If the
                        // world is already gone, the result is empty, as it is for a kind without
                        // a settler.
                        const std::shared_ptr<const DemoShared> shared = world.lock();
                        if (!shared) {
                            return std::nullopt;
                        }
                        // The business key decides which module settles, with the type as
                        // fallback. For av flow 8301 the key is "reimbursement", so that settler
                        // is called with true, "8301" and the new status.
                        std::string key = RouteFields::fieldText(row, "businessKey");
                        if (key.empty()) {
                            key = RouteFields::fieldText(row, "type");
                        }
                        // The lookup happens when an approval ends, not while the routes are being
                        // set up, so a settler registered after this point is still found.
                        const auto settler = shared->recordSettlers.find(key);
                        return settler == shared->recordSettlers.end()
                                   ? std::nullopt
                                   : settler->second(av, RouteFields::fieldText(row, "businessId"),
                                                     approveStatus);
                    };
                    // A record sent again is told by its card as it now stands.
                    seed.cardOf = [world, av](const OrderedJson &row) -> OrderedJson {
                        // Each way of failing here, be it a world that is gone, an unknown kind or
                        // no matching record, gives the same null JSON value, which the caller has
                        // to tell apart from a card.
                        const std::shared_ptr<const DemoShared> shared = world.lock();
                        if (!shared) {
                            return OrderedJson();
                        }
                        const auto kind =
                            shared->approvalKinds.find(RouteFields::fieldText(row, "businessKey"));
                        // A kind may be registered without these two functions, so both are tested
                        // before either is called.
                        if (kind == shared->approvalKinds.end() || !kind->second.records ||
                            !kind->second.flowOf) {
                            return OrderedJson();
                        }
                        const std::string id = RouteFields::fieldText(row, "businessId");
                        // Searches the tenant's records one by one and stops at the first whose id
                        // matches. The field that holds the id differs by kind and is named by
                        // idKey. flowOf then builds a whole flow from the record, of which the
                        // card is all that is used.
                        for (const OrderedJson &record : kind->second.records(av)) {
                            if (RouteFields::hasTrimmedId(record, kind->second.idKey.c_str(), id)) {
                                return kind->second.flowOf(av, record).card;
                            }
                        }
                        return OrderedJson();
                    };
                });
        }
        // The request handler below captures this pointer by value, so the accounts object lives
        // as long as the handler and is shared by the requests it serves.
        auto accounts = std::make_shared<DemoWorkflowAccounts>(context.auth, context.shared->factoryWorkflow,
                                                               context.shared->avWorkflow);
        installWorkflowRoutesPerRequest(
            context.service,
            [accounts](const ServiceRequest &request) { return accounts->stateFor(request); }, context.prefix,
            context.shared->recordKindsServedElsewhere);
    },
    DemoRouteStage::Workflow);

} // namespace

// The business records the approvals read carry the status their flows show in the task lists: a
// returned flow's record is returned, a finished one's approved, an open one's in approval.
void alignDemoRecordsWithFlows(WorkflowSeed &seed)
{
    // Collects one status per business id. The lists are read in the order done, wait, mine, so if
    // a flow is on several, the last one read decides and the applicant's own row wins. Copied
    // rows are left out. The function sits outside the unnamed namespace, so other source files
    // can call it.
    std::map<std::string, std::string> flowStatus;
    for (const std::vector<OrderedJson> *rows : {&seed.done, &seed.wait, &seed.mine}) {
        for (const OrderedJson &row : *rows) {
            const std::string status = RouteFields::fieldText(row, "flowStatus");
            // A row without a status is skipped so that it cannot blank one found in an earlier
            // list.
            if (!status.empty()) {
                flowStatus[RouteFields::fieldText(row, "businessId")] = status;
            }
        }
    }
    for (auto &[path, record] : seed.records) {
        const std::size_t slash = path.rfind('/');
        // Matching goes by the last path segment alone, so two records of a tenant that end in the
        // same id would both take the status of that flow. Business ids must therefore be unique
        // across kinds.
        const auto flow = flowStatus.find(slash == std::string::npos ? path : path.substr(slash + 1));
        // Records without a flow keep what they have, and a record without an approveStatus field
        // is not given one.
        if (flow == flowStatus.end() || !record.is_object() || !record.contains("approveStatus")) {
            continue;
        }
        const std::string current = RouteFields::fieldText(record, "approveStatus");
        if (flow->second == "back") {
            record["approveStatus"] = "returned";
        } else if (flow->second == "finish") {
            // An open flow changes the record only if it says something other than the two words
            // for an approval under way, so a record with either word keeps it. Statuses not named
            // here, such as "draft", leave the record as it is.
            record["approveStatus"] = "approved";
        } else if (flow->second == "waiting" && current != "pending" && current != "approving") {
            // Each domain names the approval under way in its own word.
            record["approveStatus"] = path.starts_with("/av/") ? "pending" : "approving";
        }
    }
}
