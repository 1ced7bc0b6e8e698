#include "demo_project_costs.h"
#include "demo_routes.h"

#include "service/dashboard_routes.h"
#include "service/invoice_apply_routes.h"
#include "service/payable_routes.h"
#include "service/project_routes.h"
#include "service/receivable_routes.h"
#include "service/route_fields.h"

#include <QtCore/QDate>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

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

// Each av invoice counts with its first project, as the ranking counts it, so what is still to
// invoice is known exactly: the projects' receivable less what their approved invoices invoiced.
OrderedJson avSummary()
{
    return dashboardSummary(26, "9320.80");
}

// The figures the projects do not give (the enterprise's own expenses); the ranking and the money
// figures of a period come from the tenant's projects as the project list holds them.
DashboardSeed demoDashboardSeed()
{
    DashboardSeed seed;
    seed.factory.summary = factorySummary();
    seed.av.summary = avSummary();
    seed.factory.summaryOfPeriod = true;
    seed.av.summaryOfPeriod = true;
    return seed;
}

// The summary's project counts are the tenant's projects established in the period asked for
// ("beginDate"/"endDate", days), counted from the same store the project list reads, so the dashboard
// and 项目立项 agree on every project the user creates or deletes; its payables are the tenant's
// payable ledger's of the period by their business days (项目挂账 and 综合挂账 by their type, what was
// paid and what is still unpaid), as 挂账明细 lists them.
ServiceReply withProjectCounts(ServiceReply reply, const ProjectRoutesState &projects,
                               const PayableRouteState *ledger, bool av, const ServiceRequest &request)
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
    if (ledger) {
        long long projectPayable = 0;
        long long purchasePayable = 0;
        long long paid = 0;
        long long unpaid = 0;
        for (const OrderedJson &payable : ledger->seed().payables) {
            const std::string booked = day(RouteFields::fieldText(payable, "businessDate"));
            if ((!begin.empty() && booked < begin) || (!end.empty() && booked > end)) {
                continue;
            }
            const long long owed = RouteFields::centsOf(RouteFields::fieldText(payable, "paymentAmount"));
            (RouteFields::fieldText(payable, "payableType") == "project" ? projectPayable
                                                                         : purchasePayable) += owed;
            paid += RouteFields::centsOf(RouteFields::fieldText(payable, "paidAmount"));
            unpaid += RouteFields::centsOf(RouteFields::fieldText(payable, "unpaidAmount"));
        }
        data["projectPayableAmount"] = RouteFields::centsText(projectPayable);
        data["purchasePayableAmount"] = RouteFields::centsText(purchasePayable);
        data["totalPayableAmount"] = RouteFields::centsText(projectPayable + purchasePayable);
        data["totalPaidAmount"] = RouteFields::centsText(paid);
        data["totalUnpaidAmount"] = RouteFields::centsText(unpaid);
    }
    return ServiceReply(body, reply.status);
}

// What each project was invoiced (the tenant's approved invoices of it) and received (the receipts
// booked against those invoices on 应收看板), in cents, by project id; an invoice of several projects
// counts with its first.
using ProjectMoney = std::map<std::string, std::pair<long long, long long>>;

ProjectMoney invoicedAndReceived(const DemoShared &shared, bool av)
{
    ProjectMoney money;
    if (!shared.invoiceApplications) {
        return money;
    }
    const InvoiceApplyRoutesSeed invoices = shared.invoiceApplications->seed();
    const ReceivableRoutesSeed receipts =
        shared.receivables ? shared.receivables->seed() : ReceivableRoutesSeed();
    for (const OrderedJson &application : invoices.domain(av).applications) {
        const OrderedJson relations = application.value("relationItems", OrderedJson::array());
        if (RouteFields::fieldText(application, "approveStatus") != "approved" || !relations.is_array() ||
            relations.empty()) {
            continue;
        }
        auto &[invoiced, received] = money[RouteFields::fieldText(relations.front(), "projectId")];
        invoiced += RouteFields::centsOf(RouteFields::fieldText(application, "invoiceAmount"));
        const auto kept = receipts.domain(av).find(RouteFields::fieldText(application, "invoiceApplyId"));
        if (kept != receipts.domain(av).end()) {
            for (const OrderedJson &receipt : kept->second.records) {
                received += RouteFields::centsOf(RouteFields::fieldText(receipt, "receiptAmount"));
            }
        }
    }
    return money;
}

// A tenant's customer ranking over its projects as the project list holds them: one row per
// client (a peer company's projects under the peer's name) with the sums of the projects' amounts and
// profits, of what their approved invoices invoiced and what was received against those, dated by
// the client's latest establishment. What is still to invoice and to receive is the projects'
// amount less those, so 已开票 + 未开票 and 已回款 + 未回款 each make the projects' receivable.
std::vector<OrderedJson> customersOfProjects(const std::vector<OrderedJson> &projects,
                                             const ProjectMoney &money)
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
        // What the project is to receive once settled where it is known, else what it was established
        // at; its profit as stored, else that amount less its recorded cost. So a project's cost
        // (amount less profit) is never below zero.
        const std::string receivable = RouteFields::fieldText(project, "finalReceivableAmount");
        const long long amount = RouteFields::centsOf(
            receivable.empty() ? RouteFields::fieldText(project, "initialProjectAmount") : receivable);
        const std::string profit = RouteFields::fieldText(project, "profitAmount");
        sums.project += amount;
        if (const auto found = money.find(RouteFields::fieldText(project, "projectId"));
            found != money.end()) {
            sums.issued += found->second.first;
            sums.received += found->second.second;
        }
        sums.profit += profit.empty()
                           ? amount - RouteFields::centsOf(RouteFields::fieldText(project, "totalCostAmount"))
                           : RouteFields::centsOf(profit);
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
    auto state = installDashboardRoutes(context.service, demoDashboardSeed(), context.prefix);
    const std::shared_ptr<const DemoShared> shared = context.shared;
    // Each reply reckons with the projects as they stand: the ranking names the listed clients, the
    // period's money figures sum their projects and the counts are the listed projects'.
    const auto rankProjects = [state, shared](bool av) {
        if (shared->projects) {
            // The projects' profits as their list shows them, reckoned from the tenant's records.
            std::vector<OrderedJson> projects = shared->projects->projects(av);
            const DemoProjectCosts costs = demoSettledProjectCosts(*shared, av);
            for (OrderedJson &project : projects) {
                putDemoProjectFigures(costs, project);
            }
            std::vector<OrderedJson> customers =
                customersOfProjects(projects, invoicedAndReceived(*shared, av));
            state->change([&customers, av](DashboardSeed &seed) {
                (av ? seed.av : seed.factory).customers = std::move(customers);
            });
        }
    };
    for (const bool av : {false, true}) {
        const std::string path = av ? "/av/dashboard/summary" : "/erp/dashboard/summary";
        context.service.on(
            "GET", context.prefix + path,
            [state, shared, av, path, rankProjects](const ServiceRequest &request) -> ServiceReply {
                rankProjects(av);
                ServiceReply reply = state->answer(request, path);
                return shared->projects
                           ? withProjectCounts(std::move(reply), *shared->projects,
                                               (av ? shared->avPayables : shared->factoryPayables).get(), av,
                                               request)
                           : reply;
            });
        const std::string ranking =
            av ? "/av/dashboard/customer-rank/list" : "/erp/dashboard/customer-rank/list";
        context.service.on("GET", context.prefix + ranking,
                           [state, av, ranking, rankProjects](const ServiceRequest &request) {
                               rankProjects(av);
                               return state->answer(request, ranking);
                           });
    }
});

} // namespace
