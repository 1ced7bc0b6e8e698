/*
 * Answers the offset dashboard's routes for tests from one in-memory seed, so that a submit or an
 * edit shows up in later reads. Installing wraps each route in a handler that sends a seeded whole
 * reply if there is one and otherwise asks the shared state. Reads filter and page the seeded
 * rows; a submit marks projects and payables as offset and puts a new record first, which the
 * record list, detail and update then find by its id. Each state member takes the lock for itself
 * and calls no other member while holding it.
 */
#include "offset_dashboard_routes.h"

#include "route_fields.h"
#include "service_reply.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

const std::string base = "/av/offset-dashboard";

// An empty or absent filter lets every row through. The status is compared whole because "offset"
// is also part of "unoffset", so a substring test would mix settled rows with open ones.
bool matches(const OrderedJson &row, const ServiceRequest &request)
{
    const std::string peer = queryText(request, "peerName");
    const std::string status = queryText(request, "offsetStatus");
    return (peer.empty() || contains(fieldText(row, "peerName"), peer)) &&
           (status.empty() || fieldText(row, "offsetStatus") == status);
}

} // namespace

// The amount is JSON rather than text, so a caller can seed "1200.00" or 1200 and the list sends
// it in that shape.
OrderedJson offsetProjectRecord(const std::string &id, const std::string &peerProfileId,
                                const std::string &peerName, OrderedJson amount, const std::string &status,
                                bool selectable)
{
    return {{"projectId", id},        {"peerProfileId", peerProfileId},     {"projectName", "项目 " + id},
            {"peerName", peerName},   {"projectManagerName", "周敏"},       {"settlementDate", "2026-11-20"},
            {"offsetStatus", status}, {"projectAmount", std::move(amount)}, {"selectable", selectable}};
}

// A payable carries a "projectId" too, "PK-1" for the key "K-1", but a submit finds it by
// "recordKey". The "payableAmount" key is what sets it apart from a project there.
OrderedJson offsetPayableRecord(const std::string &key, const std::string &peerProfileId,
                                const std::string &peerName, OrderedJson amount, const std::string &status,
                                bool selectable)
{
    return {{"projectId", "P" + key},
            {"peerProfileId", peerProfileId},
            {"recordKey", key},
            {"projectName", "挂账 " + key},
            {"peerName", peerName},
            {"businessDate", "2026-11-25"},
            {"createByName", "黄涛"},
            {"offsetStatus", status},
            {"payableAmount", std::move(amount)},
            {"selectable", selectable}};
}

OffsetDashboardRouteState::OffsetDashboardRouteState(OffsetDashboardRoutesSeed seed)
    : m_seed(std::move(seed))
{}

// Hands out a copy taken under the lock, so a test can inspect it while handlers go on changing
// the state.
OffsetDashboardRoutesSeed OffsetDashboardRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

// Sends the seeded figures as they stand; a submit changes rows and records but leaves these
// numbers alone.
OrderedJson OffsetDashboardRouteState::summary() const
{
    std::lock_guard lock(m_mutex);
    return ServiceBody::ok(m_seed.summary);
}

OrderedJson OffsetDashboardRouteState::list(bool projects, const ServiceRequest &request) const
{
    std::vector<OrderedJson> rows;
    {
        std::lock_guard lock(m_mutex);
        // A seeded body for the requested page number replaces the payable list only; the project
        // list ignores it. It is sent whole, without filtering or wrapping.
        const auto fixed = m_seed.payablePageReplies.find(pageQuery(request, "pageNum"));
        if (!projects && fixed != m_seed.payablePageReplies.end()) {
            return fixed->second;
        }
        for (const OrderedJson &row : projects ? m_seed.projects : m_seed.payables) {
            if (matches(row, request)) {
                rows.push_back(row);
            }
        }
    }
    // The matching rows are copies, so paging can run after the lock is released. Filtering comes
    // first, so pages are cut from the matches and not from the whole list.
    return ServiceBody::ok(pagedRows(rows, request));
}

OrderedJson OffsetDashboardRouteState::records(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    return ServiceBody::ok(pagedRows(m_seed.records, request));
}

OrderedJson OffsetDashboardRouteState::detail(const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &record : m_seed.records) {
        if (fieldText(record, "offsetId") == id) {
            return ServiceBody::ok(record);
        }
    }
    return ServiceBody::envelope(500, "冲账记录不存在");
}

