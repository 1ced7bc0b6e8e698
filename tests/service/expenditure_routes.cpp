/*
 * Serves the expenditure board's list and summary, and on request its two option lists, from rows
 * held in memory. A handler picks the state for the request, returns a seeded whole reply if there
 * is one, and otherwise lets the state record the query and answer. Both reads go through
 * `filtered`, which gathers the current rows, drops those that fail a filter and sorts the rest;
 * the list then pages them while the summary adds them up. One mutex guards the seed and the
 * recorded queries, and the private helpers expect it to be held already.
 */
#include "expenditure_routes.h"

#include "payable_routes.h"
#include "route_fields.h"
#include "service_reply.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

const std::string expenditurePayableWord = "挂账付款";

// Keeps the day of a timestamp: "2024-05-01 08:30:00" becomes "2024-05-01", and a shorter text
// stays whole. Days written this way sort as plain text in calendar order.
std::string expenditureDateOf(const std::string &text)
{
    return text.substr(0, std::min<std::size_t>(10, text.size()));
}

// Both ends of both ranges are inclusive, and a blank bound sets no limit. Amounts are compared as
// decimal texts rather than through floating point.
bool expenditureWithinBounds(const OrderedJson &row, const ServiceRequest &request)
{
    const std::string amount = textOf(row.value("expenseAmount", OrderedJson()));
    const std::string lower = trimmed(queryText(request, "beginExpenseAmount"));
    const std::string upper = trimmed(queryText(request, "endExpenseAmount"));
    if (!lower.empty()) {
        const std::optional<int> order = compareDecimalTexts(amount, lower);
        // An amount that cannot be ordered against the bound fails the filter instead of slipping
        // through; an order of 0 passes.
        if (!order || *order < 0) {
            return false;
        }
    }
    if (!upper.empty()) {
        const std::optional<int> order = compareDecimalTexts(amount, upper);
        if (!order || *order > 0) {
            return false;
        }
    }
    const std::string date = expenditureDateOf(fieldText(row, "businessDate"));
    const std::string begin = queryText(request, "params[beginTime]");
    const std::string end = queryText(request, "params[endTime]");
    // The end is cut to its day as well, so "2024-05-31 00:00:00" still lets in a payment made
    // later on May 31.
    return (begin.empty() || date >= expenditureDateOf(begin)) &&
           (end.empty() || date <= expenditureDateOf(end));
}

// A row must pass every filter given, and a blank filter is skipped. Names match on a part of the
// text, coded fields only as a whole.
bool expenditureMatches(const OrderedJson &row, const ServiceRequest &request)
{
    for (const char *key : {"supplierName"}) {
        const std::string wanted = trimmed(queryText(request, key));
        if (!wanted.empty() && !contains(fieldText(row, key), wanted)) {
            return false;
        }
    }
    // The query parameter and the row field have different names here, so this filter cannot join
    // a loop that uses one key for both.
    const std::string project = trimmed(queryText(request, "projectNameSnapshot"));
    if (!project.empty() && !contains(fieldText(row, "projectNames"), project)) {
        return false;
    }
    for (const char *key : {"expenseType", "costType", "paymentMethod", "payableType", "invoiceStatus"}) {
        const std::string wanted = trimmed(queryText(request, key));
        if (!wanted.empty() && fieldText(row, key) != wanted) {
            return false;
        }
    }
    // "未付/审批中": what is not paid yet, awaiting approval or not.
    const std::string status = trimmed(queryText(request, "paymentStatus"));
    // Only "paid" counts as paid, so "unpaid" finds rows of whatever other status. A filter value
    // other than these two excludes nothing.
    const bool paid = fieldText(row, "paymentStatus") == "paid";
    if ((status == "paid" && !paid) || (status == "unpaid" && paid)) {
        return false;
    }
    return expenditureWithinBounds(row, request);
}

} // namespace

// An empty record key, payable type, method or invoice status becomes null, while the supplier and
// projects stay as given. The cost type starts as null and can be set on the returned row. The
// amount stays text, so no digits are lost before the totals are added.
OrderedJson ExpenditureRoutesSeed::row(const std::string &rowKey, const std::string &recordKey,
                                       const std::string &sourceType, const std::string &supplier,
                                       const std::string &expenseType, const std::string &payableType,
                                       const std::string &businessDate, const std::string &method,
                                       const std::string &projects, const std::string &invoiceStatus,
                                       const std::string &paymentStatus, const std::string &amount)
{
    return {{"rowKey", rowKey},
            {"recordKey", recordKey.empty() ? OrderedJson() : OrderedJson(recordKey)},
            {"sourceType", sourceType},
            {"invoiceEditable", true},
            {"supplierName", supplier},
            {"expenseType", expenseType},
            {"payableType", payableType.empty() ? OrderedJson() : OrderedJson(payableType)},
            {"costType", OrderedJson()},
            {"costTypeName", OrderedJson()},
            {"businessDate", businessDate},
            {"paymentMethod", method.empty() ? OrderedJson() : OrderedJson(method)},
            {"projectNames", projects},
            {"invoiceStatus", invoiceStatus.empty() ? OrderedJson() : OrderedJson(invoiceStatus)},
            {"paymentStatus", paymentStatus},
            {"expenseAmount", amount}};
}

