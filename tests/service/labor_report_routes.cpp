/*
 * Serves labor reports of both domains from one seeded in-memory store and works out their hours
 * and pay. Saved reports pass through `storedForm`, which numbers their lines and has
 * `laborReportWithFigures` fill in the line figures and totals, so later reads find them ready.
 * The installer binds the routes to a shared state and wraps the creates with an optional refusal,
 * clock and listener. A single non-recursive mutex guards the seed and the request records, so the
 * wrapper works in separate locked steps and calls the listener with the lock released.
 */
#include "labor_report_routes.h"

#include "payment_route_store.h"
#include "route_fields.h"
#include "seeded_route.h"
#include "service_reply.h"

#include <algorithm>

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

const char *reportIdKey = "reportId";
const char *missingReportText = "用工核算不存在";

// A non-negative value in hundredths; negative and unreadable ones count as nothing.
long long hundredthsOf(const OrderedJson &record, const char *key)
{
    const long long value = centsOf(fieldText(record, key));
    return value < 0 ? 0 : value;
}

// numerator ÷ denominator rounded half away from zero; both are not negative.
long long roundedQuotient(long long numerator, long long denominator)
{
    // Adding half the denominator before the division rounds; doubling both sides keeps that half
    // whole. 7 ÷ 2 is (14 + 2) / 4 = 4, and 2 ÷ 3 is (4 + 3) / 6 = 1. The denominator must not be
    // zero.
    return (2 * numerator + denominator) / (2 * denominator);
}

// Reads a shift length in whole minutes, from 1 to 1440 (24 hours). Text without a leading number
// and numbers too large for the type make `stoll` throw, and these give the fallback as values out
// of range do. The lower bound matters because the overtime length is used as a divisor.
long long minutesOf(const OrderedJson &report, const char *key, long long fallback)
{
    try {
        const long long minutes = std::stoll(fieldText(report, key));
        return minutes >= 1 && minutes <= 1440 ? minutes : fallback;
    } catch (const std::exception &) {
        return fallback;
    }
}

} // namespace

// Fills in the figures on its own copy of the report, replacing those the sender put there. It
// counts in whole hundredths, so no floating point error enters the sums. A report without an
// "items" array still gets both totals, made from zero.
OrderedJson laborReportWithFigures(OrderedJson report)
{
    const long long normalMinutes = minutesOf(report, "normalShiftMinutes", 480);
    const long long overtimeMinutes = minutesOf(report, "overtimeShiftMinutes", 360);
    long long totalHours = 0;
    long long totalAmount = 0;
    if (report.contains("items") && report["items"].is_array()) {
        for (OrderedJson &item : report["items"]) {
            // An entry that isn't an object has no fields to read, and setting a key on a text or
            // number would throw; it stays as it is and adds nothing.
            if (!item.is_object()) {
                continue;
            }
            const long long shifts = hundredthsOf(item, "normalShiftCount");
            const long long hours = hundredthsOf(item, "overtimeHours");
            const long long price = hundredthsOf(item, "normalUnitPrice");
            // Overtime becomes a share of a shift, rounded to hundredths before it is priced. With
            // 360 minutes, 3 hours are 300 * 60 / 360 = 50, half a shift; 1 hour is 16.67, rounded
            // to 17.
            const long long overtimeShifts = roundedQuotient(hours * 60, overtimeMinutes);
            // Normal shifts are turned into hours by their own length, and overtime hours are
            // added as entered: 2 shifts of 480 minutes and 3 hours give 1600 + 300 = 1900, which
            // is 19 hours.
            const long long workHours = roundedQuotient(shifts * normalMinutes, 60) + hours;
            // Hundredths times hundredths are ten-thousandths, so dividing by 100 brings the pay
            // back to hundredths. 2 shifts and half an overtime shift at a price of 300 give (200
            // + 50) * 30000 / 100 = 75000, which is 750.
            const long long amount = roundedQuotient((shifts + overtimeShifts) * price, 100);
            item["workHours"] = centsText(workHours);
            item["salaryAmount"] = centsText(amount);
            // The totals add up the rounded line values, so they agree with the lines as shown.
            totalHours += workHours;
            totalAmount += amount;
        }
    }
    report["totalWorkHours"] = centsText(totalHours);
    report["totalSalaryAmount"] = centsText(totalAmount);
    return report;
}

