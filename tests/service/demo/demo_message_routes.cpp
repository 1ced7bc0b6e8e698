/*
 * Fills the message routes of two demo tenants, factory and av, with notices, warnings and late
 * arrivals, and picks the set of messages that answers a request. Small builders make the JSON
 * rows, two seed functions gather them, and the registration at the end wraps each seed in a
 * MessageRoutesState whose hooks act on that tenant's workflow. For a request, DemoMessageAccounts
 * chooses the state by tenant and user and refreshes the announcements from the directory before
 * handing it out; for the factory's shared state it refreshes the invoice figures too. The notice
 * lists must stay sorted newest first, because announcements are put in by comparing times.
 */
#include "demo_routes.h"
#include "demo_workers.h"

#include "service/invoice_apply_routes.h"
#include "service/message_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/system_directory_routes.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;

// A new notice and a new warning reach the user this long after sign-in, so the shell's poll
// announces them.
constexpr std::chrono::seconds arrivalDelay{45};

// A money text as the notices write it, the whole part grouped by "," ("81000.00" → "81,000.00").
std::string groupedMoney(const std::string &amount)
{
    // Without a "." find gives npos, which min turns into the length: the whole text is then the
    // integer part and the tail below is empty.
    const std::size_t point = std::min(amount.find('.'), amount.size());
    std::string grouped = amount.substr(point);
    for (std::size_t digits = 0; digits < point; ++digits) {
        // Digits are taken from the right, so a comma goes in before the fourth, the seventh and
        // so on. For "81000.00" point is 5, the tail is ".00", and the comma enters at digits ==
        // 3, between "81" and "000.00".
        if (digits > 0 && digits % 3 == 0) {
            grouped.insert(grouped.begin(), ',');
        }
        grouped.insert(grouped.begin(), amount[point - 1 - digits]);
    }
    return grouped;
}

// Pairs become label and value objects in the order given. Starting from array() makes an empty
// list come out as [] and not as null.
OrderedJson fieldsOf(const std::vector<std::pair<std::string, std::string>> &fields)
{
    OrderedJson items = OrderedJson::array();
    for (const auto &[label, value] : fields) {
        items.push_back({{"label", label}, {"value", value}});
    }
    return items;
}

OrderedJson approveAndReject()
{
    // actOnWorkflow recognises a rejection by the same word "reject" and completes the task for
    // another action, so the key and that test have to change together.
    return OrderedJson::array({{{"key", "approve"}, {"text", "同意"}, {"style", "primary"}},
                               {{"key", "reject"}, {"text", "驳回"}, {"style", "danger"}}});
}

// A workflow task of the demo's approvals, as the notices name it.
struct DemoTask
{
    // Names the approved document itself. It also links a notice to its approval card in
    // tellPerformancePaymentNotices.
    std::string businessId;
    // The id actOnWorkflow sends to complete or return the task, and the one workflowTaskSettled
    // looks for among the waiting rows. It has to equal the workflow's own id for the task, or the
    // notice counts as settled.
    std::string taskId;
    std::string instanceId;
    std::string businessType;
    std::string flowCode;
    // May be empty, as for the av tasks; workflowNotice then leaves the key out of the row.
    std::string formPath;
    // Empty for tasks without one, and then left out of the row in the same way as formPath.
    std::string businessKey;
};

// The common base of the four workflow notices below, which add the scene and status texts. The
// instance id is written twice, as sourceId and as workflowInstanceId, and startTime serves both
// as the row's own time and as the start of the workflow. The content is left empty here, and
// callers that have a text set it afterwards.
OrderedJson workflowNotice(const std::string &noticeId, const DemoTask &task, const std::string &title,
                           const std::string &businessTitle, const std::string &initiator,
                           const std::string &startTime,
                           const std::vector<std::pair<std::string, std::string>> &fields)
{
    OrderedJson row = workNoticeRow(noticeId, "approval", title, "", startTime);
    row["sourceType"] = "workflow";
    row["sourceId"] = task.instanceId;
    row["workflowTaskId"] = task.taskId;
    row["workflowInstanceId"] = task.instanceId;
    row["businessTitle"] = businessTitle;
    row["businessType"] = task.businessType;
    row["businessId"] = task.businessId;
    // The key is absent, not an empty string, when the task has no business key.
    if (!task.businessKey.empty()) {
        row["businessKey"] = task.businessKey;
    }
    row["flowCode"] = task.flowCode;
    if (!task.formPath.empty()) {
        row["formPath"] = task.formPath;
    }
    row["initiatorName"] = initiator;
    row["startTime"] = startTime;
    row["fields"] = fieldsOf(fields);
    return row;
}

// A notice still waiting for a decision: it is the one kind here that gets the approve and reject
// buttons. Its task should be among the tenant's waiting tasks, since workflowTaskSettled treats a
// task missing there as handled.
OrderedJson pendingNotice(const std::string &noticeId, const DemoTask &task, const std::string &title,
                          const std::string &businessTitle, const std::string &initiator,
                          const std::string &startTime,
                          const std::vector<std::pair<std::string, std::string>> &fields)
{
    OrderedJson row = workflowNotice(noticeId, task, title, businessTitle, initiator, startTime, fields);
    row["scene"] = "workflow_wait";
    row["status"] = "pending";
    row["statusText"] = "待审批";
    row["actions"] = approveAndReject();
    return row;
}

