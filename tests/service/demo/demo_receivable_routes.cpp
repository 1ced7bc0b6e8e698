#include "demo_routes.h"

#include "service/invoice_apply_routes.h"
#include "service/project_routes.h"
#include "service/receivable_routes.h"
#include "service/route_fields.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;
using RouteFields::fieldText;

OrderedJson demoReceipt(const std::string &amount, const std::string &date, const std::string &who,
                        const std::string &remark)
{
    return {{"receiptAmount", amount},
            {"receiptDate", date},
            {"createByName", who},
            {"remark", remark.empty() ? OrderedJson() : OrderedJson(remark)}};
}

ReceivableReceipts receipts(std::vector<OrderedJson> records, const std::string &status = "unreceived",
                            bool pending = false)
{
    ReceivableReceipts kept;
    kept.records = std::move(records);
    kept.receiptStatus = status;
    kept.markPending = pending;
    return kept;
}

// The receipt status a full receipt sets on a project invoiced up to its invoice status; none for a
// project not invoiced at a stage.
std::string fullReceiptStatusOf(const std::string &invoiceStatus)
{
    if (invoiceStatus == "advance" || invoiceStatus == "middle" || invoiceStatus == "final") {
        return invoiceStatus;
    }
    return invoiceStatus == "all_issued" ? "all_received" : std::string();
}

// The marks waiting for approval when the demo starts: the factory's 6401 on 6901 (the sample
// approvals' mark) and the av tenant's 8831 on 8808, each waiting for the signed-in user.
struct SeededMark
{
    const char *markId;
    const char *billNo;
    const char *invoiceApplyId;
    const char *applicant;
    const char *createTime;
    const char *remark;
};

const SeededMark &seededMark(bool av)
{
    static const SeededMark factory{"6401", "HK202612-0004",       "6901",
                                    "李娜", "2026-12-07 11:40:00", "客户分两次回款"};
    static const SeededMark avMark{"8831", "AVHK202607-0001",     "8808",
                                   "周敏", "2026-07-16 10:20:00", "尾款已到账"};
    return av ? avMark : factory;
}

// What the demo's issued invoices received: partly and fully received ones, one
// received in full but not yet marked, marks waiting for approval (the
// factory's 6401 on 6901, the av tenant's 8831 on 8808) and ones without receipts.
ReceivableRoutesSeed demoReceivables()
{
    ReceivableRoutesSeed seed;
    seed.operatorName = "演示管理员";
    seed.factory["6901"] =
        receipts({demoReceipt("10000.00", "2026-12-05 10:30:00", "王芳", "首笔回款")}, "unreceived", true);
    seed.factory["6908"] = receipts({demoReceipt("36750.00", "2026-07-20 09:00:00", "王芳", ""),
                                     demoReceipt("36750.00", "2026-08-18 14:20:00", "王芳", "尾款")},
                                    "all_received");
    seed.factory["6909"] = receipts({demoReceipt("1200.00", "2026-07-10 11:00:00", "李娜", "")});
    seed.factory["6911"] = receipts({demoReceipt("8450.50", "2026-04-30 16:00:00", "王芳", "一次付清")});
    seed.factory["6912"] = receipts({demoReceipt("2000.00", "2026-04-15 10:00:00", "张伟", "")});
    seed.av["8806"] = receipts({demoReceipt("2000.00", "2026-08-30 10:00:00", "黄涛", "预付款到账")});
    seed.av["8807"] = receipts({demoReceipt("114000.00", "2026-08-05 15:00:00", "黄涛", "")}, "all_received");
    seed.av["8808"] =
        receipts({demoReceipt("6000.00", "2026-07-15 09:40:00", "周敏", "")}, "unreceived", true);
    seed.av["8810"] = receipts({demoReceipt("1000.00", "2026-05-08 11:10:00", "吴静", "")});
    return seed;
}

