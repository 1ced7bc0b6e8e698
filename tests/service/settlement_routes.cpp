/*
 * Answers the settlement routes of two domains, "/erp" and "/av", from seeds held in memory. The
 * installed handlers share one state object; its methods lock the mutex, note the request and then
 * read or change the domain's seed, many of them after refreshing its projects through
 * currentSeed. Totals are worked out while reading, from the stored settlement and, where that has
 * no amount, from its project. The functions at the end build records and the demo seeds, where
 * projects must be in place before the settlements that copy from them.
 */
#include "settlement_routes.h"

#include "project_routes.h"
#include "route_fields.h"
#include "service_reply.h"

#include <algorithm>
#include <cstdlib>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

// The pointer leads into the vector, so it holds only until settlements are inserted or erased.
// Comparing through fieldText lets an id stored as the number 7302 match the text "7302".
const OrderedJson *findSettlement(const std::vector<OrderedJson> &settlements, const std::string &id)
{
    for (const OrderedJson &settlement : settlements) {
        if (fieldText(settlement, "settlementId") == id) {
            return &settlement;
        }
    }
    return nullptr;
}

// A stored settlement of the body: the id given, the project's names taken over when the body has
// none, waiting for approval.
OrderedJson storedSettlement(const OrderedJson &body, const std::string &id, const SettlementRoutesSeed &seed)
{
    // The id is set first and the body's own "settlementId" is skipped below, so the given id wins
    // and stays the first member in the JSON.
    OrderedJson stored = OrderedJson::object();
    stored["settlementId"] = id;
    for (const auto &[key, value] : body.items()) {
        if (key != "settlementId") {
            stored[key] = value;
        }
    }
    const std::string projectId = fieldText(body, "projectId");
    for (const OrderedJson &project : seed.projects) {
        if (fieldText(project, "projectId") != projectId) {
            continue;
        }
        for (const auto &[key, source] : std::vector<std::pair<const char *, const char *>>{
                 {"projectNo", "projectNo"},
                 {"projectNameSnapshot", "projectName"},
                 {"clientNameSnapshot", "clientName"},
                 {"clientPrincipalSnapshot", "clientPrincipal"},
                 {"projectManagerId", "projectManagerId"},
                 {"projectManagerNameSnapshot", "projectManagerName"}}) {
            // A name the body sends as null stays null here, unlike the amounts below, where null
            // counts as left out. For a name that is taken over, the project must have the source
            // member, since indexing a const JSON object requires the key to exist.
            if (!stored.contains(key)) {
                stored[key] = project[source];
            }
        }
        // The automatic kinds the form leaves out are the project's figures when it is settled.
        for (const char *key :
             {"laborCost", "materialCost", "paymentAmount", "reimbursementAmount", "costEntryAmount"}) {
            // An amount that was sent, even "0.00", is kept; only a missing or null one is copied.
            // The copy fixes the figure, so later changes to the project don't alter this
            // settlement.
            if ((!stored.contains(key) || stored[key].is_null()) && project.contains(key)) {
                stored[key] = project[key];
            }
        }
    }
    // The service gives each bonus line its own id as it stores the split.
    if (stored.contains("bonusItems") && stored["bonusItems"].is_array()) {
        int line = 0;
        for (OrderedJson &item : stored["bonusItems"]) {
            ++line;
            if (item.is_object() && trimmed(fieldText(item, "bonusItemId")).empty()) {
                item["bonusItemId"] = id + (line < 10 ? "0" : "") + std::to_string(line);
            }
        }
    }
    // Set after the body was copied so that a client can't choose its own approval state. For a
    // changed settlement, update puts the earlier values back afterwards.
    stored["status"] = "submitted";
    stored["approveStatus"] = "pending";
    return stored;
}

// Gives null for an unknown project, which amountOf accepts. The pointer must not outlive a
// refresh of the seed, which may rebuild the projects.
const OrderedJson *findProject(const SettlementRoutesSeed &seed, const std::string &projectId)
{
    for (const OrderedJson &project : seed.projects) {
        if (fieldText(project, "projectId") == projectId) {
            return &project;
        }
    }
    return nullptr;
}

// The stored amount, else the project's figure, else nothing.
OrderedJson amountOf(const OrderedJson &stored, const OrderedJson *project, const char *key)
{
    // Null counts as not stored and falls back to the project, while a stored zero stands.
    if (stored.contains(key) && !stored[key].is_null()) {
        return stored[key];
    }
    if (project && project->contains(key)) {
        return (*project)[key];
    }
    return OrderedJson();
}

// Works on the text, so no digits are lost: "12.50" becomes "-12.50" and back. It expects a plain
// amount without leading blanks.
std::string negated(const std::string &amount)
{
    return amount.rfind('-', 0) == 0 ? amount.substr(1) : "-" + amount;
}

