#include "demo_routes.h"

#include "service/cost_entry_routes.h"
#include "service/expenditure_routes.h"
#include "service/expense_apply_routes.h"
#include "service/finance_detail_routes.h"
#include "service/general_payment_routes.h"
#include "service/payable_routes.h"
#include "service/project_payment_routes.h"
#include "service/route_fields.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;
using ExpenditureSeed = ExpenditureRoutesSeed;

OrderedJson demoOutgoing(OrderedJson row, const std::string &costType = {},
                         const std::string &costTypeName = {})
{
    if (!costType.empty()) {
        row["costType"] = costType;
        row["costTypeName"] = costTypeName.empty() ? OrderedJson() : OrderedJson(costTypeName);
    }
    return row;
}

// The wage and bonus items of the tenant's finance details as rows of the board: the same items, people,
// projects, days and amounts as 工资明细 and 绩效明细 list; an item taken by a payment application not
// yet approved awaits approval.
void addFinanceDetailRows(std::vector<OrderedJson> &rows, const FinanceDetailRouteState &details, bool av)
{
    const FinanceDetailRoutesSeed seed = details.seed();
    const FinanceDetailTenantSeed &tenant = av ? seed.av : seed.factory;
    for (const bool wage : {true, false}) {
        for (const OrderedJson &item : wage ? tenant.wageItems : tenant.bonusItems) {
            const std::string id = RouteFields::fieldText(item, wage ? "itemId" : "bonusItemId");
            const bool paid = RouteFields::fieldText(item, "paymentStatus") == "paid";
            const bool bound = !RouteFields::fieldText(item, "paymentApplyId").empty();
            rows.push_back(ExpenditureSeed::row(
                std::string(wage ? "wage-" : "performance-") + id, "", wage ? "wage" : "performance",
                RouteFields::fieldText(item, "userName"), wage ? "工资发放" : "绩效发放", "",
                RouteFields::fieldText(item, wage ? "reportDate" : "settlementDate"), "",
                RouteFields::fieldText(item, "projectNameSnapshot"), "",
                paid    ? "paid"
                : bound ? "pending"
                        : "unpaid",
                RouteFields::fieldText(item, wage ? "salaryAmount" : "bonusAmount")));
        }
    }
}

// Where a record of another module stands on the board, by its approval: approved, paid or not; in
// approval, awaiting it; any other (a draft, withdrawn, returned or rejected) is no money going out.
std::optional<std::string> outgoingStatus(const OrderedJson &record)
{
    const std::string approval = RouteFields::fieldText(record, "approveStatus");
    if (approval == "approved") {
        return RouteFields::fieldText(record, "paymentStatus") == "paid" ? "paid" : "unpaid";
    }
    if (approval == "pending" || approval == "approving") {
        return "pending";
    }
    return std::nullopt;
}

// The tenant's project or general payments as rows of the board, as 项目付款 and 综合付款 list them, on
// the day they were paid, else submitted.
void addPaymentRows(std::vector<OrderedJson> &rows, const std::vector<OrderedJson> &payments, bool project,
                    const PayableRouteState *ledger)
{
    for (const OrderedJson &payment : payments) {
        const std::optional<std::string> status = outgoingStatus(payment);
        if (!status) {
            continue;
        }
        std::string day = RouteFields::fieldText(payment, "paymentTime");
        for (const char *key : {"submitDate", "createTime"}) {
            if (day.empty()) {
                day = RouteFields::fieldText(payment, key);
            }
        }
        // A payment on credit is a payable of the ledger, whose invoice status the board shows.
        const std::string key = std::string(project ? "project_payment-" : "admin_payment-") +
                                RouteFields::fieldText(payment, "paymentId");
        rows.push_back(ExpenditureSeed::row(
            std::string(project ? "project-payment-" : "admin-payment-") +
                RouteFields::fieldText(payment, "paymentId"),
            ledger && ledger->payable(key) ? key : "", project ? "project_payment" : "admin_payment",
            RouteFields::fieldText(payment, "payeeName"), project ? "项目付款" : "综合付款", "", day,
            RouteFields::fieldText(payment, "paymentMethod"),
            project ? RouteFields::fieldText(payment, "projectNameSnapshot") : std::string(),
            RouteFields::fieldText(payment, "invoiceStatus"), *status,
            RouteFields::fieldText(payment, "paymentAmount")));
    }
}

