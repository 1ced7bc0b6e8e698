/*
 * Plays the cost entry service for two domains, factory and av, from seeds held in memory.
 * installCostEntryRoutes() binds the routes of both to one shared state, and a bool fixed per
 * route selects the domain. Reads filter the seed's records; create(), update() and remove() log
 * what they were sent and then change the records, so later reads show the result. Methods that
 * touch the seeds hold m_mutex, while matching() and stored() rely on their callers for that. The
 * rest builds demo and bulk records in the same shape as stored ones.
 */
#include "cost_entry_routes.h"

#include "project_routes.h"
#include "route_fields.h"
#include "sample_names.h"
#include "service_reply.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

// Reads a positive whole number from the query. "20" gives 20, while a missing value, "20x", "0"
// and "-3" all give the fallback, so a caller can pass 0 as a fallback that no query can produce
// itself.
long long queryNumber(const ServiceRequest &request, const char *name, long long fallback)
{
    const std::string text = queryText(request, name);
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return text.empty() || *end != '\0' || value < 1 ? fallback : value;
}

// "YYYY-MM-DD" compares with the range's "YYYY-MM-DD hh:mm:ss" as the start of that day.
std::string comparableDate(const std::string &date)
{
    return date.size() == 10 ? date + " 00:00:00" : date;
}

// Stored ids may carry blanks around them; the service finds them all the same.
bool hasId(const OrderedJson &record, const std::string &id)
{
    return !id.empty() && RouteFields::trimmed(fieldText(record, "costEntryId")) == RouteFields::trimmed(id);
}

// A credit entry counts as locked once it has a payment application or is paid. Entries with other
// payment methods are never locked by this rule.
bool isLockedCredit(const OrderedJson &entry)
{
    return fieldText(entry, "paymentMethod") == "credit" &&
           (!fieldText(entry, "paymentApplyId").empty() || fieldText(entry, "paymentStatus") == "paid");
}

// An empty status asks for no filtering. An option whose status is missing or null counts as
// enabled, so it matches "enabled" and is left out for "disabled".
bool isEnabled(const OrderedJson &option, const std::string &status)
{
    if (status.empty()) {
        return true;
    }
    const auto it = option.find("status");
    return it == option.end() || it->is_null() ? status == "enabled" : textOf(*it) == status;
}

// Without a usable "pageSize" the whole list is returned; paging applies only when the request
// asks for it, unlike in list(), which falls back to ten rows.
OrderedJson paged(const std::vector<OrderedJson> &all, const ServiceRequest &request)
{
    const long long size = queryNumber(request, "pageSize", 0);
    if (size == 0) {
        return OrderedJson(all);
    }
    const PageSpan span = pageSpan(queryNumber(request, "pageNum", 1), size, all.size());
    OrderedJson rows = OrderedJson::array();
    for (std::size_t i = span.first; i < span.last; ++i) {
        rows.push_back(all[i]);
    }
    return rows;
}

int currentYear()
{
    // tm_year counts from 1900.
    return localCalendarTime(std::time(nullptr)).tm_year + 1900;
}

// Places demo dates in the year of the run, so they stay within the current year whenever the
// program runs. In 2030, dayOfYear(1, 8) gives "2030-01-08 00:00:00".
std::string dayOfYear(int month, int day, const char *time = " 00:00:00")
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d%s", currentYear(), month, day, time);
    return buffer;
}

// A missing key becomes a JSON null, so records built with it carry the key all the same.
OrderedJson valueOr(const OrderedJson &body, const char *key)
{
    const auto it = body.find(key);
    return it == body.end() ? OrderedJson() : *it;
}

} // namespace

// An empty typeOptionsSource is allowed: the cost types then come from the seeds.
CostEntryRoutesState::CostEntryRoutesState(CostEntryRoutesSeed factory, CostEntryRoutesSeed av,
                                           std::function<std::vector<OrderedJson>(bool av)> typeOptionsSource)
    : m_typeOptionsSource(std::move(typeOptionsSource))
{
    m_factory.seed = std::move(factory);
    m_av.seed = std::move(av);
}

// Returns a copy made under the lock; changing it does not change what the routes answer.
CostEntryRoutesSeed CostEntryRoutesState::seed(bool av) const
{
    std::lock_guard lock(m_mutex);
    return (av ? m_av : m_factory).seed;
}

std::size_t CostEntryRoutesState::count(bool av) const
{
    std::lock_guard lock(m_mutex);
    return (av ? m_av : m_factory).seed.entries.size();
}

std::optional<OrderedJson> CostEntryRoutesState::entry(bool av, const std::string &costEntryId) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &record : (av ? m_av : m_factory).seed.entries) {
        if (hasId(record, costEntryId)) {
            return record;
        }
    }
    return std::nullopt;
}

// The bodies as they were sent, before an id was assigned; the stored form is found through
// entry() or seed().
std::vector<OrderedJson> CostEntryRoutesState::created(bool av) const
{
    std::lock_guard lock(m_mutex);
    return (av ? m_av : m_factory).created;
}

// Includes bodies whose update was refused or matched no record, because update() logs before it
// looks.
std::vector<OrderedJson> CostEntryRoutesState::updated(bool av) const
{
    std::lock_guard lock(m_mutex);
    return (av ? m_av : m_factory).updated;
}

// The body of the latest create or update, whichever came last; nothing until the first one
// arrives.
std::optional<OrderedJson> CostEntryRoutesState::lastSaved(bool av) const
{
    std::lock_guard lock(m_mutex);
    return (av ? m_av : m_factory).lastSaved;
}

// One text per request, exactly as it stood in the path: a request for "810003,810001" is one
// element, and refused requests are listed too.
std::vector<std::string> CostEntryRoutesState::deletes(bool av) const
{
    std::lock_guard lock(m_mutex);
    return (av ? m_av : m_factory).deletes;
}