ExpenditureRouteState::ExpenditureRouteState(ExpenditureRoutesSeed seed,
                                             std::shared_ptr<PayableRouteState> payables)
    : m_seed(std::move(seed))
    , m_payables(std::move(payables))
{}

ExpenditureRoutesSeed ExpenditureRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

// Returns a copy, and looks the route up without creating an entry, so a route not read yet gives
// an empty list.
std::vector<ServiceFields> ExpenditureRouteState::queries(const std::string &route) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_queries.find(route);
    return found == m_queries.end() ? std::vector<ServiceFields>() : found->second;
}

// Takes the lock and leaves the gathering to `currentRows`, which does not lock.
std::vector<OrderedJson> ExpenditureRouteState::rows() const
{
    std::lock_guard lock(m_mutex);
    return currentRows();
}

// Call with the mutex held; it is not recursive, so locking again here would hang. Requests
// answered by a seeded reply do not get this far and leave no record.
void ExpenditureRouteState::record(const std::string &route, const ServiceRequest &request)
{
    m_queries[route].push_back(request.query);
}

// Call with the mutex held. The result is a fresh copy, so the invoice statuses written below do
// not change the seed.
std::vector<OrderedJson> ExpenditureRouteState::currentRows() const
{
    std::vector<OrderedJson> rows = m_seed.rows;
    if (m_seed.keptElsewhere) {
        // Runs under this state's mutex, so the function must not call back into the same state,
        // for example through `rows` or `change`, or it would deadlock.
        for (OrderedJson &row : m_seed.keptElsewhere()) {
            rows.push_back(std::move(row));
        }
    }
    // Without payable routes the rows keep the invoice status they were seeded with.
    if (!m_payables) {
        return rows;
    }
    // The invoice status of a payable is the ledger's.
    for (OrderedJson &row : rows) {
        const std::string key = fieldText(row, "recordKey");
        if (key.empty()) {
            continue;
        }
        // A key the payable routes do not know leaves the row's own status in place; a known
        // payable without a status sets null.
        if (const std::optional<OrderedJson> payable = m_payables->payable(key)) {
            row["invoiceStatus"] = payable->value("invoiceStatus", OrderedJson());
        }
    }
    return rows;
}

// Filters before sorting, so only the rows that remain are ordered. They can be moved out because
// `currentRows` returned a copy.
std::vector<OrderedJson> ExpenditureRouteState::filtered(const ServiceRequest &request) const
{
    std::vector<OrderedJson> rows;
    for (OrderedJson &row : currentRows()) {
        if (expenditureMatches(row, request)) {
            rows.push_back(std::move(row));
        }
    }
    sortRowsAsAsked(rows, request);
    return rows;
}

// Adds each amount to several totals at once. An unpaid "挂账付款" row of type "project" paid by bank
// transfer counts in five: the overall, unpaid, payable, project payable and bank transfer totals.
OrderedJson ExpenditureRouteState::totalsOf(const std::vector<OrderedJson> &rows)
{
    std::map<std::string, ExactAmountSum> sums;
    // Fixes the order of the reply and makes sure that a total no row has reached still appears.
    const char *const keys[] = {
        "totalPayableAmount",         "paidAmount",         "unpaidAmount",
        "projectPaymentAmount",       "adminPaymentAmount", "payablePaymentAmount",
        "projectPayableAmount",       "adminPayableAmount", "wagePaymentAmount",
        "reimbursementPayableAmount", "cashPaymentAmount",  "bankTransferPaymentAmount"};
    for (const OrderedJson &row : rows) {
        const OrderedJson amount = row.value("expenseAmount", OrderedJson());
        const std::string type = fieldText(row, "expenseType");
        const std::string method = fieldText(row, "paymentMethod");
        sums["totalPayableAmount"].add(amount);
        // Each row lands in exactly one of the two, so paid and unpaid together make up the
        // overall total.
        sums[fieldText(row, "paymentStatus") == "paid" ? "paidAmount" : "unpaidAmount"].add(amount);
        if (type == "项目付款") {
            sums["projectPaymentAmount"].add(amount);
        } else if (type == "综合付款") {
            sums["adminPaymentAmount"].add(amount);
        } else if (type == "工资发放") {
            sums["wagePaymentAmount"].add(amount);
        } else if (type == "报销付款") {
            // The expense types exclude one another. A type not named in this chain still counts
            // in the overall, paid or unpaid, and method totals.
            sums["reimbursementPayableAmount"].add(amount);
        } else if (type == expenditurePayableWord) {
            sums["payablePaymentAmount"].add(amount);
            // The payable type is split further only for this expense type; with another or no
            // payable type the row stays in the payable total alone.
            const std::string payableType = fieldText(row, "payableType");
            if (payableType == "project") {
                sums["projectPayableAmount"].add(amount);
            } else if (payableType == "admin") {
                sums["adminPayableAmount"].add(amount);
            }
        }
        // Independent of the expense type, so a wage paid in cash counts in both the wage and the
        // cash total.
        if (method == "cash") {
            sums["cashPaymentAmount"].add(amount);
        } else if (method == "bank_transfer") {
            sums["bankTransferPaymentAmount"].add(amount);
        }
    }
    OrderedJson totals = OrderedJson::object();
    // Looking up a key without a sum creates an empty one, so its text is still written.
    for (const char *key : keys) {
        totals[key] = sums[key].text();
    }
    return totals;
}

