#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the finance report routes hold.
struct FinanceReportRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // The performance bonus items of each domain, in the service's own order: {"bonusItemId",
    // "userId", "userName", "projectId", "projectNameSnapshot", "clientNameSnapshot",
    // "clientPrincipalSnapshot", "projectManagerNameSnapshot", "settlementDate", "bonusAmount",
    // "remark", "paymentStatus", "paymentApplyId"}.
    std::vector<OrderedJson> performance;
    std::vector<OrderedJson> avPerformance;
    // The project options of each domain ({"projectId", "projectName"}), answered only when the
    // routes install the selector.
    std::vector<OrderedJson> projects;
    std::vector<OrderedJson> avProjects;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (query left out).
    std::map<std::string, OrderedJson> replies;
};

struct FinanceReportRoutesOptions
{
    // Put before every path (the demo's "/prod-api").
    std::string prefix;
    // The project selector is read by other forms too; leave it to their routes when they are
    // installed on the same service.
    bool installProjectOptions = true;
};

// The finance reports of both domains over one store; changeable while the service runs.
class FinanceReportRoutesState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit FinanceReportRoutesState(FinanceReportRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    // The queries of the performance reads received, oldest first ("list?..." and "summary?...").
    std::vector<std::string> performanceReads() const;

    // "userId", "projectId" and "paymentStatus" equal; "beginDate"/"endDate" bounding the day of
    // "settlementDate"; sorted by "orderByColumn"/"isAsc" ("asc"/"desc"), else as stored; paged by
    // "pageNum"/"pageSize".
    ServiceReply performanceList(bool av, const ServiceRequest &request);
    // {"totalAmount": the exact sum of the filtered bonuses with two places, "count"}.
    ServiceReply performanceSummary(bool av, const ServiceRequest &request);
    ServiceReply projectOptions(bool av) const;
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    std::vector<OrderedJson> matching(bool av, const ServiceRequest &request) const;

    mutable std::mutex m_mutex;
    FinanceReportRoutesSeed m_seed;
    std::vector<std::string> m_reads;
};

// GET "/erp/finance/query/worker-performance/list" and "/summary" and their "/av/" twins; and, as
// the options say, "/erp/selector/project/options" and "/av/selector/project/options".
std::shared_ptr<FinanceReportRoutesState> installFinanceReportRoutes(LocalService &service,
                                                                     FinanceReportRoutesSeed seed = {},
                                                                     FinanceReportRoutesOptions options = {});
