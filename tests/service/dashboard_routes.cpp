#include "dashboard_routes.h"

#include "service_reply.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using OrderedJson = nlohmann::ordered_json;

const std::string erpSummary = "/erp/dashboard/summary";
const std::string avSummary = "/av/dashboard/summary";
const std::string erpRanking = "/erp/dashboard/customer-rank/list";
const std::string avRanking = "/av/dashboard/customer-rank/list";

const char *const amountKeys[] = {"totalReceivableAmount",
                                  "totalCostAmount",
                                  "totalProfitAmount",
                                  "enterpriseExpenseAmount",
                                  "enterpriseInvoiceProfitAmount",
                                  "enterpriseReceiptProfitAmount",
                                  "totalIssuedAmount",
                                  "totalReceivedAmount",
                                  "totalUnreceivedAmount",
                                  "totalUnissuedAmount",
                                  "projectPayableAmount",
                                  "purchasePayableAmount",
                                  "totalPayableAmount",
                                  "totalPaidAmount",
                                  "totalUnpaidAmount"};
const char *const rankKeys[] = {"projectAmount",  "issuedAmount",     "unissuedAmount",
                                "receivedAmount", "unreceivedAmount", "profitAmount"};

std::optional<double> numberOf(const OrderedJson &row, const std::string &key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) {
        return std::nullopt;
    }
    if (it->is_number()) {
        return it->get<double>();
    }
    if (it->is_string()) {
        char *end = nullptr;
        const std::string text = it->get<std::string>();
        const double value = std::strtod(text.c_str(), &end);
        if (end != text.c_str()) {
            return value;
        }
    }
    return std::nullopt;
}

// The day part of "yyyy-MM-dd HH:mm:ss".
std::string dayOf(const std::string &moment)
{
    return moment.substr(0, std::min<std::size_t>(moment.size(), 10));
}

OrderedJson ranking(const DashboardDomainSeed &seed, const ServiceRequest &request)
{
    const std::string begin = dayOf(request.queryValue("beginDate").value_or(std::string()));
    const std::string end = dayOf(request.queryValue("endDate").value_or(std::string()));
    const std::string field = request.queryValue("sortField").value_or("projectAmount");
    const bool ascending = request.queryValue("sortOrder").value_or(std::string()) == "ascending";
    std::vector<OrderedJson> rows;
    for (const OrderedJson &customer : seed.customers) {
        const auto date = customer.is_object() ? customer.find("_date") : customer.end();
        if (date != customer.end() && date->is_string()) {
            const std::string day = date->get<std::string>();
            if ((!begin.empty() && day < begin) || (!end.empty() && day > end)) {
                continue;
            }
        }
        OrderedJson row = customer;
        if (row.is_object()) {
            row.erase("_date");
        }
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const OrderedJson &a, const OrderedJson &b) {
        const std::optional<double> left = a.is_object() ? numberOf(a, field) : std::nullopt;
        const std::optional<double> right = b.is_object() ? numberOf(b, field) : std::nullopt;
        if (!left || !right) {
            return left.has_value() && !right.has_value();
        }
        return ascending ? *left < *right : *left > *right;
    });
    OrderedJson data = OrderedJson::array();
    long long rank = 1;
    for (OrderedJson &row : rows) {
        if (row.is_object()) {
            row["rankNo"] = rank++;
        }
        data.push_back(std::move(row));
    }
    return ServiceBody::ok(std::move(data));
}

} // namespace

DashboardRoutesState::DashboardRoutesState(DashboardSeed seed)
    : m_seed(std::move(seed))
{}

DashboardSeed DashboardRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

ServiceReply DashboardRoutesState::answer(const ServiceRequest &request, const std::string &path)
{
    std::lock_guard lock(m_mutex);
    if (const auto reply = m_seed.replies.find(request.method + " " + path); reply != m_seed.replies.end()) {
        return ServiceReply(reply->second);
    }
    if (path == erpSummary) {
        return ServiceBody::ok(m_seed.factory.summary);
    }
    if (path == avSummary) {
        return ServiceBody::ok(m_seed.av.summary);
    }
    if (path == erpRanking) {
        return ranking(m_seed.factory, request);
    }
    if (path == avRanking) {
        return ranking(m_seed.av, request);
    }
    return ServiceBody::envelope(404, "not found");
}

std::shared_ptr<DashboardRoutesState> installDashboardRoutes(LocalService &service, DashboardSeed seed,
                                                             const std::string &prefix)
{
    auto state = std::make_shared<DashboardRoutesState>(std::move(seed));
    for (const std::string &path : {erpSummary, avSummary, erpRanking, avRanking}) {
        service.on("GET", prefix + path, [state, prefix](const ServiceRequest &request) -> ServiceReply {
            return state->answer(request, request.path.substr(prefix.size()));
        });
    }
    return state;
}

OrderedJson dashboardSummary(long long projects, const std::string &base)
{
    OrderedJson data{{"projectCount", projects},
                     {"processingProjectCount", projects / 2},
                     {"settledProjectCount", projects / 4},
                     {"closedProjectCount", projects - projects / 2 - projects / 4},
                     {"unissuedAmbiguousInvoiceCount", 0},
                     {"unissuedAmountExact", true},
                     {"unissuedProjectDetailExact", true},
                     {"hasMultipleInvoiceIssuers", false},
                     {"invoiceIssuerSummaries", OrderedJson::array()}};
    const double unit = std::strtod(base.c_str(), nullptr);
    int factor = 15;
    for (const char *key : amountKeys) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", unit * factor--);
        data[key] = text;
    }
    data["adminExpenseItems"] = OrderedJson::array();
    return data;
}

OrderedJson customerRankRow(const std::string &clientName, const std::vector<std::string> &amounts,
                            bool unissuedExact, const std::string &date)
{
    OrderedJson row{{"clientName", clientName},
                    {"unissuedAmountExact", unissuedExact},
                    {"unissuedAmbiguousInvoiceCount", unissuedExact ? 0 : 1}};
    for (std::size_t index = 0; index < 6; ++index) {
        row[rankKeys[index]] = index < amounts.size() ? OrderedJson(amounts[index]) : OrderedJson("0.00");
    }
    if (!date.empty()) {
        row["_date"] = date;
    }
    return row;
}