// Selects the records that pass every filter given in the query, then sorts them as the request
// asks. An empty filter lets everything through. The caller must hold m_mutex, since the domain's
// entries are read here without locking. Both list() and summary() use it, so the total covers the
// same records as the list.
std::vector<OrderedJson> CostEntryRoutesState::matching(const Domain &domain,
                                                        const ServiceRequest &request) const
{
    const std::string project = queryText(request, "projectNameSnapshot");
    const std::string entryType = queryText(request, "entryType");
    const std::string costType = queryText(request, "costType");
    const std::string method = queryText(request, "paymentMethod");
    const std::string payee = queryText(request, "payeeName");
    const std::string approve = queryText(request, "approveStatus");
    const std::string begin = queryText(request, "params[beginTime]");
    const std::string end = queryText(request, "params[endTime]");
    std::vector<OrderedJson> rows;
    for (const OrderedJson &record : domain.seed.entries) {
        // Dates are compared as text, which works because year, month and day come first with
        // fixed widths. Both ends of the range are included. A record with an empty date fails a
        // given begin time, but passes when only an end time is given.
        const std::string date = comparableDate(fieldText(record, "costDate"));
        // Project and payee go through contains(), the other filters need equal text. The payee
        // filter looks at the supplier's name as well, so a credit entry is found by whom it is
        // owed to.
        const bool keep = (project.empty() || contains(fieldText(record, "projectNameSnapshot"), project)) &&
                          (entryType.empty() || fieldText(record, "entryType") == entryType) &&
                          (costType.empty() || fieldText(record, "costType") == costType) &&
                          (method.empty() || fieldText(record, "paymentMethod") == method) &&
                          (payee.empty() || contains(fieldText(record, "payeeName"), payee) ||
                           contains(fieldText(record, "supplierName"), payee)) &&
                          (approve.empty() || fieldText(record, "approveStatus") == approve) &&
                          (begin.empty() || date >= begin) && (end.empty() || date <= end);
        if (keep) {
            rows.push_back(record);
        }
    }
    sortRowsAsAsked(rows, request);
    return rows;
}

ServiceReply CostEntryRoutesState::list(bool av, const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    const std::vector<OrderedJson> rows = matching(av ? m_av : m_factory, request);
    const long long pageNum = queryNumber(request, "pageNum", 1);
    const long long pageSize = queryNumber(request, "pageSize", 10);
    const PageSpan span = pageSpan(pageNum, pageSize, rows.size());
    OrderedJson page = OrderedJson::array();
    for (std::size_t i = span.first; i < span.last; ++i) {
        page.push_back(rows[i]);
    }
    // The total is the number of matches before paging: with 14 matches and the default page size
    // of 10, it is 14 on every page.
    return ServiceBody::page(std::move(page), static_cast<long long>(rows.size()));
}

// Adds up the amounts of all matching records, not just those of one page.
ServiceReply CostEntryRoutesState::summary(bool av, const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    const Domain &domain = av ? m_av : m_factory;
    ExactAmountSum total;
    // The personal total is the session user's own entries'.
    const std::string me = request.sessionNickName(domain.seed.userName);
    for (const OrderedJson &record : matching(domain, request)) {
        // The av domain sums every match. The factory domain keeps only records created by the
        // session's user, unless no user name is known, in which case it sums every match too.
        if (av || me.empty() || fieldText(record, "createByName") == me) {
            total.add(valueOr(record, "costAmount"));
        }
    }
    return ServiceBody::ok(total.json());
}

// Failures are reported by the code in the body's envelope; an unknown id gives code 500 here.
ServiceReply CostEntryRoutesState::detail(bool av, const std::string &costEntryId) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &record : (av ? m_av : m_factory).seed.entries) {
        if (hasId(record, costEntryId)) {
            return ServiceBody::ok(record);
        }
    }
    return ServiceBody::envelope(500, "成本录入不存在");
}

// Deletes one or several comma-separated ids, all or none. The first loop only checks and
// collects; entries are erased after the last id has passed. For "810003,999" with no entry 999,
// the answer is an error and 810003 stays.
ServiceReply CostEntryRoutesState::remove(bool av, const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    Domain &domain = av ? m_av : m_factory;
    // Logged before the checks, so deletes() also shows requests that were refused.
    domain.deletes.push_back(ids);
    std::set<std::string> doomed;
    for (const std::string &id : split(ids, ',')) {
        const auto found = std::find_if(domain.seed.entries.begin(), domain.seed.entries.end(),
                                        [&id](const OrderedJson &record) { return hasId(record, id); });
        if (found == domain.seed.entries.end()) {
            return ServiceBody::envelope(500, "成本录入不存在");
        }
        // The order of the checks decides the message: an entry that is both locked and held by an
        // approval is answered with the payment text.
        if (isLockedCredit(*found)) {
            return ServiceBody::envelope(500, "已进入付款流程的挂账成本不能删除");
        }
        if (domain.seed.refusesHeldRecords && isHeldByApproval(*found)) {
            return ServiceBody::envelope(500, heldByApprovalDeleteText);
        }
        // Ids are collected trimmed, and the erase below trims as well, so blanks around a stored
        // id make no difference. An id named twice in the request is simply collected once.
        doomed.insert(RouteFields::trimmed(fieldText(*found, "costEntryId")));
    }
    auto &entries = domain.seed.entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&doomed](const OrderedJson &record) {
                                     return doomed.count(
                                                RouteFields::trimmed(fieldText(record, "costEntryId"))) > 0;
                                 }),
                  entries.end());
    return ServiceBody::envelope(200, "操作成功");
}