// A list row as the service sends it: the stored settlement with its totals worked out exactly.
OrderedJson listRowOf(const OrderedJson &stored, const SettlementRoutesSeed &seed)
{
    // May be null when the project is gone; the row then rests on the stored amounts alone.
    const OrderedJson *project = findProject(seed, fieldText(stored, "projectId"));
    // For the demo settlement of a project whose id ends in 008: 4250.00 labor + 2325.50 material
    // + 1180.00 payment + 0.00 reimbursement + 120.00 other + 155.25 cost entry + 504.00 allocated
    // = 8534.75.
    RouteFields::ExactAmountSum total;
    for (const char *key : {"laborCost", "materialCost", "paymentAmount", "reimbursementAmount", "otherCost",
                            "costEntryAmount", "allocatedCost"}) {
        total.add(amountOf(stored, project, key));
    }
    RouteFields::ExactAmountSum profit;
    profit.add(amountOf(stored, project, "finalReceivableAmount"));
    // The sum can only add, so the cost goes in with its sign turned: 16800.00 - 8534.75 =
    // 8265.25.
    profit.add(negated(total.text()));
    RouteFields::ExactAmountSum bonus;
    if (stored.contains("bonusItems") && stored["bonusItems"].is_array()) {
        for (const OrderedJson &item : stored["bonusItems"]) {
            // An item without a bonus amount adds nothing. The bonus is shown beside the profit
            // and is not taken off it.
            bonus.add(item.contains("bonusAmount") ? item["bonusAmount"] : OrderedJson());
        }
    }
    return {{"settlementId", stored["settlementId"]},
            {"billNo", "JS" + fieldText(stored, "settlementId")},
            {"projectId", stored.contains("projectId") ? stored["projectId"] : OrderedJson()},
            {"projectNameSnapshot",
             stored.contains("projectNameSnapshot") ? stored["projectNameSnapshot"] : OrderedJson()},
            {"settlementDate", stored.contains("settlementDate") ? stored["settlementDate"] : OrderedJson()},
            {"finalReceivableAmount", amountOf(stored, project, "finalReceivableAmount")},
            {"totalCostAmount", total.text()},
            {"paymentAmount", amountOf(stored, project, "paymentAmount")},
            {"reimbursementAmount", amountOf(stored, project, "reimbursementAmount")},
            {"profitAmount", profit.text()},
            {"bonusAmount", bonus.text()},
            {"status", stored.contains("status") ? stored["status"] : OrderedJson()},
            {"approveStatus", stored.contains("approveStatus") ? stored["approveStatus"] : OrderedJson()}};
}

// The profit over the final receivable as a percentage with two places ("13.90%"), as the settlement
// form shows it; empty while nothing is to be received.
std::string profitRateText(const OrderedJson &row)
{
    const long long receivable = centsOf(fieldText(row, "finalReceivableAmount"));
    const long long profit = centsOf(fieldText(row, "profitAmount"));
    // An unreadable receivable also reads as 0 cents and ends here, which keeps the division below
    // away from zero.
    if (receivable <= 0) {
        return {};
    }
    // Hundredths of a percent, rounded half away from zero.
    const long long magnitude = profit < 0 ? -profit : profit;
    // Doubling both sides and adding the divisor's half makes the integer division round. With a
    // profit of 826525 cents on 1680000, (826525 * 20000 + 1680000) / 3360000 = 4920, shown as
    // "49.20%". The sign is left out until the end so that losses round the same way.
    const long long hundredths = (magnitude * 20000 + receivable) / (2 * receivable);
    return centsText(profit < 0 ? -hundredths : hundredths) + "%";
}

// The day of a "YYYY-MM-DD ..." text, for the range filter.
std::string dayOf(const std::string &text)
{
    // Dates in this form sort as text, so the days can be compared as strings. A blank text gives
    // an empty day, which the list takes as no limit.
    return trimmed(text).substr(0, 10);
}

} // namespace

// Both sources may be left empty. The ratio source then gives way to the seeded ratios, and the
// projects stay as seeded.
SettlementRoutesState::SettlementRoutesState(
    SettlementRoutesSeed factory, SettlementRoutesSeed av,
    std::function<std::vector<OrderedJson>(bool av, const ServiceRequest &request)> ratioSource,
    std::function<void(bool av, SettlementRoutesSeed &seed)> projectSource)
    : m_ratioSource(std::move(ratioSource))
    , m_projectSource(std::move(projectSource))
{
    m_factory.seed = std::move(factory);
    m_av.seed = std::move(av);
}

// Returns a copy taken under the lock, so the caller can read it while requests go on. The project
// source is not asked here, so the projects are those of the last refresh.
SettlementRoutesSeed SettlementRoutesState::seed(bool av) const
{
    std::lock_guard lock(m_mutex);
    return domain(av).seed;
}

// Copies the record before the lock is released, because the found pointer would not survive a
// later insert or delete.
std::optional<OrderedJson> SettlementRoutesState::settlement(bool av, const std::string &settlementId) const
{
    std::lock_guard lock(m_mutex);
    const OrderedJson *found = findSettlement(domain(av).seed.settlements, settlementId);
    return found ? std::optional<OrderedJson>(*found) : std::nullopt;
}