// The project receipt states a full receipt of the application asks for, by relation id.
std::map<std::string, std::string> fullReceiptItemsOf(const OrderedJson &application)
{
    std::map<std::string, std::string> items;
    const auto relations = application.find("relationItems");
    if (relations == application.end() || !relations->is_array()) {
        return items;
    }
    for (const OrderedJson &relation : *relations) {
        const std::string status = fullReceiptStatusOf(fieldText(relation, "invoiceStatus"));
        std::string id = fieldText(relation, "relationId");
        if (id.empty()) {
            id = fieldText(relation, "projectId");
        }
        if (!status.empty() && !id.empty()) {
            items[id] = status;
        }
    }
    return items;
}

// The application's projects take the receipt states a mark of it set (by relation id), so that
// 项目立项 and the invoice pickers show each project as received as its batches are.
void receiveProjects(const DemoShared &shared, bool av, const OrderedJson &application,
                     const std::map<std::string, std::string> &statuses)
{
    const auto relations = application.find("relationItems");
    if (!shared.projects || relations == application.end() || !relations->is_array()) {
        return;
    }
    std::map<std::string, std::string> byProject;
    for (const OrderedJson &relation : *relations) {
        std::string id = fieldText(relation, "relationId");
        if (id.empty()) {
            id = fieldText(relation, "projectId");
        }
        const auto found = statuses.find(id);
        if (found != statuses.end()) {
            byProject[fieldText(relation, "projectId")] = found->second;
        }
    }
    if (byProject.empty()) {
        return;
    }
    shared.projects->change(av, [&byProject](ProjectRoutesSeed &seed) {
        for (OrderedJson &project : seed.projects) {
            const auto found = byProject.find(fieldText(project, "projectId"));
            if (found != byProject.end()) {
                project["receiptStatus"] = found->second;
            }
        }
    });
}

// The receipt marks of both tenants as the approvals read them ("/erp/finance/query/receivable/
// receipt-mark/{markId}"): the seeded ones and each full receipt asked on the board.
struct DemoReceiptMarks
{
    std::mutex mutex;
    std::map<std::string, OrderedJson> factory;
    std::map<std::string, OrderedJson> av;
    long long nextFactoryId = 6402;
    long long nextAvId = 8832;

    std::map<std::string, OrderedJson> &of(bool isAv) { return isAv ? av : factory; }
};

// A mark of the application as the service keeps it while its approval runs: the invoice's figures at
// the moment it was asked and the project receipt states it asks for.
OrderedJson markRecord(bool av, const std::string &markId, const std::string &billNo,
                       const OrderedJson &application, const ReceivableReceipts &receipts,
                       const std::string &createTime, const std::string &remark)
{
    long long received = 0;
    for (const OrderedJson &entry : receipts.records) {
        received += RouteFields::centsOf(fieldText(entry, "receiptAmount"));
    }
    const long long invoiced = RouteFields::centsOf(fieldText(application, "invoiceAmount"));
    OrderedJson items = OrderedJson::array();
    for (const auto &[relationId, status] : receipts.pendingItems) {
        items.push_back({{"relationId", relationId}, {"receiptStatus", status}});
    }
    return {{"markId", markId},
            {"billNo", billNo},
            {"invoiceApplyId", fieldText(application, "invoiceApplyId")},
            {"invoiceBillNo", fieldText(application, "billNo")},
            {"flowInstanceId", nullptr},
            {"invoiceAmount", RouteFields::centsText(invoiced)},
            {"receivedAmount", RouteFields::centsText(received)},
            {"unreceivedAmount", RouteFields::centsText(std::max(0LL, invoiced - received))},
            {"receiptItems", std::move(items)},
            {"appliedFlag", "N"},
            {"appliedTime", nullptr},
            {"status", "submitted"},
            {"approveStatus", av ? "pending" : "approving"},
            {"remark", remark.empty() ? OrderedJson() : OrderedJson(remark)},
            {"createTime", createTime}};
}

