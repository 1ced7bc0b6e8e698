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

    // The sum of the project's lines of the type, "0.00" when it has none.
    std::string figure(const std::string &projectId, const std::string &costType) const;
};

// Reckoned from the tenant's records as they stand: approved labour reports (their wages), approved
// material issues (an outbound at its stored amount, a warehouse-in returning material less), and
// approved project payments, reimbursements and cost entries of the project type.
DemoProjectCosts demoProjectCosts(const DemoShared &shared, bool av);

// The project's record with its reckoned figures over the stored ones: "laborCost", "materialCost",
// "paymentAmount", "reimbursementAmount", "costEntryAmount", their sum "totalCostAmount" and
// "profitAmount", the project's "finalReceivableAmount" less that sum.
void putDemoProjectFigures(const DemoProjectCosts &costs, nlohmann::ordered_json &project);

// The figure key of each cost type, in the order the totals add them.
const std::vector<std::pair<std::string, std::string>> &demoProjectCostFigures();
