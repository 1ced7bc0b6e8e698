#include "demo_people.h"
#include "demo_routes.h"

#include "service/cost_entry_routes.h"
#include "service/general_payment_routes.h"
#include "service/payable_routes.h"
#include "service/project_payment_routes.h"
#include "service/route_fields.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;
using PayableSeed = PayableRoutesSeed;
using RouteFields::fieldText;

OrderedJson demoPaymentRecord(const std::string &amount, const std::string &applied,
                              const std::string &approved, const std::string &applicant)
{
    return {{"detailId", nullptr},     {"paymentApplyId", nullptr}, {"billNo", nullptr},
            {"paymentAmount", amount}, {"applyTime", applied},      {"approvedTime", approved},
            {"createBy", nullptr},     {"createByName", applicant}, {"approveStatus", "approved"},
            {"legacy", false}};
}

// A payable of the ledger made from a record on credit of another module: what the tenant owes the
// record's supplier for the record's project (none for a company cost), as much as the record
// amounts to, paid when the record is.
OrderedJson payableOf(const std::string &sourceType, const OrderedJson &record, const char *idKey,
                      const char *amountKey, const char *dayKey, bool project)
{
    const std::string id = fieldText(record, idKey);
    const std::string owed = fieldText(record, amountKey);
    const bool paid = fieldText(record, "paymentStatus") == "paid";
    const std::string invoice = fieldText(record, "invoiceStatus");
    OrderedJson payable = PayableSeed::payable(
        sourceType + "-" + id, project ? "project" : "admin", fieldText(record, "projectNameSnapshot"),
        fieldText(record, "supplierName"), owed, paid ? owed : "0", fieldText(record, dayKey),
        invoice.empty() ? "unissued" : invoice);
    payable["projectId"] = project ? fieldText(record, "projectId") : "";
    payable["supplierId"] = fieldText(record, "supplierId");
    const std::string payee = fieldText(record, "payeeName");
    payable["payeeName"] = payee.empty() ? fieldText(record, "supplierName") : payee;
    payable["bankName"] = fieldText(record, "bankName");
    payable["bankAccount"] = fieldText(record, "bankAccount");
    payable["sourceType"] = sourceType;
    payable["sourceId"] = id;
    const std::string bill = fieldText(record, "billNo");
    payable["billNo"] = bill.empty() ? OrderedJson() : OrderedJson(bill);
    payable["paymentApplyId"] = fieldText(record, "paymentApplyId");
    // When it was paid, if it was.
    const std::string paidAt = fieldText(record, "paymentTime");
    payable["paymentTime"] = paid && !paidAt.empty() ? OrderedJson(paidAt) : OrderedJson();
    payable["lastPaymentTime"] = payable["paymentTime"];
    payable["remark"] = fieldText(record, "remark");
    return payable;
}

// The payment application under way that the tenant starts with: the clerk's, waiting for the
// demo user's approval.
std::string heldApplicationId(bool av)
{
    return av ? "8450" : "7450";
}