// A copy is for reading, so its actions are an empty array: the key is present, but there is
// nothing to press.
OrderedJson copyNotice(const std::string &noticeId, const DemoTask &task, const std::string &title,
                       const std::string &businessTitle, const std::string &initiator,
                       const std::string &startTime,
                       const std::vector<std::pair<std::string, std::string>> &fields)
{
    OrderedJson row = workflowNotice(noticeId, task, title, businessTitle, initiator, startTime, fields);
    row["scene"] = "workflow_copy";
    row["status"] = "copied";
    row["statusText"] = "已抄送";
    row["actions"] = OrderedJson::array();
    return row;
}

// The person urging takes the initiator's place and the time of urging the start time. Neither
// status nor actions is set here, so for those the row keeps whatever workNoticeRow gave it.
OrderedJson urgeNotice(const std::string &noticeId, const DemoTask &task, const std::string &businessTitle,
                       const std::string &urger, const std::string &content, const std::string &time)
{
    OrderedJson row = workflowNotice(noticeId, task, "催办提醒", businessTitle, urger, time, {});
    row["scene"] = "workflow_urge";
    row["statusText"] = "催办";
    row["content"] = content;
    return row;
}

// Tells the user the outcome of their own application. One flag picks scene, status and status
// text together, so the three cannot disagree: true gives workflow_finish, approved and 已通过, false
// gives workflow_back, rejected and 已退回.
OrderedJson resultNotice(const std::string &noticeId, const DemoTask &task, const std::string &title,
                         const std::string &businessTitle, const std::string &time, bool approved,
                         const std::string &content)
{
    OrderedJson row = workflowNotice(noticeId, task, title, businessTitle, "演示管理员", time, {});
    row["scene"] = approved ? "workflow_finish" : "workflow_back";
    row["status"] = approved ? "approved" : "rejected";
    row["statusText"] = approved ? "已通过" : "已退回";
    row["content"] = content;
    row["actions"] = OrderedJson::array();
    return row;
}

// The type "announcement" is what showPublishedNotices uses to find and replace these rows, so a
// row built here lasts in the list only while its notice is published.
OrderedJson announcement(const std::string &noticeId, const std::string &title, const std::string &content,
                         const std::string &time)
{
    OrderedJson row = workNoticeRow(noticeId, "announcement", title, content, time);
    row["scene"] = "announcement";
    row["sourceType"] = "announcement";
    return row;
}

// Points to a menu page instead of a workflow task. With no workflowTaskId in the row,
// actOnWorkflow has nothing to move and workflowTaskSettled answers false.
OrderedJson workerNotice(const std::string &noticeId, const std::string &title, const std::string &content,
                         const std::string &memberId, const std::string &time)
{
    OrderedJson row = workNoticeRow(noticeId, "worker_management", title, content, time);
    row["scene"] = "worker_member_audit";
    row["sourceType"] = "worker_management";
    row["targetType"] = "menu";
    // Sent as JSON text, as the service stores it.
    row["targetParams"] = OrderedJson({{"menuKey", "worker-member-audit"}, {"memberId", memberId}}).dump();
    return row;
}

// The notice a worker's registration sent: it names a member of the tenant's roster waiting for the
// audit, at the moment the member registered, so that 工人进场审核 lists the worker it names.
OrderedJson registrationNotice(const std::string &noticeId, bool av, const std::string &memberId,
                               const std::string &team, const std::string &ask)
{
    // The fallback when the roster has no such member: the notice then shows the id in place of
    // the name and carries an empty time, which newestFirst sorts behind the dated rows.
    std::string name = memberId;
    std::string time;
    for (const OrderedJson &member : demoWorkerMembers(av)) {
        if (RouteFields::fieldText(member, "memberId") == memberId) {
            name = RouteFields::fieldText(member, "workerNameSnapshot");
            time = RouteFields::fieldText(member, "createTime");
        }
    }
    return workerNotice(noticeId, "工人入职待审核", team + " " + name + " 提交了入职资料，" + ask, memberId,
                        time);
}

// The service lists notices newest first; a notice made at the demo's start (a registration of this
// morning) stands before the seeded days, not among them.
void newestFirst(std::vector<OrderedJson> &notices)
{
    // Comparing as text is enough because the times have the fixed form "YYYY-MM-DD HH:MM:SS",
    // where alphabetical order is time order. The stable sort keeps notices of the same second in
    // the order the seed lists them.
    std::stable_sort(notices.begin(), notices.end(), [](const OrderedJson &left, const OrderedJson &right) {
        return RouteFields::fieldText(left, "createTime") > RouteFields::fieldText(right, "createTime");
    });
}

// Takes the row by value and returns the marked copy, so it can wrap a builder call directly
// inside a seed list.
OrderedJson read(OrderedJson row, const std::string &readTime)
{
    row["readFlag"] = 1;
    row["readTime"] = readTime;
    return row;
}

// The route may be left out, as the av warnings do, and is then passed on as an empty string.
OrderedJson warning(const std::string &messageId, const std::string &sourceType, const std::string &title,
                    const std::string &content, const std::string &createTime, const std::string &route = {})
{
    return systemMessageRow(messageId, sourceType, title, content, createTime, route);
}