// These are the bodies as received, including those that create refused for having no project.
std::vector<OrderedJson> SettlementRoutesState::created(bool av) const
{
    std::lock_guard lock(m_mutex);
    return domain(av).created;
}

// Includes bodies whose settlement was not found, since update notes them before it searches.
std::vector<OrderedJson> SettlementRoutesState::updated(bool av) const
{
    std::lock_guard lock(m_mutex);
    return domain(av).updated;
}

std::vector<std::string> SettlementRoutesState::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Takes no lock itself; the caller must already hold it.
void SettlementRoutesState::record(const ServiceRequest &request)
{
    m_requests.push_back(request.method + " " + request.path);
}

// Lets the project source bring the seed up to date before it is used. The caller must hold the
// lock, both for the refresh and for as long as it uses the returned reference. The source itself
// therefore runs under the lock.
SettlementRoutesSeed &SettlementRoutesState::currentSeed(bool av)
{
    SettlementRoutesSeed &seed = domain(av).seed;
    if (m_projectSource) {
        m_projectSource(av, seed);
    }
    return seed;
}

ServiceReply SettlementRoutesState::listReply(bool av, OrderedJson rows)
{
    if (av) {
        // The count is read before the rows are moved away. The av domain sends "rows" and
        // "total", the factory domain the plain list in "data".
        const auto total = static_cast<long long>(rows.size());
        return ServiceBody::page(std::move(rows), total);
    }
    return ServiceBody::ok(std::move(rows));
}

ServiceReply SettlementRoutesState::projectOptions(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record(request);
    const SettlementRoutesSeed &seed = currentSeed(av);
    // Only the exact text "true" turns the filter on; any other value offers all projects.
    const bool exclude = queryText(request, "excludeSubmittedSettlement") == "true";
    // The cost entry form searches the same selector by name.
    const std::string name = queryText(request, "projectName");
    OrderedJson rows = OrderedJson::array();
    for (const OrderedJson &project : seed.projects) {
        const std::string id = fieldText(project, "projectId");
        // Any settlement of the project counts, whatever its approval status, so a draft or a
        // rejected one also takes the project out of the filtered options.
        const bool settled =
            std::any_of(seed.settlements.begin(), seed.settlements.end(),
                        [&](const OrderedJson &s) { return fieldText(s, "projectId") == id; });
        const bool named = name.empty() || fieldText(project, "projectName").find(name) != std::string::npos;
        if ((!exclude || !settled) && named) {
            rows.push_back(project);
        }
    }
    // The list itself in both domains, as the other forms' fakes of this selector answer it.
    return ServiceBody::ok(std::move(rows));
}

ServiceReply SettlementRoutesState::project(bool av, const std::string &projectId)
{
    std::lock_guard lock(m_mutex);
    // There is no request at hand here, so the log gets this short form instead of the method and
    // path; read does the same for settlements.
    m_requests.push_back("GET project " + projectId);
    for (const OrderedJson &project : currentSeed(av).projects) {
        if (fieldText(project, "projectId") == projectId) {
            return ServiceBody::ok(project);
        }
    }
    return ServiceBody::envelope(500, "项目不存在");
}

ServiceReply SettlementRoutesState::costDetail(bool av, const ServiceRequest &request,
                                               const std::string &rest)
{
    std::lock_guard lock(m_mutex);
    record(request);
    const std::string suffix = "/cost-detail";
    // The `<=` refuses a path with an empty project id and also keeps the unsigned subtraction
    // from wrapping. "1001/cost-detail" passes and leaves "1001".
    if (rest.size() <= suffix.size() ||
        rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return ServiceBody::envelope(404, "接口不存在");
    }
    const std::string projectId = rest.substr(0, rest.size() - suffix.size());
    const SettlementRoutesSeed &seed = currentSeed(av);
    OrderedJson rows = OrderedJson::array();
    // Looked up with find, as the seed is const here and must not gain entries. An unknown project
    // or cost type answers an empty list, not an error.
    const auto project = seed.costDetails.find(projectId);
    if (project != seed.costDetails.end()) {
        const auto lines = project->second.find(queryText(request, "costType"));
        if (lines != project->second.end()) {
            for (const OrderedJson &line : lines->second) {
                rows.push_back(line);
            }
        }
    }
    return listReply(av, std::move(rows));
}

ServiceReply SettlementRoutesState::ratioOptions(bool av, const ServiceRequest &request)
{
    std::vector<OrderedJson> ratios;
    {
        // The inner block ends the lock before the ratio source is called, so that source runs
        // without holding up other requests or meeting this lock again.
        std::lock_guard lock(m_mutex);
        record(request);
        if (!m_ratioSource) {
            for (const OrderedJson &ratio : domain(av).seed.ratios) {
                bool matching = true;
                for (const char *key : {"ratioName", "ratioCode", "status"}) {
                    const std::string wanted = queryText(request, key);
                    // Each given parameter must equal the member's whole text; an empty one
                    // filters nothing.
                    matching = matching && (wanted.empty() || fieldText(ratio, key) == wanted);
                }
                if (matching) {
                    ratios.push_back(ratio);
                }
            }
        }
    }
    // The source receives the request and does its own filtering; its result is passed on as it
    // comes.
    if (m_ratioSource) {
        ratios = m_ratioSource(av, request);
    }
    OrderedJson rows = OrderedJson::array();
    for (OrderedJson &ratio : ratios) {
        rows.push_back(std::move(ratio));
    }
    return listReply(av, std::move(rows));
}

