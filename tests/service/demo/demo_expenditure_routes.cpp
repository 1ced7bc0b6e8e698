#include "demo_routes.h"

#include "service/expenditure_routes.h"
#include "service/payable_routes.h"

#include <memory>
#include <mutex>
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

// A tenant's outgoing money of every source: project and general payments on the ledger's payables
// (their invoice statuses are the ledger's), reimbursements, wages, performance payouts, cost entries
// and payments of payables, paid, unpaid and awaiting approval, by cash and by bank transfer.
ExpenditureSeed demoExpenditures(bool av)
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
        ExpenditureSeed::row(p + "EX-1009", "", "reimbursement", av ? "陈灯光" : "李工程师", "报销付款", "",
                             "2026-11-20", "cash", projectB, "", "paid", "1286.40"),
        ExpenditureSeed::row(p + "EX-1008", "", "wage",
                             av ? "舞美搭建班组（11月工资）" : "鑫达劳务班组（11月工资）", "工资发放", "",
                             "2026-12-05", "bank_transfer", projectB, "", "paid", "48650.00"),
        ExpenditureSeed::row(p + "EX-1007", "", "performance", av ? "周策划" : "王项目经理", "绩效发放", "",
                             "2026-12-10", "bank_transfer", projectA, "", "unpaid", "8800.00"),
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
            worlds->factory =
                std::make_shared<ExpenditureRouteState>(demoExpenditures(false), shared->factoryPayables);
            worlds->av = std::make_shared<ExpenditureRouteState>(demoExpenditures(true), shared->avPayables);
        }
        return tokens->isAv(request) ? worlds->av : worlds->factory;
    };
    installExpenditureRoutes(context.service, stateOf, false, context.prefix);
});

} // namespace
