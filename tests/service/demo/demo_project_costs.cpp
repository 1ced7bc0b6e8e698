/*
 * Reckons what each project of a tenant has cost from the approved records of the other demo
 * modules, and writes the figures onto project records. demoProjectCosts reads each module's
 * store, turns approved records into cost lines and files them by project id and cost type.
 * putDemoProjectFigures then sums those lines, or takes the approved settlement's figures where
 * the project has one. The costs are a snapshot: they do not follow later changes to the stores,
 * so they have to be reckoned again for each answer.
 */
#include "demo_project_costs.h"

#include "demo_routes.h"

#include "service/cost_entry_routes.h"
#include "service/expense_apply_routes.h"
#include "service/labor_report_routes.h"
#include "service/material_issue_routes.h"
#include "service/project_payment_routes.h"
#include "service/route_fields.h"
#include "service/settlement_routes.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

// A line of a project's cost detail: an approved record of another module, by its own id, bill,
// title, who made it, its day and amount.
OrderedJson projectCostLine(const std::string &costType, const OrderedJson &record, const char *idKey,
                            const std::string &billNo, const std::string &title, const std::string &by,
                            const char *dayKey, const std::string &amount)
{
    // The id is used twice: as a number for the shared line builder, where atoll gives 0 for text
    // that does not start with a number, and as text under "sourceId".
    const std::string id = RouteFields::fieldText(record, idKey);
    OrderedJson line = settlementCostLine(costType, std::atoll(id.c_str()), title, amount, by, "approved");
    line["sourceId"] = id;
    // A default-built JSON value is null, so a record without a bill number shows null here and
    // not an empty string.
    line["sourceBillNo"] = billNo.empty() ? OrderedJson() : OrderedJson(billNo);
    line["sourceDate"] = RouteFields::fieldText(record, dayKey);
    line["remark"] = record.contains("remark") ? record["remark"] : OrderedJson();
    return line;
}

// The gate for all five sources: only the exact status "approved" counts towards a cost.
bool isApproved(const OrderedJson &record)
{
    return RouteFields::fieldText(record, "approveStatus") == "approved";
}

// Who worked on a report: the first person's name, with the count when there are more.
std::string laborTitleOf(const OrderedJson &report)
{
    // The default covers a missing key; the check below also covers a null or other non-array
    // value, and both end in the general title.
    const OrderedJson items = report.value("items", OrderedJson::array());
    if (!items.is_array() || items.empty()) {
        return "用工核算";
    }
    const std::string first = RouteFields::fieldText(items.front(), "userName");
    // With three people the title is the first name followed by "等 3 人"; a single person stands
    // alone.
    return items.size() == 1 ? first : first + "等 " + std::to_string(items.size()) + " 人";
}

} // namespace

// Looks up with find because the method is const and must not create entries for unknown projects
// or types. Lines may be negative: an outbound of 500.00 and a return of 120.00 give 380.00.
std::string DemoProjectCosts::figure(const std::string &projectId, const std::string &costType) const
{
    RouteFields::ExactAmountSum sum;
    const auto project = lines.find(projectId);
    if (project != lines.end()) {
        const auto kind = project->second.find(costType);
        if (kind != project->second.end()) {
            for (const OrderedJson &line : kind->second) {
                sum.add(line["amount"]);
            }
        }
    }
    return sum.text();
}

// The first of each pair is the key the lines are filed under, the second the field of the project
// record. The first must match the type given to add in demoProjectCosts, or the figure stays at
// zero; a new cost type needs an entry here as well as its lines there.
const std::vector<std::pair<std::string, std::string>> &demoProjectCostFigures()
{
    static const std::vector<std::pair<std::string, std::string>> figures = {
        {"labor", "laborCost"},
        {"material", "materialCost"},
        {"payment", "paymentAmount"},
        {"reimbursement", "reimbursementAmount"},
        {"cost_entry", "costEntryAmount"}};
    return figures;
}