// Builds the complete record to keep from a request body. `previous` is null for a new entry; for
// an update it supplies the fields that the form does not control. Both callers hold m_mutex, and
// the result is returned, not stored.
OrderedJson CostEntryRoutesState::stored(bool av, const Domain &domain, const OrderedJson &body,
                                         const OrderedJson *previous, const std::string &author) const
{
    // Takes the earlier record's value even when that is null; the fallback serves only new
    // entries and records that lack the key.
    const auto kept = [previous](const char *key, OrderedJson fallback) {
        return previous && previous->contains(key) ? previous->at(key) : fallback;
    };
    std::string typeName;
    // An installed source replaces the seed's types. It runs here while create() or update() holds
    // the lock, unlike in typeOptions(), which calls it without locking.
    const std::vector<OrderedJson> types =
        m_typeOptionsSource ? m_typeOptionsSource(av) : domain.seed.costTypes;
    // The name is looked up from the type id, and a name sent in the body is ignored. An id that
    // matches no type leaves the name empty.
    for (const OrderedJson &type : types) {
        if (fieldText(type, "typeId") == fieldText(body, "costType")) {
            typeName = fieldText(type, "typeName");
        }
    }
    OrderedJson record;
    for (const char *key :
         {"costEntryId", "entryType", "projectId", "projectNo", "projectNameSnapshot", "clientNameSnapshot",
          "clientPrincipalSnapshot", "projectManagerNameSnapshot", "costType"}) {
        // Writes the keys in sending order, since ordered_json keeps the order of insertion. Keys
        // the body lacks become null but hold their place, so the project lookup below can
        // overwrite them without moving them.
        record[key] = valueOr(body, key);
    }
    // The factory form sends a new project entry's project id alone: the service records the
    // project's number, name, client and manager as they stand when the entry is saved.
    if (fieldText(record, "entryType") == "project_payment" &&
        fieldText(record, "projectNameSnapshot").empty()) {
        // A project without an id never matches, so an entry that names no project is not paired
        // with one by two empty texts. When nothing matches, the snapshots keep the values of the
        // body.
        for (const OrderedJson &project : domain.seed.projects) {
            if (!fieldText(project, "projectId").empty() &&
                fieldText(project, "projectId") == RouteFields::trimmed(fieldText(body, "projectId"))) {
                record["projectNo"] = valueOr(project, "projectNo");
                record["projectNameSnapshot"] = valueOr(project, "projectName");
                record["clientNameSnapshot"] = valueOr(project, "clientName");
                record["clientPrincipalSnapshot"] = valueOr(project, "clientPrincipal");
                record["projectManagerNameSnapshot"] = valueOr(project, "projectManagerName");
            }
        }
    }
    record["costTypeName"] = typeName;
    for (const char *key :
         {"costAmount", "costDate", "paymentMethod", "centralSupplierFlag", "supplierId", "supplierName",
          "peerProfileId", "peerName", "payeeName", "bankName", "bankAccount"}) {
        record[key] = valueOr(body, key);
    }
    // Payment status and application are never read from the body: an edit keeps what the entry
    // had, and a new entry starts unpaid with no application.
    record["paymentStatus"] = kept("paymentStatus", "unpaid");
    record["paymentApplyId"] = kept("paymentApplyId", nullptr);
    record["attachmentUrl"] = valueOr(body, "attachmentUrl");
    // For status and approval the body comes first, then the earlier record, then a default. A new
    // entry without an approval status starts as "pending" in the av domain and as "approving" in
    // the factory domain.
    record["status"] = body.contains("status") ? body.at("status") : kept("status", "submitted");
    record["approveStatus"] = body.contains("approveStatus")
                                  ? body.at("approveStatus")
                                  : kept("approveStatus", av ? "pending" : "approving");
    // Creator and creation time survive an edit, whoever makes it; `author` and the current time
    // count only when there is nothing to keep.
    record["createByName"] = kept("createByName", author);
    record["remark"] = valueOr(body, "remark");
    record["createTime"] = kept("createTime", stampNow());
    return record;
}

// Stores a new entry under the next id. The body is logged first, so created() and lastSaved()
// show it without the id that is added afterwards.
ServiceReply CostEntryRoutesState::create(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    Domain &domain = av ? m_av : m_factory;
    OrderedJson body = request.json();
    domain.created.push_back(body);
    domain.lastSaved = body;
    // Overwrites any id in the body; the counter only goes up, so the id of a deleted entry is not
    // handed out again by it.
    body["costEntryId"] = std::to_string(domain.seed.nextId++);
    // Put at the front, so the newest entry leads when no sorting changes the order.
    domain.seed.entries.insert(
        domain.seed.entries.begin(),
        stored(av, domain, body, nullptr, request.sessionNickName(domain.seed.userName)));
    return ServiceBody::envelope(200, "操作成功");
}

ServiceReply CostEntryRoutesState::update(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    Domain &domain = av ? m_av : m_factory;
    const OrderedJson body = request.json();
    // Logged ahead of the lookup, so a test can examine the body even when the answer is an error.
    domain.updated.push_back(body);
    domain.lastSaved = body;
    const std::string id = fieldText(body, "costEntryId");
    for (OrderedJson &record : domain.seed.entries) {
        if (hasId(record, id)) {
            // Checked on the stored record, not on the body, so a request cannot avoid the refusal
            // by sending another approval status.
            if (domain.seed.refusesHeldRecords && isHeldByApproval(record)) {
                return ServiceBody::envelope(500, heldByApprovalUpdateText);
            }
            const OrderedJson previous = record;
            // Replaces the record as a whole: a plain field missing from the body becomes null,
            // and only what stored() takes from the earlier record is carried over. The entry
            // keeps its position in the list.
            record = stored(av, domain, body, &previous, request.sessionNickName(domain.seed.userName));
            return ServiceBody::envelope(200, "操作成功");
        }
    }
    return ServiceBody::envelope(500, "成本录入不存在");
}

