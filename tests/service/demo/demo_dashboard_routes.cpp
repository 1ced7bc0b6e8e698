#include "demo_routes.h"

#include "service/dashboard_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"

#include <QtCore/QDate>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

struct DemoCustomer
{
    const char *name;
    // Project, issued, not issued, received, not received, profit.
    std::vector<std::string> amounts;
    bool unissuedExact;
    // Days before the demo's day on which its projects were established.
    int daysAgo;
};

std::vector<OrderedJson> customersOf(const std::vector<DemoCustomer> &customers, const QDate &today)
{
    std::vector<OrderedJson> rows;
    for (const DemoCustomer &customer : customers) {
        rows.push_back(customerRankRow(
            customer.name, customer.amounts, customer.unissuedExact,
            today.addDays(-customer.daysAgo).toString(QStringLiteral("yyyy-MM-dd")).toStdString()));
    }
    return rows;
}

OrderedJson factorySummary()
{
    OrderedJson data = dashboardSummary(48, "18650.50");
    data["totalProfitAmount"] = "186505.00";
    data["enterpriseExpenseAmount"] = "96340.25";
    data["adminExpenseItems"] = OrderedJson::array({{{"feeType", "office"}, {"totalAmount", "12860.00"}},
                                                    {{"feeType", "daily"}, {"totalAmount", "5420.50"}},
                                                    {{"feeType", "rent"}, {"totalAmount", 36000}},
                                                    {{"feeType", "travel"}, {"totalAmount", "8735.40"}}});
    return data;
}

OrderedJson avSummary()
{
    OrderedJson data = dashboardSummary(26, "9320.80");
    // Some invoices cover several projects: what is still to invoice is not known per project yet.
    data["unissuedAmountExact"] = false;
    data["unissuedAmbiguousInvoiceCount"] = 2;
    data.erase("totalUnissuedAmount");
    return data;
}

DashboardSeed seedOf(const QDate &today)
{
    DashboardSeed seed;
    seed.factory.summary = factorySummary();
    seed.av.summary = avSummary();
    seed.factory.summaryOfPeriod = true;
    seed.av.summaryOfPeriod = true;
    seed.factory.customers = customersOf(
        {
            {"地铁集团",
             {"356000.00", "200000.00", "156000.00", "150000.00", "206000.00", "58600.00"},
             true,
             3},
            {"城建集团",
             {"1286000.00", "980000.00", "306000.00", "760000.00", "526000.00", "215400.00"},
             true,
             20},
            {"港务集团",
             {"865400.00", "620000.00", "245400.00", "580000.00", "285400.00", "132800.50"},
             true,
             45},
            {"云启科技", {"642300.00", "642300.00", "0.00", "402000.00", "240300.00", "98200.00"}, true, 70},
            {"园林局",
             {"438900.00", "300000.00", "138900.00", "300000.00", "138900.00", "-12600.00"},
             true,
             95},
            {"机场集团",
             {"1520000.00", "1100000.00", "420000.00", "900000.00", "620000.00", "286000.00"},
             true,
             130},
            {"市政公司", {"312500.00", "312500.00", "0.00", "312500.00", "0.00", "46800.00"}, true, 160},
            {"体育中心",
             {"226000.00", "120000.00", "106000.00", "80000.00", "146000.00", "31200.00"},
             true,
             200},
            {"会展公司",
             {"578000.00", "400000.00", "178000.00", "360000.00", "218000.00", "74500.00"},
             true,
             240},
            {"水务集团", {"95000.00", "50000.00", "45000.00", "50000.00", "45000.00", "0.00"}, true, 280},
            {"高新区管委会",
             {"1890000.00", "1200000.00", "690000.00", "1000000.00", "890000.00", "352000.00"},
             true,
             400},
        },
        today);
    seed.av.customers = customersOf(
        {
            {"音乐节组委会",
             {"126000.00", "60000.00", "66000.00", "50000.00", "76000.00", "30400.00"},
             true,
             3},
            {"星光文化传媒",
             {"386000.00", "300000.00", "86000.00", "260000.00", "126000.00", "92400.00"},
             false,
             15},
            {"音悦演出公司",
             {"254800.00", "254800.00", "0.00", "180000.00", "74800.00", "61200.00"},
             true,
             40},
            {"城市剧院",
             {"198600.00", "120000.00", "78600.00", "120000.00", "78600.00", "38900.00"},
             false,
             75},
            {"会展中心",
             {"462000.00", "400000.00", "62000.00", "360000.00", "102000.00", "118500.00"},
             true,
             110},
            {"体育馆运营",
             {"132000.00", "80000.00", "52000.00", "60000.00", "72000.00", "-8600.00"},
             true,
             150},
            {"电视台活动部",
             {"305500.00", "200000.00", "105500.00", "200000.00", "105500.00", "70300.00"},
             true,
             190},
            {"旅游集团", {"88000.00", "88000.00", "0.00", "88000.00", "0.00", "21000.00"}, true, 420},
        },
        today);
    return seed;
}