// Works in two passes: both lists are checked in full before anything is written, so a refused
// submit leaves the rows, the records and the next id as they were. The pointers in "chosen" stay
// valid because the project and payable vectors are never resized here; the only insert goes into
// the records.
OrderedJson OffsetDashboardRouteState::submit(const OrderedJson &body)
{
    std::lock_guard lock(m_mutex);
    // Every chosen row must still be open: the service offsets a project or a payable only once.
    std::vector<OrderedJson *> chosen;
    // Gives an empty optional when every wanted id was found open, else the error body to send.
    // Each return spells out the optional type because the lambda's return type is deduced and
    // must agree. A list missing from the body counts as empty.
    const auto take = [&](std::vector<OrderedJson> &rows, const char *key, const char *listKey) {
        for (const OrderedJson &wanted : body.value(listKey, OrderedJson::array())) {
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const OrderedJson &candidate) {
                return hasTrimmedId(candidate, key, textOf(wanted));
            });
            if (row == rows.end()) {
                return std::optional<OrderedJson>(ServiceBody::envelope(500, "冲账数据不存在"));
            }
            if (fieldText(*row, "offsetStatus") != "unoffset") {
                return std::optional<OrderedJson>(ServiceBody::envelope(500, "所选数据已冲账，不能重复冲账"));
            }
            chosen.push_back(&*row);
        }
        return std::optional<OrderedJson>();
    };
    if (const auto refused = take(m_seed.projects, "projectId", "projectIds")) {
        return *refused;
    }
    if (const auto refused = take(m_seed.payables, "recordKey", "payableRecordKeys")) {
        return *refused;
    }
    // Drawn only after both checks pass, so a refused submit uses up no id.
    const std::string id = std::to_string(m_seed.nextId++);
    OrderedJson items = OrderedJson::array();
    ExactAmountSum projectTotal;
    ExactAmountSum payableTotal;
    std::string peerName;
    for (OrderedJson *row : chosen) {
        // The amount key decides the kind, since "projectId" is present on payables as well.
        const bool project = row->contains("projectAmount");
        const OrderedJson amount = row->value(project ? "projectAmount" : "payableAmount", OrderedJson());
        (project ? projectTotal : payableTotal).add(amount);
        // Seeded amounts may be numbers or text; running a single one through the sum gives it the
        // same text form as the totals.
        const ExactAmountSum shown = [&amount] {
            ExactAmountSum one;
            one.add(amount);
            return one;
        }();
        items.push_back({{"sourceId", project ? fieldText(*row, "projectId") : ""},
                         {"sideType", project ? "project" : "payable"},
                         {"recordKey", project ? "" : fieldText(*row, "recordKey")},
                         {"projectNameSnapshot", fieldText(*row, "projectName")},
                         {"peerName", fieldText(*row, "peerName")},
                         {"sourceAmount", shown.text()},
                         {"offsetAmount", shown.text()}});
        // The first chosen row with a name supplies the record's peer name, projects coming before
        // payables.
        peerName = peerName.empty() ? fieldText(*row, "peerName") : peerName;
        (*row)["offsetStatus"] = "offset";
        (*row)["selectable"] = false;
    }
    // Projects minus payables, done by adding the negated text so the arithmetic stays in the
    // exact sum. Project 2102 at 800.50 against payable K-2 at 799.50 leaves a difference of 1,
    // and the offset amount is the smaller total, 799.50. Equal totals give no minus sign, and
    // either total then serves.
    ExactAmountSum difference = projectTotal;
    difference.add(OrderedJson("-" + payableTotal.text()));
    const bool projectsLarger = !difference.text().starts_with('-');
    OrderedJson record = OrderedJson::object();
    record["offsetId"] = id;
    record["peerProfileId"] = body.value("peerProfileId", "");
    record["peerName"] = peerName;
    record["offsetDate"] = "2026-12-16";
    record["approveStatus"] = "waiting";
    // An absent remark becomes empty text, but a value that is not a string, null included, makes
    // the JSON library throw.
    record["remark"] = body.value("remark", "");
    record["projectTotalAmount"] = projectTotal.text();
    record["payableTotalAmount"] = payableTotal.text();
    record["offsetAmount"] = projectsLarger ? payableTotal.text() : projectTotal.text();
    record["diffAmount"] = difference.text();
    record["items"] = std::move(items);
    // One record, first: inserting the members themselves would store them as rows of their own.
    m_seed.records.insert(m_seed.records.begin(), std::move(record));
    return ServiceBody::ok(id);
}

// Rewrites the remark and sends the record back to "waiting", as with the sample's "returned"
// 8001; items and totals stay untouched. A body without a remark clears the old one.
OrderedJson OffsetDashboardRouteState::update(const OrderedJson &body)
{
    std::lock_guard lock(m_mutex);
    const std::string id = fieldText(body, "offsetId");
    for (OrderedJson &record : m_seed.records) {
        if (fieldText(record, "offsetId") == id) {
            record["remark"] = body.value("remark", "");
            record["approveStatus"] = "waiting";
            return ServiceBody::ok({{"offsetId", id}});
        }
    }
    return ServiceBody::envelope(500, "冲账记录不存在");
}