// Offers the cost types for one domain. `av` is empty when the route cannot tell which domain is
// asking; a source is then asked for the factory types.
ServiceReply CostEntryRoutesState::typeOptions(std::optional<bool> av, const ServiceRequest &request) const
{
    std::vector<OrderedJson> types;
    if (m_typeOptionsSource) {
        types = m_typeOptionsSource(av.value_or(false));
    } else {
        std::lock_guard lock(m_mutex);
        // With no domain given, the factory types are used unless there are none, and then those
        // of the av seed. So a state seeded for av alone still offers its types.
        const bool fromAv = av.value_or(m_factory.seed.costTypes.empty());
        types = (fromAv ? m_av : m_factory).seed.costTypes;
    }
    const std::string status = queryText(request, "status");
    const std::string entryType = queryText(request, "entryType");
    std::vector<OrderedJson> chosen;
    for (const OrderedJson &type : types) {
        if (isEnabled(type, status) && (entryType.empty() || fieldText(type, "entryType") == entryType)) {
            chosen.push_back(type);
        }
    }
    // Filtered first and paged afterwards, so page numbers count only the types that fit the
    // request.
    return ServiceBody::ok(paged(chosen, request));
}

// Sends the matching projects as one list; "pageNum" and "pageSize" have no effect here.
ServiceReply CostEntryRoutesState::projectOptions(bool av, const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    const std::string name = queryText(request, "projectName");
    OrderedJson options = OrderedJson::array();
    for (const OrderedJson &project : (av ? m_av : m_factory).seed.projects) {
        if (name.empty() || contains(fieldText(project, "projectName"), name)) {
            options.push_back(project);
        }
    }
    return ServiceBody::ok(std::move(options));
}

// The id must equal the stored one exactly; unlike entry ids, blanks around it are not removed.
ServiceReply CostEntryRoutesState::project(bool av, const std::string &projectId) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &project : (av ? m_av : m_factory).seed.projects) {
        if (fieldText(project, "projectId") == projectId) {
            return ServiceBody::ok(project);
        }
    }
    return ServiceBody::envelope(500, "项目不存在");
}

ServiceReply CostEntryRoutesState::supplierOptions(bool av, const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    const std::string status = queryText(request, "status");
    const std::string name = queryText(request, "partnerName");
    OrderedJson options = OrderedJson::array();
    for (const OrderedJson &supplier : (av ? m_av : m_factory).seed.suppliers) {
        // A supplier without a status passes as enabled, by the rule of isEnabled().
        if (isEnabled(supplier, status) &&
            (name.empty() || contains(fieldText(supplier, "partnerName"), name))) {
            options.push_back(supplier);
        }
    }
    return ServiceBody::ok(std::move(options));
}

// Peers are read from the av seed alone, so there is no domain parameter.
ServiceReply CostEntryRoutesState::peerOptions(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    const std::string status = queryText(request, "status");
    std::vector<OrderedJson> chosen;
    for (const OrderedJson &peer : m_av.seed.peers) {
        if (isEnabled(peer, status)) {
            chosen.push_back(peer);
        }
    }
    const OrderedJson rows = paged(chosen, request);
    // The same rows go out under both "data" and "rows", while the total counts the chosen peers
    // before paging.
    return OrderedJson{{"code", 200},
                       {"msg", "查询成功"},
                       {"data", rows},
                       {"rows", rows},
                       {"total", static_cast<long long>(chosen.size())}};
}

// Binds the routes to one new state and returns it. The handlers hold shared pointers to it, so it
// lives on while they do, even if the caller drops the result.
std::shared_ptr<CostEntryRoutesState> installCostEntryRoutes(LocalService &service,
                                                             CostEntryRoutesSeed factory,
                                                             CostEntryRoutesSeed av,
                                                             CostEntryRoutesOptions options)
{
    auto state = std::make_shared<CostEntryRoutesState>(std::move(factory), std::move(av),
                                                        std::move(options.typeOptionsSource));
    const std::string &prefix = options.prefix;
    for (const bool isAv : {false, true}) {
        const std::string base = prefix + (isAv ? "/av/project/cost-entry" : "/erp/project/cost-entry");
        // The two domains save at different paths: av adds "/save", while the factory posts and
        // puts to the base path itself.
        const std::string savePath = isAv ? base + "/save" : base;
        service.on("POST", savePath,
                   [state, isAv](const ServiceRequest &request) { return state->create(isAv, request); });
        service.on("PUT", savePath,
                   [state, isAv](const ServiceRequest &request) { return state->update(isAv, request); });
        service.on("GET", base + "/list",
                   [state, isAv](const ServiceRequest &request) { return state->list(isAv, request); });
        service.on("GET", base + (isAv ? "/amount-summary" : "/personal-summary"),
                   [state, isAv](const ServiceRequest &request) { return state->summary(isAv, request); });
        service.on("GET", base + "/*", [state, isAv, base](const ServiceRequest &request) {
            // Cuts the base and the slash after it. With no prefix the factory base has 23
            // characters, so "/erp/project/cost-entry/810003" is cut at 24, which leaves "810003".
            return state->detail(isAv, request.path.substr(base.size() + 1));
        });
        service.on("DELETE", base + "/*", [state, isAv, base](const ServiceRequest &request) {
            return state->remove(isAv, request.path.substr(base.size() + 1));
        });

        const std::string selector = prefix + (isAv ? "/av/selector" : "/erp/selector");
        service.on(
            "GET", selector + "/project/data-scope/options",
            [state, isAv](const ServiceRequest &request) { return state->projectOptions(isAv, request); });
        const std::string projectBase = selector + "/project/data-scope/";
        service.on("GET", projectBase + "*", [state, isAv, projectBase](const ServiceRequest &request) {
            // projectBase already ends in a slash, so its length alone marks where the id begins.
            return state->project(isAv, request.path.substr(projectBase.size()));
        });
        service.on("GET", selector + "/supplier/options", [state, isAv](const ServiceRequest &request) {
            return state->supplierOptions(isAv, request);
        });
    }
    // One path serves the types of both domains, hence it stands outside the loop. Without an
    // isAvRequest function the domain stays unknown and typeOptions() makes the choice.
    service.on("GET", prefix + "/erp/base/cost-entry-type/options",
               [state, isAvRequest = std::move(options.isAvRequest)](const ServiceRequest &request) {
                   return state->typeOptions(
                       isAvRequest ? std::optional<bool>(isAvRequest(request)) : std::nullopt, request);
               });
    // When this is off, the path is not installed here and peerOptions() is not reachable through
    // these routes.
    if (options.installPeerOptions) {
        service.on("GET", prefix + "/av/selector/invoice-profile/options",
                   [state](const ServiceRequest &request) { return state->peerOptions(request); });
    }
    return state;
}