LaborReportRouteState::LaborReportRouteState(LaborReportRoutesSeed seed, std::string prefix)
    : m_seed(std::move(seed))
    , m_prefix(std::move(prefix))
{}

LaborReportRoutesSeed LaborReportRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

std::optional<OrderedJson> LaborReportRouteState::report(bool av, const std::string &reportId) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::find(m_seed.domain(av), reportId, reportIdKey);
}

std::vector<OrderedJson> LaborReportRouteState::created() const
{
    std::lock_guard lock(m_mutex);
    return m_created;
}

std::vector<OrderedJson> LaborReportRouteState::updated() const
{
    std::lock_guard lock(m_mutex);
    return m_updated;
}

std::vector<std::string> LaborReportRouteState::reads() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

// Includes the deletes that were refused, because `remove` notes the ids before the store judges
// them.
std::vector<std::string> LaborReportRouteState::deletes(bool av) const
{
    std::lock_guard lock(m_mutex);
    return av ? m_avDeletes : m_deletes;
}

std::vector<OrderedJson> LaborReportRouteState::avSaves() const
{
    std::lock_guard lock(m_mutex);
    return m_avSaves;
}

// The bill number is taken from `nextId` before the store helper runs. The reply is made before
// the figures are worked out, so a reader wanting them has to fetch the report again.
ServiceReply LaborReportRouteState::create(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    const OrderedJson stamps = {{"billNo", "BG" + std::to_string(m_seed.nextId)},
                                {"createByName", request.sessionNickName(m_seed.userName)},
                                {"createTime", m_seed.createTime},
                                {"status", "submitted"},
                                {"approveStatus", "approving"}};
    std::vector<OrderedJson> &reports = m_seed.reports;
    const std::size_t stored = reports.size();
    const ServiceReply reply =
        PaymentRouteStore::create(reports, m_created, request, m_seed.nextId, stamps, reportIdKey);
    // Growth of the list means a new report stands at the front; without it, `front()` would be
    // another report or undefined on an empty list.
    if (reports.size() > stored) {
        reports.front() = storedForm(reports.front());
    }
    return reply;
}

ServiceReply LaborReportRouteState::update(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    const ServiceReply reply =
        PaymentRouteStore::update(m_seed.reports, m_updated, request, missingReportText,
                                  PaymentRouteStore::heldRecords(m_seed.refusesHeldRecords), reportIdKey);
    // New shift counts or prices make the stored figures out of date, and new lines may lack an
    // id, so the report with the body's id is put in stored form again.
    const std::string id = fieldText(request.json(), reportIdKey);
    for (OrderedJson &stored : m_seed.reports) {
        if (hasTrimmedId(stored, reportIdKey, id)) {
            stored = storedForm(stored);
        }
    }
    return reply;
}

// Puts a report straight into the store, with no entry among the recorded creates or av saves. Id
// and bill number share one number: with `nextId` at 12 an av report gets "12" and "AVBG12", and
// 13 is next. Applicant, time and statuses in the given report are overwritten.
OrderedJson LaborReportRouteState::store(bool av, OrderedJson report, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    const std::string id = std::to_string(m_seed.nextId++);
    report[reportIdKey] = id;
    report["billNo"] = (av ? "AVBG" : "BG") + id;
    report["createByName"] = request.sessionNickName(m_seed.userName);
    report["createTime"] = m_seed.createTime;
    report["status"] = "submitted";
    report["approveStatus"] = av ? "pending" : "approving";
    std::vector<OrderedJson> &reports = m_seed.domain(av);
    reports.insert(reports.begin(), storedForm(std::move(report)));
    return reports.front();
}

// The caller must hold the lock, as this advances `nextItemId`. Lines that have an id keep it, so
// a report can pass through again without being renumbered.
OrderedJson LaborReportRouteState::storedForm(OrderedJson report)
{
    if (report.contains("items") && report["items"].is_array()) {
        for (OrderedJson &item : report["items"]) {
            if (item.is_object() && fieldText(item, "itemId").empty()) {
                item["itemId"] = std::to_string(m_seed.nextItemId++);
            }
        }
    }
    return laborReportWithFigures(std::move(report));
}

