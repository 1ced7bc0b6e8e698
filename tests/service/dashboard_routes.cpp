/*
 * Answers the summary and customer ranking requests of two dashboard domains from seeded JSON.
 * Each registered handler strips the prefix and calls the shared state, which looks for a whole
 * seeded reply first and only then works out an answer for the domain. The ranking and the period
 * summary filter the same customer rows by the same date rule, so their figures agree for a given
 * period. Both run under the lock taken by the state and read the seed by reference. The two
 * functions at the end build seed data with the keys these calculations read.
 */
#include "dashboard_routes.h"

#include "route_fields.h"
#include "service_reply.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>

namespace {

using OrderedJson = nlohmann::ordered_json;

// These paths are used twice, to register the routes and to tell them apart in answer(), so they
// are kept without the prefix.
const std::string erpSummary = "/erp/dashboard/summary";
const std::string avSummary = "/av/dashboard/summary";
const std::string erpRanking = "/erp/dashboard/customer-rank/list";
const std::string avRanking = "/av/dashboard/customer-rank/list";

// The order sets the generated amounts: dashboardSummary() gives the first key 15 times the base
// and the last key the base itself.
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
// The position carries meaning. customerRankRow() fills these keys from its amounts by index, and
// periodSummary() unpacks its sums in the same order, so a reordering must be made in all three
// places.
const char *const rankKeys[] = {"projectAmount",  "issuedAmount",     "unissuedAmount",
                                "receivedAmount", "unreceivedAmount", "profitAmount"};

// Gives no value for a missing key, null, a boolean or text that does not start with a number, so
// that the ranking can tell "no amount" from 0.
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
        // strtod leaves end at the start when it read nothing. Text after a number is ignored, so
        // "12.50 x" gives 12.5.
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

// Days written as yyyy-MM-dd sort as text in date order, so no parsing is needed. Both bounds are
// included and an empty bound is open. A customer without a text "_date" belongs to every period.
bool inPeriod(const OrderedJson &customer, const std::string &begin, const std::string &end)
{
    const auto date = customer.is_object() ? customer.find("_date") : customer.end();
    if (date == customer.end() || !date->is_string()) {
        return true;
    }
    const std::string day = date->get<std::string>();
    return (begin.empty() || day >= begin) && (end.empty() || day <= end);
}

OrderedJson ranking(const DashboardDomainSeed &seed, const ServiceRequest &request)
{
    // A bound sent with a time must be cut to its day. Against "2026-03-01 00:00:00" the shorter
    // "2026-03-01" would compare as smaller, and the first day of the period would drop out.
    const std::string begin = dayOf(request.queryValue("beginDate").value_or(std::string()));
    const std::string end = dayOf(request.queryValue("endDate").value_or(std::string()));
    const std::string field = request.queryValue("sortField").value_or("projectAmount");
    const bool ascending = request.queryValue("sortOrder").value_or(std::string()) == "ascending";
    std::vector<OrderedJson> rows;
    for (const OrderedJson &customer : seed.customers) {
        if (!inPeriod(customer, begin, end)) {
            continue;
        }
        // Works on a copy, so removing "_date" and adding the rank leave the seed as it was.
        OrderedJson row = customer;
        if (row.is_object()) {
            row.erase("_date");
        }
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const OrderedJson &a, const OrderedJson &b) {
        const std::optional<double> left = a.is_object() ? numberOf(a, field) : std::nullopt;
        const std::optional<double> right = b.is_object() ? numberOf(b, field) : std::nullopt;
        // A row with an amount comes before one without, whichever direction is asked for. Two
        // rows without one count as equal and keep their seeded order.
        if (!left || !right) {
            return left.has_value() && !right.has_value();
        }
        // value_or, not *: an optimised GCC 12 takes the dereference for a read of an empty optional.
        const double x = left.value_or(0.0);
        const double y = right.value_or(0.0);
        return ascending ? x < y : x > y;
    });
    OrderedJson data = OrderedJson::array();
    long long rank = 1;
    for (OrderedJson &row : rows) {
        if (row.is_object()) {
            // Equal amounts still get successive numbers: 300, 300 and 100 are ranked 1, 2 and 3.
            // A row that is no object is sent as it is and uses up no number.
            row["rankNo"] = rank++;
        }
        data.push_back(std::move(row));
    }
    return ServiceBody::ok(std::move(data));
}