// The record of a payment application of payables as the approvals read it ("/erp/finance/batch-payment/"
// and the id): its payables with the amounts applied for, its payee, projects and total.
OrderedJson payableApplicationRecord(bool av, const std::string &applyId,
                                     const std::vector<std::pair<OrderedJson, std::string>> &lines,
                                     const std::string &createTime)
{
    OrderedJson details = OrderedJson::array();
    std::string payees;
    std::string projects;
    long long total = 0;
    for (const auto &[payable, amount] : lines) {
        const std::string payee = fieldText(payable, "payeeName");
        const std::string project = fieldText(payable, "projectNameSnapshot");
        if (payees.find(payee) == std::string::npos) {
            payees += (payees.empty() ? "" : "、") + payee;
        }
        if (!project.empty() && projects.find(project) == std::string::npos) {
            projects += (projects.empty() ? "" : "、") + project;
        }
        total += RouteFields::centsOf(amount);
        details.push_back(
            {{"sourceKey", fieldText(payable, "recordKey")},
             {"payeeName", payee},
             {"supplierName", fieldText(payable, "supplierName")},
             {"payableType", fieldText(payable, "payableType")},
             {"payableTypeText", fieldText(payable, "payableType") == "project" ? "项目挂账" : "综合挂账"},
             {"bankName", fieldText(payable, "bankName")},
             {"bankAccount", fieldText(payable, "bankAccount")},
             {"projectNameSnapshot", project},
             {"amount", fieldText(payable, "unpaidAmount")},
             {"paymentAmount", amount},
             {"businessDate", fieldText(payable, "businessDate")},
             {"remark", fieldText(payable, "remark")}});
    }
    return {{"paymentApplyId", applyId},
            {"billNo", (av ? "AVFK" : "FK") + applyId},
            {"businessType", "payable"},
            {"businessName", "挂账付款"},
            {"payeeNames", payees},
            {"projectNames", projects},
            {"totalAmount", RouteFields::centsText(total)},
            {"itemCount", lines.size()},
            {"status", "submitted"},
            {"approveStatus", av ? "pending" : "approving"},
            {"paymentStatus", "unpaid"},
            {"remark", nullptr},
            {"createTime", createTime},
            {"detailList", details}};
}

// The approval of a payment application of payables: at the finance node, its card naming the payee
// and the total.
WorkflowFlow payableApplicationFlow(bool av, const OrderedJson &record)
{
    WorkflowFlow flow;
    flow.businessId = fieldText(record, "paymentApplyId");
    flow.flowCode = av ? "av_batch_payment" : "erp_batch_payment";
    flow.businessKey = "batch_payment";
    flow.type = "batch_payment";
    flow.flowName = "批量付款审批";
    flow.nodeName = "财务审批";
    flow.createTime = fieldText(record, "createTime");
    flow.card = workflowCard("挂账付款-" + fieldText(record, "payeeNames"), flow.applicantName,
                             flow.createTime, "批量付款", flow.flowCode,
                             {{"业务名称", "挂账付款"},
                              {"收款人", fieldText(record, "payeeNames")},
                              {"合计金额", fieldText(record, "totalAmount")}});
    return flow;
}

bool approvedOnCredit(const OrderedJson &record)
{
    return fieldText(record, "approveStatus") == "approved" && fieldText(record, "paymentMethod") == "credit";
}

// An approved av cost entry paid through a peer company: what the tenant owes that peer (同行挂账),
// which an offset with the peer on 同行看板 settles.
bool approvedThroughPeer(const OrderedJson &record)
{
    return fieldText(record, "approveStatus") == "approved" &&
           fieldText(record, "paymentMethod") == "peer_company" &&
           !fieldText(record, "peerProfileId").empty();
}

// The payable of a cost entry paid through a peer: owed to the peer, unpaid until an approved offset
// settles it (the offset module marks it so).
OrderedJson peerPayableOf(const OrderedJson &entry)
{
    OrderedJson payable = payableOf("project_cost_entry", entry, "costEntryId", "costAmount", "costDate",
                                    fieldText(entry, "entryType") == "project_payment");
    payable["supplierId"] = fieldText(entry, "peerProfileId");
    payable["supplierName"] = fieldText(entry, "peerName");
    return payable;
}

