#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the inventory routes answer from. Rows are JSON as sent, so a test can seed any shape (a number
// where a text belongs, a row that is no object) besides the ordinary ones.
struct InventorySeed
{
    // The stock ledger, newest first: "ledgerId", "materialName", "operationType", "approveStatus",
    // "createTime", the numbers and snapshots, "flowInstanceId" once a row entered a workflow.
    std::vector<nlohmann::ordered_json> ledgers;
    // The stock of each material.
    std::vector<nlohmann::ordered_json> summaries;
    // The materials the stock entry form may choose, with their "status".
    std::vector<nlohmann::ordered_json> materials;
    // When set, where the options are read from at each request instead (the demo's material
    // standards, which their own page changes).
    std::function<std::vector<nlohmann::ordered_json>()> materialSource;
    // Whole bodies sent instead of a route's own answer, by method and path after the prefix, e.g.
    // "GET /erp/purchase/inventory/list" or "GET /erp/purchase/inventory/7301".
    std::map<std::string, nlohmann::ordered_json> replies;
    // The time a stock entry, consumption, adjustment or clearing is stamped with (the moment of the
    // request when empty), the next ledger id, and who every movement is recorded for.
    std::string now = "2026-12-10 10:00:00";
    long long nextLedgerId = 9000;
    std::string userName = "演示管理员";
    std::string userId = "1";
    // Whether a stock entry or consumption is booked at once: recorded approved, the material's stock
    // moved (a consumption beyond the stock refused with "库存不足"). Otherwise it waits unsubmitted and
    // moves nothing.
    bool booksMovements = false;
};

// Which family of routes a state answers: "/erp/…" or their "/av/…" twins.
enum class InventoryRouteDomain
{
    factory,
    av
};

// One domain's inventory: the ledger and summary pages, a ledger row, the material options and the
// stock entry or consumption, over one seed; the av domain adds the stock adjustment and clearing and
// the project in/out dashboard, worked out from the same ledger. Every member locks; handlers run on
// the service's threads.
class InventoryRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit InventoryRouteState(InventorySeed seed = {},
                                 InventoryRouteDomain domain = InventoryRouteDomain::factory);

    InventoryRouteDomain domain() const { return m_domain; }

    InventorySeed seed() const;
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }

    // The decoded parameters of the page reads, oldest first.
    std::vector<ServiceFields> ledgerQueries() const;
    std::vector<ServiceFields> summaryQueries() const;
    // The bodies of the entries and consumptions received, oldest first.
    std::vector<OrderedJson> submitted() const;
    // The bodies of the adjustments and clearings received (seeded replies included), oldest first,
    // each with "action" "adjust" or "clear" added.
    std::vector<OrderedJson> stockActions() const;

    // "materialName" contained, "operationType" and "approveStatus" equal when sent (an empty one
    // matches every row), "params[beginTime]"/"params[endTime]" bounding "createTime", sorted by
    // "orderByColumn"/"isAsc" (the four numbers as numbers, ties in stored order), paged by
    // "pageNum"/"pageSize": {"code","msg","rows","total"}.
    ServiceReply ledgerPage(const ServiceRequest &request);
    // "materialName" contained, paged.
    ServiceReply summaryPage(const ServiceRequest &request);
    // The row whose "ledgerId" text is the id as "data"; code 500 "库存流水不存在" for another.
    ServiceReply ledger(const std::string &id);
    // The materials whose "status" is the query's (all without one), paged by "pageNum"/"pageSize",
    // as "data".
    ServiceReply materialOptions(const ServiceRequest &request);
    // Keeps the body and stores it first in the ledger as a whole row of the ledger's keys and types
    // (the numbers as two-place texts, the stock after the movement, the user and the stamp): not yet
    // submitted for approval, or booked as the seed says.
    ServiceReply submit(const ServiceRequest &request);
    // The material's stock row ("currentStock", "safeStock", ...) as the summary holds it now.
    std::optional<OrderedJson> stockOf(const std::string &materialId) const;
    // What the project holds by the ledger: per material, in the order it was first issued, its
    // approved outbound movements less its approved inbound ones, where that is above zero, as
    // {"materialId","materialName","unitName","quantity","unitPrice"} (the quantity a number, the
    // price the latest issue's).
    std::vector<OrderedJson> projectHoldings(const std::string &projectId) const;
    // Books an approved material issue: each line's material (found by "materialId", else by
    // "materialName") moves by the line's quantity, out for an "outbound" issue and in for another,
    // recorded first in the ledger as an approved movement of the issue's project, bill and applicant. All or
    // nothing: when an outbound line's material is held in no stock or in less than the issue takes,
    // nothing moves and the answer is "库存不足". An inbound line of a material without stock moves
    // nothing.
    std::optional<std::string> bookIssue(const OrderedJson &issue);
    // The material's stock set to "targetStock" (clearing: to 0): the difference recorded first in the
    // ledger as an approved entry or consumption at the stock's unit price, the summary's stock,
    // amount and status changed. Code 500 "物料不存在" for a material without stock, "库存未变化" when
    // the target is the stock.
    ServiceReply adjust(const ServiceRequest &request, bool clear);
    // The dashboard over the ledger rows with a project, under "projectName", "clientName",
    // "projectManagerName", "materialName" (contained), "operationType" and the "params[…]" range:
    // one row per project, latest movement first, paged; the totals of every project; and one
    // project's rows as "data".
    ServiceReply dashboardList(const ServiceRequest &request);
    ServiceReply dashboardSummary(const ServiceRequest &request);
    ServiceReply dashboardLedgers(const ServiceRequest &request, const std::string &projectId);

    // The seeded whole body for the request, if any; records a page read or a submit first.
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix);

