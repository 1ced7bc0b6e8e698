#include "demo_routes.h"

#include "service/payable_routes.h"

#include <memory>
#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;
using PayableSeed = PayableRoutesSeed;

OrderedJson demoPaymentRecord(const std::string &amount, const std::string &applied,
                              const std::string &approved, const std::string &applicant, bool legacy)
{
    return {{"detailId", nullptr},
            {"paymentApplyId", nullptr},
            {"billNo", nullptr},
            {"paymentAmount", amount},
            {"applyTime", applied},
            {"approvedTime", approved},
            {"createBy", nullptr},
            {"createByName", applicant.empty() ? OrderedJson() : OrderedJson(applicant)},
            {"approveStatus", legacy ? "" : "approved"},
            {"legacy", legacy}};
}

OrderedJson demoInvoiceChange(const std::string &before, const std::string &after, const std::string &who,
                              const std::string &when, const std::string &remark)
{
    return {{"oldInvoiceStatus", before},
            {"newInvoiceStatus", after},
            {"createByName", who},
            {"createTime", when},
            {"remark", remark.empty() ? OrderedJson() : OrderedJson(remark)}};
}

// A tenant's ledger: several payees, project and general payables, paid, partly paid and held ones,
// carried-over and approved payments, invoice status changes.
PayableSeed demoPayables(bool av)
{
    const std::string projectA = av ? "城市音乐节主舞台" : "城南花园二期";
    const std::string projectB = av ? "剧院灯光改造" : "滨江广场幕墙";
    const std::string steel = av ? "深圳声光设备有限公司" : "华东钢材有限公司";
    const std::string crew = av ? "舞美搭建班组" : "鑫达劳务班组";
    const std::string rent = av ? "龙岗仓储服务" : "浦东物业管理处";
    const std::string held = av ? "南山灯具租赁" : "沪东机械租赁";
    PayableSeed seed;
    seed.operatorName = "演示管理员";
    seed.payables = {
        PayableSeed::payable(av ? "AV-PA-2012" : "PA-2012", "project", projectA, steel, "186000.00",
                             "60000.00", "2026-12-12 10:20:00", "issued"),
        PayableSeed::payable(av ? "AV-PA-2011" : "PA-2011", "project", projectA, steel, "42800.50", "0",
                             "2026-12-08 09:00:00", "unissued"),
        PayableSeed::payable(av ? "AV-PA-2010" : "PA-2010", "project", projectB, crew, "35600.00", "35600.00",
                             "2026-11-26 16:30:00", "not_required"),
        PayableSeed::payable(av ? "AV-PA-2009" : "PA-2009", "admin", "", rent, "12000.00", "4000.00",
                             "2026-11-15 08:00:00", "unissued"),
        PayableSeed::payable(av ? "AV-PA-2008" : "PA-2008", "project", projectB, held, "9800.00", "0",
                             "2026-10-30 14:00:00", "issued"),
        PayableSeed::payable(av ? "AV-PA-2007" : "PA-2007", "project", projectB, crew, "28400.00", "10000.00",
                             "2026-10-12 11:00:00", ""),
        PayableSeed::payable(av ? "AV-PA-2006" : "PA-2006", "admin", "", rent, "6000.00", "0",
                             "2026-09-01 09:00:00", "not_required"),
        PayableSeed::payable(av ? "AV-PA-2005" : "PA-2005", "project", projectA, steel, "15200.00", "0",
                             "2026-06-18 15:00:00", "unissued"),
    };
    // A payment application holds one payable already.
    seed.payables[4]["paymentApplyId"] = av ? "8450" : "7450";
    seed.payables[3]["remark"] = "季度租金";
    if (av) {
        // A settled av payable is never paid again.
        seed.payables[6]["paymentStatus"] = "settled";
    }
    const std::string &first = seed.payables[0]["recordKey"].get_ref<const std::string &>();
    const std::string &third = seed.payables[2]["recordKey"].get_ref<const std::string &>();
    const std::string &fourth = seed.payables[3]["recordKey"].get_ref<const std::string &>();
    const std::string &sixth = seed.payables[5]["recordKey"].get_ref<const std::string &>();
    seed.paymentRecords[first] = {
        demoPaymentRecord("40000.00", "2026-12-13 09:10:00", "2026-12-14 10:00:00", "张会计", false),
        demoPaymentRecord("20000.00", "", "", "", true)};
    seed.paymentRecords[third] = {
        demoPaymentRecord("35600.00", "2026-11-27 09:00:00", "2026-11-28 17:20:00", "张会计", false)};
    seed.paymentRecords[fourth] = {
        demoPaymentRecord("4000.00", "2026-11-16 10:00:00", "2026-11-16 15:00:00", "演示管理员", false)};
    seed.paymentRecords[sixth] = {demoPaymentRecord("10000.00", "", "", "", true)};
    seed.invoiceRecords[first] = {
        demoInvoiceChange("unissued", "issued", "张会计", "2026-12-13 11:00:00", "已收到增值税专用发票")};
    seed.invoiceRecords[third] = {
        demoInvoiceChange("unissued", "issued", "演示管理员", "2026-11-27 09:30:00", ""),
        demoInvoiceChange("issued", "not_required", "张会计", "2026-11-28 10:00:00", "班组结算无需发票")};
    return seed;
}

// Both tenants' payable ledgers under 生产管理: each tenant's own payables, payments and invoice
// changes; a payment moves the amounts and holds its payables, an invoice change is kept with its
// record.
const DemoRouteRegistration payableRoutesRegistration("payables", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(
            seed.routers, "/production", "生产管理",
            OrderedJson::array({demoMenu("payable", "挂账明细", "erp/purchase/payable/index")}));
        seed.avComponents["erp/purchase/payable/index"] = "av/purchase/payable/index";
    });
    auto factory = std::make_shared<PayableRouteState>(demoPayables(false));
    auto av = std::make_shared<PayableRouteState>(demoPayables(true));
    context.shared->factoryPayables = factory;
    context.shared->avPayables = av;
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    installPayableRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
    context.shared->payableBatchPayment = [tokens, factory, av](bool avDomain, bool save,
                                                                const ServiceRequest &request) {
        const std::shared_ptr<PayableRouteState> state = tokens->isAv(request) ? av : factory;
        return save ? state->pay(avDomain, request) : state->preview(avDomain, request);
    };
});

} // namespace