// A tenant's ledger as the service keeps it: a payable for every approved record bought on credit
// (cost entries, project and general payments paid to a supplier on credit), with its project and
// supplier, and in av what it owes peers (cost entries paid through a peer); the paid ones with their
// payment, the newest open supplier payable partly paid, one held by a payment application; invoice
// changes of the invoiced. A payable reads settled only once an approved offset holds it
// (demo_offset_routes.cpp).
PayableSeed demoPayables(bool av, const DemoShared &shared)
{
    // The finance clerk who pays and books the invoices (the cost entries' approver).
    const std::string clerk = av ? "黄涛" : "李娜";
    PayableSeed seed;
    seed.operatorName = "演示管理员";
    seed.paymentsAwaitApproval = true;
    // The payables owed to peers, which offsets settle rather than payments.
    std::set<std::string> peers;
    if (shared.costEntries) {
        for (const OrderedJson &entry : shared.costEntries->seed(av).entries) {
            if (approvedOnCredit(entry)) {
                seed.payables.push_back(payableOf("project_cost_entry", entry, "costEntryId", "costAmount",
                                                  "costDate",
                                                  fieldText(entry, "entryType") == "project_payment"));
            } else if (av && approvedThroughPeer(entry)) {
                seed.payables.push_back(peerPayableOf(entry));
                peers.insert(fieldText(seed.payables.back(), "recordKey"));
            }
        }
    }
    if (shared.projectPayments) {
        const ProjectPaymentRoutesSeed payments = shared.projectPayments->seed();
        for (const OrderedJson &payment : av ? payments.avPayments : payments.payments) {
            if (approvedOnCredit(payment)) {
                seed.payables.push_back(
                    payableOf("project_payment", payment, "paymentId", "paymentAmount", "submitDate", true));
            }
        }
    }
    if (shared.generalPayments) {
        const GeneralPaymentRoutesSeed payments = shared.generalPayments->seed();
        for (const OrderedJson &payment : av ? payments.avPayments : payments.payments) {
            if (approvedOnCredit(payment)) {
                seed.payables.push_back(
                    payableOf("admin_payment", payment, "paymentId", "paymentAmount", "createTime", false));
            }
        }
    }
    std::stable_sort(seed.payables.begin(), seed.payables.end(),
                     [](const OrderedJson &a, const OrderedJson &b) {
                         return fieldText(a, "businessDate") > fieldText(b, "businessDate");
                     });
    const auto open = [&peers](const OrderedJson &payable) {
        return peers.count(fieldText(payable, "recordKey")) == 0 &&
               fieldText(payable, "paymentStatus") == "unpaid" &&
               fieldText(payable, "paymentApplyId").empty() &&
               RouteFields::centsOf(fieldText(payable, "paidAmount")) == 0;
    };
    bool partlyPaid = false;
    bool held = std::any_of(seed.payables.begin(), seed.payables.end(), [](const OrderedJson &payable) {
        return !fieldText(payable, "paymentApplyId").empty();
    });
    for (OrderedJson &payable : seed.payables) {
        const std::string key = fieldText(payable, "recordKey");
        const std::string day = fieldText(payable, "businessDate").substr(0, 10);
        if (fieldText(payable, "paymentStatus") == "paid") {
            // Paid on the record's payment day, else on its own day.
            const std::string paidAt = fieldText(payable, "paymentTime");
            const std::string paidDay = paidAt.empty() ? day : paidAt.substr(0, 10);
            seed.paymentRecords[key] = {demoPaymentRecord(
                fieldText(payable, "paymentAmount"), paidDay + " 09:10:00", paidDay + " 16:00:00", clerk)};
        } else if (open(payable) && !partlyPaid) {
            // Two fifths paid so far.
            const long long owed = RouteFields::centsOf(fieldText(payable, "paymentAmount"));
            const std::string part = RouteFields::centsText(owed * 2 / 5);
            payable["paidAmount"] = part;
            payable["unpaidAmount"] = RouteFields::centsText(owed - owed * 2 / 5);
            seed.paymentRecords[key] = {demoPaymentRecord(part, day + " 09:10:00", day + " 16:00:00", clerk)};
            partlyPaid = true;
        } else if (open(payable) && !held) {
            // Held by the clerk's application under way (heldPayableApplication).
            payable["paymentApplyId"] = heldApplicationId(av);
            held = true;
        }
        const std::string invoice = fieldText(payable, "invoiceStatus");
        if (invoice != "unissued") {
            seed.invoiceRecords[key] = {
                {{"oldInvoiceStatus", "unissued"},
                 {"newInvoiceStatus", invoice},
                 {"createByName", clerk},
                 {"createTime", day + " 11:00:00"},
                 {"remark", invoice == "issued" ? OrderedJson("已收到增值税专用发票") : OrderedJson()}}};
        }
    }
    return seed;
}

