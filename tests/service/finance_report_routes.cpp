/*
 * Serves the performance bonus reports of both domains, as a list and a summary, along with the
 * project options. Both report reads go through matching, so the same query selects the same
 * records for the rows and for the total. The public reads take the mutex and matching relies on
 * it, while change() can alter the seed between requests. Each report read is also logged for
 * performanceReads.
 */
#include "finance_report_routes.h"

#include "route_fields.h"
#include "seeded_route.h"
#include "service_reply.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

// The day a bound names ("2026-01-01 00:00:00" gives "2026-01-01"); nothing for a blank one.
std::string dayOf(const std::string &bound)
{
    // Trimming comes first so that leading blanks do not use up the ten characters. A blank bound
    // becomes empty, which matching takes as no bound.
    return trimmed(bound).substr(0, 10);
}

// The key names both the query parameter and the record's field, so it only suits filters where
// the two are spelled alike.
bool equalOrUnasked(const OrderedJson &record, const char *key, const ServiceRequest &request)
{
    const std::string wanted = trimmed(queryText(request, key));
    return wanted.empty() || trimmed(fieldText(record, key)) == wanted;
}

} // namespace

FinanceReportRoutesState::FinanceReportRoutesState(FinanceReportRoutesSeed seed)
    : m_seed(std::move(seed))
{}

std::vector<std::string> FinanceReportRoutesState::performanceReads() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

// Needs m_mutex held by the caller and keeps the stored order. Days are compared as year-month-day
// text with both bounds included: "2026-01-31" as the end keeps a settlement stamped later that
// same day.
std::vector<OrderedJson> FinanceReportRoutesState::matching(bool av, const ServiceRequest &request) const
{
    const std::string begin = dayOf(queryText(request, "beginDate"));
    const std::string end = dayOf(queryText(request, "endDate"));
    std::vector<OrderedJson> rows;
    for (const OrderedJson &record : av ? m_seed.avPerformance : m_seed.performance) {
        const std::string day = fieldText(record, "settlementDate").substr(0, 10);
        if (equalOrUnasked(record, "userId", request) && equalOrUnasked(record, "projectId", request) &&
            equalOrUnasked(record, "paymentStatus", request) && (begin.empty() || day >= begin) &&
            (end.empty() || day <= end)) {
            rows.push_back(record);
        }
    }
    return rows;
}

ServiceReply FinanceReportRoutesState::performanceList(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    // Keeps the query as it was sent: a target ending in "list?userId=7&pageNum=1" is logged as
    // "list?userId=7&pageNum=1".
    m_reads.push_back("list?" + request.target.substr(request.target.find('?') + 1));
    std::vector<OrderedJson> rows = matching(av, request);
    // Sorting has to precede paging, or each page would only be ordered within itself.
    sortRowsAsAsked(rows, request);
    OrderedJson body = pagedRows(rows, request);
    body["code"] = 200;
    body["msg"] = "查询成功";
    return body;
}

ServiceReply FinanceReportRoutesState::performanceSummary(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    m_reads.push_back("summary?" + request.target.substr(request.target.find('?') + 1));
    ExactAmountSum total;
    const std::vector<OrderedJson> rows = matching(av, request);
    for (const OrderedJson &record : rows) {
        // A record without an amount adds a null value but still counts in "count", which covers
        // all matching records and not one page.
        total.add(record.contains("bonusAmount") ? record["bonusAmount"] : OrderedJson());
    }
    return ServiceBody::ok({{"totalAmount", total.text()}, {"count", rows.size()}}, "查询成功");
}

ServiceReply FinanceReportRoutesState::projectOptions(bool av) const
{
    std::lock_guard lock(m_mutex);
    return ServiceBody::ok(OrderedJson(av ? m_seed.avProjects : m_seed.projects), "查询成功");
}

std::optional<OrderedJson> FinanceReportRoutesState::replyFor(const ServiceRequest &request,
                                                              const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

std::shared_ptr<FinanceReportRoutesState> installFinanceReportRoutes(LocalService &service,
                                                                     FinanceReportRoutesSeed seed,
                                                                     FinanceReportRoutesOptions options)
{
    auto state = std::make_shared<FinanceReportRoutesState>(std::move(seed));
    // The prefix is handed over here, so the paths below are written without it.
    const SeededRouteInstaller route = seededRouteInstaller(service, state, options.prefix);
    for (const bool av : {false, true}) {
        const std::string root = av ? "/av" : "/erp";
        // The handlers share ownership of the state and capture av by value, so they stay valid
        // after this function returns.
        route("GET", root + "/finance/query/worker-performance/list",
              [state, av](const ServiceRequest &request) { return state->performanceList(av, request); });
        route("GET", root + "/finance/query/worker-performance/summary",
              [state, av](const ServiceRequest &request) { return state->performanceSummary(av, request); });
        if (options.installProjectOptions) {
            route("GET", root + "/selector/project/options",
                  [state, av](const ServiceRequest &) { return state->projectOptions(av); });
        }
    }
    return state;
}