ServiceReply LaborReportRouteState::detail(bool av, const std::string &reportId,
                                           const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    return PaymentRouteStore::detail(m_seed.domain(av), reportId, missingReportText, reportIdKey);
}

// Filters first, then leaves sorting to the store helper. Unlike the detail and option reads, a
// list request isn't noted in `m_reads`.
ServiceReply LaborReportRouteState::list(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    std::vector<OrderedJson> rows;
    for (const OrderedJson &report : m_seed.domain(av)) {
        if (PaymentRouteStore::matchesQuery(report, request, {}, {"projectId", "sceneType", "approveStatus"},
                                            "reportDate")) {
            rows.push_back(report);
        }
    }
    return PaymentRouteStore::sortedList(std::move(rows), request);
}

ServiceReply LaborReportRouteState::remove(bool av, const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    (av ? m_avDeletes : m_deletes).push_back(ids);
    return PaymentRouteStore::remove(m_seed.domain(av), ids, missingReportText,
                                     PaymentRouteStore::heldRecords(m_seed.refusesHeldRecords), reportIdKey);
}

// Handles both av saves: POST creates, and another method is taken as an update. Both kinds of
// body go into `m_avSaves`, in the order received.
ServiceReply LaborReportRouteState::avSave(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    std::vector<OrderedJson> &reports = m_seed.avReports;
    if (request.method == "POST") {
        const OrderedJson stamps = {{"billNo", "AVBG" + std::to_string(m_seed.nextId)},
                                    {"createByName", request.sessionNickName(m_seed.userName)},
                                    {"createTime", m_seed.createTime},
                                    {"status", "submitted"},
                                    {"approveStatus", "pending"}};
        const std::size_t stored = reports.size();
        const ServiceReply reply =
            PaymentRouteStore::create(reports, m_avSaves, request, m_seed.nextId, stamps, reportIdKey);
        if (reports.size() > stored) {
            reports.front() = storedForm(reports.front());
        }
        return reply;
    }
    const ServiceReply reply =
        PaymentRouteStore::update(reports, m_avSaves, request, missingReportText,
                                  PaymentRouteStore::heldRecords(m_seed.refusesHeldRecords), reportIdKey);
    const std::string id = fieldText(request.json(), reportIdKey);
    for (OrderedJson &stored : reports) {
        if (hasTrimmedId(stored, reportIdKey, id)) {
            stored = storedForm(stored);
        }
    }
    return reply;
}

// Answers the seeded rule as it is. The figures here don't use it: they take the shift lengths
// from the report itself, so changing the rule leaves stored figures alone.
ServiceReply LaborReportRouteState::avRule(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    return ServiceBody::ok(m_seed.avRule);
}

// Both domains choose from the same project rows; the flag changes just the shape of the answer,
// whole page or bare list.
ServiceReply LaborReportRouteState::projectOptions(const ServiceRequest &request, bool av)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    const std::string name = queryText(request, "projectName");
    const std::string selectable = queryText(request, "selectable");
    std::vector<OrderedJson> rows;
    for (const OrderedJson &project : m_seed.projects) {
        if ((name.empty() || contains(fieldText(project, "projectName"), name)) &&
            flagMatches(project, "selectable", selectable, "true")) {
            rows.push_back(project);
        }
    }
    OrderedJson page = pagedRows(rows, request);
    // The av selector answers the page's rows as its data list.
    return ServiceBody::ok(av ? OrderedJson(page["rows"]) : std::move(page));
}

ServiceReply LaborReportRouteState::dictionary(const std::string &dictType, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    return PaymentRouteStore::dictionary(m_seed.dictionaries, dictType);
}

