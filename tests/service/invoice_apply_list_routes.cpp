/*
 * Answers the invoice application list, its totals and deletions for the erp and av domains, all
 * from one store passed in by the caller. Each request is first recorded, then answered by a
 * seeded reply if the store has one, else by the matching method. List and totals share one
 * filter, so both describe the same applications; the list then sorts, reshapes and pages its
 * copies. Deletion changes the store itself, so later reads see it. The request records have their
 * own mutex, apart from the store's data.
 */
#include "invoice_apply_list_routes.h"

#include "payment_route_store.h"
#include "route_fields.h"
#include "service_reply.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

const char *idKey = "invoiceApplyId";
const char *listMissingText = "发票申请不存在";
const std::string separator = " / ";

const OrderedJson &listOf(const OrderedJson &record, const char *key)
{
    // Static, so that the reference returned for an absent or non-array value stays valid. A list
    // that is found is returned as a reference into the record, which must therefore outlive its
    // use.
    static const OrderedJson none = OrderedJson::array();
    const auto found = record.find(key);
    return found != record.end() && found->is_array() ? *found : none;
}

// The members' texts of a list's objects joined by " / ".
std::string joined(const OrderedJson &entries, const char *key)
{
    std::string text;
    for (const OrderedJson &entry : entries) {
        if (!text.empty()) {
            text += separator;
        }
        text += fieldText(entry, key);
    }
    return text;
}

// The record's own text wins; only when it is empty are the names joined from the related
// projects' snapshots. The filter and the displayed row both use this, so a search matches what
// the row shows.
std::string projectNamesOf(const OrderedJson &record)
{
    const std::string own = fieldText(record, "projectNames");
    return own.empty() ? joined(listOf(record, "relationItems"), "projectNameSnapshot") : own;
}

} // namespace

// Turns a stored application into a list row: the nested lists are dropped and the texts derived
// from them put in their place. It works on a copy, while the lists are still read from the
// untouched record.
OrderedJson InvoiceApplyListRouteState::rowOf(const OrderedJson &record)
{
    OrderedJson row = record;
    row.erase("items");
    row.erase("relationItems");
    row["projectNames"] = projectNamesOf(record);
    const OrderedJson &items = listOf(record, "items");
    if (!items.empty()) {
        for (const char *key : {"invoiceItem", "invoiceType", "invoiceStage", "taxRate", "invoiceAmount"}) {
            const std::string summaryKey = std::string(key) + "Summary";
            // A summary the record already carries is kept. Otherwise two items with "taxRate" 6
            // and 13 give a "taxRateSummary" of "6 / 13". A record without items gets no summaries
            // added.
            if (!record.contains(summaryKey)) {
                row[summaryKey] = joined(items, key);
            }
        }
    }
    return row;
}

