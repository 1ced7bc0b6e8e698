/*
 * Serves the material issue endpoints of two domains, /erp and /av, from one in-memory state that
 * a mutex guards. The installer registers routes for both domains, and each handler passes an `av`
 * flag that picks the domain's records and its request log. Creates and updates change the seed's
 * own application lists, so later details, lists and returnable quantities reflect them, while the
 * id counters are shared by both domains. The state's public methods take the lock themselves,
 * because handlers run on the service's threads while a test reads the logs.
 */
#include "material_issue_routes.h"

#include "payment_route_store.h"
#include "route_fields.h"
#include "seeded_route.h"
#include "service_reply.h"

#include <algorithm>
#include <cstdlib>

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

// Hundredths as the service's JSON number: whole ones as integers.
OrderedJson quantityNumber(long long hundredths)
{
    // 1200 hundredths become the integer 12, and 1250 become 12.5.
    if (hundredths % 100 == 0) {
        return hundredths / 100;
    }
    return static_cast<double>(hundredths) / 100.0;
}

// What the project may still return: what it holds, less the lines of its warehouse-ins in approval;
// none left, nothing.
std::vector<OrderedJson> returnableOfHoldings(const std::vector<OrderedJson> &holdings,
                                              const std::vector<OrderedJson> &applications,
                                              const std::string &projectId)
{
    // Works in integer hundredths so that repeated subtraction gathers no floating-point error. A
    // holding of 10 with pending returns of 3 and 2 gives 1000 - 300 - 200 = 500, sent as 5.
    std::vector<OrderedJson> rows;
    for (const OrderedJson &held : holdings) {
        const std::string materialId = trimmed(fieldText(held, "materialId"));
        long long hundredths = centsOf(fieldText(held, "quantity"));
        for (const OrderedJson &application : applications) {
            const std::string approval = fieldText(application, "approveStatus");
            // Anything not marked "outbound" counts as a return, a record without an operationType
            // included. `contains` has to come before `[]`, since reading a missing key of a const
            // JSON object is undefined.
            if (trimmed(fieldText(application, "projectId")) != projectId ||
                fieldText(application, "operationType") == "outbound" ||
                (approval != "pending" && approval != "approving") || !application.contains("items") ||
                !application["items"].is_array()) {
                continue;
            }
            for (const OrderedJson &line : application["items"]) {
                // There is no early exit: a material spread over several lines is subtracted once
                // for each.
                if (hasTrimmedId(line, "materialId", materialId)) {
                    hundredths -= centsOf(fieldText(line, "quantity"));
                }
            }
        }
        // Drops exhausted and overdrawn holdings alike, so a row that is sent has a quantity above
        // zero.
        if (hundredths <= 0) {
            continue;
        }
        // A field the holding lacks is sent as null instead of throwing.
        rows.push_back({{"materialId", held.value("materialId", OrderedJson())},
                        {"materialName", held.value("materialName", OrderedJson())},
                        {"unitName", held.value("unitName", OrderedJson())},
                        {"materialType", held.value("materialType", OrderedJson())},
                        {"availableReturnQuantity", quantityNumber(hundredths)},
                        {"unitPrice", held.value("unitPrice", OrderedJson())}});
    }
    return rows;
}

// The records' id field, handed to the PaymentRouteStore helpers with each call.
const char *issueIdKey = "issueId";
const char *missingIssueText = "出入库申请不存在";

// A quantity or stock as the two domains send it: a number, or the factory's decimal text.
double quantityOf(const OrderedJson &value)
{
    // Text is read up to its first non-numeric character, so "12.50" gives 12.5 and unreadable
    // text gives 0, as does any other JSON type.
    if (value.is_number()) {
        return value.get<double>();
    }
    return value.is_string() ? std::strtod(value.get_ref<const std::string &>().c_str(), nullptr) : 0.0;
}