private:
    // The ledger rows of a project the dashboard query selects, newest first; lock held.
    std::vector<OrderedJson> dashboardRows(const ServiceRequest &request) const;

    mutable std::mutex m_mutex;
    InventorySeed m_seed;
    InventoryRouteDomain m_domain;
    std::string m_base;
    std::vector<ServiceFields> m_ledgerQueries;
    std::vector<ServiceFields> m_summaryQueries;
    std::vector<OrderedJson> m_submitted;
    std::vector<OrderedJson> m_stockActions;
};

// GET "/erp/purchase/inventory/list", "/erp/purchase/inventory/summary", "/erp/purchase/inventory/*"
// (a ledger row), POST "/erp/purchase/inventory" and GET "/erp/selector/material/options" under the
// prefix. Install them after the workflow routes: they then answer the ledger rows the approval
// details read too, from the same seed.
std::shared_ptr<InventoryRouteState> installInventoryRoutes(LocalService &service, InventorySeed seed = {},
                                                            const std::string &prefix = {});
// Their av twins: "/av/purchase/inventory/list", "…/summary", "…/*", POST "…/save", "…/stock-adjust",
// "…/stock-clear", GET "/av/selector/material/options" and the dashboard's
// "/av/purchase/inventory/project-dashboard/list", "…/summary" and "…/<projectId>/ledgers".
std::shared_ptr<InventoryRouteState> installAvInventoryRoutes(LocalService &service, InventorySeed seed = {},
                                                              const std::string &prefix = {});

// A ledger of `count` rows, newest first, ids counting down from 7300 + count: entries and
// consumptions of three materials in every approval state, with and without a project snapshot and a
// workflow (every row but a draft has a "flowInstanceId" "i<ledgerId>"), created on days of 2026; the
// summaries of the three materials; five materials, one disabled.
InventorySeed sampleInventorySeed(int count = 23);

// The workflow histories of the seed's rows that entered a workflow, by ledger id, as the workflow
// routes' seed takes them: started by the applicant, then passed, returned or waiting by the row's
// approval state.
std::map<std::string, nlohmann::ordered_json> inventoryLedgerHistories(const InventorySeed &seed);
