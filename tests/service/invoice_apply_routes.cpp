/*
 * Answers the invoice application requests of both domains from one seeded in-memory store. The
 * installer builds a shared state, and its handlers pass requests to that state with the domain
 * flag chosen at installation. Creates and updates go through the payment store helpers and then
 * have their amounts brought to money form; option, dictionary and detail reads are noted before
 * they are answered. One mutex guards the seed and the request records. It is not recursive, so a
 * method that locks must not be called from another one or from a `change` or `read` callback.
 */
#include "invoice_apply_routes.h"

#include "payment_route_store.h"
#include "route_fields.h"
#include "seeded_route.h"
#include "service_reply.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

const char *applyIdKey = "invoiceApplyId";
const char *applyMissingText = "发票申请不存在";

// The rows whose "status" is the asked one (a row without one counts as enabled), paged.
ServiceReply enabledPage(const std::vector<OrderedJson> &rows, const ServiceRequest &request)
{
    // Rows are filtered before the page is cut, so "pageNum" and "pageSize" count matching rows,
    // not stored ones.
    const std::string status = queryText(request, "status");
    std::vector<OrderedJson> matching;
    for (const OrderedJson &row : rows) {
        if (flagMatches(row, "status", status, "enabled")) {
            matching.push_back(row);
        }
    }
    return ServiceBody::ok(pagedRows(matching, request));
}

// The service keeps invoice amounts as money: "1200" is stored and served as "1200.00", in the header
// and in every line, as the seeded applications have them.
void keepInvoiceMoney(OrderedJson &application)
{
    keepServiceMoney(application, "invoiceAmount");
    // `contains` comes first because `[]` on a non-const JSON object would add a null "items" to
    // an application that has none.
    if (application.contains("items") && application["items"].is_array()) {
        for (OrderedJson &item : application["items"]) {
            keepServiceMoney(item, "invoiceAmount");
        }
    }
}

} // namespace

InvoiceApplyRouteState::InvoiceApplyRouteState(InvoiceApplyRoutesSeed seed, std::string prefix)
    : m_seed(std::move(seed))
    , m_prefix(std::move(prefix))
{}

// Gives a copy made while the lock is held; later requests don't show in it, and changing it
// leaves the store as it was.
InvoiceApplyRoutesSeed InvoiceApplyRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

std::optional<OrderedJson> InvoiceApplyRouteState::application(bool av,
                                                               const std::string &invoiceApplyId) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::find(m_seed.domain(av).applications, invoiceApplyId, applyIdKey);
}

std::vector<OrderedJson> InvoiceApplyRouteState::created(bool av) const
{
    std::lock_guard lock(m_mutex);
    return m_created[av ? 1 : 0];
}

std::vector<OrderedJson> InvoiceApplyRouteState::updated(bool av) const
{
    std::lock_guard lock(m_mutex);
    return m_updated[av ? 1 : 0];
}

std::vector<std::string> InvoiceApplyRouteState::reads() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

ServiceReply InvoiceApplyRouteState::create(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    // Made before the store helper runs, so the bill number takes `nextId` as it stands then:
    // 990001 gives "FP990001".
    const OrderedJson stamps = {{"billNo", "FP" + std::to_string(m_seed.nextId)},
                                {"createByName", request.sessionNickName(m_seed.userName)},
                                {"createTime", m_seed.createTime},
                                {"status", "submitted"},
                                {"approveStatus", av ? "pending" : "approving"}};
    std::vector<OrderedJson> &applications = m_seed.domain(av).applications;
    const std::size_t before = applications.size();
    ServiceReply reply = PaymentRouteStore::create(applications, m_created[av ? 1 : 0], request,
                                                   m_seed.nextId, stamps, applyIdKey);
    // When nothing was stored, `front()` would be an older application, or undefined on an empty
    // list. Growth shows that the new record was put first.
    if (applications.size() > before) {
        keepInvoiceMoney(applications.front());
    }
    return reply;
}

ServiceReply InvoiceApplyRouteState::update(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    std::vector<OrderedJson> &applications = m_seed.domain(av).applications;
    ServiceReply reply =
        PaymentRouteStore::update(applications, m_updated[av ? 1 : 0], request, applyMissingText,
                                  PaymentRouteStore::heldRecords(m_seed.refusesHeldRecords), applyIdKey);
    // The body's amounts may have replaced stored ones, so the record with the body's id is
    // brought to money form again, whatever the reply says.
    const std::string id = fieldText(request.json(), applyIdKey);
    for (OrderedJson &application : applications) {
        if (hasTrimmedId(application, applyIdKey, id)) {
            keepInvoiceMoney(application);
        }
    }
    return reply;
}

ServiceReply InvoiceApplyRouteState::detail(bool av, const std::string &invoiceApplyId,
                                            const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    return PaymentRouteStore::detail(m_seed.domain(av).applications, invoiceApplyId, applyMissingText,
                                     applyIdKey);
}

ServiceReply InvoiceApplyRouteState::profileOptions(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    return enabledPage(m_seed.domain(av).profiles, request);
}