// The tenant's reimbursements as rows of the board, as 报销明细 lists them: those that finished their
// approval, paid or not, one taken by a payment application not yet approved awaiting that approval
// (as a wage item does); a claim still in its own approval is no money owed yet.
void addReimbursementRows(std::vector<OrderedJson> &rows, const ExpenseApplyRoutesState &expenses, bool av)
{
    const ExpenseApplyRoutesSeed seed = expenses.seed();
    for (const OrderedJson &record : (av ? seed.av : seed.factory).records) {
        if (RouteFields::fieldText(record, "status") != "completed" ||
            RouteFields::fieldText(record, "approveStatus") != "approved") {
            continue;
        }
        const bool paid = RouteFields::fieldText(record, "paymentStatus") == "paid";
        const bool bound = !RouteFields::fieldText(record, "paymentApplyId").empty();
        rows.push_back(
            ExpenditureSeed::row("reimbursement-" + RouteFields::fieldText(record, "reimbursementId"), "",
                                 "reimbursement", RouteFields::fieldText(record, "reimbursementUserName"),
                                 "报销付款", "", RouteFields::fieldText(record, "reimbursementDate"), "",
                                 RouteFields::fieldText(record, "projectNameSnapshot"),
                                 RouteFields::fieldText(record, "invoiceStatus"),
                                 paid    ? "paid"
                                 : bound ? "pending"
                                         : "unpaid",
                                 RouteFields::fieldText(record, "reimbursementAmount")));
    }
}

// The ledger's own rows of the board: the cost entries bought on credit as the payables they are
// (their invoice status the ledger's), and every payment of a payable (挂账付款), paid once approved.
void addLedgerRows(std::vector<OrderedJson> &rows, const PayableRouteState &ledger,
                   const CostEntryRoutesState *costEntries, bool av)
{
    const PayableRoutesSeed seed = ledger.seed();
    std::vector<OrderedJson> entries;
    if (costEntries) {
        entries = costEntries->seed(av).entries;
    }
    for (const OrderedJson &payable : seed.payables) {
        const std::string key = RouteFields::fieldText(payable, "recordKey");
        const std::string type = RouteFields::fieldText(payable, "payableType");
        const std::string project = RouteFields::fieldText(payable, "projectNameSnapshot");
        const std::string supplier = RouteFields::fieldText(payable, "supplierName");
        if (RouteFields::fieldText(payable, "sourceType") == "project_cost_entry") {
            const std::string id = RouteFields::fieldText(payable, "sourceId");
            const auto entry = std::find_if(entries.begin(), entries.end(), [&id](const OrderedJson &each) {
                return RouteFields::fieldText(each, "costEntryId") == id;
            });
            const std::string status = RouteFields::fieldText(payable, "paymentStatus");
            // What is owed to a peer is set against what the peer owes (同行看板), no money going out;
            // only a payment of it is.
            const bool throughPeer =
                entry != entries.end() && RouteFields::fieldText(*entry, "paymentMethod") == "peer_company";
            if (!throughPeer) {
                rows.push_back(demoOutgoing(
                    ExpenditureSeed::row(
                        "cost-entry-" + id, key, "project_cost_entry", supplier,
                        type == "project" ? "项目付款" : "综合付款", "",
                        RouteFields::fieldText(payable, "businessDate"), "credit", project, "",
                        status == "paid"                                             ? "paid"
                        : !RouteFields::fieldText(payable, "paymentApplyId").empty() ? "pending"
                                                                                     : "unpaid",
                        RouteFields::fieldText(payable, "paymentAmount")),
                    entry == entries.end() ? std::string() : RouteFields::fieldText(*entry, "costType"),
                    entry == entries.end() ? std::string() : RouteFields::fieldText(*entry, "costTypeName")));
            }
        }
        const auto records = seed.paymentRecords.find(key);
        if (records == seed.paymentRecords.end()) {
            continue;
        }
        int index = 0;
        for (const OrderedJson &record : records->second) {
            const bool approved = RouteFields::fieldText(record, "approveStatus") == "approved" ||
                                  RouteFields::fieldText(record, "legacy") == "true";
            std::string day = RouteFields::fieldText(record, "approvedTime");
            if (day.empty()) {
                day = RouteFields::fieldText(record, "applyTime");
            }
            if (day.empty()) {
                day = RouteFields::fieldText(payable, "businessDate");
            }
            rows.push_back(ExpenditureSeed::row("payable-" + key + "-" + std::to_string(++index), key,
                                                "payable", supplier, "挂账付款", type, day, "bank_transfer",
                                                project, "", approved ? "paid" : "pending",
                                                RouteFields::fieldText(record, "paymentAmount")));
        }
    }
}