namespace {

// A project reduced to the texts that demo entries copy into their snapshot fields. It owns its
// texts, so it does not depend on the seed it was read from.
struct DemoProject
{
    std::string id;
    std::string no;
    std::string name;
    std::string client;
    std::string principal;
    std::string manager;
};

DemoProject demoProjectOf(const OrderedJson &project)
{
    return {fieldText(project, "projectId"),       fieldText(project, "projectNo"),
            fieldText(project, "projectName"),     fieldText(project, "clientName"),
            fieldText(project, "clientPrincipal"), fieldText(project, "projectManagerName")};
}

OrderedJson projectOption(const DemoProject &project)
{
    return {{"projectId", project.id},
            {"projectName", project.name},
            {"projectNo", project.no},
            {"clientName", project.client},
            {"clientPrincipal", project.principal},
            {"projectManagerName", project.manager}};
}

// What varies between demo entries; the rest is filled in the same way for all.
struct DemoEntry
{
    // A null project makes the record an administrative payment with empty snapshots. The entry
    // keeps only the project's address, so the project must outlive it.
    DemoEntry(const DemoProject *project, std::string typeId, std::string typeName, std::string amount,
              std::string date, std::string method, std::string payee = {})
        : project(project)
        , typeId(std::move(typeId))
        , typeName(std::move(typeName))
        , amount(std::move(amount))
        , date(std::move(date))
        , method(std::move(method))
        , payee(std::move(payee))
    {}

    // Keeps the address of the supplier's record, so the record must neither move nor end before
    // demoEntry() has run. It takes effect only for the payment method "credit".
    DemoEntry &owedTo(const OrderedJson &record)
    {
        supplier = &record;
        return *this;
    }
    // Also keeps an address, under the same condition; it takes effect only for the method
    // "peer_company".
    DemoEntry &through(const OrderedJson &record)
    {
        peer = &record;
        return *this;
    }
    DemoEntry &approval(std::string status)
    {
        approveStatus = std::move(status);
        return *this;
    }
    DemoEntry &paid()
    {
        paymentStatus = "paid";
        return *this;
    }
    // A payment application locks a credit entry against deletion, even while it is unpaid.
    DemoEntry &applied(std::string id)
    {
        paymentApplyId = std::move(id);
        return *this;
    }
    DemoEntry &by(std::string name)
    {
        createByName = std::move(name);
        return *this;
    }
    DemoEntry &note(std::string text)
    {
        remark = std::move(text);
        return *this;
    }