// The factory tenant: tasks of the sample approvals (5101, 1003, 6602, 6201 waiting; 6901 copied;
// 7101 finished).
MessageSeed factoryMessageSeed()
{
    // The ids of these tasks must match the factory's seeded workflow, because acting on a notice
    // sends its taskId there.
    const DemoTask payment{"5101",
                           "1861100000000005101",
                           "1861000000000005101",
                           "project_payment",
                           "erp_project_payment_add",
                           "/payment-apply/form",
                           ""};
    const DemoTask project{"1003",    "1861100000000001003", "1861000000000001003",
                           "project", "erp_project_add",     "/project/form",
                           "project"};
    const DemoTask reimbursement{"6602",
                                 "1861100000000006602",
                                 "1861000000000006602",
                                 "reimbursement",
                                 "erp_reimbursement_add",
                                 "/reimbursement/form",
                                 ""};
    const DemoTask outbound{"6201",
                            "1861100000000006201",
                            "1861000000000006201",
                            "material_issue",
                            "erp_other_outbound",
                            "/warehouse-out/form",
                            ""};
    const DemoTask invoice{"6901",
                           "1861100000000006901",
                           "1861000000000006901",
                           "invoice_apply",
                           "erp_invoice_apply_add",
                           "/invoice-apply/form",
                           ""};
    const DemoTask costEntry{"7101",
                             "1861100000000007101",
                             "1861000000000007101",
                             "project_cost_entry",
                             "erp_project_cost_entry_add",
                             "/project-cost-entry/form",
                             ""};

    MessageSeed seed;
    // A fixed moment that fits the dates written into the rows below. The states made for tenant
    // users in stateFor start from demoNow() instead.
    seed.now = "2026-12-10 10:00:00";
    // The reimbursement's page row carries no actions: the list fetches them from its detail.
    OrderedJson reimbursementRow = pendingNotice(
        "3100000000000000103", reimbursement, "报销审批", "报销申请-张伟", "张伟", "2026-12-06 18:30:00",
        {{"报销人", "张伟"}, {"报销金额", "860.50"}, {"报销类型", "项目报销"}});
    // The detail takes its copy before the actions are erased from the list row. With the two
    // steps swapped, neither the list nor the detail would offer approve and reject.
    seed.details["3100000000000000103"] = reimbursementRow;
    reimbursementRow.erase("actions");

    // The written order does not decide the final one: newestFirst sorts the list at the end,
    // since the registration notice takes its time from the roster. The figures and texts of the
    // copied invoice notice are placeholders in effect, as tellInvoiceFigures overwrites them once
    // the application is found.
    seed.notices = {
        urgeNotice("3100000000000000104", reimbursement, "报销申请-张伟", "张伟",
                   "张伟 催办：报销申请-张伟 已等待 3 天，请尽快审批。", "2026-12-09 17:45:00"),
        pendingNotice(
            "3100000000000000102", project, "项目立项审批", "项目立项-张江三号楼精装修", "演示管理员",
            "2026-12-09 16:20:00",
            {{"项目名称", "张江三号楼精装修"},
             {"客户名称", "上海张江科技园开发有限公司"},
             // The project's own amount, as 项目立项 lists project 1003 (index 2).
             {"初始立项金额", RouteFields::fieldText(demoProject(2, false), "initialProjectAmount")},
             {"当前节点", "总经理审批"}}),
        pendingNotice("3100000000000000101", payment, "项目付款审批", "项目付款-嘉定汽配厂房扩建", "张伟",
                      "2026-12-09 10:15:00",
                      {{"项目名称", "嘉定汽配厂房扩建"},
                       {"收款人", "上海恒信建材有限公司"},
                       {"付款金额", "28600.00"},
                       {"当前节点", "部门负责人审批"}}),
        registrationNotice("3100000000000000105", false, "3021", "钢筋班组", "请核对身份证与银行卡信息。"),
        copyNotice("3100000000000000106", invoice, "发票申请审批", "发票申请-上海金桥水务有限公司", "王芳",
                   "2026-12-07 10:30:00", {{"开票抬头", "上海金桥水务有限公司"}, {"开票金额", "45000.00"}}),
        reimbursementRow,
        read(resultNotice("3100000000000000107", costEntry, "成本录入审批已通过",
                          "项目成本录入-金桥厂区污水站改造", "2026-12-06 16:00:00", true,
                          "你提交的成本录入（设备租赁 6,800.00 元）已审批通过。"),
             "2026-12-06 16:20:00"),
    };

    // Unlike the notices, the warnings are not sorted afterwards, so they are written newest first
    // by hand, from 2026-12-10 07:30:00 down to 2026-12-07 08:00:00. The amounts in the texts are
    // literals: the 28,600.00 元 here repeats the 28600.00 of the payment notice above. The text of
    // the last warning is replaced or the row removed by tellInvoiceFigures.
    seed.warnings = {
        warning("4100000000000000201", "erp_warning", "库存低于安全库存",
                "螺纹钢 HRB400 当前库存 8.50 吨，低于安全库存 12.5 吨，请及时补货。", "2026-12-10 07:30:00",
                "/production-management/inventory-ledger"),
        warning("4100000000000000202", "erp_warning", "项目付款即将超期",
                "嘉定汽配厂房扩建的付款 FK202612-0031（28,600.00 元）将于 2026-12-12 到期，尚未付款。",
                "2026-12-09 08:00:00", "/payment-management/project-payment"),
        read(warning("4100000000000000203", "erp_warning", "项目结算待处理",
                     "松江大学城食堂翻新已完工 15 天，尚未发起项目结算。", "2026-12-08 08:00:00",
                     "project-settlement"),
             "2026-12-08 09:12:00"),
        read(warning("4100000000000000204", "erp_warning", "开票金额超出合同额",
                     "上海金桥水务有限公司的累计开票金额 45,000.00 元已超过合同金额 42,000.00 元。",
                     "2026-12-07 08:00:00", "/project-management/finance-invoice"),
             "2026-12-07 10:05:00"),
    };

    // The task of this notice waits from the start in the workflow; it is the notice about it that
    // comes late.
    OrderedJson newNotice = pendingNotice("3100000000000000109", outbound, "出库申请",
                                          "出库申请-浦东机场货运站维修", "陈杰", "2026-12-08 14:05:00",
                                          {{"项目名称", "浦东机场货运站维修"},
                                           {"物料", "镀锌角钢 50×5"},
                                           {"总金额", "4320.00"},
                                           {"当前节点", "仓库管理员审批"}});
    // The row is handed over without a time of its own, so 2026-12-08 14:05:00 survives only as
    // startTime, the moment the application was made.
    newNotice.erase("createTime");
    OrderedJson newWarning = warning("4100000000000000205", "erp_warning", "成本超出预算",
                                     "张江三号楼精装修的累计成本已达预算的 92%，请关注后续支出。", "",
                                     "/project-management/project-cost-entry");
    // The builder wrote an empty createTime; erasing it leaves the key absent, as in the notice
    // above.
    newWarning.erase("createTime");
    // The delay does not run from here: the clocks start when stateFor calls armArrivals at the
    // account's first request. Both rows share the same delay.
    seed.arrivals = {{MessageArrival::Kind::notice, newNotice, arrivalDelay},
                     {MessageArrival::Kind::systemMessage, newWarning, arrivalDelay}};
    // Besides the display, this order is what showPublishedNotices relies on when it looks for the
    // place of an announcement.
    newestFirst(seed.notices);
    return seed;
}