ServiceReply InvoiceApplyRouteState::invoiceItemOptions(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    return enabledPage(m_seed.domain(av).invoiceItems, request);
}

ServiceReply InvoiceApplyRouteState::issuerOptions(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    // The exact text "true" is needed to let disabled issuers in; "1" leaves them out.
    const bool includeDisabled = queryText(request, "includeDisabled") == "true";
    // Starts as an array, so that no matching issuer answers an empty list rather than null.
    OrderedJson rows = OrderedJson::array();
    for (const OrderedJson &issuer : m_seed.domain(av).issuers) {
        if (includeDisabled || flagMatches(issuer, "status", "enabled", "enabled")) {
            rows.push_back(issuer);
        }
    }
    return ServiceBody::ok(rows);
}

ServiceReply InvoiceApplyRouteState::projectOptions(bool av, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    // The query names the profile differently in the two domains, but the rows of both are matched
    // by "clientProfileId".
    const std::string profileId = queryText(request, av ? "referenceProfileId" : "clientProfileId");
    const std::string name = queryText(request, "projectName");
    const std::string selectable = queryText(request, "selectable");
    std::vector<OrderedJson> rows;
    for (const OrderedJson &project : m_seed.domain(av).projects) {
        // The profile filter passes when the row or the request names no profile; a row of profile
        // 7 is left out when 8 is asked for.
        const bool ofProfile = !project.contains("clientProfileId") || profileId.empty() ||
                               hasTrimmedId(project, "clientProfileId", profileId);
        if (ofProfile && (name.empty() || contains(fieldText(project, "projectName"), name)) &&
            flagMatches(project, "selectable", selectable, "true")) {
            rows.push_back(project);
        }
    }
    // Both domains answer the page of options as the data list, without its total: the one shape every
    // project picker of either domain reads.
    return ServiceBody::ok(pagedRows(rows, request)["rows"]);
}

ServiceReply InvoiceApplyRouteState::dictionary(const std::string &dictType, const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    recordRead(request);
    return PaymentRouteStore::dictionary(m_seed.dictionaries, dictType);
}

// Looks for a whole body seeded for this request. Takes the lock itself, so a method already
// holding it can't call this.
std::optional<OrderedJson> InvoiceApplyRouteState::replyFor(const ServiceRequest &request,
                                                            const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

// The caller must hold the lock, since `m_reads` is changed here without taking it.
void InvoiceApplyRouteState::recordRead(const ServiceRequest &request)
{
    // The cut is by length, without comparing the text: "/prod-api" takes nine characters off,
    // which leaves "/erp/selector/invoiceIssuers" of the full target. `min` keeps `substr` from
    // throwing on a target shorter than the prefix.
    m_reads.push_back(request.target.substr(std::min(m_prefix.size(), request.target.size())));
}

std::shared_ptr<InvoiceApplyRouteState> installInvoiceApplyRoutes(LocalService &service,
                                                                  InvoiceApplyRoutesSeed seed,
                                                                  InvoiceApplyRoutesOptions options)
{
    const std::string prefix = options.prefix;
    // The handlers capture this pointer by value, so the state lives as long as the caller or a
    // handler holds it.
    auto state = std::make_shared<InvoiceApplyRouteState>(std::move(seed), prefix);
    const SeededRouteInstaller route = seededRouteInstaller(service, state, prefix);
    for (const bool av : {false, true}) {
        const std::string domain = av ? "/av" : "/erp";
        const std::string base = domain + "/finance/invoice";
        const std::string save = av ? base + "/save" : base;
        route("POST", save,
              [state, av](const ServiceRequest &request) { return state->create(av, request); });
        route("PUT", save, [state, av](const ServiceRequest &request) { return state->update(av, request); });
        // Where the id begins, after the slash that follows the base. With "/prod-api" the
        // factory's is 9 + 20 + 1 = 30, so "/prod-api/erp/finance/invoice/15" gives "15".
        const std::size_t start = prefix.size() + base.size() + 1;
        route("GET", base + "/*", [state, av, start](const ServiceRequest &request) {
            return state->detail(av, request.path.substr(start), request);
        });
        const std::string selector = domain + "/selector";
        route("GET", selector + (av ? "/all-invoice-profile/options" : "/invoice-profile/options"),
              [state, av](const ServiceRequest &request) { return state->profileOptions(av, request); });
        route("GET", selector + "/invoice-item/options",
              [state, av](const ServiceRequest &request) { return state->invoiceItemOptions(av, request); });
        route("GET", selector + "/invoiceIssuers",
              [state, av](const ServiceRequest &request) { return state->issuerOptions(av, request); });
        route("GET", selector + "/project/options",
              [state, av](const ServiceRequest &request) { return state->projectOptions(av, request); });
    }
    if (options.installDictionaries) {
        // The counted text ends with the slash, so no 1 is added here.
        const std::size_t typeStart = prefix.size() + std::string("/system/dict/data/type/").size();
        route("GET", "/system/dict/data/type/*", [state, typeStart](const ServiceRequest &request) {
            return state->dictionary(request.path.substr(typeStart), request);
        });
    }
    return state;
}