// A tenant's outgoing money of every source, read at every request from the modules that keep it:
// the payable ledger's cost entries on credit and payments of payables, the wages, performance
// payouts, reimbursements and the payments of 项目付款 and 综合付款.
ExpenditureSeed demoExpenditures(bool av, std::shared_ptr<const DemoShared> shared)
{
    ExpenditureSeed seed;
    seed.keptElsewhere = [av, shared] {
        std::vector<OrderedJson> rows;
        const std::shared_ptr<PayableRouteState> ledger = av ? shared->avPayables : shared->factoryPayables;
        if (ledger) {
            addLedgerRows(rows, *ledger, shared->costEntries.get(), av);
        }
        if (shared->financeDetails) {
            addFinanceDetailRows(rows, *shared->financeDetails, av);
        }
        if (shared->expenses) {
            addReimbursementRows(rows, *shared->expenses, av);
        }
        if (shared->projectPayments) {
            const ProjectPaymentRoutesSeed payments = shared->projectPayments->seed();
            addPaymentRows(rows, av ? payments.avPayments : payments.payments, true, ledger.get());
        }
        if (shared->generalPayments) {
            const GeneralPaymentRoutesSeed payments = shared->generalPayments->seed();
            addPaymentRows(rows, av ? payments.avPayments : payments.payments, false, ledger.get());
        }
        return rows;
    };
    return seed;
}

// The expenditure board of both tenants under 财务: each tenant's outgoing money, its summary reckoned
// exactly from the rows the filters keep; a row of a payable shows the invoice status the tenant's
// ledger keeps, so a change made on either page shows on both and adds to the ledger's history.
const DemoRouteRegistration expenditureRoutesRegistration("expenditure", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(
            seed.routers, "/finance", "财务",
            OrderedJson::array({demoMenu("expenditure", "支出看板", "erp/finance/payable/index")}));
        seed.avComponents["erp/finance/payable/index"] = "av/finance/payable/index";
    });
    struct Worlds
    {
        std::mutex mutex;
        std::shared_ptr<ExpenditureRouteState> factory;
        std::shared_ptr<ExpenditureRouteState> av;
    };
    auto worlds = std::make_shared<Worlds>();
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    std::shared_ptr<DemoShared> shared = context.shared;
    // Made at the first request, once the ledger module has lent its states.
    const ExpenditureStateOf stateOf = [worlds, tokens, shared](const ServiceRequest &request) {
        std::lock_guard lock(worlds->mutex);
        if (!worlds->factory) {
            worlds->factory = std::make_shared<ExpenditureRouteState>(demoExpenditures(false, shared),
                                                                      shared->factoryPayables);
            worlds->av =
                std::make_shared<ExpenditureRouteState>(demoExpenditures(true, shared), shared->avPayables);
        }
        return tokens->isAv(request) ? worlds->av : worlds->factory;
    };
    installExpenditureRoutes(context.service, stateOf, false, context.prefix);
});

} // namespace