namespace {

// Both bounds are inclusive, and an empty one leaves its side open. Amounts are compared as
// integers, not as texts, which would put "90" above "100".
bool inAmountRange(const OrderedJson &record, const ServiceRequest &request)
{
    const std::string low = queryText(request, "beginInvoiceAmount");
    const std::string high = queryText(request, "endInvoiceAmount");
    const long long amount = centsOf(fieldText(record, "invoiceAmount"));
    return (low.empty() || amount >= centsOf(low)) && (high.empty() || amount <= centsOf(high));
}

// The project name is checked apart from the other contained texts because it may have to be
// derived from the related projects instead of being read from one field.
bool listRowMatches(const OrderedJson &record, const ServiceRequest &request)
{
    const std::string project = queryText(request, "projectNameSnapshot");
    return PaymentRouteStore::matchesQuery(record, request, {"invoiceTitle"},
                                           {"applyType", "invoiceIssuerId", "approveStatus"}, "createTime") &&
           (project.empty() || contains(projectNamesOf(record), project)) && inAmountRange(record, request);
}

std::vector<OrderedJson> filtered(const std::vector<OrderedJson> &records, const ServiceRequest &request)
{
    std::vector<OrderedJson> rows;
    std::copy_if(records.begin(), records.end(), std::back_inserter(rows),
                 [&request](const OrderedJson &record) { return listRowMatches(record, request); });
    return rows;
}

void sortRows(std::vector<OrderedJson> &rows, const ServiceRequest &request)
{
    const std::string column = queryText(request, "orderByColumn");
    if (column.empty()) {
        return;
    }
    // Any other value, an empty one included, sorts ascending.
    const bool descending = queryText(request, "isAsc") == "descending";
    const bool numeric = column == "invoiceAmount";
    // Descending swaps the comparison instead of reversing the result, so equal rows keep their
    // stored order both ways. The comparisons must stay strict, as the sort requires.
    std::stable_sort(rows.begin(), rows.end(), [&](const OrderedJson &left, const OrderedJson &right) {
        const std::string a = fieldText(left, column.c_str());
        const std::string b = fieldText(right, column.c_str());
        if (numeric) {
            return descending ? centsOf(a) > centsOf(b) : centsOf(a) < centsOf(b);
        }
        return descending ? a > b : a < b;
    });
}

// Sums the filtered applications. For example, two "project" applications of 300 and 200 for the
// same project with 1000 receivable give a total of 500, a receivable of 1000 and an unissued
// amount of 500.
OrderedJson totalsOf(const std::vector<OrderedJson> &applications)
{
    long long total = 0;
    long long invoicedForProjects = 0;
    long long receivable = 0;
    bool exact = true;
    std::set<std::string> projects;
    // The map finds an issuer by id but orders by id too; this list keeps the order in which
    // issuers first appear.
    std::vector<std::string> issuerOrder;
    std::map<std::string, std::pair<std::string, long long>> issuers;
    for (const OrderedJson &application : applications) {
        const long long amount = centsOf(fieldText(application, "invoiceAmount"));
        total += amount;
        const OrderedJson &relations = listOf(application, "relationItems");
        if (fieldText(application, "applyType") == "project") {
            invoicedForProjects += amount;
            // One "project" application with several related projects makes the flag false for the
            // whole answer, since its amount is not split between them.
            exact = exact && relations.size() <= 1;
        }
        for (const OrderedJson &relation : relations) {
            const std::string id = fieldText(relation, "projectId");
            // A project's receivable counts once, however many applications name it, and the first
            // one met supplies the amount. Without an id, the name snapshot serves as the key.
            if (projects.insert(id.empty() ? fieldText(relation, "projectNameSnapshot") : id).second) {
                receivable += centsOf(fieldText(relation, "finalReceivableAmount"));
            }
        }
        const std::string issuerId = fieldText(application, "invoiceIssuerId");
        // An issuer already present keeps the name from its first application; only the amount
        // grows.
        auto [entry, inserted] =
            issuers.try_emplace(issuerId, fieldText(application, "invoiceIssuerName"), 0);
        if (inserted) {
            issuerOrder.push_back(issuerId);
        }
        entry->second.second += amount;
    }
    OrderedJson summaries = OrderedJson::array();
    for (const std::string &issuerId : issuerOrder) {
        const auto &[name, amount] = issuers.at(issuerId);
        summaries.push_back({{"invoiceIssuerId", issuerId},
                             {"invoiceIssuerName", name},
                             {"invoiceAmount", centsText(amount)}});
    }
    // The unissued amount stops at zero: 1200 invoiced against 1000 receivable gives 0, not -200.
    return {{"totalInvoiceAmount", centsText(total)},
            {"projectReceivableAmount", centsText(receivable)},
            {"unissuedInvoiceAmount", centsText(std::max(0LL, receivable - invoicedForProjects))},
            {"unissuedAmountExact", exact},
            {"invoiceIssuerSummaries", summaries}};
}

} // namespace

InvoiceApplyListRouteState::InvoiceApplyListRouteState(std::shared_ptr<InvoiceApplyRouteState> store)
    : m_store(std::move(store))
{}

// Returns a copy made under the lock, so a caller can inspect it while requests are still being
// recorded. Slot 0 holds erp, slot 1 av.
std::vector<ServiceFields> InvoiceApplyListRouteState::listQueries(bool av) const
{
    std::lock_guard lock(m_mutex);
    return m_listQueries[av ? 1 : 0];
}

std::vector<ServiceFields> InvoiceApplyListRouteState::summaryQueries(bool av) const
{
    std::lock_guard lock(m_mutex);
    return m_summaryQueries[av ? 1 : 0];
}

std::vector<std::string> InvoiceApplyListRouteState::deleted() const
{
    std::lock_guard lock(m_mutex);
    return m_deleted;
}