// The av tenant: tasks of its approvals (8101, 8201, 8901 waiting; 8601 copied; 8301 returned).
MessageSeed avMessageSeed()
{
    // Builds both long ids by putting the four digits of the business id behind a fixed prefix:
    // "8101" gives task 286110000008101 and instance 286100000008101. The form path and business
    // key stay empty, so av notices carry neither key.
    const auto task = [](const char *businessId, const char *type, const char *flowCode) {
        return DemoTask{businessId,
                        std::string("28611000000") + businessId,
                        std::string("28610000000") + businessId,
                        type,
                        flowCode,
                        "",
                        ""};
    };
    const DemoTask payment = task("8101", "project_payment", "av_project_payment");
    const DemoTask costEntry = task("8201", "project_cost_entry", "av_cost_entry");
    const DemoTask performance = task("8901", "worker_performance_payment", "av_performance_payment");
    const DemoTask settlement = task("8601", "project_settlement", "av_project_settlement");
    const DemoTask reimbursement = task("8301", "reimbursement", "av_reimbursement");

    MessageSeed seed;
    seed.now = "2026-12-10 10:00:00";
    // Again sorted by newestFirst below, so the place of a row in this list matters only among
    // rows of the same time.
    seed.notices = {
        pendingNotice("3200000000000000101", payment, "项目付款审批", "项目付款-华影颁奖盛典扩声", "周敏",
                      "2026-12-10 09:30:00",
                      {{"项目名称", "华影颁奖盛典扩声"},
                       {"收款人", "深圳声联音响科技有限公司"},
                       {"付款金额", "1200.00"}}),
        urgeNotice("3200000000000000103", costEntry, "项目成本录入-东莞盛典品牌发布会", "吴静",
                   "吴静 催办：东莞盛典品牌发布会的灯光设备款需在周五前付给供应商，请尽快审批。",
                   "2026-12-10 08:40:00"),
        pendingNotice(
            "3200000000000000102", costEntry, "成本录入审批", "项目成本录入-东莞盛典品牌发布会", "吴静",
            "2026-12-09 17:10:00",
            {{"项目名称", "东莞盛典品牌发布会"}, {"成本类型", "设备采购费"}, {"成本金额", "6800.00"}}),
        registrationNotice("3200000000000000104", true, "6011", "舞台搭建班组", "请审核。"),
        read(resultNotice("3200000000000000106", reimbursement, "报销审批已退回", "报销申请-演示管理员",
                          "2026-12-06 09:40:00", false,
                          "你提交的报销申请（1,350.00 元）被退回：请补充住宿发票。"),
             "2026-12-06 10:02:00"),
        copyNotice("3200000000000000105", settlement, "项目结算审批", "项目结算-蓝海剧场音响升级", "吴静",
                   "2026-12-02 15:30:00", {{"项目名称", "蓝海剧场音响升级"}, {"结算金额", "48000.00"}}),
    };

    // Written newest first by hand, since only the notices are sorted. The receivable in the
    // second text is read from the demo project, so it follows that project's figure, while the
    // other numbers are fixed text.
    seed.warnings = {
        warning("720001", "av_warning", "设备归还逾期", "线阵音箱 LA-12 共 8 只借出已超过约定归还日期 2 天。",
                "2026-12-10 07:45:00"),
        warning("720002", "av_warning", "应收款逾期",
                "光影舞台的前海车展舞台搭建应收款 " +
                    groupedMoney(RouteFields::fieldText(demoProject(2, true), "finalReceivableAmount")) +
                    " 元已逾期 10 天。",
                "2026-12-09 08:00:00"),
        read(warning("720003", "av_warning", "库存低于安全线",
                     "无线话筒电池当前库存 160 节，低于安全库存 300 节。", "2026-12-08 08:00:00"),
             "2026-12-08 09:30:00"),
    };

    // The people and the total written here are starting values: tellPerformancePaymentNotices
    // replaces both when an approval card exists for business id 8901. The other two fields stay
    // as written.
    OrderedJson newNotice = pendingNotice("3200000000000000108", performance, "绩效付款审批",
                                          "绩效批量付款-2026年11月", "黄涛", "2026-12-08 11:25:00",
                                          {{"业务名称", "2026年11月项目绩效"},
                                           {"人员摘要", "演示管理员、周敏、吴静"},
                                           {"合计金额", "7200.00"},
                                           {"当前节点", "财务审批"}});
    newNotice.erase("createTime");
    OrderedJson newWarning = warning("720004", "av_warning", "项目毛利率偏低",
                                     "东莞盛典品牌发布会当前毛利率 8.5%，低于预警线 15%。", "");
    newWarning.erase("createTime");
    seed.arrivals = {{MessageArrival::Kind::notice, newNotice, arrivalDelay},
                     {MessageArrival::Kind::systemMessage, newWarning, arrivalDelay}};
    newestFirst(seed.notices);
    return seed;
}