// The rows of one page of `pageSize` from `pageNum`, as a bare list.
OrderedJson pageList(const std::vector<OrderedJson> &rows, const ServiceRequest &request)
{
    const PageSpan span =
        pageSpan(pageQuery(request, "pageNum"), pageQuery(request, "pageSize"), rows.size());
    // Starting from an explicit array makes an empty page [] instead of null.
    OrderedJson page = OrderedJson::array();
    for (std::size_t index = span.first; index < span.last; ++index) {
        page.push_back(rows[index]);
    }
    return page;
}

// Returns the first match as a pointer into `materials`, or null. It is valid only while that
// vector is unchanged, so the lock must stay held as long as the pointer is used.
const OrderedJson *materialOf(const std::vector<OrderedJson> &materials, const std::string &materialId)
{
    for (const OrderedJson &material : materials) {
        if (hasTrimmedId(material, "materialId", materialId)) {
            return &material;
        }
    }
    return nullptr;
}

// Compares trimmed ids, so "7" and " 7" are a repeat, and so are two lines whose ids are both
// blank.
bool repeatsMaterial(const OrderedJson &items)
{
    std::vector<std::string> seen;
    for (const OrderedJson &item : items) {
        const std::string materialId = trimmed(fieldText(item, "materialId"));
        if (std::find(seen.begin(), seen.end(), materialId) != seen.end()) {
            return true;
        }
        seen.push_back(materialId);
    }
    return false;
}

// The sum of the lines' amounts as a two-place text.
std::string totalOf(const OrderedJson &items)
{
    // Adds whole cents, so amounts of 0.10 and 0.20 make exactly 30 cents. No lines give 0.
    long long cents = 0;
    for (const OrderedJson &item : items) {
        cents += centsOf(fieldText(item, "totalAmount"));
    }
    return centsText(cents);
}

} // namespace

// The prefix is kept so that recordRead can cut it from the targets it logs.
MaterialIssueRouteState::MaterialIssueRouteState(MaterialIssueRoutesSeed seed, std::string prefix)
    : m_seed(std::move(seed))
    , m_prefix(std::move(prefix))
{}

// The copy is made before the guard releases the lock. It shows the seed as requests have changed
// it so far, not as it was first given, and does not follow later changes.
MaterialIssueRoutesSeed MaterialIssueRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

std::optional<OrderedJson> MaterialIssueRouteState::application(bool av, const std::string &issueId) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::find(m_seed.domain(av).applications, issueId, issueIdKey);
}

// Index 1 is /av and 0 is /erp, as in the other per-domain logs. Bodies refused for a repeated
// material are included; malformed ones are not.
std::vector<OrderedJson> MaterialIssueRouteState::created(bool av) const
{
    std::lock_guard lock(m_mutex);
    return m_created[av ? 1 : 0];
}

// Also holds updates that named an unknown issue, since the body is logged before the record is
// looked up.
std::vector<OrderedJson> MaterialIssueRouteState::updated(bool av) const
{
    std::lock_guard lock(m_mutex);
    return m_updated[av ? 1 : 0];
}

std::vector<OrderedJson> MaterialIssueRouteState::previewed(bool av) const
{
    std::lock_guard lock(m_mutex);
    return m_previewed[av ? 1 : 0];
}

// One list for both domains, in the order the reads took the lock; the /erp or /av at the start of
// an entry tells them apart.
std::vector<std::string> MaterialIssueRouteState::reads() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

// Each entry is the id text of one request as it stood in the path, logged even when the deletion
// was refused.
std::vector<std::string> MaterialIssueRouteState::deletes(bool av) const
{
    std::lock_guard lock(m_mutex);
    return m_deletes[av ? 1 : 0];
}