    const DemoProject *project = nullptr;
    std::string typeId;
    std::string typeName;
    std::string amount;
    std::string date;
    std::string method;
    std::string payee;
    const OrderedJson *supplier = nullptr;
    const OrderedJson *peer = nullptr;
    std::string approveStatus = "approved";
    std::string paymentStatus = "unpaid";
    std::string paymentApplyId;
    std::string createByName = "管理员";
    std::string remark;
};

// Fills in a whole record, with the keys stored() writes, from the few values of a demo entry. The
// payment method decides which of supplier, peer and payee are used; a supplier or peer that does
// not fit the method is ignored.
OrderedJson demoEntry(long long id, const DemoEntry &entry, bool av)
{
    const bool credit = entry.method == "credit";
    const bool peer = entry.method == "peer_company" && entry.peer;
    OrderedJson record;
    record["costEntryId"] = std::to_string(id);
    record["entryType"] = entry.project ? "project_payment" : "admin_payment";
    record["projectId"] = entry.project ? OrderedJson(entry.project->id) : OrderedJson();
    record["projectNo"] = entry.project ? entry.project->no : "";
    record["projectNameSnapshot"] = entry.project ? entry.project->name : "";
    record["clientNameSnapshot"] = entry.project ? entry.project->client : "";
    record["clientPrincipalSnapshot"] = entry.project ? entry.project->principal : "";
    record["projectManagerNameSnapshot"] = entry.project ? entry.project->manager : "";
    record["costType"] = entry.typeId;
    record["costTypeName"] = entry.typeName;
    record["costAmount"] = entry.amount;
    record["costDate"] = entry.date;
    record["paymentMethod"] = entry.method;
    if (av) {
        // Only av records carry this key in the demo data, and it is "Y" exactly for credit
        // entries.
        record["centralSupplierFlag"] = credit ? "Y" : "N";
    }
    record["supplierId"] =
        credit && entry.supplier ? OrderedJson(fieldText(*entry.supplier, "partnerId")) : OrderedJson();
    record["supplierName"] = credit && entry.supplier ? fieldText(*entry.supplier, "partnerName") : "";
    record["peerProfileId"] = peer ? OrderedJson(fieldText(*entry.peer, "profileId")) : OrderedJson();
    record["peerName"] = peer ? fieldText(*entry.peer, "customerShortName") : "";
    // A credit entry is payable to its supplier; for the other methods, and for credit without a
    // supplier, the entry's own payee text stands.
    record["payeeName"] = credit && entry.supplier ? fieldText(*entry.supplier, "partnerName") : entry.payee;
    // The bank fields follow the party: the supplier for credit, the peer for a peer payment, and
    // one fixed account for a bank transfer. For cash, and for credit without a supplier, both
    // stay empty.
    const OrderedJson *bank = credit ? entry.supplier : peer ? entry.peer : nullptr;
    const bool transfer = entry.method == "bank_transfer";
    record["bankName"] = bank ? fieldText(*bank, "bankName") : transfer ? "中国建设银行上海分行" : "";
    record["bankAccount"] = bank       ? fieldText(*bank, "bankAccount")
                            : transfer ? "6217 0010 3000 5566 821"
                                       : "";
    record["paymentStatus"] = entry.paymentStatus;
    record["paymentApplyId"] =
        entry.paymentApplyId.empty() ? OrderedJson() : OrderedJson(entry.paymentApplyId);
    record["attachmentUrl"] = "";
    record["status"] = "submitted";
    record["approveStatus"] = entry.approveStatus;
    record["createByName"] = entry.createByName;
    record["remark"] = entry.remark.empty() ? OrderedJson() : OrderedJson(entry.remark);
    // Keeps the day and replaces the time: "2030-01-08 00:00:00" gives "2030-01-08 09:30:00".
    record["createTime"] = entry.date.substr(0, 10) + " 09:30:00";
    return record;
}

// The id is sent as text, the form in which a record's "costType" is later compared with it.
OrderedJson costType(long long id, const char *name, const char *entryType, const char *status = "enabled")
{
    return {{"typeId", std::to_string(id)}, {"typeName", name}, {"entryType", entryType}, {"status", status}};
}

OrderedJson supplier(long long id, const std::string &name, const char *principal, const char *phone,
                     const char *bank, const char *account, const char *status = "enabled")
{
    return {{"partnerId", std::to_string(id)},
            {"partnerName", name},
            {"principalName", principal},
            {"contactPhone", phone},
            {"bankName", bank},
            {"bankAccount", account},
            {"status", status}};
}

// Gives at most `count` projects, and fewer if the seed has fewer. The texts are copied, because
// the callers pass a temporary seed that ends with the call.
std::vector<DemoProject> demoProjectsOf(const ProjectRoutesSeed &projects, std::size_t count)
{
    std::vector<DemoProject> result;
    for (std::size_t i = 0; i < projects.projects.size() && i < count; ++i) {
        result.push_back(demoProjectOf(projects.projects[i]));
    }
    return result;
}

// A demo tenant's seed before its types, suppliers and entries: the options of its projects.
CostEntryRoutesSeed demoSeedOver(const std::vector<DemoProject> &projects)
{
    CostEntryRoutesSeed seed;
    for (const DemoProject &project : projects) {
        seed.projects.push_back(projectOption(project));
    }
    return seed;
}

// The first entry gets the highest id, down to `lowestId` for the last, as the service lists the
// newest first; new entries are numbered on from above them.
void storeDemoEntries(CostEntryRoutesSeed &seed, const std::vector<DemoEntry> &entries, long long lowestId,
                      bool av)
{
    // Starts one above the highest id and counts down before each use. With 14 entries and a
    // lowest id of 810001, nextId is 810015, the first entry gets 810014 and the last 810001.
    long long id = lowestId + static_cast<long long>(entries.size());
    seed.nextId = id;
    for (const DemoEntry &entry : entries) {
        seed.entries.push_back(demoEntry(--id, entry, av));
    }
}

} // namespace

// Makes one record from its index alone, apart from the year, so the same arguments repeat the
// same record within a year. Index 7 gives an administrative payment of type 2 over 107.50, dated
// 8 August; its method is "peer_company" for av, where 7 % 4 is 3, and "cash" for the factory,
// where 7 % 3 is 1.
OrderedJson generatedCostEntry(std::size_t index, bool av, long long firstId)
{
    static const char *methods[] = {"bank_transfer", "cash", "credit", "peer_company"};
    static const char *approvals[] = {"approved", "not_submitted", "rejected"};
    // Leaves "peer_company", the last method, to the av domain.
    const std::size_t methodCount = av ? 4 : 3;
    const DemoProject project{
        std::to_string(100000 + index % 10),           "XM" + std::to_string(100000 + index % 10),
        "项目 " + std::to_string(100000 + index % 10), "客户公司 " + std::to_string(index % 10),
        "负责人 " + std::to_string(index % 10),        "经理 " + std::to_string(index % 7)};
    const OrderedJson supplierRecord =
        supplier(300 + static_cast<long long>(index % 5), "供应商 " + std::to_string(index % 5), "联系人",
                 "13800000000", "中国银行", "6013 8200 0000");
    const OrderedJson peerRecord = {{"profileId", std::to_string(7000 + index % 3)},
                                    {"customerShortName", "同行公司 " + std::to_string(index % 3)},
                                    {"bankName", "招商银行"},
                                    {"bankAccount", "6214 8300 0000"}};
    // Every fourth index has no project. Days run from 1 to 28, so the date exists in every month,
    // February included.
    DemoEntry entry(index % 4 == 3 ? nullptr : &project, std::to_string(1 + index % 6),
                    "成本类型 " + std::to_string(1 + index % 6),
                    std::to_string(100 + index % 900) + (index % 2 ? ".50" : ".00"),
                    dayOfYear(static_cast<int>(index % 12) + 1, static_cast<int>(index % 28) + 1),
                    methods[index % methodCount], "收款人 " + std::to_string(index % 20));
    // Both parties are attached whatever the method is, since demoEntry() uses only the one that
    // fits. The local records they point to live until this function returns.
    entry.owedTo(supplierRecord).through(peerRecord);
    // Every fifth index is still under approval, in the domain's own wording; the others take
    // approved, not submitted and rejected by index % 3. Index 4 is thus under approval, and index
    // 5 is rejected.
    entry.approval(index % 5 == 4 ? (av ? "pending" : "approving") : approvals[index % 3]);
    if (index % 8 == 2) {
        entry.paid();
    }
    entry.by(index % 3 == 0 ? std::string("管理员") : "财务 " + std::to_string(index % 4));
    return demoEntry(firstId + static_cast<long long>(index), entry, av);
}

