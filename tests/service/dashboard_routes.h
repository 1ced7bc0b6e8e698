#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// What the business dashboard and customer ranking routes of one domain answer. Values are JSON as
// it is sent, so a test can seed any shape (counts as texts, amounts as numbers, a "data" that is no
// list) besides the ordinary ones.
struct DashboardDomainSeed
{
    // "…/dashboard/summary": the "data" of every answer.
    nlohmann::ordered_json summary = nlohmann::ordered_json::object();
    // "…/dashboard/customer-rank/list": the customers, each a row object. A row may carry "_date"
    // ("yyyy-MM-dd", its projects' establishment day): a request with "beginDate"/"endDate" then
    // leaves out rows outside the range, and "_date" itself is never sent. The answer is sorted by
    // "sortField" ("descending" unless "sortOrder" is "ascending", a missing amount last) and numbered
    // by "rankNo" from 1.
    std::vector<nlohmann::ordered_json> customers;
    // The summary of the period asked for ("beginDate"/"endDate"), from the customers of that period,
    // so that its figures add up as the service's do: receivables, invoiced, received and profit are
    // the customers' sums (not invoiced and not received too), the cost is receivables less profit,
    // the fee items are the seeded ones for the part of a year the period covers and the enterprise
    // expense is their sum, the enterprise profits are invoiced or received less cost and expense,
    // the payables come from the cost and the fees with a paid and an unpaid part, and the project
    // counts three per customer. Keys it does not compute stay as `summary` holds them.
    bool summaryOfPeriod = false;
};

struct DashboardSeed
{
    DashboardDomainSeed factory;
    DashboardDomainSeed av;
    // Whole bodies sent instead of a route's own answer, by method and path after the prefix, e.g.
    // "GET /av/dashboard/summary".
    std::map<std::string, nlohmann::ordered_json> replies;
};

// The dashboard routes of both domains over one seed. Every member locks; handlers run on the
// service's threads.
class DashboardRoutesState final
{
public:
    explicit DashboardRoutesState(DashboardSeed seed = {});

    DashboardSeed seed() const;
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }

    ServiceReply answer(const ServiceRequest &request, const std::string &path);

private:
    mutable std::mutex m_mutex;
    DashboardSeed m_seed;
};

// Installs GET "/erp/dashboard/summary", "/av/dashboard/summary", "/erp/dashboard/customer-rank/list"
// and "/av/dashboard/customer-rank/list" at the prefix, answered from a new state.
std::shared_ptr<DashboardRoutesState> installDashboardRoutes(LocalService &service, DashboardSeed seed = {},
                                                             const std::string &prefix = {});

// A summary "data" with every count and amount: counts as integers, the fifteen amounts as texts with
// two decimals from the given base (each a different multiple of it), "unissuedAmountExact" true, no
// fee items.
nlohmann::ordered_json dashboardSummary(long long projects, const std::string &base = "10000.00");
// A ranking row: the name, the six amounts as texts in their order (project, issued, unissued,
// received, unreceived, profit), "unissuedAmountExact", "unissuedAmbiguousInvoiceCount" 0, and "_date"
// when one is given.
nlohmann::ordered_json customerRankRow(const std::string &clientName, const std::vector<std::string> &amounts,
                                       bool unissuedExact = true, const std::string &date = {});