// The approval of a mark: its card tells the invoice's title and figures as the mark holds them.
WorkflowFlow markFlow(bool av, const OrderedJson &mark, const std::string &title)
{
    WorkflowFlow flow;
    flow.businessId = fieldText(mark, "markId");
    // The standard flow codes are the factory's; the av approvals name their own.
    flow.flowCode = av ? "av_receivable_receipt_mark" : "erp_receivable_receipt_mark";
    flow.type = "receivable_receipt_mark";
    flow.flowName = "标记回款审批";
    flow.businessKey = "receivable_receipt_mark";
    flow.nodeName = "财务审批";
    flow.approverName = av ? "黄涛" : "王芳";
    flow.createTime = fieldText(mark, "createTime");
    flow.card = workflowCard("标记回款-" + title, "", flow.createTime, "标记回款", flow.flowCode,
                             {{"开票金额", fieldText(mark, "invoiceAmount")},
                              {"当前累计已回款金额", fieldText(mark, "receivedAmount")},
                              {"当前未回款金额", fieldText(mark, "unreceivedAmount")}});
    return flow;
}

// The seeded mark of the tenant with the figures its invoice shows on the board.
OrderedJson seededMarkRecord(bool av, const InvoiceApplyRouteState &store, const ReceivableRoutesSeed &seed)
{
    const SeededMark &mark = seededMark(av);
    const std::optional<OrderedJson> application = store.application(av, mark.invoiceApplyId);
    const auto kept = seed.domain(av).find(mark.invoiceApplyId);
    if (!application || kept == seed.domain(av).end()) {
        return OrderedJson();
    }
    return markRecord(av, mark.markId, mark.billNo, *application, kept->second, mark.createTime, mark.remark);
}