// Checks the shape, logs the body, checks for repeats and only then takes numbers, so a refused
// request uses up no id.
ServiceReply MaterialIssueRouteState::create(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    OrderedJson body = request.json();
    // The order of the tests matters, as `at` throws when the key is missing. An empty items array
    // passes.
    if (!body.is_object() || !body.contains("items") || !body.at("items").is_array()) {
        return ServiceBody::envelope(400, "请求体格式错误");
    }
    m_created[av ? 1 : 0].push_back(body);
    // Only /av refuses repeated materials; /erp stores such lines as they came.
    if (av && repeatsMaterial(body.at("items"))) {
        return ServiceBody::envelope(500, "物料不能重复");
    }
    OrderedJson stored = body;
    // With nextId at 41, an inbound request gets issueId "41" and billNo "RK41", and the next
    // issue in either domain gets 42. Any operationType but "inbound", or none, gives the CK
    // prefix.
    const long long id = m_seed.nextId++;
    stored[issueIdKey] = std::to_string(id);
    stored["billNo"] = (body.value("operationType", "") == "inbound" ? "RK" : "CK") + std::to_string(id);
    // Overwrites line ids the client may have sent; the numbers come from a counter separate from
    // the issues'.
    for (OrderedJson &item : stored["items"]) {
        item["issueItemId"] = std::to_string(m_seed.nextItemId++);
    }
    stored["createBy"] = request.sessionUserId(m_seed.userId);
    // With an empty name the field is not touched, so a createByName in the body stays.
    if (const std::string applicant = request.sessionNickName(m_seed.userName); !applicant.empty()) {
        stored["createByName"] = applicant;
    }
    // These are set after the body was copied, so a client cannot choose its own status, approval
    // state or total.
    stored["createTime"] = m_seed.createTime;
    stored["status"] = "submitted";
    stored["approveStatus"] = "pending";
    stored["totalAmount"] = totalOf(stored.at("items"));
    // New issues go to the front, which keeps the stored order newest first.
    m_seed.domain(av).applications.insert(m_seed.domain(av).applications.begin(), std::move(stored));
    return ServiceBody::ok(nullptr);
}

// Merges the body into the stored record: top-level fields it names are replaced, others such as
// billNo stay. The items array is replaced as a whole, so a line left out of the body is gone.
ServiceReply MaterialIssueRouteState::update(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    OrderedJson body = request.json();
    if (!body.is_object() || !body.contains("items") || !body.at("items").is_array()) {
        return ServiceBody::envelope(400, "请求体格式错误");
    }
    // Logged before line ids are filled in below, so the log shows the body as the client sent it.
    m_updated[av ? 1 : 0].push_back(body);
    if (av && repeatsMaterial(body.at("items"))) {
        return ServiceBody::envelope(500, "物料不能重复");
    }
    std::vector<OrderedJson> &applications = m_seed.domain(av).applications;
    const std::string issueId = fieldText(body, issueIdKey);
    const auto stored =
        std::find_if(applications.begin(), applications.end(),
                     [&](const OrderedJson &record) { return hasTrimmedId(record, issueIdKey, issueId); });
    if (stored == applications.end()) {
        return ServiceBody::envelope(500, missingIssueText);
    }
    // A line without an id is a new one and takes the next number; the others keep theirs. This
    // must precede the merge, which copies these items into the record.
    for (OrderedJson &item : body["items"]) {
        if (trimmed(fieldText(item, "issueItemId")).empty()) {
            item["issueItemId"] = std::to_string(m_seed.nextItemId++);
        }
    }
    // The total is worked out after the merge because it sums the new lines, and so that it
    // replaces any totalAmount the body carried.
    for (auto field = body.begin(); field != body.end(); ++field) {
        (*stored)[field.key()] = field.value();
    }
    (*stored)["totalAmount"] = totalOf(stored->at("items"));
    return ServiceBody::ok(nullptr);
}

ServiceReply MaterialIssueRouteState::detail(bool av, const std::string &issueId,
                                             const ServiceRequest &request)
{
    // The read is logged before the lookup, so asking for an unknown issue is recorded too.
    std::lock_guard lock(m_mutex);
    recordRead(request);
    return PaymentRouteStore::detail(m_seed.domain(av).applications, issueId, missingIssueText, issueIdKey);
}

ServiceReply MaterialIssueRouteState::list(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    std::vector<OrderedJson> rows;
    for (const OrderedJson &application : m_seed.domain(av).applications) {
        if (PaymentRouteStore::matchesQuery(application, request, {"projectNameSnapshot"},
                                            {"operationType", "approveStatus"}, "createTime")) {
            // Lines are dropped from a copy; the stored record keeps them for detail and
            // returnableItems.
            OrderedJson row = application;
            row.erase("items");
            rows.push_back(std::move(row));
        }
    }
    return PaymentRouteStore::sortedList(std::move(rows), request);
}