// Rows and total stand at the top level beside the code, not inside a data object, so the reply is
// built by hand.
ServiceReply ExpenditureRouteState::list(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("list", request);
    const OrderedJson page = pagedRows(filtered(request), request);
    return OrderedJson{{"code", 200}, {"msg", "查询成功"}, {"rows", page["rows"]}, {"total", page["total"]}};
}

// Adds up the filtered rows without paging, so the totals cover the whole result and not just the
// page on show.
ServiceReply ExpenditureRouteState::summary(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("summary", request);
    return ServiceBody::ok(totalsOf(filtered(request)));
}

// The query is recorded but does not narrow the options; an empty seed answers with an empty
// array.
ServiceReply ExpenditureRouteState::costTypes(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("cost-types", request);
    return ServiceBody::ok(OrderedJson(m_seed.costTypes));
}

ServiceReply ExpenditureRouteState::methods(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record("methods", request);
    return ServiceBody::ok(OrderedJson(m_seed.methods));
}

// Locks on its own and releases before the handler calls `list` or another read, which locks
// again. A change made between the two calls is therefore seen by the read.
std::optional<OrderedJson> ExpenditureRouteState::replyFor(const ServiceRequest &request,
                                                           const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

// The handlers outlive this call, so they hold their own copies of the picker and the prefix.
// `stateOf` must return a state for each request it is given.
void installExpenditureRoutes(LocalService &service, ExpenditureStateOf stateOf, bool servesOptions,
                              const std::string &prefix)
{
    // Both path families get the same handlers, and their reads are recorded together under "list"
    // or "summary".
    for (const bool av : {false, true}) {
        const std::string base = prefix + (av ? "/av/finance/query/payable/" : "/erp/finance/query/payable/");
        service.on("GET", base + "list", [stateOf, prefix](const ServiceRequest &request) -> ServiceReply {
            // Picked once and kept, so the seeded reply and the normal answer come from the same
            // state, which stays alive until the reply is made.
            const std::shared_ptr<ExpenditureRouteState> state = stateOf(request);
            if (std::optional<OrderedJson> reply = state->replyFor(request, prefix)) {
                return *reply;
            }
            return state->list(request);
        });
        service.on("GET", base + "summary", [stateOf, prefix](const ServiceRequest &request) -> ServiceReply {
            const std::shared_ptr<ExpenditureRouteState> state = stateOf(request);
            if (std::optional<OrderedJson> reply = state->replyFor(request, prefix)) {
                return *reply;
            }
            return state->summary(request);
        });
    }
    // Stops before the option routes when something else on the service already serves these
    // paths.
    if (!servesOptions) {
        return;
    }
    service.on("GET", prefix + "/erp/base/cost-entry-type/options",
               [stateOf, prefix](const ServiceRequest &request) -> ServiceReply {
                   const std::shared_ptr<ExpenditureRouteState> state = stateOf(request);
                   if (std::optional<OrderedJson> reply = state->replyFor(request, prefix)) {
                       return *reply;
                   }
                   return state->costTypes(request);
               });
    // Answers the one dictionary the board needs, by its full path; other dictionary types are not
    // handled here.
    service.on("GET", prefix + "/system/dict/data/type/erp_payment_method",
               [stateOf, prefix](const ServiceRequest &request) -> ServiceReply {
                   const std::shared_ptr<ExpenditureRouteState> state = stateOf(request);
                   if (std::optional<OrderedJson> reply = state->replyFor(request, prefix)) {
                       return *reply;
                   }
                   return state->methods(request);
               });
}

std::shared_ptr<ExpenditureRouteState> installExpenditureRoutes(LocalService &service,
                                                                ExpenditureRoutesSeed seed,
                                                                std::shared_ptr<PayableRouteState> payables,
                                                                const std::string &prefix)
{
    // Read before the seed is moved into the state. Changing the flag later through `change` does
    // not add or remove routes.
    const bool servesOptions = seed.servesOptions;
    auto state = std::make_shared<ExpenditureRouteState>(std::move(seed), std::move(payables));
    installExpenditureRoutes(
        service, [state](const ServiceRequest &) { return state; }, servesOptions, prefix);
    // The caller gets the state the handlers use, so changes to it show in the next request and
    // recorded queries can be read back.
    return state;
}