ServiceReply SettlementRoutesState::users(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record(request);
    const std::string status = queryText(request, "status");
    OrderedJson rows = OrderedJson::array();
    for (const OrderedJson &user : domain(av).seed.users) {
        // A user without a "status" member passes whatever status is asked for.
        if (status.empty() || fieldText(user, "status") == status || !user.contains("status")) {
            rows.push_back(user);
        }
    }
    const auto total = static_cast<long long>(rows.size());
    // Both domains get the paged form here, so this doesn't go through listReply. The total equals
    // the rows sent, as no page is cut.
    return ServiceBody::page(std::move(rows), total);
}

ServiceReply SettlementRoutesState::read(bool av, const std::string &settlementId)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back("GET settlement " + settlementId);
    const SettlementRoutesSeed &seed = currentSeed(av);
    const OrderedJson *found = findSettlement(seed.settlements, settlementId);
    if (!found) {
        return ServiceBody::envelope(500, "项目结算不存在");
    }
    // The detail carries the totals the list shows and the project's figures they add up.
    OrderedJson detail = *found;
    // Worked out from the stored record, before the gaps in `detail` are filled, so the detail and
    // the list show the same totals.
    const OrderedJson row = listRowOf(*found, seed);
    for (const char *key : {"totalCostAmount", "profitAmount", "bonusAmount"}) {
        // A total that the settlement itself carries is left as it stands.
        if (!detail.contains(key)) {
            detail[key] = row[key];
        }
    }
    const OrderedJson *project = findProject(seed, fieldText(*found, "projectId"));
    for (const char *key :
         {"laborCost", "materialCost", "paymentAmount", "reimbursementAmount", "costEntryAmount"}) {
        // Filled in the answer only; the stored settlement is not changed, so a figure it lacks
        // keeps following the project.
        if (!detail.contains(key) || detail[key].is_null()) {
            detail[key] = amountOf(*found, project, key);
        }
        // A kind with nothing behind it is sent as nothing spent.
        if (detail[key].is_null()) {
            detail[key] = "0.00";
        }
    }
    if (!detail.contains("profitRate")) {
        // Uses the row's receivable and profit, so the rate agrees with the list even where the
        // stored detail carries a profit of its own.
        detail["profitRate"] = profitRateText(row);
    }
    return ServiceBody::ok(detail);
}

ServiceReply SettlementRoutesState::create(bool av, const ServiceRequest &request)
{
    // Parsed before the lock and the log: a malformed body throws here and leaves no trace in the
    // state.
    const OrderedJson body = request.json();
    std::lock_guard lock(m_mutex);
    record(request);
    Domain &target = domain(av);
    // Called for its effect: the project figures copied into the new settlement must be the
    // current ones.
    currentSeed(av);
    // Kept before the check below, so that refused bodies can be looked up through created as
    // well.
    target.created.push_back(body);
    if (trimmed(fieldText(body, "projectId")).empty()) {
        return ServiceBody::envelope(500, "项目不能为空");
    }
    // Takes the number and moves the counter on, so a refused request uses up no id. The factory
    // demo seed hands out 7351 first.
    const std::string id = std::to_string(target.seed.nextId++);
    // Goes to the front because an unsorted list shows the newest settlement first.
    target.seed.settlements.insert(target.seed.settlements.begin(), storedSettlement(body, id, target.seed));
    return ServiceBody::envelope(200, "操作成功");
}

// Replaces the whole settlement with one built from the body. Members that the body leaves out are
// not merged from the old record, apart from the three carried over below and what the project
// supplies.
ServiceReply SettlementRoutesState::update(bool av, const ServiceRequest &request)
{
    const OrderedJson body = request.json();
    std::lock_guard lock(m_mutex);
    record(request);
    Domain &target = domain(av);
    currentSeed(av);
    target.updated.push_back(body);
    const std::string id = trimmed(fieldText(body, "settlementId"));
    for (OrderedJson &stored : target.seed.settlements) {
        if (fieldText(stored, "settlementId") == id) {
            // A save leaves the settlement where its approval stands (a returned one stays returned
            // until its flow is resubmitted) and keeps when it was made.
            OrderedJson saved = storedSettlement(body, id, target.seed);
            for (const char *key : {"status", "approveStatus", "createTime"}) {
                if (stored.contains(key)) {
                    saved[key] = stored[key];
                } else {
                    // A member the old record lacked must go again, or the "submitted" and
                    // "pending" set by storedSettlement, or a value sent by the client, would slip
                    // in.
                    saved.erase(key);
                }
            }
            stored = std::move(saved);
            return ServiceBody::envelope(200, "操作成功");
        }
    }
    return ServiceBody::envelope(500, "项目结算不存在");
}