// Takes one id or several separated by commas and checks them before removing anything: for "3,4"
// with 4 in approval, 3 stays as well. Issues from create start as submitted and pending, so they
// are refused until an update changes both states.
ServiceReply MaterialIssueRouteState::remove(bool av, const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    m_deletes[av ? 1 : 0].push_back(ids);
    std::vector<OrderedJson> &applications = m_seed.domain(av).applications;
    for (const std::string &id : split(ids, ',')) {
        const std::optional<OrderedJson> stored = PaymentRouteStore::find(applications, id, issueIdKey);
        // An unknown id passes this check and is left to PaymentRouteStore::remove, which is given
        // the text for it.
        if (stored && !(fieldText(*stored, "status") == "draft" &&
                        (fieldText(*stored, "approveStatus") == "not_submitted" ||
                         fieldText(*stored, "approveStatus") == "rejected"))) {
            return ServiceBody::envelope(500, "只能删除草稿状态的出入库申请");
        }
    }
    return PaymentRouteStore::remove(applications, ids, missingIssueText,
                                     PaymentRouteStore::HeldRecords::changeable, issueIdKey);
}

// Works in two stages: it first asks the stock source, if there is one, without holding the lock,
// then takes the lock to log the body and build the rows.
ServiceReply MaterialIssueRouteState::stockPreview(bool av, const ServiceRequest &request)
{
    // The function is copied under the lock and called after its release, so the call neither
    // touches m_seed nor holds one state's lock while waiting for another's.
    std::function<std::optional<OrderedJson>(const std::string &)> stockOf;
    {
        std::lock_guard lock(m_mutex);
        stockOf = m_seed.domain(av).stockOf;
    }
    // Remembers one answer per material, including "not found", so repeated lines cause a single
    // query. An entry without a value means the source does not know the material; no entry means
    // there was no source to ask.
    std::map<std::string, std::optional<OrderedJson>> stocks;
    if (stockOf) {
        // Read before this state's lock is taken: the stock is another state's.
        const OrderedJson asked = request.json();
        // A malformed body just asks for nothing here; the same test under the lock below answers
        // it with 400.
        if (asked.is_object() && asked.contains("items") && asked.at("items").is_array()) {
            for (const OrderedJson &item : asked.at("items")) {
                const std::string materialId = trimmed(fieldText(item, "materialId"));
                if (!stocks.count(materialId)) {
                    stocks[materialId] = stockOf(materialId);
                }
            }
        }
    }
    std::lock_guard lock(m_mutex);
    const OrderedJson body = request.json();
    if (!body.is_object() || !body.contains("items") || !body.at("items").is_array()) {
        return ServiceBody::envelope(400, "请求体格式错误");
    }
    m_previewed[av ? 1 : 0].push_back(body);
    struct Line
    {
        std::string materialId;
        OrderedJson item;
        OrderedJson quantity;
    };
    // One entry per material, in order of first appearance. Later lines add only their quantity,
    // so 2 and "3" make 5, while name and unit come from the first line. A material named once
    // keeps its quantity in the form it was sent.
    std::vector<Line> lines;
    for (const OrderedJson &item : body.at("items")) {
        const std::string materialId = trimmed(fieldText(item, "materialId"));
        const OrderedJson quantity = item.value("quantity", OrderedJson(0));
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&](const Line &line) { return line.materialId == materialId; });
        if (found == lines.end()) {
            lines.push_back({materialId, item, quantity});
        } else {
            found->quantity = quantityOf(found->quantity) + quantityOf(quantity);
        }
    }
    OrderedJson rows = OrderedJson::array();
    int rowIndex = 0;
    for (const Line &line : lines) {
        // A stock source's answer wins even when it is "not found"; the seed's materials are used
        // only if nothing was asked. The pointer leads into `stocks` or the seed, both of which
        // outlast the loop under the lock.
        const auto held = stocks.find(line.materialId);
        const OrderedJson *material = held != stocks.end()
                                          ? (held->second ? &*held->second : nullptr)
                                          : materialOf(m_seed.domain(av).materials, line.materialId);
        // An unknown material counts as zero stock, so any positive quantity of it is reported as
        // short.
        const double current = material ? quantityOf(material->value("currentStock", OrderedJson(0))) : 0.0;
        const double safe = material ? quantityOf(material->value("safeStock", OrderedJson(0))) : 0.0;
        // With a stock of 10 and a safe stock of 8, issuing 4 leaves 6: enough, but below safe.
        // Issuing 12 leaves -2, which is not enough. Leaving exactly 0 is still enough, and
        // leaving exactly the safe stock is not below it.
        const double after = current - quantityOf(line.quantity);
        const bool enough = after >= 0;
        const bool belowSafe = after < safe;
        // rowIndex counts the merged rows from 0, not the lines of the request. A shortage takes
        // precedence over the safe-stock message when both hold.
        rows.push_back({{"rowIndex", rowIndex++},
                        {"materialId", line.item.value("materialId", OrderedJson())},
                        {"materialName", line.item.value("materialName", OrderedJson(""))},
                        {"unitName", line.item.value("unitName", OrderedJson(""))},
                        {"quantity", line.quantity},
                        {"currentStock", current},
                        {"afterStock", after},
                        {"safeStock", safe},
                        {"stockEnough", enough},
                        {"belowSafeStock", belowSafe},
                        {"message", !enough ? "库存不足" : (belowSafe ? "出库后低于安全库存" : "")}});
    }
    return ServiceBody::ok(rows);
}

