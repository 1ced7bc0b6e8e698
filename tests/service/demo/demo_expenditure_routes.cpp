#include "demo_routes.h"

#include "service/expenditure_routes.h"
#include "service/expense_apply_routes.h"
#include "service/finance_detail_routes.h"
#include "service/general_payment_routes.h"
#include "service/payable_routes.h"
#include "service/project_payment_routes.h"
#include "service/route_fields.h"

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
void addPaymentRows(std::vector<OrderedJson> &rows, const std::vector<OrderedJson> &payments, bool project)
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
        rows.push_back(ExpenditureSeed::row(
            std::string(project ? "project-payment-" : "admin-payment-") +
                RouteFields::fieldText(payment, "paymentId"),
            "", project ? "project_payment" : "admin_payment", RouteFields::fieldText(payment, "payeeName"),
            project ? "项目付款" : "综合付款", "", day, RouteFields::fieldText(payment, "paymentMethod"),
            project ? RouteFields::fieldText(payment, "projectNameSnapshot") : std::string(),
            RouteFields::fieldText(payment, "invoiceStatus"), *status,
            RouteFields::fieldText(payment, "paymentAmount")));
    }
}

// The tenant's reimbursements as rows of the board, as 报销明细 lists them.
void addReimbursementRows(std::vector<OrderedJson> &rows, const ExpenseApplyRoutesState &expenses, bool av)
{
    const ExpenseApplyRoutesSeed seed = expenses.seed();
    for (const OrderedJson &record : (av ? seed.av : seed.factory).records) {
        const std::optional<std::string> status = outgoingStatus(record);
        if (!status) {
            continue;
        }
        rows.push_back(
            ExpenditureSeed::row("reimbursement-" + RouteFields::fieldText(record, "reimbursementId"), "",
                                 "reimbursement", RouteFields::fieldText(record, "reimbursementUserName"),
                                 "报销付款", "", RouteFields::fieldText(record, "reimbursementDate"), "",
                                 RouteFields::fieldText(record, "projectNameSnapshot"),
                                 RouteFields::fieldText(record, "invoiceStatus"), *status,
                                 RouteFields::fieldText(record, "reimbursementAmount")));
    }
}

// A tenant's outgoing money of every source: project and general payments on the ledger's payables
// (their invoice statuses are the ledger's), cost entries and payments of payables, paid, unpaid and
// awaiting approval, by cash and by bank transfer; the wages, performance payouts, reimbursements and
// the payments of 项目付款 and 综合付款 are those modules' own records, read at every request.
ExpenditureSeed demoExpenditures(bool av, std::shared_ptr<const DemoShared> shared)
{
    const std::string p = av ? "AV-" : "";
    const std::string projectA = av ? "城市音乐节主舞台" : "城南花园二期";
    const std::string projectB = av ? "剧院灯光改造" : "滨江广场幕墙";
    const std::string steel = av ? "深圳声光设备有限公司" : "华东钢材有限公司";
    const std::string crew = av ? "舞美搭建班组" : "鑫达劳务班组";
    const std::string rent = av ? "龙岗仓储服务" : "浦东物业管理处";
    ExpenditureSeed seed;
    seed.rows = {
        ExpenditureSeed::row(p + "EX-1012", p + "PA-2012", "project_payment", steel, "项目付款", "",
                             "2026-12-14 10:00:00", "bank_transfer", projectA, "issued", "paid", "60000.00"),
        ExpenditureSeed::row(p + "EX-1011", p + "PA-2011", "project_payment", steel, "项目付款", "",
                             "2026-12-09", "bank_transfer", projectA, "unissued", "unpaid", "42800.50"),
        ExpenditureSeed::row(p + "EX-1010", p + "PA-2009", "admin_payment", rent, "综合付款", "",
                             "2026-11-16T15:00:00", "cash", "", "unissued", "paid", "4000.00"),
        demoOutgoing(ExpenditureSeed::row(p + "EX-1006", p + "PA-2010", "project_cost_entry", crew,
                                          "项目付款", "", "2026-11-28", "bank_transfer", projectB,
                                          "not_required", "paid", "35600.00"),
                     "2", "人工费"),
        ExpenditureSeed::row(p + "EX-1005", p + "PA-2007", "payable", crew, "挂账付款", "project",
                             "2026-10-20", "cash", projectB, "", "paid", "10000.00"),
        ExpenditureSeed::row(p + "EX-1004", p + "PA-2006", "payable", rent, "挂账付款", "admin", "2026-09-05",
                             "bank_transfer", "", "not_required", "pending", "6000.00"),
        ExpenditureSeed::row(p + "EX-1003", p + "PA-2005", "project_payment", steel, "项目付款", "",
                             "2026-06-20", "credit", projectA, "unissued", "pending", "15200.00"),
    };
    seed.keptElsewhere = [av, shared] {
        std::vector<OrderedJson> rows;
        if (shared->financeDetails) {
            addFinanceDetailRows(rows, *shared->financeDetails, av);
        }
        if (shared->expenses) {
            addReimbursementRows(rows, *shared->expenses, av);
        }
        if (shared->projectPayments) {
            const ProjectPaymentRoutesSeed payments = shared->projectPayments->seed();
            addPaymentRows(rows, av ? payments.avPayments : payments.payments, true);
        }
        if (shared->generalPayments) {
            const GeneralPaymentRoutesSeed payments = shared->generalPayments->seed();
            addPaymentRows(rows, av ? payments.avPayments : payments.payments, false);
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