// Ids rise with the index from firstId. Since a record does not depend on the count, asking for
// more adds records at the end and leaves the earlier ones as they were.
std::vector<OrderedJson> generateCostEntries(std::size_t count, bool av, long long firstId)
{
    std::vector<OrderedJson> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        records.push_back(generatedCostEntry(i, av, firstId));
    }
    return records;
}

// Builds the factory seed in the order its parts depend on each other: projects first, then types
// and suppliers, then the entries that point at both.
CostEntryRoutesSeed demoFactoryCostEntries()
{
    const std::vector<DemoProject> projects = demoProjectsOf(demoFactoryProjects(), 23);
    CostEntryRoutesSeed seed = demoSeedOver(projects);
    seed.costTypes = {costType(101, "材料费", "project_payment"),
                      costType(102, "人工费", "project_payment"),
                      costType(103, "设备租赁费", "project_payment"),
                      costType(104, "运输费", "project_payment"),
                      costType(105, "备用金借款", "project_payment"),
                      costType(111, "办公费", "admin_payment"),
                      costType(112, "差旅费", "admin_payment"),
                      costType(113, "房租水电", "admin_payment"),
                      costType(114, "业务招待费", "admin_payment", "disabled")};
    seed.suppliers = {supplier(301, "上海宏建建材贸易有限公司", "陈立新", "13916628810",
                               "中国工商银行上海徐汇支行", "1001 2345 0900 1234 567"),
                      supplier(302, "苏州华东五金机电有限公司", "周海涛", "13862217735", "招商银行苏州分行",
                               "5129 0312 7710 602"),
                      supplier(303, "杭州恒信物流有限公司", "吴静", "13758106642", "中国农业银行杭州西湖支行",
                               "1903 3101 0400 8866 1"),
                      supplier(304, "南京金石设备租赁有限公司", "刘建国", "13505186627", "交通银行南京分行",
                               "3210 6600 0018 0102 3"),
                      supplier(305, "宁波甬达装饰材料有限公司", "郑晓", "13605746620", "宁波银行鄞州支行",
                               "5101 2210 0033 81", "disabled")};
    // References into the vector, so no supplier may be added to it before storeDemoEntries() has
    // turned the entries into records.
    const OrderedJson &materials = seed.suppliers[0];
    const OrderedJson &hardware = seed.suppliers[1];
    const OrderedJson &rental = seed.suppliers[3];
    // Wraps around when the seed has fewer projects than the entries name, so each index finds
    // one; there must be at least one project, as the size is the divisor.
    const auto at = [&projects](std::size_t index) { return &projects[index % projects.size()]; };
    // Two of these are locked credits that remove() refuses: the third, which is paid, and the
    // sixth, which has a payment application. Counting down from 810014, they get the ids 810012
    // and 810009.
    std::vector<DemoEntry> entries = {
        DemoEntry(at(0), "101", "材料费", "12800.00", dayOfYear(1, 8), "credit").owedTo(materials),
        DemoEntry(at(0), "102", "人工费", "6500.00", dayOfYear(1, 15), "bank_transfer", "赵德明"),
        DemoEntry(at(1), "103", "设备租赁费", "3200.50", dayOfYear(2, 3), "credit")
            .owedTo(rental)
            .paid()
            .note("二月设备租赁，已付清"),
        DemoEntry(at(1), "104", "运输费", "860.00", dayOfYear(2, 20), "cash", "孙志强").approval("approving"),
        DemoEntry(at(2), "105", "备用金借款", "2000.00", dayOfYear(3, 2), "cash", "钱晓燕")
            .note("现场临时采购备用金"),
        DemoEntry(at(2), "101", "材料费", "4580.75", dayOfYear(3, 18), "credit")
            .owedTo(hardware)
            .applied("PA20260318001"),
        DemoEntry(nullptr, "111", "办公费", "356.80", dayOfYear(4, 1), "cash", "李娜"),
        DemoEntry(nullptr, "112", "差旅费", "1280.00", dayOfYear(4, 16), "bank_transfer", "王磊")
            .approval("rejected")
            .by("张伟")
            .note("往返苏州项目现场"),
        DemoEntry(at(3), "102", "人工费", "9800.00", dayOfYear(5, 10), "bank_transfer",
                  "上海安泰劳务有限公司")
            .approval("not_submitted"),
        DemoEntry(nullptr, "113", "房租水电", "15000.00", dayOfYear(6, 1), "bank_transfer",
                  "上海徐汇物业管理有限公司"),
        DemoEntry(at(4), "101", "材料费", "7420.30", dayOfYear(7, 22), "credit")
            .owedTo(materials)
            .approval("back"),
        DemoEntry(at(5), "104", "运输费", "1150.00", dayOfYear(8, 5), "cash", "孙志强").by("张敏"),
        DemoEntry(nullptr, "105", "备用金借款", "3000.00", dayOfYear(9, 12), "cash", "周婷")
            .approval("approving"),
        DemoEntry(at(6), "103", "设备租赁费", "2600.00", dayOfYear(10, 9), "credit").owedTo(rental),
    };
    // The entries are numbered 810001 to 810014, apart from the av range that begins at 820001.
    storeDemoEntries(seed, entries, 810001, false);
    return seed;
}