// Completes or returns the notice's workflow task; the task's refusal fails the action with its text.
std::optional<std::string> actOnWorkflow(const std::shared_ptr<WorkflowRoutesState> &workflow,
                                         const OrderedJson &notice, const std::string &action,
                                         const std::string &comment)
{
    // The contains test comes first because reading a missing key of a const JSON object with []
    // is undefined. The conditional yields a temporary, and binding it to the reference keeps it
    // alive to the end of the function.
    const OrderedJson &task = notice.contains("workflowTaskId") ? notice["workflowTaskId"] : OrderedJson();
    // An empty result means success here, so a notice without a task, or a tenant without a
    // workflow, lets the action go through with nothing to move.
    if (!workflow || !task.is_string() || task.get<std::string>().empty()) {
        return std::nullopt;
    }
    ServiceRequest request;
    request.method = "POST";
    // Only "reject" sends the task back; any other action completes it.
    request.path = action == "reject" ? "/workflow/task/backProcess" : "/workflow/task/completeTask";
    OrderedJson body = {{"taskId", task}, {"message", comment}};
    // The variables belong to completing a task, and an empty object is sent because the demo has
    // none to pass.
    if (action != "reject") {
        body["taskVariables"] = OrderedJson::object();
    }
    request.body = body.dump();
    // The workflow state is asked directly with a request built by hand, so the task lists change
    // just as they would for a request from the task page.
    const ServiceReply reply = workflow->answer(request, request.path);
    // Parsing without exceptions turns a malformed body into a discarded value, which is not an
    // object and so ends in the fallback text below.
    const OrderedJson answer = OrderedJson::parse(reply.body, nullptr, false);
    const OrderedJson &code = answer.is_object() && answer.contains("code") ? answer["code"] : OrderedJson();
    // The code must be the number 200. A missing code is null and a text "200" is a string; both
    // compare unequal and count as a refusal.
    if (code == OrderedJson(200)) {
        return std::nullopt;
    }
    // The workflow's own message is preferred, so the user reads the reason for the refusal; the
    // general text stands in when msg is missing or not a string.
    return answer.is_object() && answer.contains("msg") && answer["msg"].is_string()
               ? answer["msg"].get<std::string>()
               : std::string("审批处理失败");
}

// Whether the notice's workflow task no longer waits for the user (handled from the task lists).
bool workflowTaskSettled(const std::shared_ptr<WorkflowRoutesState> &workflow, const OrderedJson &notice)
{
    const OrderedJson &task = notice.contains("workflowTaskId") ? notice["workflowTaskId"] : OrderedJson();
    // With no task to look up, the notice is not called settled and its state is left alone.
    if (!workflow || !task.is_string() || task.get<std::string>().empty()) {
        return false;
    }
    // The task is settled when it is not found among the waiting rows. An id that never existed in
    // the workflow therefore reads as settled too.
    for (const OrderedJson &row : workflow->rows("wait")) {
        if (row.value("taskId", std::string()) == task.get<std::string>()) {
            return false;
        }
    }
    return true;
}