ServiceReply SettlementRoutesState::list(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    record(request);
    const SettlementRoutesSeed &seed = currentSeed(av);
    const std::string name = trimmed(queryText(request, "projectNameSnapshot"));
    const std::string status = trimmed(queryText(request, "approveStatus"));
    const std::string begin = dayOf(queryText(request, "params[beginTime]"));
    const std::string end = dayOf(queryText(request, "params[endTime]"));
    std::vector<OrderedJson> rows;
    for (const OrderedJson &stored : seed.settlements) {
        const std::string day = dayOf(fieldText(stored, "settlementDate"));
        // The name matches in part, the status as a whole, and both end days are included. A
        // settlement without a date has an empty day, which sorts before any other: a begin day
        // drops it, an end day alone does not.
        if ((!name.empty() && !RouteFields::contains(fieldText(stored, "projectNameSnapshot"), name)) ||
            (!status.empty() && fieldText(stored, "approveStatus") != status) ||
            (!begin.empty() && day < begin) || (!end.empty() && day > end)) {
            continue;
        }
        // Rows are worked out before sorting, so computed columns such as "profitAmount" can be
        // sorted by too.
        rows.push_back(listRowOf(stored, seed));
    }
    // Sorting must come before the paging, or only the rows within a page would be in order. The
    // total counts all rows that passed the filters.
    RouteFields::sortRowsAsAsked(rows, request);
    OrderedJson paged = RouteFields::pagedRows(rows, request);
    return ServiceBody::page(std::move(paged["rows"]), paged["total"].get<long long>());
}

ServiceReply SettlementRoutesState::remove(bool av, const ServiceRequest &request, const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    record(request);
    std::vector<OrderedJson> &settlements = domain(av).seed.settlements;
    const std::vector<std::string> wanted = RouteFields::split(ids, ',');
    // The held records are looked for before anything is erased, so one held settlement among the
    // ids refuses the whole request and leaves the others in place. Seeds without this flag skip
    // the check.
    if (domain(av).seed.refusesHeldRecords) {
        for (const std::string &id : wanted) {
            const OrderedJson *found = findSettlement(settlements, trimmed(id));
            if (found && RouteFields::isHeldByApproval(*found)) {
                return ServiceBody::envelope(500, RouteFields::heldByApprovalDeleteText);
            }
        }
    }
    settlements.erase(std::remove_if(settlements.begin(), settlements.end(),
                                     [&wanted](const OrderedJson &stored) {
                                         return std::find(wanted.begin(), wanted.end(),
                                                          fieldText(stored, "settlementId")) != wanted.end();
                                     }),
                      settlements.end());
    // Ids that match no settlement are passed over, and the answer is still a success.
    return ServiceBody::envelope(200, "操作成功");
}

// Gives, by project id, the figures of the project's latest approved settlement; a project without
// one has no entry. The amounts are texts with two places, whatever form they were stored in.
std::map<std::string, OrderedJson> SettlementRoutesState::approvedFigures(bool av)
{
    std::lock_guard lock(m_mutex);
    const SettlementRoutesSeed &seed = currentSeed(av);
    std::map<std::string, OrderedJson> figures;
    std::map<std::string, std::string> days;
    for (const OrderedJson &stored : seed.settlements) {
        if (fieldText(stored, "approveStatus") != "approved") {
            continue;
        }
        const std::string projectId = fieldText(stored, "projectId");
        const std::string day = fieldText(stored, "settlementDate");
        // Compares the dates as text, so the later settlement wins: one of 2026-09-20 replaces one
        // of 2026-01-18. On equal dates the one met first stays.
        if (figures.count(projectId) && days[projectId] >= day) {
            continue;
        }
        const OrderedJson *project = findProject(seed, projectId);
        const OrderedJson row = listRowOf(stored, seed);
        OrderedJson settled = OrderedJson::object();
        for (const char *key : {"laborCost", "materialCost", "paymentAmount", "reimbursementAmount",
                                "costEntryAmount", "otherCost", "allocatedCost"}) {
            // Passing a single amount through the sum brings numbers and texts to one form, and a
            // missing amount becomes zero.
            RouteFields::ExactAmountSum amount;
            amount.add(amountOf(stored, project, key));
            settled[key] = amount.text();
        }
        for (const char *key : {"finalReceivableAmount", "totalCostAmount", "profitAmount"}) {
            RouteFields::ExactAmountSum amount;
            amount.add(row[key]);
            settled[key] = amount.text();
        }
        figures[projectId] = std::move(settled);
        days[projectId] = day;
    }
    return figures;
}