std::optional<OrderedJson> OffsetDashboardRouteState::replyFor(const ServiceRequest &request,
                                                               const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

std::shared_ptr<OffsetDashboardRouteState>
installOffsetDashboardRoutes(LocalService &service, OffsetDashboardRoutesSeed seed, const std::string &prefix)
{
    // The handlers share ownership with the caller, so the state outlives whichever lets go first.
    auto state = std::make_shared<OffsetDashboardRouteState>(std::move(seed));
    using Answer = std::function<OrderedJson(const ServiceRequest &request)>;
    // The service is held by reference only while the routes are being installed; the handler
    // passed to it copies the state, prefix and answer, because it runs after this function has
    // returned.
    const auto route = [&service, state, prefix](const std::string &method, const std::string &path,
                                                 Answer answer) {
        service.on(method, prefix + base + path, [state, prefix, answer](const ServiceRequest &request) {
            // Checked before the answer runs, so a seeded reply to a submit or an update also
            // keeps the state from changing.
            if (auto reply = state->replyFor(request, prefix)) {
                return ServiceReply(*reply);
            }
            return ServiceReply(answer(request));
        });
    };
    route("GET", "/summary", [state](const ServiceRequest &) { return state->summary(); });
    route("GET", "/project/list",
          [state](const ServiceRequest &request) { return state->list(true, request); });
    route("GET", "/payable/list",
          [state](const ServiceRequest &request) { return state->list(false, request); });
    route("GET", "/records", [state](const ServiceRequest &request) { return state->records(request); });
    // Length of the fixed part before the id. With an empty prefix it is 20 + 9 = 29, so
    // "/av/offset-dashboard/records/8001" leaves "8001".
    const std::size_t start = prefix.size() + base.size() + std::string("/records/").size();
    route("GET", "/records/*", [state, start](const ServiceRequest &request) {
        return state->detail(request.path.substr(start));
    });
    route("POST", "/submit",
          [state](const ServiceRequest &request) { return state->submit(request.json()); });
    route("PUT", "/records",
          [state](const ServiceRequest &request) { return state->update(request.json()); });
    return state;
}

OffsetDashboardRoutesSeed sampleOffsetDashboardSeed()
{
    OffsetDashboardRoutesSeed seed;
    // These figures stand on their own and are not derived from the rows: the payable count is 4
    // while three payables are seeded below.
    seed.summary = {{"projectCount", 5},
                    {"payableCount", 4},
                    {"projectTotalAmount", "3600.00"},
                    {"payableTotalAmount", 2400},
                    {"diffAmount", "1200.00"}};
    // Covers an open row, one already offset, one without a peer profile (2104) and one that is
    // open yet not selectable (2105).
    seed.projects = {
        offsetProjectRecord("2101", "7001", "恒通机电", "1200.00"),
        offsetProjectRecord("2102", "7002", "星耀舞美", "800.50"),
        offsetProjectRecord("2103", "7001", "恒通机电", "600", "offset", false),
        offsetProjectRecord("2104", "", "散客演出", "300"),
        offsetProjectRecord("2105", "7001", "恒通机电", "700", "unoffset", false),
    };
    seed.payables = {
        offsetPayableRecord("K-1", "7001", "恒通机电", 1200),
        offsetPayableRecord("K-2", "7002", "星耀舞美", "799.50"),
        offsetPayableRecord("K-3", "7001", "恒通机电", "600", "offset", false),
    };
    // Builds an item in the layout a submit writes: the id goes under "sourceId" for a project and
    // "recordKey" for a payable, the other staying empty.
    const auto item = [](const std::string &side, const std::string &id, const std::string &name,
                         const std::string &amount) {
        OrderedJson entry = {{"sourceId", side == "project" ? id : ""},
                             {"sideType", side},
                             {"recordKey", side == "payable" ? id : ""},
                             {"projectNameSnapshot", name},
                             {"peerName", "恒通机电"},
                             {"sourceAmount", amount},
                             {"offsetAmount", amount}};
        return entry;
    };
    // The items of 8001 add up: 1000 + 500 + 300 = 1800 against 1700, a difference of 100. 8002
    // balances at 500 and has no remark, while 8003 has null items and lacks its date and totals,
    // for readers that must cope with sparse records.
    seed.records = {
        {{"offsetId", "8001"},
         {"peerProfileId", "7001"},
         {"peerName", "恒通机电"},
         {"offsetDate", "2026-11-30"},
         {"approveStatus", "returned"},
         {"remark", "差额为运输费"},
         {"projectTotalAmount", "1800"},
         {"payableTotalAmount", "1700"},
         {"offsetAmount", "1700"},
         {"diffAmount", "100"},
         {"items",
          {item("project", "2106", "项目 2106", "1000"), item("project", "2107", "项目 2107", "500"),
           item("project", "2108", "项目 2108", "300"), item("payable", "K-9", "挂账 K-9", "1700")}}},
        {{"offsetId", "8002"},
         {"peerProfileId", "7002"},
         {"peerName", "星耀舞美"},
         {"offsetDate", "2026-10-12"},
         {"approveStatus", "approved"},
         {"projectTotalAmount", "500"},
         {"payableTotalAmount", "500"},
         {"offsetAmount", "500"},
         {"diffAmount", "0"},
         {"items", {item("project", "2110", "项目 2110", "500"), item("payable", "K-8", "挂账 K-8", "500")}}},
        {{"offsetId", "8003"}, {"peerName", ""}, {"approveStatus", ""}, {"items", nullptr}},
    };
    return seed;
}