// A notice's text as a work notice carries it: the formatting left out, runs of blanks one space.
std::string plainNoticeText(const std::string &html)
{
    // A paragraph, line, item or heading parts the text with a blank; bold or coloured runs leave none.
    const auto partsText = [](std::string tag) {
        // Reduces the inside of a tag to its bare name: a leading slash or blank goes, then
        // everything from the first blank or slash on. "/P" and "p class='x'" both end as "p", and
        // "br/" as "br", so opening and closing tags are treated alike.
        tag.erase(0, tag.find_first_not_of("/ "));
        tag = tag.substr(0, tag.find_first_of(" />"));
        // The lambda takes an unsigned char because tolower is undefined for negative values,
        // which the bytes of Chinese text would be where char is signed.
        std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
        // The size test covers h1 to h6 with one condition; hr matches as well and also parts the
        // text.
        return tag == "p" || tag == "br" || tag == "li" || tag == "div" || tag == "ul" || tag == "ol" ||
               (tag.size() == 2 && tag[0] == 'h');
    };
    std::string text;
    // Holds the tag being read and doubles as the state of the loop: empty means the character
    // belongs to the text, set means it belongs to a tag.
    std::optional<std::string> tag;
    for (const char c : html) {
        if (c == '<' && !tag) {
            tag.emplace();
        } else if (c == '>' && tag) {
            // A parting tag adds a blank each time, so "<p>a</p><p>b</p>" gives " a  b "; the last
            // pass below turns that into "a b".
            if (partsText(*tag)) {
                text += ' ';
            }
            tag.reset();
        } else if (tag) {
            *tag += c;
        } else {
            text += c;
        }
    }
    // The ampersand must come last. Decoded first, "&amp;lt;" would become "&lt;" and then "<",
    // though the author of the text meant to show "&lt;".
    for (const auto &[entity, plain] : std::vector<std::pair<std::string, std::string>>{
             {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        // Each replacement is one character long, so at + 1 continues just behind it and the new
        // character is not read again: "&amp;amp;" becomes "&amp;" and stays so.
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, entity.size(), plain);
        }
    }
    // Runs after the entities are decoded, so a "&nbsp;" joins the blanks around it. A blank is
    // kept only behind a non-blank character, which also drops leading ones.
    std::string collapsed;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (!blank) {
            collapsed += c;
        } else if (!collapsed.empty() && collapsed.back() != ' ') {
            collapsed += ' ';
        }
    }
    // The pass above may leave one blank at the end, from a closing tag for example.
    while (!collapsed.empty() && collapsed.back() == ' ') {
        collapsed.pop_back();
    }
    return collapsed;
}

// The announcements of the message centre are the tenant's published notices of 通知公告 (status
// "0"): a notice published there reaches the users, one closed or deleted leaves their messages. An
// announcement keeps the read state the user gave it; those of the notices the tenant had before the
// user first looked are read already. Each joins the list at its place by time, newest first.
void showPublishedNotices(MessageRoutesState &messages, const SystemDirectoryRouteState &directory,
                          bool firstLook)
{
    // The published notices are copied out of the directory before the messages are changed. The
    // callback below holds references to locals, so change has to run it before it returns.
    std::vector<OrderedJson> published;
    for (const OrderedJson &notice : directory.seed().notices) {
        if (RouteFields::fieldText(notice, "status") == "0") {
            published.push_back(notice);
        }
    }
    messages.change([&published, firstLook](MessageSeed &seed) {
        std::map<std::string, OrderedJson> shown;
        // Takes every announcement out and remembers it by id. Putting back only the published
        // ones removes closed or deleted notices and brings in edited titles and texts, without
        // comparing old and new rows.
        std::erase_if(seed.notices, [&shown](const OrderedJson &row) {
            if (row.value("noticeType", std::string()) != "announcement") {
                return false;
            }
            shown[RouteFields::fieldText(row, "noticeId")] = row;
            return true;
        });
        for (const OrderedJson &notice : published) {
            const std::string id = RouteFields::fieldText(notice, "noticeId");
            const std::string time = RouteFields::fieldText(notice, "createTime");
            OrderedJson row =
                announcement(id, RouteFields::fieldText(notice, "noticeTitle"),
                             plainNoticeText(RouteFields::fieldText(notice, "noticeContent")), time);
            row["businessId"] = id;
            // A row shown before passes on its read state, with unread and null as defaults. This
            // comes before the firstLook test, so a state the user already has wins over marking
            // the row read.
            if (const auto before = shown.find(id); before != shown.end()) {
                row["readFlag"] = before->second.value("readFlag", OrderedJson(0));
                row["readTime"] = before->second.value("readTime", OrderedJson());
            } else if (firstLook) {
                // The time of publishing serves as the time of reading, since the user did not
                // open it here.
                row = read(std::move(row), time);
            }
            // Finds the first row older than the announcement, so one of equal time goes behind
            // those already there. When no row is older, find_if returns the end and the
            // announcement is appended.
            const auto place =
                std::find_if(seed.notices.begin(), seed.notices.end(), [&time](const OrderedJson &other) {
                    return other.value("createTime", std::string()) < time;
                });
            seed.notices.insert(place, std::move(row));
        }
    });
}

// The factory's copied invoice application and its invoice warning tell the tenant's invoices as they
// stand (they told 45000.00 for an application of 18800.00): the copy its application's title, amount,
// applicant and time; the warning the project whose approved invoices exceed its 初始立项金额 most,
// and no such warning while none does.
constexpr const char *copiedInvoiceNotice = "3100000000000000106";
// These ids repeat the ones written in factoryMessageSeed. If they drift apart, nothing fails: the
// rows are simply no longer found and keep their seeded figures.
constexpr const char *copiedInvoiceId = "6901";
constexpr const char *overInvoicedWarning = "4100000000000000204";