// The summary's project counts are the tenant's projects established in the period asked for
// ("beginDate"/"endDate", days), counted from the same store the project list reads, so the dashboard
// and 项目立项 agree on every project the user creates or deletes.
ServiceReply withProjectCounts(ServiceReply reply, const ProjectRoutesState &projects, bool av,
                               const ServiceRequest &request)
{
    OrderedJson body;
    try {
        body = OrderedJson::parse(reply.body);
    } catch (const std::exception &) {
        return reply;
    }
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object()) {
        return reply;
    }
    const auto day = [](const std::string &moment) {
        return moment.substr(0, std::min<std::size_t>(moment.size(), 10));
    };
    const std::string begin = day(request.queryValue("beginDate").value_or(std::string()));
    const std::string end = day(request.queryValue("endDate").value_or(std::string()));
    long long all = 0;
    std::map<std::string, long long> byStatus;
    for (const OrderedJson &project : projects.projects(av)) {
        const std::string established = day(RouteFields::fieldText(project, "establishDate"));
        if ((!begin.empty() && established < begin) || (!end.empty() && established > end)) {
            continue;
        }
        ++all;
        ++byStatus[RouteFields::fieldText(project, "projectStatus")];
    }
    OrderedJson &data = body["data"];
    data["projectCount"] = all;
    data["processingProjectCount"] = byStatus["processing"];
    data["settledProjectCount"] = byStatus["settled"];
    data["closedProjectCount"] = byStatus["closed"];
    return ServiceReply(body, reply.status);
}

// The av tenant's customer ranking over its projects as the project list holds them: one row per
// client (a peer company's projects under the peer's name) with the sums of the project amounts and
// profits, invoiced and received by the projects' invoice and receipt states, dated by the client's
// latest establishment.
std::vector<OrderedJson> customersOfProjects(const std::vector<OrderedJson> &projects)
{
    struct Sums
    {
        long long project = 0;
        long long issued = 0;
        long long received = 0;
        long long profit = 0;
        std::string latest;
    };
    std::vector<std::string> order;
    std::map<std::string, Sums> byClient;
    for (const OrderedJson &project : projects) {
        std::string client = RouteFields::fieldText(project, "peerName");
        if (client.empty()) {
            client = RouteFields::fieldText(project, "clientName");
        }
        if (client.empty()) {
            continue;
        }
        if (!byClient.count(client)) {
            order.push_back(client);
        }
        Sums &sums = byClient[client];
        const long long amount =
            RouteFields::centsOf(RouteFields::fieldText(project, "initialProjectAmount"));
        const std::string invoice = RouteFields::fieldText(project, "invoiceStatus");
        sums.project += amount;
        sums.issued += invoice == "issued" || invoice == "all_issued" ? amount : 0;
        sums.received += RouteFields::fieldText(project, "receiptStatus") == "all_received" ? amount : 0;
        sums.profit += RouteFields::centsOf(RouteFields::fieldText(project, "profitAmount"));
        sums.latest = std::max(sums.latest, RouteFields::fieldText(project, "establishDate").substr(0, 10));
    }
    std::vector<OrderedJson> rows;
    for (const std::string &client : order) {
        const Sums &sums = byClient[client];
        rows.push_back(customerRankRow(
            client,
            {RouteFields::centsText(sums.project), RouteFields::centsText(sums.issued),
             RouteFields::centsText(sums.project - sums.issued), RouteFields::centsText(sums.received),
             RouteFields::centsText(sums.project - sums.received), RouteFields::centsText(sums.profit)},
            true, sums.latest));
    }
    return rows;
}

// The business dashboard and the customer ranking of both demo tenants, under one "智慧中台" menu
// section (the av tenant's menu names the av pages); the fee labels are the tenant dictionary's.
const DemoRouteRegistration dashboardRoutesRegistration("dashboards", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        seed.avComponents["erp/dashboard/index"] = "av/dashboard/index";
        seed.avComponents["erp/dashboard/customer/index"] = "av/dashboard/customer/index";
        seed.routers.push_back(demoMenuSection(
            "/insight", "智慧中台",
            OrderedJson::array({demoMenu("business", "经营数据", "erp/dashboard/index"),
                                demoMenu("customer", "客户排名", "erp/dashboard/customer/index")})));
    });
    auto state = installDashboardRoutes(context.service, seedOf(QDate::currentDate()), context.prefix);
    const std::shared_ptr<const DemoShared> shared = context.shared;
    for (const bool av : {false, true}) {
        const std::string path = av ? "/av/dashboard/summary" : "/erp/dashboard/summary";
        context.service.on("GET", context.prefix + path,
                           [state, shared, av, path](const ServiceRequest &request) -> ServiceReply {
                               ServiceReply reply = state->answer(request, path);
                               return shared->projects ? withProjectCounts(std::move(reply),
                                                                           *shared->projects, av, request)
                                                       : reply;
                           });
    }
    // The av ranking names the av tenant's clients as its projects stand.
    const std::string ranking = "/av/dashboard/customer-rank/list";
    context.service.on(
        "GET", context.prefix + ranking, [state, shared, ranking](const ServiceRequest &request) {
            if (shared->projects) {
                std::vector<OrderedJson> customers = customersOfProjects(shared->projects->projects(true));
                state->change(
                    [&customers](DashboardSeed &seed) { seed.av.customers = std::move(customers); });
            }
            return state->answer(request, ranking);
        });
});

} // namespace
