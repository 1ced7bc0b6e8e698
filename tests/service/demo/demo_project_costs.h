#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

struct DemoShared;

// What a tenant's approved records cost each of its projects, as the service reckons a project's
// figures: by project id, the lines of each cost type ("labor", "material", "payment",
// "reimbursement", "cost_entry") as a settlement's cost detail lists them, one line per record.
struct DemoProjectCosts
{
    std::map<std::string, std::map<std::string, std::vector<nlohmann::ordered_json>>> lines;
    // By project id, the figures of the project's approved settlement (demoSettledProjectCosts), which
    // stand for the project once it is settled.
    std::map<std::string, nlohmann::ordered_json> settled;

    // The sum of the project's lines of the type, "0.00" when it has none.
    std::string figure(const std::string &projectId, const std::string &costType) const;
};

// Reckoned from the tenant's records as they stand: approved labour reports (their wages), approved
// material issues (an outbound at its stored amount, a warehouse-in returning material less), and
// approved project payments, reimbursements and cost entries of the project type.
DemoProjectCosts demoProjectCosts(const DemoShared &shared, bool av);
// The same with the figures of the tenant's approved settlements, as 项目立项 and the dashboards show
// them. Not for the settlement module itself, whose store it reads.
DemoProjectCosts demoSettledProjectCosts(const DemoShared &shared, bool av);

// The project's record with its reckoned figures over the stored ones: "laborCost", "materialCost",
// "paymentAmount", "reimbursementAmount", "costEntryAmount", their sum "totalCostAmount" and
// "profitAmount", the project's "finalReceivableAmount" less that sum. A settled project takes its
// approved settlement's figures instead: its kinds, 最终应收, 总成本 (other and allocated costs
// included) and 利润, so 项目立项 and 项目结算 agree.
void putDemoProjectFigures(const DemoProjectCosts &costs, nlohmann::ordered_json &project);

// The figure key of each cost type, in the order the totals add them.
const std::vector<std::pair<std::string, std::string>> &demoProjectCostFigures();