void InvoiceApplyListRouteState::record(bool av, Read read, const ServiceRequest &request,
                                        const std::string &prefix)
{
    std::lock_guard lock(m_mutex);
    switch (read) {
    case Read::list:
        m_listQueries[av ? 1 : 0].push_back(request.query);
        break;
    case Read::summary:
        m_summaryQueries[av ? 1 : 0].push_back(request.query);
        break;
    case Read::remove:
        // Keeps the path after the prefix. The min stops substr from throwing if the path is
        // shorter than the prefix.
        m_deleted.push_back(request.path.substr(std::min(prefix.size(), request.path.size())));
        break;
    }
}

ServiceReply InvoiceApplyListRouteState::list(bool av, const ServiceRequest &request)
{
    // The filter returns copies, so the sorting and reshaping below never touch the stored
    // applications.
    std::vector<OrderedJson> rows = m_store->read(
        [&](const InvoiceApplyRoutesSeed &seed) { return filtered(seed.domain(av).applications, request); });
    sortRows(rows, request);
    std::vector<OrderedJson> listed;
    listed.reserve(rows.size());
    for (const OrderedJson &row : rows) {
        // Reshaping comes after the sort, so the order is decided by the stored fields, not by the
        // derived ones.
        listed.push_back(InvoiceApplyListRouteState::rowOf(row));
    }
    OrderedJson body = pagedRows(listed, request);
    body["code"] = 200;
    body["msg"] = "查询成功";
    return body;
}

// Uses the list's filter but no paging, so the totals cover every match and not just the page
// shown.
ServiceReply InvoiceApplyListRouteState::summary(bool av, const ServiceRequest &request)
{
    const std::vector<OrderedJson> applications = m_store->read(
        [&](const InvoiceApplyRoutesSeed &seed) { return filtered(seed.domain(av).applications, request); });
    return ServiceBody::ok(totalsOf(applications));
}

ServiceReply InvoiceApplyListRouteState::remove(bool av, const std::string &ids)
{
    // Filled inside the callback, so the removal and its answer come from the same change to the
    // store.
    ServiceReply reply;
    m_store->change([&](InvoiceApplyRoutesSeed &seed) {
        reply = PaymentRouteStore::remove(seed.domain(av).applications, ids, listMissingText,
                                          PaymentRouteStore::heldRecords(seed.refusesHeldRecords), idKey);
    });
    return reply;
}

std::shared_ptr<InvoiceApplyListRouteState>
installInvoiceApplyListRoutes(LocalService &service, std::shared_ptr<InvoiceApplyRouteState> store,
                              InvoiceApplyListRoutesOptions options)
{
    using Read = InvoiceApplyListRouteState::Read;
    auto state = std::make_shared<InvoiceApplyListRouteState>(std::move(store));
    const std::string prefix = options.prefix;
    // Every request is recorded, also one that a seeded reply of the store answers instead.
    const auto route = [&service, state, prefix](const std::string &method, const std::string &path, bool av,
                                                 Read read, LocalService::Handler handler) {
        // The handler holds the state by shared pointer, so the state lives as long as the service
        // keeps the route, even if the caller drops the returned pointer.
        service.on(method, prefix + path,
                   [state, prefix, av, read, handler = std::move(handler)](const ServiceRequest &request) {
                       state->record(av, read, request, prefix);
                       // A seeded reply bypasses the handler: a DELETE answered this way appears
                       // in deleted() but removes nothing from the store.
                       if (auto seeded = state->store()->replyFor(request, prefix)) {
                           return ServiceReply(*seeded);
                       }
                       return handler(request);
                   });
    };
    for (const bool av : {false, true}) {
        const std::string base = av ? "/av/finance/invoice" : "/erp/finance/invoice";
        route("GET", base + "/list", av, Read::list,
              [state, av](const ServiceRequest &request) { return state->list(av, request); });
        route("GET", base + "/summary", av, Read::summary,
              [state, av](const ServiceRequest &request) { return state->summary(av, request); });
        // Skips the prefix, the base and the slash after it. With no prefix, erp gives 20 + 1 =
        // 21, so "/erp/finance/invoice/7" leaves "7".
        const std::size_t start = prefix.size() + base.size() + 1;
        route("DELETE", base + "/*", av, Read::remove, [state, av, start](const ServiceRequest &request) {
            return state->remove(av, request.path.substr(start));
        });
    }
    return state;
}