// Both tenants' payable ledgers under 生产管理: each tenant's payables with their payments and
// invoice changes; a payment moves the amounts and holds its payables, an invoice change is kept with
// its record. The payables are made once the other modules have run (below).
const DemoRouteRegistration payableRoutesRegistration("payables", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(
            seed.routers, "/production", "生产管理",
            OrderedJson::array({demoMenu("payable", "挂账明细", "erp/purchase/payable/index")}));
        seed.avComponents["erp/purchase/payable/index"] = "av/purchase/payable/index";
    });
    auto factory = std::make_shared<PayableRouteState>(PayableSeed());
    auto av = std::make_shared<PayableRouteState>(PayableSeed());
    context.shared->factoryPayables = factory;
    context.shared->avPayables = av;
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    installPayableRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
    // A payment goes into approval: the flow waits for the demo user, the tenant's finance approver,
    // and its application holds its payables until the flow ends.
    const std::weak_ptr<const DemoShared> world = context.shared;
    context.shared->payableBatchPayment = [tokens, factory, av, world](bool avDomain, bool save,
                                                                       const ServiceRequest &request) {
        const bool avTenant = tokens->isAv(request);
        const std::shared_ptr<PayableRouteState> state = avTenant ? av : factory;
        if (!save) {
            return state->preview(avDomain, request);
        }
        const std::size_t before = state->payments().size();
        ServiceReply reply = state->pay(avDomain, request);
        const std::vector<PayablePaymentSaved> payments = state->payments();
        const std::shared_ptr<const DemoShared> shared = world.lock();
        if (payments.size() == before || !shared) {
            return reply;
        }
        const PayablePaymentSaved &saved = payments.back();
        std::vector<std::pair<OrderedJson, std::string>> lines;
        for (const OrderedJson &item : saved.body.value("payableItems", OrderedJson::array())) {
            if (const std::optional<OrderedJson> payable = state->payable(fieldText(item, "sourceKey"))) {
                lines.emplace_back(
                    *payable, RouteFields::centsText(RouteFields::centsOf(fieldText(item, "paymentAmount"))));
            }
        }
        const OrderedJson record = payableApplicationRecord(avTenant, saved.paymentApplyId, lines, demoNow());
        const std::shared_ptr<WorkflowRoutesState> workflow =
            avTenant ? shared->avWorkflow : shared->factoryWorkflow;
        if (workflow) {
            workflow->change([&](WorkflowSeed &seed) {
                seed.records[std::string(avTenant ? "/av" : "/erp") + "/finance/batch-payment/" +
                             saved.paymentApplyId] = record;
            });
        }
        shared->startFlow(avTenant, payableApplicationFlow(avTenant, record), request, true);
        return reply;
    };
});