void tellInvoiceFigures(MessageRoutesState &messages, const DemoShared &shared)
{
    // Without both sources there is nothing to compare, and the seeded texts stay.
    if (!shared.invoiceApplications || !shared.projects) {
        return;
    }
    // Empty when the application is not found; the copied notice is then left as it is.
    const std::optional<OrderedJson> copied = shared.invoiceApplications->application(false, copiedInvoiceId);
    // Sums per project in whole cents, so adding many amounts brings no rounding error into the
    // comparison.
    std::map<std::string, long long> invoiced;
    for (const OrderedJson &application : shared.invoiceApplications->seed().factory.applications) {
        const std::string project = RouteFields::fieldText(application, "projectId");
        if (!project.empty() && RouteFields::fieldText(application, "approveStatus") == "approved") {
            invoiced[project] += RouteFields::centsOf(RouteFields::fieldText(application, "invoiceAmount"));
        }
    }
    std::optional<std::string> over;
    // Starting at zero with a strict comparison means a project invoiced exactly up to its amount
    // does not count, and of two with equal excess the first is kept. With 45000.00 invoiced
    // against 42000.00 the excess is 300000 cents.
    long long excess = 0;
    for (const OrderedJson &project : shared.projects->projects(false)) {
        const auto found = invoiced.find(RouteFields::fieldText(project, "projectId"));
        const long long amount =
            RouteFields::centsOf(RouteFields::fieldText(project, "initialProjectAmount"));
        // A project without approved invoices has no entry in the map; testing that first keeps
        // the iterator from being read at the end.
        if (found != invoiced.end() && found->second - amount > excess) {
            excess = found->second - amount;
            over = RouteFields::fieldText(project, "clientName") + "的累计开票金额 " +
                   groupedMoney(RouteFields::centsText(found->second)) + " 元已超过合同金额 " +
                   groupedMoney(RouteFields::centsText(amount)) + " 元。";
        }
    }
    messages.change([&copied, &over](MessageSeed &seed) {
        for (OrderedJson &row : seed.notices) {
            if (copied && RouteFields::fieldText(row, "noticeId") == copiedInvoiceNotice) {
                const std::string title = RouteFields::fieldText(*copied, "invoiceTitle");
                row["businessTitle"] = "发票申请-" + title;
                row["initiatorName"] = RouteFields::fieldText(*copied, "createByName");
                // Only startTime follows the application. The createTime, by which the list is
                // ordered, is not touched, so the row keeps its place.
                row["startTime"] = RouteFields::fieldText(*copied, "createTime");
                row["fields"] = fieldsOf(
                    {{"开票抬头", title}, {"开票金额", RouteFields::fieldText(*copied, "invoiceAmount")}});
            }
        }
        std::erase_if(seed.warnings, [&over](OrderedJson &row) {
            if (RouteFields::fieldText(row, "messageId") != overInvoicedWarning) {
                return false;
            }
            if (over) {
                row["content"] = *over;
            }
            return !over;
        });
    });
}

// Both domains share the message paths, so the messages answered depend on who signed in: a token
// belongs to the account that was signed in when it was first seen, and the first token of an
// account starts the clocks of its later messages.
class DemoMessageAccounts final
{
public:
    // The states and the shared data are used without a null check in stateFor, so they must be
    // set. The directories and route states inside the shared data may be missing.
    DemoMessageAccounts(std::shared_ptr<AuthRoutesState> auth, std::shared_ptr<MessageRoutesState> factory,
                        std::shared_ptr<MessageRoutesState> av, std::shared_ptr<DemoShared> shared)
        : m_accounts(std::move(auth))
        , m_factory(std::move(factory))
        , m_av(std::move(av))
        , m_shared(std::move(shared))
    {}

    // Chooses the state and brings it up to date on each call, so a notice published or an invoice
    // approved since the last request shows without any event between the modules.
    std::shared_ptr<MessageRoutesState> stateFor(const ServiceRequest &request)
    {
        const bool av = m_accounts.isAv(request);
        // Held until the return, so two first requests at once cannot both count as the first look
        // or both create a user's state, and the refreshing steps run one at a time.
        std::lock_guard lock(m_mutex);
        // A tenant user's messages are its own: the announcements to everyone, none of the
        // administrator's work notices and warnings.
        if (request.sessionUser) {
            // The tenant stands in front of the user id so that equal ids in both tenants stay
            // apart: user "7" is "av/7" or "factory/7". The [] puts an empty pointer in for a new
            // user, which is filled just below through this reference.
            std::shared_ptr<MessageRoutesState> &own =
                m_users[std::string(av ? "av/" : "factory/") + request.sessionUser->userId];
            if (!own) {
                MessageSeed seed;
                seed.now = demoNow();
                own = std::make_shared<MessageRoutesState>(std::move(seed));
            }
            // insert reports true in second only when the state was not in the set yet. The first
            // look thus belongs to the user's state, not to a token, and signing in again does not
            // mark new announcements read.
            const bool firstLook = m_armed.insert(own.get()).second;
            // Without a directory the announcements are left as they are. No arrivals are armed
            // for such a user, because the seed has none.
            if (const auto &directory = av ? m_shared->avDirectory : m_shared->factoryDirectory) {
                showPublishedNotices(*own, *directory, firstLook);
            }
            return own;
        }
        const std::shared_ptr<MessageRoutesState> &state = av ? m_av : m_factory;
        const bool firstLook = m_armed.insert(state.get()).second;
        // Arming once is the point of the set: repeated on each poll, it would not be a single
        // start of the delays.
        if (firstLook) {
            state->armArrivals();
        }
        if (const auto &directory = av ? m_shared->avDirectory : m_shared->factoryDirectory) {
            showPublishedNotices(*state, *directory, firstLook);
        }
        // The rewritten notice and warning exist in the factory seed alone, and the figures come
        // from the factory's applications and projects.
        if (!av) {
            tellInvoiceFigures(*state, *m_shared);
        }
        return state;
    }

private:
    DemoTokenAccounts m_accounts;
    std::shared_ptr<MessageRoutesState> m_factory;
    std::shared_ptr<MessageRoutesState> m_av;
    std::shared_ptr<DemoShared> m_shared;
    std::mutex m_mutex;
    // The states that have been looked at, known by address. That is enough as an identity because
    // the members here keep each state alive, so no address is used again.
    std::set<const MessageRoutesState *> m_armed;
    // The tenant users' own messages, by tenant and user id.
    std::map<std::string, std::shared_ptr<MessageRoutesState>> m_users;
};