std::optional<OrderedJson> LaborReportRouteState::replyFor(const ServiceRequest &request,
                                                           const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

void LaborReportRouteState::recordRead(const ServiceRequest &request)
{
    // Drops as many characters as the prefix has; `min` keeps `substr` from throwing when the
    // target is shorter.
    m_reads.push_back(request.target.substr(std::min(m_prefix.size(), request.target.size())));
}

std::shared_ptr<LaborReportRouteState>
installLaborReportRoutes(LocalService &service, LaborReportRoutesSeed seed, LaborReportRoutesOptions options)
{
    const std::string prefix = options.prefix;
    auto state = std::make_shared<LaborReportRouteState>(std::move(seed), prefix);
    const SeededRouteInstaller route = seededRouteInstaller(service, state, prefix);
    const std::string base = "/erp/production/report";
    // A create that stored a report tells the options' listener of it.
    const auto creating = [state, created = options.created, clock = options.clock,
                           refusal = options.startRefusal](bool av, auto create) {
        return [state, created, clock, refusal, av, create](const ServiceRequest &request) {
            // Asked before the create is run, so a refused request is neither stored nor recorded
            // and doesn't move `createTime`.
            if (refusal) {
                if (const std::optional<std::string> text = refusal(av)) {
                    return ServiceReply(ServiceBody::envelope(500, *text));
                }
            }
            std::size_t before = 0;
            // Notes the list's size for the comparison below. The clock's time stays in the seed
            // and also stamps later reports. The lock is let go at the end of this call, which
            // `create` needs because it locks again.
            state->change([&](LaborReportRoutesSeed &seed) {
                before = seed.domain(av).size();
                if (clock) {
                    seed.createTime = clock();
                }
            });
            const ServiceReply reply = create(*state, request);
            std::optional<nlohmann::ordered_json> stored;
            // Copies the new report out under the lock, with its line ids and figures already
            // filled in.
            state->change([&](LaborReportRoutesSeed &seed) {
                if (seed.domain(av).size() > before) {
                    stored = seed.domain(av).front();
                }
            });
            // Called without the lock, so the listener may use the state's own methods. Nothing is
            // announced when the store didn't grow.
            if (stored && created) {
                created(av, *stored, request);
            }
            return reply;
        };
    };
    route("POST", base, creating(false, [](LaborReportRouteState &routes, const ServiceRequest &request) {
              return routes.create(request);
          }));
    // Updates go without the wrapper: the start refusal, the clock and the listener concern
    // creates.
    route("PUT", base, [state](const ServiceRequest &request) { return state->update(request); });
    for (const bool av : {false, true}) {
        const std::string domainBase = av ? std::string("/av/production/report") : base;
        // Where the id begins: with "/prod-api" the factory's is 9 + 22 + 1 = 32, so
        // "/prod-api/erp/production/report/15" gives "15".
        const std::size_t start = prefix.size() + domainBase.size() + 1;
        route("GET", domainBase + "/*", [state, av, start](const ServiceRequest &request) {
            return state->detail(av, request.path.substr(start), request);
        });
        // Must come after the GET pattern above, which matches this path too. The pattern
        // installed last answers; the other way round, "list" would be looked up as a report id.
        route("GET", domainBase + "/list",
              [state, av](const ServiceRequest &request) { return state->list(av, request); });
        route("DELETE", domainBase + "/*", [state, av, start](const ServiceRequest &request) {
            return state->remove(av, request.path.substr(start));
        });
    }
    route("POST", "/av/production/report/save",
          creating(true, [](LaborReportRouteState &routes, const ServiceRequest &request) {
              return routes.avSave(request);
          }));
    route("PUT", "/av/production/report/save",
          [state](const ServiceRequest &request) { return state->avSave(request); });
    // Installed after the av detail pattern for the same reason as the list: otherwise
    // "calculation-rule" would be read as an id.
    route("GET", "/av/production/report/calculation-rule",
          [state](const ServiceRequest &request) { return state->avRule(request); });
    if (options.installProjectOptions) {
        route("GET", "/erp/selector/project/options",
              [state](const ServiceRequest &request) { return state->projectOptions(request, false); });
        route("GET", "/av/selector/project/options",
              [state](const ServiceRequest &request) { return state->projectOptions(request, true); });
    }
    if (options.installDictionaries) {
        const std::size_t typeStart = prefix.size() + std::string("/system/dict/data/type/").size();
        route("GET", "/system/dict/data/type/*", [state, typeStart](const ServiceRequest &request) {
            return state->dictionary(request.path.substr(typeStart), request);
        });
    }
    return state;
}