// A number is turned into its JSON text first, so numeric and text amounts take the same
// conversion. A missing key, or a row that is no object, adds 0 to a sum.
long long centsAt(const OrderedJson &row, const char *key)
{
    const auto it = row.is_object() ? row.find(key) : row.end();
    if (it == row.end()) {
        return 0;
    }
    return RouteFields::centsOf(it->is_string() ? it->get<std::string>() : it->dump());
}

// The days the period covers, at most a year; a year without a full range.
long long periodDays(const std::string &begin, const std::string &end)
{
    // Anything but three numbers joined by dashes gives no day number.
    const auto dayNumber = [](const std::string &day) -> std::optional<long long> {
        int year = 0;
        int month = 0;
        int date = 0;
        if (std::sscanf(day.c_str(), "%d-%d-%d", &year, &month, &date) != 3) {
            return std::nullopt;
        }
        // Days since a fixed origin (the civil-from-days inverse), so differences are exact.
        const int y = year - (month <= 2 ? 1 : 0);
        // Years are counted from March, so a leap day falls at the end of its year. An era is 400
        // years, which always have 146097 days; the 399 makes the division round down for negative
        // years.
        const long long era = (y >= 0 ? y : y - 399) / 400;
        const long long yoe = y - era * 400;
        // Gives the days before the month, counted from March: 0 for March, 155 / 5 = 31 for
        // April, 308 / 5 = 61 for May. The day of the month, less one, is added.
        const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + date - 1;
        const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe;
    };
    const std::optional<long long> first = dayNumber(begin);
    const std::optional<long long> last = dayNumber(end);
    if (!first || !last || *last < *first) {
        return 365;
    }
    // The extra 1 counts both end days: 2026-03-01 to 2026-03-31 is 30 + 1 = 31. The cap keeps a
    // fee share from exceeding its yearly amount, also in a leap year of 366 days.
    return std::min(365LL, *last - *first + 1);
}

