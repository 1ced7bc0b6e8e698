#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The wage and performance items of one tenant, as the finance detail lists send them.
struct FinanceDetailTenantSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // {"itemId", "userName", "reportDate", "projectId", "projectNameSnapshot", "clientNameSnapshot",
    // "clientPrincipalSnapshot", "projectManagerNameSnapshot", "paymentStatus", "paymentApplyId",
    // "workType", "skillLevel", "employmentType", "sceneType", "normalUnitPrice", "overtimeUnitPrice",
    // "normalShiftCount", "overtimeShiftCount", "salaryAmount"}, newest first.
    std::vector<OrderedJson> wageItems;
    // {"bonusItemId", "userName", "settlementDate", "projectId", "projectNameSnapshot", …,
    // "paymentStatus", "paymentApplyId", "remark", "bonusAmount"}; "userId" for the bonuses of a user
    // who reads their own (the personal performance).
    std::vector<OrderedJson> bonusItems;
    // The project selector's options {"projectId", "projectName"}; served only when not empty.
    std::vector<OrderedJson> projects;
};

struct FinanceDetailRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // The "/erp/" routes' items and the "/av/" routes' items.
    FinanceDetailTenantSeed factory;
    FinanceDetailTenantSeed av;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (query left out).
    std::map<std::string, OrderedJson> replies;
};

// The finance detail lists: filtered ("userName" and "projectNameSnapshot" as parts, "userId" exactly, the
// codes, "projectId" and "paymentStatus" exactly, "unpaid" also for an item without a status, "beginDate" and
// "endDate" on the item's day), sorted as asked and paged, with the summary of the filter worked out
// from the same items.
class FinanceDetailRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit FinanceDetailRouteState(FinanceDetailRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    FinanceDetailRoutesSeed seed() const;
    // Where the bonus items come from when another store grants them (the approved settlements'
    // bonus lines): read afresh before each request, each line keeping the payment state the items
    // already held for its "bonusItemId" (an item not listed by the source is dropped). Without it the
    // seed's items are the bonuses.
    using BonusSource = std::function<std::vector<OrderedJson>(bool av)>;
    void setBonusSource(BonusSource source);
    // The queries received by route ("wage/list", "wage/summary", "performance/list",
    // "performance/summary", "projects"), oldest first, both domains together.
    std::vector<std::vector<std::pair<std::string, std::string>>> queries(const std::string &route) const;

    // The payable items of a tenant as the batch payment routes hold them ({"sourceId",
    // "businessType" "wage" or "performance", "userName", "projectNameSnapshot", "amount",
    // "normalShiftCount", "overtimeShiftCount", "businessDate", "remark", "paid"}).
    std::vector<OrderedJson> payableDetails(bool av) const;
    // Marks the items paid, with the payment application that took them.
    void markPaid(bool av, const std::string &type, const std::vector<std::string> &ids);

    ServiceReply list(bool av, bool wage, const ServiceRequest &request);
    ServiceReply summary(bool av, bool wage, const ServiceRequest &request);
    ServiceReply projects(bool av, const ServiceRequest &request);
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    std::vector<OrderedJson> filtered(bool av, bool wage, const ServiceRequest &request) const;
    // The source's lines now, read outside the lock (the source reads another store); none without a
    // source.
    std::optional<std::array<std::vector<OrderedJson>, 2>> freshBonuses() const;
    // Under the lock: the seed's bonus items become the fresh lines with their payment states.
    void takeBonuses(const std::optional<std::array<std::vector<OrderedJson>, 2>> &fresh);
    void record(const std::string &route, const ServiceRequest &request);

    mutable std::mutex m_mutex;
    FinanceDetailRoutesSeed m_seed;
    std::map<std::string, std::vector<std::vector<std::pair<std::string, std::string>>>> m_queries;
    long long m_nextPayment = 9100;
    BonusSource m_bonusSource;
};

// Under the prefix, in both domains: GET "/erp/finance/query/worker-wage/list" and "/summary",
// "/erp/finance/query/worker-performance/list" and "/summary" and, with `projectOptions`,
// "/erp/selector/project/options" (the same under "/av/").
std::shared_ptr<FinanceDetailRouteState> installFinanceDetailRoutes(LocalService &service,
                                                                    FinanceDetailRoutesSeed seed = {},
                                                                    const std::string &prefix = {},
                                                                    bool projectOptions = true);