// A module whose store is not set in shared is skipped, so its cost type simply has no lines and
// sums to zero.
DemoProjectCosts demoProjectCosts(const DemoShared &shared, bool av)
{
    DemoProjectCosts costs;
    // Creates the project's and the type's entry on first use. The type is passed here and again
    // to projectCostLine, and the two have to agree.
    const auto add = [&costs](const OrderedJson &record, const std::string &costType, OrderedJson line) {
        costs.lines[RouteFields::fieldText(record, "projectId")][costType].push_back(std::move(line));
    };
    if (shared.laborReports) {
        // Held in a named local so that the records outlive the loop that walks them; the blocks
        // below do the same.
        const LaborReportRoutesSeed stored = shared.laborReports->seed();
        for (const OrderedJson &report : stored.domain(av)) {
            if (isApproved(report)) {
                add(report, "labor",
                    projectCostLine("labor", report, "reportId", RouteFields::fieldText(report, "billNo"),
                                    laborTitleOf(report), RouteFields::fieldText(report, "createByName"),
                                    "reportDate", RouteFields::fieldText(report, "totalSalaryAmount")));
            }
        }
    }
    if (shared.materialIssues) {
        const MaterialIssueRoutesSeed stored = shared.materialIssues->seed();
        for (const OrderedJson &issue : stored.domain(av).applications) {
            if (!isApproved(issue)) {
                continue;
            }
            // What goes back to the warehouse is no longer the project's cost.
            const bool returned = RouteFields::fieldText(issue, "operationType") == "inbound";
            // Run through the exact sum to bring the stored amount into the form the comparison
            // with "0.00" relies on.
            RouteFields::ExactAmountSum amount;
            amount.add(issue.value("totalAmount", OrderedJson()));
            std::string text = amount.text();
            // The sign is put on as text, so a return of 120.50 becomes "-120.50", while a zero
            // return stays "0.00" and not "-0.00". This relies on the stored amount having no sign
            // of its own.
            if (returned && text != "0.00") {
                text = "-" + text;
            }
            add(issue, "material",
                projectCostLine("material", issue, "issueId", RouteFields::fieldText(issue, "billNo"),
                                std::string(returned ? "退库 " : "出库 ") +
                                    RouteFields::fieldText(issue, "billNo"),
                                RouteFields::fieldText(issue, "createByName"), "createTime", text));
        }
    }
    if (shared.projectPayments) {
        const ProjectPaymentRoutesSeed stored = shared.projectPayments->seed();
        for (const OrderedJson &payment : av ? stored.avPayments : stored.payments) {
            if (isApproved(payment)) {
                add(payment, "payment",
                    projectCostLine("payment", payment, "paymentId",
                                    RouteFields::fieldText(payment, "billNo"),
                                    "付款给" + RouteFields::fieldText(payment, "payeeName"),
                                    RouteFields::fieldText(payment, "createByName"), "submitDate",
                                    RouteFields::fieldText(payment, "paymentAmount")));
            }
        }
    }
    if (shared.expenses) {
        const ExpenseApplyRoutesSeed stored = shared.expenses->seed();
        for (const OrderedJson &record : (av ? stored.av : stored.factory).records) {
            if (isApproved(record)) {
                // The person reimbursed serves both in the title and as the one who made the
                // record, unlike the other sources, which take "createByName".
                const std::string person = RouteFields::fieldText(record, "reimbursementUserName");
                add(record, "reimbursement",
                    projectCostLine("reimbursement", record, "reimbursementId",
                                    RouteFields::fieldText(record, "billNo"), person + "的报销", person,
                                    "reimbursementDate",
                                    RouteFields::fieldText(record, "reimbursementAmount")));
            }
        }
    }
    if (shared.costEntries) {
        const CostEntryRoutesSeed stored = shared.costEntries->seed(av);
        for (const OrderedJson &entry : stored.entries) {
            if (isApproved(entry) && RouteFields::fieldText(entry, "entryType") == "project_payment") {
                // Cost entries pass an empty bill number, so their "sourceBillNo" is null, and the
                // cost type's name is the title.
                add(entry, "cost_entry",
                    projectCostLine("cost_entry", entry, "costEntryId", std::string(),
                                    RouteFields::fieldText(entry, "costTypeName"),
                                    RouteFields::fieldText(entry, "createByName"), "costDate",
                                    RouteFields::fieldText(entry, "costAmount")));
            }
        }
    }
    return costs;
}

DemoProjectCosts demoSettledProjectCosts(const DemoShared &shared, bool av)
{
    DemoProjectCosts costs = demoProjectCosts(shared, av);
    // The lines stay filled for settled projects too; which of the two counts is decided in
    // putDemoProjectFigures. Without a settlement store every project is reckoned from its lines.
    if (shared.settlements) {
        costs.settled = shared.settlements->approvedFigures(av);
    }
    return costs;
}

void putDemoProjectFigures(const DemoProjectCosts &costs, OrderedJson &project)
{
    const std::string id = RouteFields::fieldText(project, "projectId");
    // A settlement replaces the whole set of figures, and the return below keeps the reckoned ones
    // from overwriting it. A figure the settlement lacks becomes "0.00".
    if (const auto settled = costs.settled.find(id); settled != costs.settled.end()) {
        for (const auto &[costType, key] : demoProjectCostFigures()) {
            project[key] = settled->second.value(key, OrderedJson("0.00"));
        }
        // "finalReceivableAmount" is overwritten only on this path; the reckoned path below just
        // reads it.
        for (const char *key : {"finalReceivableAmount", "totalCostAmount", "profitAmount"}) {
            project[key] = settled->second.value(key, OrderedJson("0.00"));
        }
        return;
    }
    // The total adds the same texts that are shown, so the five figures on the record always add
    // up to it.
    RouteFields::ExactAmountSum total;
    for (const auto &[costType, key] : demoProjectCostFigures()) {
        const std::string figure = costs.figure(id, costType);
        project[key] = figure;
        total.add(figure);
    }
    project["totalCostAmount"] = total.text();
    RouteFields::ExactAmountSum profit;
    profit.add(project.value("finalReceivableAmount", OrderedJson()));
    const std::string cost = total.text();
    // Subtracts by adding the cost with its sign turned: a receivable of 1000.00 and a cost of
    // 380.00 add "-380.00" and leave 620.00. When returns outweigh the other costs the total is
    // already negative, say "-120.00", and dropping its minus adds 120.00 to the profit instead of
    // producing a double sign.
    profit.add(cost.rfind('-', 0) == 0 ? cost.substr(1) : "-" + cost);
    project["profitAmount"] = profit.text();
}