// A performance payment's notices tell its people and total as its approval card does (the card tells
// the bonus lines the payment took, which come from the settlements).
void tellPerformancePaymentNotices(const WorkflowSeed &approvals, MessageSeed &seed)
{
    // Card fields by business id. emplace keeps the first entry for an id, so a waiting row takes
    // precedence over a done one, and that over one the user started.
    std::map<std::string, OrderedJson> cardFields;
    for (const std::vector<OrderedJson> *rows : {&approvals.wait, &approvals.done, &approvals.mine}) {
        for (const OrderedJson &row : *rows) {
            if (row.contains("approvalCard") && row["approvalCard"].contains("fields")) {
                cardFields.emplace(RouteFields::fieldText(row, "businessId"), row["approvalCard"]["fields"]);
            }
        }
    }
    // Changes a notice in place when it concerns a performance payment that has a card and a field
    // array; otherwise it returns without a change.
    const auto tell = [&cardFields](OrderedJson &notice) {
        const auto card = cardFields.find(RouteFields::fieldText(notice, "businessId"));
        if (RouteFields::fieldText(notice, "businessType") != "worker_performance_payment" ||
            card == cardFields.end() || !notice.contains("fields") || !notice["fields"].is_array()) {
            return;
        }
        for (OrderedJson &field : notice["fields"]) {
            const std::string label = RouteFields::fieldText(field, "label");
            // Only these two labels are taken from the card. The business name and current node
            // keep the notice's own wording.
            if (label != "人员摘要" && label != "合计金额") {
                continue;
            }
            // A label the card does not have leaves the field's value alone, while a card field
            // without a value sets it to null.
            for (const OrderedJson &told : card->second) {
                if (RouteFields::fieldText(told, "label") == label) {
                    field["value"] = told.value("value", OrderedJson());
                }
            }
        }
    };
    // Notices lie in three places of the seed, and each needs the same figures. The av tenant's
    // performance payment is among the arrivals, so the last loop is the one that reaches it.
    std::for_each(seed.notices.begin(), seed.notices.end(), tell);
    for (auto &[id, detail] : seed.details) {
        tell(detail);
    }
    for (MessageArrival &arrival : seed.arrivals) {
        tell(arrival.row);
    }
}

// The work notices and warnings of each demo account.
const DemoRouteRegistration messageRoutesRegistration("messages", [](DemoContext &context) {
    // The av tenant reaches its warnings through their menu entry; a factory session never enters it.
    context.tenant->change([](TenantSeed &seed) {
        // Added behind the menu sections already in the tenant's seed.
        seed.routers.push_back(demoMenuSection(
            "/message", "消息",
            OrderedJson::array({demoMenu("warning", "预警通知", "av/warning-notice/index")})));
    });
    auto factory = std::make_shared<MessageRoutesState>(factoryMessageSeed());
    auto av = std::make_shared<MessageRoutesState>(avMessageSeed());
    // Approving or rejecting a notice moves its workflow task, as the service would.
    const std::shared_ptr<DemoShared> shared = context.shared;
    // The hook holds the shared data and reads factoryWorkflow only when an action comes in, so
    // the workflow may be set after this registration has run. Copying the workflow pointer here
    // would fix whatever value it had at this moment.
    factory->setActionHook(
        [shared](const OrderedJson &notice, const std::string &action, const std::string &comment) {
            return actOnWorkflow(shared->factoryWorkflow, notice, action, comment);
        });
    av->setActionHook(
        [shared](const OrderedJson &notice, const std::string &action, const std::string &comment) {
            return actOnWorkflow(shared->avWorkflow, notice, action, comment);
        });
    // A notice whose task was handled from the task lists offers no action any more.
    factory->setSettledCheck(
        [shared](const OrderedJson &notice) { return workflowTaskSettled(shared->factoryWorkflow, notice); });
    // Each tenant's check looks in its own workflow; crossed over, the task would not be found and
    // its notice would read as settled.
    av->setSettledCheck(
        [shared](const OrderedJson &notice) { return workflowTaskSettled(shared->avWorkflow, notice); });
    // The callback owns both message states and picks one by the flag, then copies the approvals'
    // figures into its notices. The approvals themselves are only read.
    context.shared->seededFlows.push_back([factory, av](bool isAv, WorkflowSeed &approvals) {
        (isAv ? av : factory)->change([&approvals](MessageSeed &seed) {
            tellPerformancePaymentNotices(approvals, seed);
        });
    });
    auto accounts = std::make_shared<DemoMessageAccounts>(context.auth, factory, av, shared);
    // The state is chosen anew for each request, and the lambda's shared pointer keeps the
    // accounts alive as long as the routes hold it.
    installMessageRoutesPerRequest(
        context.service, [accounts](const ServiceRequest &request) { return accounts->stateFor(request); },
        context.prefix);
});

} // namespace