std::shared_ptr<SettlementRoutesState> installSettlementRoutes(LocalService &service,
                                                               SettlementRoutesSeed factory,
                                                               SettlementRoutesSeed av,
                                                               SettlementRoutesOptions options)
{
    // The handlers capture this shared pointer, so the state lives as long as any of them does,
    // even if the caller drops the returned one. Only the two sources are moved out of `options`;
    // its prefix and flags are still read below.
    auto state = std::make_shared<SettlementRoutesState>(
        std::move(factory), std::move(av), std::move(options.ratioSource), std::move(options.projectSource));
    const std::string &prefix = options.prefix;
    for (const bool isAv : {false, true}) {
        const std::string domain = prefix + (isAv ? "/av" : "/erp");
        const std::string selector = domain + "/selector";
        service.on(
            "GET", selector + "/project/data-scope/options",
            [state, isAv](const ServiceRequest &request) { return state->projectOptions(isAv, request); });
        const std::string projectBase = selector + "/project/data-scope/";
        service.on("GET", projectBase + "*", [state, isAv, projectBase](const ServiceRequest &request) {
            // What follows the base is the project id: the path's end "/project/data-scope/1001"
            // gives "1001".
            return state->project(isAv, request.path.substr(projectBase.size()));
        });
        service.on("GET", selector + "/ratio/options", [state, isAv](const ServiceRequest &request) {
            return state->ratioOptions(isAv, request);
        });
        const std::string costBase = domain + "/project/settlement/project/";
        service.on("GET", costBase + "*", [state, isAv, costBase](const ServiceRequest &request) {
            // Passes on the whole remainder, such as "1001/cost-detail"; costDetail takes the id
            // out of it.
            return state->costDetail(isAv, request, request.path.substr(costBase.size()));
        });
        if (options.installReads) {
            const std::string readBase = domain + "/project/settlement/";
            service.on("GET", readBase + "*", [state, isAv, readBase](const ServiceRequest &request) {
                return state->read(isAv, request.path.substr(readBase.size()));
            });
        }
        service.on("GET", domain + "/project/settlement/list",
                   [state, isAv](const ServiceRequest &request) { return state->list(isAv, request); });
        const std::string deleteBase = domain + "/project/settlement/";
        service.on("DELETE", deleteBase + "*", [state, isAv, deleteBase](const ServiceRequest &request) {
            return state->remove(isAv, request, request.path.substr(deleteBase.size()));
        });
        // The av domain saves under its own "/save" path, the factory domain on the bare one; in
        // both, POST creates and PUT changes.
        const std::string savePath = domain + "/project/settlement" + (isAv ? "/save" : "");
        service.on("POST", savePath,
                   [state, isAv](const ServiceRequest &request) { return state->create(isAv, request); });
        service.on("PUT", savePath,
                   [state, isAv](const ServiceRequest &request) { return state->update(isAv, request); });
    }
    if (options.installUsers) {
        // Installed once, outside the loop, because the path names no domain. Each request is
        // assigned by isAvRequest, and without that function it is answered from the factory
        // users.
        service.on("GET", prefix + "/system/user/list",
                   [state, isAvRequest = std::move(options.isAvRequest)](const ServiceRequest &request) {
                       return state->users(isAvRequest && isAvRequest(request), request);
                   });
    }
    return state;
}

// Builds a project with its figures given as JSON values, so a number, a text or null can be
// seeded. The manager id is derived from the project id and lies between 2 and 98 for ids that
// aren't negative: 1001 % 97 + 2 = 33.
OrderedJson settlementProjectRecord(long long id, const std::string &name, const std::string &client,
                                    const std::string &manager, OrderedJson labor, OrderedJson material,
                                    OrderedJson payment, OrderedJson reimbursement, OrderedJson costEntry)
{
    return {{"projectId", id},
            {"projectNo", "XM" + std::to_string(id)},
            {"projectName", name},
            {"clientName", client},
            {"clientPrincipal", "负责人 " + client},
            {"projectManagerId", std::to_string(id % 97 + 2)},
            {"projectManagerName", manager},
            {"laborCost", std::move(labor)},
            {"materialCost", std::move(material)},
            {"paymentAmount", std::move(payment)},
            {"reimbursementAmount", std::move(reimbursement)},
            {"costEntryAmount", std::move(costEntry)}};
}

OrderedJson settlementCostLine(const std::string &costType, long long sourceId, const std::string &title,
                               const std::string &amount, const std::string &creator,
                               const std::string &approveStatus)
{
    static const std::map<std::string, std::pair<std::string, std::string>> names{
        {"labor", {"人工成本", "用工核算"}},      {"material", {"材料成本", "领料出库"}},
        {"payment", {"付款金额", "项目付款"}},    {"reimbursement", {"报销金额", "报销单"}},
        {"cost_entry", {"成本录入", "成本录入"}},
    };
    const auto found = names.find(costType);
    // A cost type outside the table is used as its own name in both places. The result is a copy,
    // so the fallback needs no entry in the shared table.
    const std::pair<std::string, std::string> texts =
        found == names.end() ? std::pair<std::string, std::string>{costType, costType} : found->second;
    return {{"costType", costType},
            {"costTypeName", texts.first},
            {"sourceId", sourceId},
            {"sourceBillNo", "DJ" + std::to_string(sourceId)},
            {"sourceTypeName", texts.second},
            {"sourceTitle", title},
            {"createBy", "1"},
            {"createByName", creator},
            {"sourceDate", "2026-12-01 10:00:00"},
            {"amount", amount},
            {"status", "completed"},
            {"approveStatus", approveStatus},
            {"remark", nullptr}};
}