// Filters before paging, so page numbers count matching materials only. currentStock is removed
// from the copies sent, while the seed keeps it for stockPreview.
ServiceReply MaterialIssueRouteState::materialOptions(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    const std::string status = queryText(request, "status");
    std::vector<OrderedJson> matching;
    for (const OrderedJson &material : m_seed.domain(av).materials) {
        if (flagMatches(material, "status", status, "enabled")) {
            OrderedJson row = material;
            row.erase("currentStock");
            matching.push_back(std::move(row));
        }
    }
    return ServiceBody::ok(pageList(matching, request));
}

ServiceReply MaterialIssueRouteState::projectOptions(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    const std::string name = queryText(request, "projectName");
    const std::string selectable = queryText(request, "selectable");
    std::vector<OrderedJson> matching;
    for (const OrderedJson &project : m_seed.domain(av).projects) {
        // An empty projectName matches every project. `selectable` serves only as a filter and is
        // removed from the row.
        if ((name.empty() || contains(fieldText(project, "projectName"), name)) &&
            flagMatches(project, "selectable", selectable, "true")) {
            OrderedJson row = project;
            row.erase("selectable");
            matching.push_back(std::move(row));
        }
    }
    return ServiceBody::ok(pageList(matching, request));
}

// Rows come from one of two sources: worked out from holdings less returns in approval when the
// seed has holdingsOf, otherwise the seed's fixed list for the project. Both leave out consumables
// unless includeConsumable is exactly "true".
ServiceReply MaterialIssueRouteState::returnableItems(bool av, const std::string &projectId,
                                                      const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    const bool consumables = queryText(request, "includeConsumable") == "true";
    OrderedJson rows = OrderedJson::array();
    // Unlike stockOf in stockPreview, holdingsOf runs with this state's lock held, so any lock it
    // takes is taken after this one.
    if (m_seed.domain(av).holdingsOf) {
        for (OrderedJson &row : returnableOfHoldings(m_seed.domain(av).holdingsOf(projectId),
                                                     m_seed.domain(av).applications, projectId)) {
            if (consumables || fieldText(row, "materialType") != "consumable") {
                rows.push_back(std::move(row));
            }
        }
        return ServiceBody::ok(rows);
    }
    const auto &returnable = m_seed.domain(av).returnable;
    const auto found = returnable.find(projectId);
    // A project without an entry gets an empty list, not an error.
    if (found != returnable.end()) {
        for (const OrderedJson &row : found->second) {
            if (consumables || fieldText(row, "materialType") != "consumable") {
                rows.push_back(row);
            }
        }
    }
    return ServiceBody::ok(rows);
}

