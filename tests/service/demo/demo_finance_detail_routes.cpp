#include "demo_routes.h"
#include "demo_workers.h"

#include "service/finance_detail_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"

#include <QtCore/QDate>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The project of the tenant's list, as the items snapshot it.
OrderedJson withProject(OrderedJson item, std::size_t index, bool av)
{
    const OrderedJson project = demoProject(index, av);
    item["projectId"] = RouteFields::textOf(project["projectId"]);
    item["projectNameSnapshot"] = project["projectName"];
    item["clientNameSnapshot"] = project["clientName"];
    item["clientPrincipalSnapshot"] = project["clientPrincipal"];
    item["projectManagerNameSnapshot"] = project["projectManagerName"];
    return item;
}

// The workers a tenant paid wages: the members of its roster admitted once (those who left or were
// restricted since worked before), with the day they came and the day they left.
struct PaidWorker
{
    OrderedJson member;
    QDate from;
    QDate until;
};

std::vector<PaidWorker> paidWorkers(bool av)
{
    std::vector<PaidWorker> workers;
    for (const OrderedJson &member : demoWorkerMembers(av)) {
        const std::string status = RouteFields::fieldText(member, "auditStatus");
        if (status == "pending" || status == "rejected" ||
            member.value("normalUnitPrice", OrderedJson()).is_null()) {
            continue;
        }
        const auto dayOf = [&member](const char *key) {
            const OrderedJson &value = member.value(key, OrderedJson());
            return value.is_string()
                       ? QDate::fromString(QString::fromStdString(value.get<std::string>().substr(0, 10)),
                                           QStringLiteral("yyyy-MM-dd"))
                       : QDate();
        };
        const QDate left = dayOf("leaveTime");
        workers.push_back({member, dayOf("createTime"), left.isValid() ? left : QDate(2026, 12, 18)});
    }
    return workers;
}

// Wage items of the year, each of a worker of the tenant's roster (工人档案) on a day the worker was
// there, at the worker's type, skill, employment and shift price: a day shift, some with overtime,
// every third one paid through an earlier batch. Overtime is paid at the line's own shift price, as a
// labour report prices it, so the wage is all the shifts at that price, to the cent.
std::vector<OrderedJson> demoWageItems(bool av, int count)
{
    static const char *scenes[] = {"worker_clock", "team_report", "temporary_dispatch", "factory_production",
                                   "site_install"};
    // Halves of a shift.
    static const int normalHalves[] = {2, 2, 1, 2};
    static const int overtimeHalves[] = {0, 1, 0, 2, 1};
    const std::vector<PaidWorker> workers = paidWorkers(av);
    std::vector<OrderedJson> items;
    for (int i = 0; i < count && !workers.empty(); ++i) {
        const PaidWorker &worker = workers[static_cast<std::size_t>(i) % workers.size()];
        const int month = 12 - (i * 11 / count);
        // Work is reported once done: December's days end before the 19th.
        const int dayOfMonth = month == 12 ? 18 - (i * 3) % 18 : 25 - (i * 3) % 24;
        QDate day(2026, month, dayOfMonth);
        // A day before the worker came or after the worker left is moved into the worker's time.
        if (day < worker.from) {
            day = std::min(worker.from.addDays(1 + (i * 3) % 20), worker.until);
        } else if (day > worker.until) {
            day = std::max(worker.until.addDays(-((i * 3) % 20)), worker.from);
        }
        const long long price =
            RouteFields::centsOf(RouteFields::fieldText(worker.member, "normalUnitPrice"));
        const int normal = normalHalves[i % 4];
        const int extra = overtimeHalves[i % 5];
        const long long salary = price * (normal + extra) / 2;
        const bool paid = i % 3 == 2;
        OrderedJson item = {
            {"itemId", std::to_string((av ? 86000 : 85000) + i)},
            {"userName", worker.member["workerNameSnapshot"]},
            {"reportDate", day.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " 08:00:00"},
            {"paymentStatus", paid ? "paid" : "unpaid"},
            {"paymentApplyId", paid ? OrderedJson(std::to_string(9000 + i / 3)) : OrderedJson()},
            {"workType", worker.member["workType"]},
            {"skillLevel", worker.member["skillLevel"]},
            {"employmentType", worker.member["employmentType"]},
            {"sceneType", scenes[(i / 3) % 5]},
            {"normalUnitPrice", RouteFields::centsText(price)},
            {"overtimeUnitPrice", RouteFields::centsText(price)},
            {"normalShiftCount", normal == 2 ? "1" : "0.5"},
            {"overtimeShiftCount", extra == 0 ? "0" : (extra == 1 ? "0.5" : "1")},
            {"salaryAmount", RouteFields::centsText(salary)},
        };
        items.push_back(withProject(std::move(item), static_cast<std::size_t>(i % 5), av));
    }
    return items;
}

// The wage and performance details of both tenants (工资明细, 绩效明细 under 财务管理), over several
// pages, paid and unpaid (the bonuses are the settlements', demo_finance_report_routes.cpp); their summaries
// are worked out from the same items, and the batch payment of details marks them paid
// (demo_financial_review_routes.cpp).
const DemoRouteRegistration financeDetailRoutesRegistration("finance_details", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        seed.avComponents["erp/finance/wage/index"] = "av/finance/wage/index";
        seed.avComponents["erp/finance/performance/index"] = "av/finance/performance/index";
        addDemoMenuEntries(
            seed.routers, "/finance", "财务",
            OrderedJson::array({demoMenu("wage", "工资明细", "erp/finance/wage/index"),
                                demoMenu("performance", "绩效明细", "erp/finance/performance/index")}));
    });
    FinanceDetailRoutesSeed seed;
    seed.factory.wageItems = demoWageItems(false, 26);
    seed.av.wageItems = demoWageItems(true, 18);
    // The project options are the tenant's own selector's, which serves the same projects.
    context.shared->financeDetails =
        installFinanceDetailRoutes(context.service, std::move(seed), context.prefix, false);
});

} // namespace