OrderedJson settlementUserRecord(long long id, const std::string &userName, const std::string &nickName,
                                 const std::string &deptId, const std::string &deptName)
{
    OrderedJson user{{"userId", id}, {"userName", userName}, {"nickName", nickName}};
    // An empty department id makes both department members null, and the given name is then
    // ignored.
    if (!deptId.empty()) {
        user["deptId"] = deptId;
        user["deptName"] = deptName;
    } else {
        user["deptId"] = nullptr;
        user["deptName"] = nullptr;
    }
    user["status"] = "0";
    return user;
}

namespace {

// A demo project as the settlement form offers it, its figures made to vary by its id (the tenant's
// first project, 1001 or 2001, has the smallest), and the lines behind each figure.
void addDemoSettlementProject(SettlementRoutesSeed &seed, const OrderedJson &project)
{
    const std::string id = fieldText(project, "projectId");
    // Project 1001 or 2001 gives 0, and 2008 gives 7. An unreadable id or one ending in 000 would
    // give -1, which is raised to 0 before the cast to an unsigned type.
    const std::size_t index = static_cast<std::size_t>(std::max(0LL, std::atoll(id.c_str()) % 1000 - 1));
    OrderedJson option = OrderedJson::object();
    for (const char *key : {"projectId", "projectNo", "projectName", "clientName", "clientPrincipal",
                            "projectManagerId", "projectManagerName"}) {
        // Members that the project lacks are set to null rather than left out, because
        // demoStoredSettlement indexes them and needs the keys to exist.
        option[key] = project.contains(key) ? project[key] : OrderedJson();
    }
    // At index 7 the figures are 4250.00 labor, 2325.50 material, 1180.00 payment and 155.25 cost
    // entry; reimbursement is 0.00 at odd indexes.
    const std::string labor = std::to_string(3200 + index * 150) + ".00";
    const std::string material = std::to_string(1800 + index * 75) + ".50";
    const std::string payment = std::to_string(900 + index * 40) + ".00";
    const std::string reimbursement = index % 2 == 0 ? "260.00" : "0.00";
    const std::string costEntry = std::to_string(120 + index * 5) + ".25";
    option["laborCost"] = labor;
    option["materialCost"] = material;
    option["paymentAmount"] = payment;
    option["reimbursementAmount"] = reimbursement;
    option["costEntryAmount"] = costEntry;
    // Sets ten source ids aside per project, of which up to five are used, so the lines of
    // neighbouring projects don't collide: index 7 has 40071 to 40075.
    const long long base = 40000 + static_cast<long long>(index) * 10;
    auto &lines = seed.costDetails[id];
    // One line carries the whole figure, so the lines of a kind add up to what the project shows.
    // A changed figure must reach both.
    lines["labor"] = {settlementCostLine("labor", base + 1, "施工班组用工", labor, "周敏")};
    lines["material"] = {settlementCostLine("material", base + 2, "主材领用", material, "陈杰")};
    lines["payment"] = {settlementCostLine("payment", base + 3, "分包进度款", payment, "演示管理员")};
    // A zero figure gets no line, and costDetail then answers an empty list for it.
    if (reimbursement != "0.00") {
        lines["reimbursement"] = {
            settlementCostLine("reimbursement", base + 4, "现场差旅报销", reimbursement, "吴静")};
    }
    lines["cost_entry"] = {settlementCostLine("cost_entry", base + 5, "零星成本", costEntry, "演示管理员")};
    seed.projects.push_back(std::move(option));
}

// A stored settlement returned to its applicant, with its evidence files, on the project's figures.
OrderedJson demoStoredSettlement(const OrderedJson &project, const std::string &id)
{
    // Payment, reimbursement and cost entry are left out on purpose of the record, so amountOf
    // takes them from the project whenever totals are worked out.
    return {{"settlementId", id},
            {"projectId", project["projectId"]},
            {"projectNo", project["projectNo"]},
            {"projectNameSnapshot", project["projectName"]},
            {"clientNameSnapshot", project["clientName"]},
            {"clientPrincipalSnapshot", project["clientPrincipal"]},
            {"projectManagerId", project["projectManagerId"]},
            {"projectManagerNameSnapshot", project["projectManagerName"]},
            {"settlementDate", "2026-12-05 00:00:00"},
            {"finalReceivableAmount", "16800.00"},
            {"laborCost", project["laborCost"]},
            {"materialCost", project["materialCost"]},
            {"otherCost", "120.00"},
            {"laborAttachmentUrl", "301"},
            {"materialAttachmentUrl", "302,303"},
            {"otherAttachmentUrl", "304"},
            {"bonusRate", "0.05"},
            {"bonusItems", OrderedJson::array()},
            {"allocatedCost", "504.00"},
            {"status", "submitted"},
            {"approveStatus", "rejected"},
            {"remark", "按签认单结算"},
            {"createTime", "2026-12-05 16:20:00"}};
}

SettlementRoutesSeed demoSettlementsOver(const ProjectRoutesSeed &projects, const std::string &storedId,
                                         bool av)
{
    // At least one project is needed: with fewer than eight the first settlement takes the last
    // project, and with none the checked `at` below throws.
    SettlementRoutesSeed seed;
    demoSettlementProjectsOver(projects.projects, seed);
    // The eighth project carries a settlement already, so it is left out of the new form.
    seed.settlements = {
        demoStoredSettlement(seed.projects.at(std::min<std::size_t>(7, seed.projects.size() - 1)), storedId)};
    // Settled projects from the ninth on, one in each status the list filters by, over the year; the
    // first seven stay free for the form.
    const std::vector<std::pair<const char *, const char *>> listed = {
        {"approved", "2026-01-18"},
        {"approved", "2026-03-09"},
        {av ? "pending" : "approving", "2026-05-21"},
        {"not_submitted", "2026-06-30"},
        {"approved", "2026-08-14"},
        {av ? "pending" : "approving", "2026-10-02"},
        {"rejected", "2026-11-11"},
        {"not_submitted", "2026-12-01"},
        {"approved", "2025-12-20"}};
    // The listed settlements take the ids from ten above the stored one, 7312 on for the factory
    // and 8621 on for av. With nine entries they end at 7320 and 8629.
    const long long firstListedId = std::atoll(storedId.c_str()) + 10;
    // Stops when the projects run out, so with 14 projects only the first six entries are made.
    for (std::size_t index = 0; index < listed.size() && 8 + index < seed.projects.size(); ++index) {
        OrderedJson settlement = demoStoredSettlement(
            seed.projects.at(8 + index), std::to_string(firstListedId + static_cast<long long>(index)));
        settlement["settlementDate"] = std::string(listed[index].second) + " 00:00:00";
        // Spreads the receivables so that sorting by amount shows an effect: 14000.00, 15350.00
        // and so on up to 24800.00.
        settlement["finalReceivableAmount"] = std::to_string(14000 + index * 1350) + ".00";
        settlement["approveStatus"] = listed[index].first;
        // Anything past "not_submitted" counts as submitted, including approved and rejected ones.
        // The std::string is needed because comparing two char pointers would compare addresses.
        settlement["status"] = std::string(listed[index].first) == "not_submitted" ? "draft" : "submitted";
        settlement["laborAttachmentUrl"] = "";
        settlement["materialAttachmentUrl"] = "";
        settlement["otherAttachmentUrl"] = "";
        settlement["createTime"] = std::string(listed[index].second) + " 10:00:00";
        seed.settlements.push_back(std::move(settlement));
    }
    // Must stay above the ids used in the demo seeds, which for av reach 8632, or a new settlement
    // would share an id with a seeded one.
    seed.nextId = av ? 8651 : 7351;
    return seed;
}

} // namespace