// Builds the av seed in the same way, with peers in addition: entries with the method
// "peer_company" take their name and bank account from these.
CostEntryRoutesSeed demoAvCostEntries()
{
    const std::vector<DemoProject> projects = demoProjectsOf(demoAvProjects(), 14);
    CostEntryRoutesSeed seed = demoSeedOver(projects);
    seed.costTypes = {costType(201, "设备采购费", "project_payment"),
                      costType(202, "安装调试费", "project_payment"),
                      costType(203, "场地搭建费", "project_payment"),
                      costType(204, "备用金借款", "project_payment"),
                      costType(211, "办公费", "admin_payment"),
                      costType(212, "差旅费", "admin_payment"),
                      costType(213, "宣传推广费", "admin_payment", "disabled")};
    seed.suppliers = {supplier(401, "深圳声联音视频设备有限公司", "黄志伟", "13823356672",
                               "平安银行深圳福田支行", "1501 2288 0066 88"),
                      supplier(402, "广州星光舞台灯光工程有限公司", "梁嘉欣", "13711429907",
                               "中国银行广州天河支行", "6446 5721 0301"),
                      supplier(403, "北京中科显示技术有限公司", "马超", "13601178823",
                               "中国建设银行北京朝阳支行", "1105 0161 3600 0008 87")};
    // The peer branches 7000 to 7003 as every module names them (short names, and the bank account
    // their invoice profiles keep); the last one no longer takes entries.
    const std::vector<std::pair<const char *, const char *>> peerBanks = {
        {"平安银行深圳分行", "6214 8502 1100"},
        {"招商银行广州分行", "6214 8502 1153"},
        {"中国银行深圳分行", "6214 8502 1206"},
        {"平安银行深圳分行", "6214 8502 1259"}};
    for (std::size_t i = 0; i < peerBanks.size(); ++i) {
        // Ids run from 7000 to 7003. Only the last index fails i + 1 < 4, so the last peer is the
        // disabled one and is missing when enabled peers are asked for.
        seed.peers.push_back({{"profileId", std::to_string(7000 + i)},
                              {"customerShortName", SampleNames::peerShortName(i)},
                              {"bankName", peerBanks[i].first},
                              {"bankAccount", peerBanks[i].second},
                              {"status", i + 1 < peerBanks.size() ? "enabled" : "disabled"}});
    }
    const OrderedJson &sound = seed.suppliers[0];
    const OrderedJson &lights = seed.suppliers[1];
    const OrderedJson &display = seed.suppliers[2];
    // Taken after the loop, because adding a peer can move the ones already in the vector and
    // leave earlier references dangling.
    const OrderedJson &soundscape = seed.peers[0];
    const OrderedJson &hongsheng = seed.peers[1];
    const auto at = [&projects](std::size_t index) { return &projects[index % projects.size()]; };
    // The third entry is a paid credit, so remove() refuses its id, 820012. The peer payments pass
    // the peer's short name as payee too, since demoEntry() fills the payee from the party only
    // for credit.
    std::vector<DemoEntry> entries = {
        DemoEntry(at(0), "201", "设备采购费", "26800.00", dayOfYear(1, 12), "credit").owedTo(sound),
        DemoEntry(at(0), "202", "安装调试费", "4500.00", dayOfYear(1, 26), "peer_company",
                  SampleNames::peerShortName(0))
            .through(soundscape),
        DemoEntry(at(1), "201", "设备采购费", "15320.50", dayOfYear(2, 14), "credit")
            .owedTo(lights)
            .paid()
            .note("灯光设备首批到货"),
        DemoEntry(at(1), "203", "场地搭建费", "8800.00", dayOfYear(3, 6), "bank_transfer",
                  "上海展鸿会展服务有限公司")
            .approval("pending"),
        DemoEntry(at(2), "204", "备用金借款", "1500.00", dayOfYear(3, 21), "cash", "何俊"),
        DemoEntry(nullptr, "211", "办公费", "420.60", dayOfYear(4, 8), "cash", "林悦"),
        DemoEntry(nullptr, "204", "备用金借款", "5000.00", dayOfYear(5, 3), "cash", "唐明")
            .approval("pending")
            .note("展会出差备用金"),
        DemoEntry(at(3), "202", "安装调试费", "3260.00", dayOfYear(6, 17), "peer_company",
                  SampleNames::peerShortName(1))
            .through(hongsheng)
            .approval("rejected"),
        DemoEntry(nullptr, "212", "差旅费", "2318.40", dayOfYear(7, 9), "bank_transfer", "韩雪").by("韩雪"),
        DemoEntry(at(4), "201", "设备采购费", "9650.00", dayOfYear(8, 28), "credit")
            .owedTo(sound)
            .approval("not_submitted"),
        DemoEntry(at(8), "201", "设备采购费", "9200.00", dayOfYear(9, 8), "credit").owedTo(sound),
        DemoEntry(at(5), "201", "设备采购费", "18650.00", dayOfYear(10, 15), "credit")
            .owedTo(sound)
            .note("线阵音箱补货"),
        DemoEntry(at(6), "201", "设备采购费", "12400.00", dayOfYear(11, 20), "credit")
            .owedTo(display)
            .note("LED 显示屏模组"),
        DemoEntry(at(7), "203", "场地搭建费", "5600.00", dayOfYear(12, 3), "credit")
            .owedTo(lights)
            .note("舞台灯光耗材"),
    };
    // Leaves nextId at 820015, the id the first entry created through the route receives.
    storeDemoEntries(seed, entries, 820001, true);
    return seed;
}