std::optional<OrderedJson> MaterialIssueRouteState::replyFor(const ServiceRequest &request,
                                                             const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

// Takes no lock itself; callers must already hold m_mutex.
void MaterialIssueRouteState::recordRead(const ServiceRequest &request)
{
    // The minimum keeps the start within the string, since substr throws beyond its end. With the
    // prefix "/api", "/api/erp/x" is logged as "/erp/x".
    m_reads.push_back(request.target.substr(std::min(m_prefix.size(), request.target.size())));
}

// The handlers share ownership of the returned state, so it lives as long as they do, even if the
// caller drops its pointer.
std::shared_ptr<MaterialIssueRouteState> installMaterialIssueRoutes(LocalService &service,
                                                                    MaterialIssueRoutesSeed seed,
                                                                    MaterialIssueRoutesOptions options)
{
    const std::string prefix = options.prefix;
    auto state = std::make_shared<MaterialIssueRouteState>(std::move(seed), prefix);
    const SeededRouteInstaller route = seededRouteInstaller(service, state, prefix);
    for (const bool av : {false, true}) {
        const std::string domain = av ? "/av" : "/erp";
        const std::string base = domain + "/production/material-issue";
        // /av creates and updates at ".../save", /erp at the base path itself.
        const std::string save = av ? base + "/save" : base;
        route("POST", save,
              [state, av](const ServiceRequest &request) { return state->create(av, request); });
        route("PUT", save, [state, av](const ServiceRequest &request) { return state->update(av, request); });
        route("POST", base + "/stock-preview",
              [state, av](const ServiceRequest &request) { return state->stockPreview(av, request); });
        // Request paths carry the prefix, and the 1 is for the slash. With "/api" and the 30
        // characters of the /erp base, the id starts at 4 + 30 + 1 = 35.
        const std::size_t idStart = prefix.size() + base.size() + 1;
        route("GET", base + "/*", [state, av, idStart](const ServiceRequest &request) {
            return state->detail(av, request.path.substr(idStart), request);
        });
        // This has to win over the wildcard above, or detail would look for an issue called
        // "list".
        route("GET", base + "/list",
              [state, av](const ServiceRequest &request) { return state->list(av, request); });
        // The remainder may be a list such as "7,8", which remove splits.
        route("DELETE", base + "/*", [state, av, idStart](const ServiceRequest &request) {
            return state->remove(av, request.path.substr(idStart));
        });
        const std::string projectBase = base + "/project/";
        const std::size_t projectStart = prefix.size() + projectBase.size();
        // Being a longer prefix than the detail route's, it takes the project paths. The wildcard
        // stands only at the end of a route, so the handler has to check the suffix itself.
        route("GET", projectBase + "*", [state, av, projectStart](const ServiceRequest &request) {
            const std::string rest = request.path.substr(projectStart);
            const std::string suffix = "/returnable-items";
            // The size test refuses an empty project id and keeps the unsigned subtraction from
            // wrapping. "P1/returnable-items" has 19 characters, 17 of them the suffix, which
            // leaves "P1".
            if (rest.size() <= suffix.size() ||
                rest.compare(rest.size() - suffix.size(), suffix.size(), suffix)) {
                return ServiceReply(ServiceBody::envelope(404, "not found"), 404);
            }
            return state->returnableItems(av, rest.substr(0, rest.size() - suffix.size()), request);
        });
        // These paths hang off the domain, not the material-issue base; with installOptions off
        // they are not registered here.
        if (options.installOptions) {
            route("GET", domain + "/selector/material/options",
                  [state, av](const ServiceRequest &request) { return state->materialOptions(av, request); });
            route("GET", domain + "/selector/project/options",
                  [state, av](const ServiceRequest &request) { return state->projectOptions(av, request); });
        }
    }
    // Installed once, outside the loop, because these routes depend on the prefix and not on a
    // domain.
    if (options.profile) {
        installProfileRoutes(service, *options.profile, prefix);
    }
    return state;
}