// Clears both containers first, so it can be run again on a seed in use without doubling its
// projects. Settlements, users, ratios and the next id are left alone.
void demoSettlementProjectsOver(const std::vector<OrderedJson> &projects, SettlementRoutesSeed &seed)
{
    seed.projects.clear();
    seed.costDetails.clear();
    for (const OrderedJson &project : projects) {
        addDemoSettlementProject(seed, project);
    }
}

SettlementRoutesSeed demoFactorySettlements()
{
    return demoSettlementsOver(demoFactoryProjects(), "7302", false);
}

SettlementRoutesSeed demoAvSettlements()
{
    SettlementRoutesSeed seed = demoSettlementsOver(demoAvProjects(), "8611", true);
    // The projects carried out for peers that the offset board sets against what the tenant owes them
    // (前海车展舞台搭建 of 光影舞台, 南山体育馆舞台灯光 of 星光舞美) were settled and approved.
    const std::pair<std::size_t, const char *> settledForPeers[] = {{2, "2026-09-20"}, {5, "2026-10-16"}};
    // Lies between the listed settlements, which end at 8629, and the first new id, 8651. The
    // number moves on only when a settlement is made, so a skipped project leaves no gap.
    long long id = 8631;
    for (const auto &[index, day] : settledForPeers) {
        if (index >= seed.projects.size()) {
            continue;
        }
        // Brings the sample's receivable of 16800.00 along; only the date, approval, attachments
        // and creation time are changed below.
        OrderedJson settlement = demoStoredSettlement(seed.projects.at(index), std::to_string(id++));
        settlement["settlementDate"] = std::string(day) + " 00:00:00";
        settlement["approveStatus"] = "approved";
        settlement["laborAttachmentUrl"] = "";
        settlement["materialAttachmentUrl"] = "";
        settlement["otherAttachmentUrl"] = "";
        settlement["createTime"] = std::string(day) + " 10:00:00";
        seed.settlements.push_back(std::move(settlement));
    }
    return seed;
}