// The ledgers' payables, made from the records the feature modules keep, so after them all; and a
// cost entry bought on credit (or, av, through a peer) becomes a payable as its approval ends.
const DemoRouteRegistration payableLedgerRegistration(
    "payable_ledger",
    [](DemoContext &context) {
        const std::shared_ptr<PayableRouteState> factory = context.shared->factoryPayables;
        const std::shared_ptr<PayableRouteState> av = context.shared->avPayables;
        if (!factory || !av) {
            return;
        }
        factory->change([&](PayableRoutesSeed &seed) { seed = demoPayables(false, *context.shared); });
        av->change([&](PayableRoutesSeed &seed) { seed = demoPayables(true, *context.shared); });
        // Every application a payable starts held by (the clerk's, and those its source record names)
        // is under way: it holds its payables for what is unpaid, and its flow waits for the demo user.
        for (const bool avTenant : {false, true}) {
            const std::shared_ptr<PayableRouteState> &state = avTenant ? av : factory;
            std::map<std::string, std::vector<OrderedJson>> held;
            for (const OrderedJson &payable : state->seed().payables) {
                const std::string applyId = fieldText(payable, "paymentApplyId");
                if (!applyId.empty() && fieldText(payable, "paymentStatus") != "paid") {
                    held[applyId].push_back(payable);
                }
            }
            const std::string clerk = avTenant ? "黄涛" : "李娜";
            int flowNumber = 0;
            for (const auto &[applyId, payables] : held) {
                std::vector<std::pair<OrderedJson, std::string>> lines;
                std::string appliedAt;
                for (const OrderedJson &payable : payables) {
                    const std::string day = fieldText(payable, "businessDate").substr(0, 10) + " 14:30:00";
                    appliedAt = std::max(appliedAt, day);
                    lines.emplace_back(payable, fieldText(payable, "unpaidAmount"));
                }
                for (const auto &[payable, amount] : lines) {
                    state->holdUnderApplication(applyId, fieldText(payable, "recordKey"), amount, clerk,
                                                appliedAt);
                }
                const OrderedJson record = payableApplicationRecord(avTenant, applyId, lines, appliedAt);
                const std::string number = std::to_string(++flowNumber);
                context.shared->seededFlows.push_back(
                    [record, avTenant, clerk, number](bool flowsAv, WorkflowSeed &seed) {
                        if (flowsAv != avTenant) {
                            return;
                        }
                        WorkflowFlow flow = payableApplicationFlow(avTenant, record);
                        flow.instanceId = (avTenant ? "286400000000000" : "186400000000000") + number;
                        flow.taskId = (avTenant ? "286410000000000" : "186410000000000") + number;
                        flow.applicantName = clerk;
                        flow.approverName = demoPeople(avTenant).signedIn().nickName;
                        flow.card["initiatorName"] = clerk;
                        flow.wait = true;
                        addWorkflowFlow(seed, flow);
                        seed.records[std::string(avTenant ? "/av" : "/erp") + "/finance/batch-payment/" +
                                     fieldText(record, "paymentApplyId")] = record;
                    });
            }
        }
        // An application's approval that ends releases its payables, and an approved one pays them; a
        // returned one frees them while it waits with its applicant and holds them again when sent again.
        context.shared->recordSettlers["batch_payment"] = [factory, av](bool avTenant, const std::string &id,
                                                                        const std::string &ending) {
            PayableRouteState &state = avTenant ? *av : *factory;
            if (ending == "resubmitted") {
                return state.resubmitApplication(id);
            }
            if (ending == "returned") {
                state.returnApplication(id);
            } else {
                state.endApplication(id, ending == "approved");
            }
            return std::optional<std::string>();
        };
        DemoShared::RecordSettler settleEntry = context.shared->recordSettlers["project_cost_entry"];
        const std::weak_ptr<DemoShared> world = context.shared;
        context.shared->recordSettlers["project_cost_entry"] = [settleEntry, world, factory,
                                                                av](bool avTenant, const std::string &id,
                                                                    const std::string &ending) {
            std::optional<std::string> refusal =
                settleEntry ? settleEntry(avTenant, id, ending) : std::optional<std::string>();
            const std::shared_ptr<DemoShared> shared = world.lock();
            if (refusal || ending != "approved" || !shared || !shared->costEntries) {
                return refusal;
            }
            for (const OrderedJson &entry : shared->costEntries->seed(avTenant).entries) {
                const bool throughPeer = avTenant && approvedThroughPeer(entry);
                if (fieldText(entry, "costEntryId") != id || (!approvedOnCredit(entry) && !throughPeer)) {
                    continue;
                }
                OrderedJson payable =
                    throughPeer ? peerPayableOf(entry)
                                : payableOf("project_cost_entry", entry, "costEntryId", "costAmount",
                                            "costDate", fieldText(entry, "entryType") == "project_payment");
                (avTenant ? av : factory)->change([&payable](PayableRoutesSeed &seed) {
                    const std::string key = fieldText(payable, "recordKey");
                    if (std::none_of(seed.payables.begin(), seed.payables.end(),
                                     [&key](const OrderedJson &kept) {
                                         return fieldText(kept, "recordKey") == key;
                                     })) {
                        seed.payables.insert(seed.payables.begin(), std::move(payable));
                    }
                });
            }
            return refusal;
        };
    },
    DemoRouteStage::Overrides);

} // namespace