// Starts from a copy of the seeded summary and overwrites the computed keys. Sums are kept in
// whole cents and turned into text only at the end, so no floating-point error can keep the totals
// from adding up.
OrderedJson periodSummary(const DashboardDomainSeed &seed, const ServiceRequest &request)
{
    const std::string begin = dayOf(request.queryValue("beginDate").value_or(std::string()));
    const std::string end = dayOf(request.queryValue("endDate").value_or(std::string()));
    long long sums[6] = {0, 0, 0, 0, 0, 0};
    long long customers = 0;
    for (const OrderedJson &customer : seed.customers) {
        if (!inPeriod(customer, begin, end)) {
            continue;
        }
        ++customers;
        for (std::size_t index = 0; index < 6; ++index) {
            sums[index] += centsAt(customer, rankKeys[index]);
        }
    }
    const auto [receivable, issued, unissued, received, unreceived, profit] =
        std::tuple{sums[0], sums[1], sums[2], sums[3], sums[4], sums[5]};
    const long long cost = receivable - profit;
    const long long days = periodDays(begin, end);
    OrderedJson data = seed.summary;
    OrderedJson fees = OrderedJson::array();
    long long expense = 0;
    for (const OrderedJson &item : seed.summary.value("adminExpenseItems", OrderedJson::array())) {
        // Multiplying before dividing keeps the precision: 3650000 cents over 31 days give 3650000
        // * 31 / 365 = 310000. A fraction of a cent is cut off in each item, and the expense adds
        // up the cut shares, so it equals the listed items exactly.
        const long long share = centsAt(item, "totalAmount") * days / 365;
        expense += share;
        OrderedJson fee = item;
        fee["totalAmount"] = RouteFields::centsText(share);
        fees.push_back(std::move(fee));
    }
    // Fixed fractions stand in for real payables. With a cost of 100001 and an expense of 50001
    // cents they are 40000 and 25000, together 65000, of which 39000 is paid. The unpaid part
    // below is the remainder, 26000, so paid and unpaid always add up to the total.
    const long long projectPayable = cost * 2 / 5;
    const long long purchasePayable = expense / 2;
    const long long payable = projectPayable + purchasePayable;
    const long long paid = payable * 3 / 5;
    const std::pair<const char *, long long> amounts[] = {
        {"totalReceivableAmount", receivable},
        {"totalCostAmount", cost},
        {"totalProfitAmount", profit},
        {"enterpriseExpenseAmount", expense},
        {"enterpriseInvoiceProfitAmount", issued - cost - expense},
        {"enterpriseReceiptProfitAmount", received - cost - expense},
        {"totalIssuedAmount", issued},
        {"totalReceivedAmount", received},
        {"totalUnreceivedAmount", unreceived},
        {"totalUnissuedAmount", unissued},
        {"projectPayableAmount", projectPayable},
        {"purchasePayableAmount", purchasePayable},
        {"totalPayableAmount", payable},
        {"totalPaidAmount", paid},
        {"totalUnpaidAmount", payable - paid}};
    for (const auto &[key, cents] : amounts) {
        // A figure the seed leaves out (an amount the service does not know exactly) stays out.
        if (seed.summary.contains(key)) {
            data[key] = RouteFields::centsText(cents);
        }
    }
    // The fee items and the project counts are written even when the seeded summary has no such
    // keys, unlike the amounts above.
    data["adminExpenseItems"] = std::move(fees);
    const long long projects = customers * 3;
    data["projectCount"] = projects;
    data["processingProjectCount"] = projects / 2;
    data["settledProjectCount"] = projects / 4;
    // Closed projects take what the two rounded-down counts leave, so the three add up. Five
    // customers give 15 projects: 7 in progress, 3 settled and 5 closed.
    data["closedProjectCount"] = projects - projects / 2 - projects / 4;
    return data;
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

// Expects the path without the prefix. The lock is held until the answer is built, because the
// helpers read the seed in place while change() may be called from another thread.
ServiceReply DashboardRoutesState::answer(const ServiceRequest &request, const std::string &path)
{
    std::lock_guard lock(m_mutex);
    // A seeded reply wins over the computed answer and is sent as it stands, without the usual
    // success envelope around it.
    if (const auto reply = m_seed.replies.find(request.method + " " + path); reply != m_seed.replies.end()) {
        return ServiceReply(reply->second);
    }
    if (path == erpSummary || path == avSummary) {
        const DashboardDomainSeed &domain = path == erpSummary ? m_seed.factory : m_seed.av;
        // Unless the domain asks for period figures, the dates in the request are ignored and the
        // seeded summary is sent.
        return ServiceBody::ok(domain.summaryOfPeriod ? periodSummary(domain, request) : domain.summary);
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
        // The handler takes the path from the request and not from the loop variable, which is
        // gone by the time a request arrives.
        service.on("GET", prefix + path, [state, prefix](const ServiceRequest &request) -> ServiceReply {
            return state->answer(request, request.path.substr(prefix.size()));
        });
    }
    return state;
}

// The amounts are plain multiples of the base and do not add up among themselves: receivables are
// 15 times, cost 14 times and profit 13 times the base. The project counts do add up, 10 projects
// giving 5, 2 and 3.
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
        // The factor drops by one per key, so the default base runs from "150000.00" down to
        // "10000.00". It starts at the number of keys; a longer key list needs a higher start, or
        // its last amounts reach zero.
        std::snprintf(text, sizeof text, "%.2f", unit * factor--);
        data[key] = text;
    }
    data["adminExpenseItems"] = OrderedJson::array();
    return data;
}

// Amounts missing at the end are filled with "0.00" and those past the sixth are ignored. An
// inexact row also reports one ambiguous invoice, so the flag and the count agree.
OrderedJson customerRankRow(const std::string &clientName, const std::vector<std::string> &amounts,
                            bool unissuedExact, const std::string &date)
{
    OrderedJson row{{"clientName", clientName},
                    {"unissuedAmountExact", unissuedExact},
                    {"unissuedAmbiguousInvoiceCount", unissuedExact ? 0 : 1}};
    for (std::size_t index = 0; index < 6; ++index) {
        row[rankKeys[index]] = index < amounts.size() ? OrderedJson(amounts[index]) : OrderedJson("0.00");
    }
    // The key is left out when no date is given, which makes the row count for every period.
    if (!date.empty()) {
        row["_date"] = date;
    }
    return row;
}