// The receivable board of both tenants under 财务: the approved invoice
// applications the invoices module keeps (so a new approval shows on the board)
// with what they received; a partial receipt moves the amounts. A full receipt
// is a mark that waits for approval among the user's applications (我发起的);
// approved, the batch is marked received and each project takes the receipt
// status its invoice stage gives; returned, withdrawn or rejected, the batch may
// be marked again. Runs after the invoices module (the same stage, a later
// name), whose store it reads.
const DemoRouteRegistration receivableRoutesRegistration(
    "receivables",
    [](DemoContext &context) {
        context.tenant->change([](TenantSeed &seed) {
            addDemoMenuEntries(
                seed.routers, "/finance", "财务",
                OrderedJson::array({demoMenu("receivable", "应收看板", "erp/finance/receivable/index")}));
            seed.avComponents["erp/finance/receivable/index"] = "av/finance/receivable/index";
            // The stage receipt states a full receipt sets, besides the project module's.
            OrderedJson &statuses = seed.dictionaries["erp_receipt_status"];
            if (!statuses.is_array()) {
                statuses = OrderedJson::array();
            }
            for (const auto &[label, value] :
                 {std::pair{"已回预付款", "advance"}, {"已回中期款", "middle"}, {"已回尾款", "final"}}) {
                const bool known =
                    std::any_of(statuses.begin(), statuses.end(), [value = value](const OrderedJson &entry) {
                        return fieldText(entry, "dictValue") == value;
                    });
                if (!known) {
                    statuses.push_back(demoDictEntry(label, value, int(statuses.size()) + 1));
                }
            }
        });
        const std::shared_ptr<InvoiceApplyRouteState> store = context.shared->invoiceApplications;
        if (!store) {
            return;
        }
        ReceivableRoutesSeed seed = demoReceivables();
        for (const bool av : {false, true}) {
            for (auto &[id, kept] : seed.domain(av)) {
                const std::optional<OrderedJson> application = store->application(av, id);
                if (!application) {
                    continue;
                }
                // A batch marked received carries the project states its mark set; a waiting mark asks
                // for those its invoice stages give.
                if (kept.receiptStatus == "all_received") {
                    kept.itemStatuses = fullReceiptItemsOf(*application);
                    receiveProjects(*context.shared, av, *application, kept.itemStatuses);
                } else if (kept.markPending) {
                    kept.pendingItems = fullReceiptItemsOf(*application);
                }
            }
        }
        const auto marks = std::make_shared<DemoReceiptMarks>();
        {
            std::lock_guard lock(marks->mutex);
            for (const bool av : {false, true}) {
                OrderedJson record = seededMarkRecord(av, *store, seed);
                if (!record.is_null()) {
                    const std::string markId = fieldText(record, "markId");
                    marks->of(av)[markId] = std::move(record);
                }
            }
        }
        const std::shared_ptr<ReceivableRouteState> state =
            installReceivableRoutes(context.service, store, std::move(seed), context.prefix);
        context.shared->receivables = state;
        auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);

        // The approvals read the marks from here.
        context.service.on("GET", context.prefix + "/erp/finance/query/receivable/receipt-mark/*",
                           [tokens, marks](const ServiceRequest &request) -> ServiceReply {
                               const std::string path = request.path;
                               const std::string id = path.substr(path.rfind('/') + 1);
                               std::lock_guard lock(marks->mutex);
                               const std::map<std::string, OrderedJson> &kept =
                                   marks->of(tokens->isAv(request));
                               const auto found = kept.find(id);
                               if (found == kept.end()) {
                                   return ServiceBody::envelope(500, "标记回款记录不存在");
                               }
                               return ServiceBody::ok(found->second);
                           });
        context.shared->recordKindsServedElsewhere.push_back("finance/query/receivable/receipt-mark/");

        // A full receipt asked on the board starts the mark's approval.
        for (const bool av : {false, true}) {
            const std::string base =
                context.prefix + (av ? "/av/finance/query/receivable/" : "/erp/finance/query/receivable/");
            const std::weak_ptr<DemoShared> world = context.shared;
            context.service.on(
                "PUT", base + "*",
                [state, store, marks, base, av, world](const ServiceRequest &request) -> ServiceReply {
                    const std::string rest = request.path.substr(std::min(base.size(), request.path.size()));
                    const std::size_t slash = rest.find('/');
                    const std::string id = RouteFields::trimmed(rest.substr(0, slash));
                    const bool receipt =
                        slash != std::string::npos && rest.substr(slash + 1) == "receipt-status";
                    if (!receipt) {
                        return ServiceReply(ServiceBody::envelope(404, "接口不存在"), 404);
                    }
                    const auto pendingOf = [&state, av, &id] {
                        const ReceivableRoutesSeed now = state->seed();
                        const auto kept = now.domain(av).find(id);
                        return kept == now.domain(av).end() ? std::optional<ReceivableReceipts>()
                                                            : std::optional(kept->second);
                    };
                    const std::optional<ReceivableReceipts> before = pendingOf();
                    const ServiceReply reply = state->fullReceipt(av, id, request);
                    const std::optional<ReceivableReceipts> after = pendingOf();
                    const std::optional<OrderedJson> application = store->application(av, id);
                    const std::shared_ptr<DemoShared> shared = world.lock();
                    if (!shared || !application || !after || !after->markPending ||
                        (before && before->markPending)) {
                        return reply;
                    }
                    OrderedJson mark;
                    {
                        std::lock_guard lock(marks->mutex);
                        long long &next = av ? marks->nextAvId : marks->nextFactoryId;
                        const std::string markId = std::to_string(next++);
                        const std::string now = demoNow();
                        const std::string month = now.substr(0, 4) + now.substr(5, 2);
                        const std::string billNo = std::string(av ? "AVHK" : "HK") + month + "-" + markId;
                        mark = markRecord(av, markId, billNo, *application, *after, now, std::string());
                        marks->of(av)[markId] = mark;
                    }
                    shared->startFlow(av, markFlow(av, mark, fieldText(*application, "invoiceTitle")),
                                      request);
                    return reply;
                });
        }

        // A mark's approval settles the batch it marks.
        const std::weak_ptr<ReceivableRouteState> held = state;
        const std::weak_ptr<const DemoShared> known = context.shared;
        context.shared->recordSettlers["receivable_receipt_mark"] =
            [held, marks, store, known](bool av, const std::string &markId,
                                        const std::string &approveStatus) -> std::optional<std::string> {
            const std::shared_ptr<ReceivableRouteState> board = held.lock();
            std::string invoiceApplyId;
            std::map<std::string, std::string> asked;
            {
                std::lock_guard lock(marks->mutex);
                std::map<std::string, OrderedJson> &kept = marks->of(av);
                const auto found = kept.find(markId);
                if (found == kept.end() || !board) {
                    return std::nullopt;
                }
                OrderedJson &mark = found->second;
                invoiceApplyId = fieldText(mark, "invoiceApplyId");
                for (const OrderedJson &item : mark["receiptItems"]) {
                    asked[fieldText(item, "relationId")] = fieldText(item, "receiptStatus");
                }
                const auto [status, approval] = demoSettledStatus(approveStatus, av);
                mark["status"] = status;
                mark["approveStatus"] = approval;
                if (approveStatus == "approved") {
                    mark["appliedFlag"] = "Y";
                    mark["appliedTime"] = demoNow();
                }
            }
            board->change([&](ReceivableRoutesSeed &seed) {
                ReceivableReceipts &receipts = seed.domain(av)[invoiceApplyId];
                if (approveStatus == "approved") {
                    receipts.receiptStatus = "all_received";
                    for (const auto &[relationId, status] : asked) {
                        receipts.itemStatuses[relationId] = status;
                    }
                    receipts.markPending = false;
                    receipts.pendingItems.clear();
                } else if (approveStatus == "resubmitted") {
                    receipts.markPending = true;
                    receipts.pendingItems = asked;
                } else {
                    receipts.markPending = false;
                    receipts.pendingItems.clear();
                }
            });
            const std::shared_ptr<const DemoShared> shared = known.lock();
            const std::optional<OrderedJson> application = store->application(av, invoiceApplyId);
            if (approveStatus == "approved" && shared && application) {
                receiveProjects(*shared, av, *application, asked);
            }
            return std::nullopt;
        };

        // The seeded marks wait for the signed-in user: the factory's 6401 is a flow of the sample
        // approvals, whose card now tells its invoice's figures; the av tenant's is added.
        context.shared->seededFlows.push_back([marks, store](bool av, WorkflowSeed &approvals) {
            const SeededMark &seeded = seededMark(av);
            OrderedJson mark;
            {
                std::lock_guard lock(marks->mutex);
                const auto found = marks->of(av).find(seeded.markId);
                if (found == marks->of(av).end()) {
                    return;
                }
                mark = found->second;
            }
            const std::optional<OrderedJson> application = store->application(av, seeded.invoiceApplyId);
            if (!application) {
                return;
            }
            WorkflowFlow flow = markFlow(av, mark, fieldText(*application, "invoiceTitle"));
            flow.card["initiatorName"] = seeded.applicant;
            bool known = false;
            for (std::vector<OrderedJson> *rows :
                 {&approvals.wait, &approvals.done, &approvals.copy, &approvals.mine}) {
                for (OrderedJson &row : *rows) {
                    if (fieldText(row, "businessId") == seeded.markId && row.contains("approvalCard")) {
                        row["approvalCard"] = flow.card;
                        known = true;
                    }
                }
            }
            for (auto &[task, detail] : approvals.taskDetails) {
                if (fieldText(detail, "businessId") == seeded.markId && detail.contains("approvalCard")) {
                    detail["approvalCard"] = flow.card;
                }
            }
            if (known) {
                return;
            }
            flow.instanceId = "28610000000" + std::string(seeded.markId);
            flow.taskId = "28611000000" + std::string(seeded.markId);
            flow.applicantName = seeded.applicant;
            flow.wait = true;
            addWorkflowFlow(approvals, flow);
        });
    },
    DemoRouteStage::Overrides);

} // namespace
