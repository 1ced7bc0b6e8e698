/*
 * Answers the requests of the factory and av project payment pages from one seeded store in
 * memory, so that a later list, sum or detail reads what a create, update or delete left there.
 * installProjectPaymentRoutes moves the seed into a shared state and registers handlers that hold
 * a shared pointer to it. A handler cuts the id out of the path where one is needed and calls one
 * state method. That method takes the mutex and either hands the domain's vector to
 * PaymentRouteStore or answers from the seed itself. The mutex is not recursive: a state method
 * must not call another one, and a change() callback must not call back into the state.
 */
#include "project_payment_routes.h"

#include "payment_route_store.h"
#include "route_fields.h"
#include "seeded_route.h"
#include "service_reply.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

// Used for both domains and for update, detail and remove alike, so a test sees the same text
// whichever of them misses the id.
const char *missingText = "项目付款不存在";

// list and amountSummary both pass this predicate, so a sum follows the same filters as the list.
// A filter added here changes both reads in both domains.
bool projectPaymentMatches(const OrderedJson &payment, const ServiceRequest &request)
{
    return PaymentRouteStore::matchesQuery(
        payment, request, {"projectNameSnapshot", "payeeName"},
        {"paymentMethod", "paymentStage", "invoiceStatus", "approveStatus"}, "submitDate");
}

} // namespace

ProjectPaymentRoutesState::ProjectPaymentRoutesState(ProjectPaymentRoutesSeed seed)
    : m_seed(std::move(seed))
{}

ProjectPaymentRoutesSeed ProjectPaymentRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    // The caller gets a copy made under the lock; changing it does not reach the routes, which is
    // what change() is for.
    return m_seed;
}

std::optional<OrderedJson> ProjectPaymentRoutesState::payment(const std::string &paymentId) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::find(m_seed.payments, paymentId);
}

std::vector<OrderedJson> ProjectPaymentRoutesState::created() const
{
    std::lock_guard lock(m_mutex);
    return m_created;
}

std::vector<OrderedJson> ProjectPaymentRoutesState::updated() const
{
    std::lock_guard lock(m_mutex);
    return m_updated;
}

ServiceReply ProjectPaymentRoutesState::create(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    // Built after the lock is taken, because userName belongs to the seed and change() may replace
    // it while the service runs.
    const OrderedJson stamps = {{"createByName", request.sessionNickName(m_seed.userName)},
                                {"status", "submitted"},
                                {"approveStatus", "approving"},
                                {"paymentStatus", "unpaid"}};
    return PaymentRouteStore::create(m_seed.payments, m_created, request, m_seed.nextId, stamps);
}

ServiceReply ProjectPaymentRoutesState::update(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    // The flag is read anew for each request, so a test can switch the refusal on or off through
    // change() between two updates.
    return PaymentRouteStore::update(m_seed.payments, m_updated, request, missingText,
                                     PaymentRouteStore::heldRecords(m_seed.refusesHeldRecords));
}

ServiceReply ProjectPaymentRoutesState::detail(const std::string &paymentId) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::detail(m_seed.payments, paymentId, missingText);
}

ServiceReply ProjectPaymentRoutesState::list(bool av, const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::list(av ? m_seed.avPayments : m_seed.payments, request, &projectPaymentMatches);
}

ServiceReply ProjectPaymentRoutesState::amountSummary(bool av, const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::amountSummary(av ? m_seed.avPayments : m_seed.payments, request,
                                            &projectPaymentMatches, av);
}

ServiceReply ProjectPaymentRoutesState::avDetail(const std::string &paymentId) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::detail(m_seed.avPayments, paymentId, missingText);
}

ServiceReply ProjectPaymentRoutesState::remove(bool av, const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    // The choice yields a reference to the seed's own vector, so the deletion acts on the store
    // and not on a copy. One refusesHeldRecords flag governs both domains.
    return PaymentRouteStore::remove(av ? m_seed.avPayments : m_seed.payments, ids, missingText,
                                     PaymentRouteStore::heldRecords(m_seed.refusesHeldRecords));
}

ServiceReply ProjectPaymentRoutesState::projectOptions(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    const std::string name = queryText(request, "projectName");
    const std::string selectable = queryText(request, "selectable");
    std::vector<OrderedJson> rows;
    for (const OrderedJson &project : m_seed.projects) {
        // An empty projectName lets every row through to the second test. The "true" is what a row
        // without "selectable" counts as, so a request for "false" passes such a row over.
        if ((name.empty() || contains(fieldText(project, "projectName"), name)) &&
            flagMatches(project, "selectable", selectable, "true")) {
            rows.push_back(project);
        }
    }
    // The service answers the page of options as a list, without its total.
    return ServiceBody::ok(pagedRows(rows, request)["rows"]);
}

ServiceReply ProjectPaymentRoutesState::supplierOptions(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::supplierOptions(m_seed.suppliers, request);
}

ServiceReply ProjectPaymentRoutesState::dictionary(const std::string &dictType) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::dictionary(m_seed.dictionaries, dictType);
}

ServiceReply ProjectPaymentRoutesState::departments() const
{
    std::lock_guard lock(m_mutex);
    return ServiceBody::ok(m_seed.departments);
}

std::optional<OrderedJson> ProjectPaymentRoutesState::replyFor(const ServiceRequest &request,
                                                               const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

std::shared_ptr<ProjectPaymentRoutesState> installProjectPaymentRoutes(LocalService &service,
                                                                       ProjectPaymentRoutesSeed seed,
                                                                       ProjectPaymentRoutesOptions options)
{
    auto state = std::make_shared<ProjectPaymentRoutesState>(std::move(seed));
    const std::string prefix = options.prefix;
    const SeededRouteInstaller route = seededRouteInstaller(service, state, prefix);
    const std::string base = "/erp/project/payment";
    route("POST", base, [state](const ServiceRequest &request) { return state->create(request); });
    route("PUT", base, [state](const ServiceRequest &request) { return state->update(request); });
    // The id starts after the prefix, the base and one slash. Without a prefix the base has 20
    // characters, so substr(21) turns "/erp/project/payment/770001" into "770001"; a prefix of
    // "/prod-api" moves the start to 30.
    const std::size_t idStart = prefix.size() + base.size() + 1;
    route("GET", base + "/*", [state, idStart](const ServiceRequest &request) {
        return state->detail(request.path.substr(idStart));
    });
    // The flag and the start offset are captured by value, since both end with the loop pass while
    // the handlers run later.
    for (const bool av : {false, true}) {
        const std::string domainBase = av ? std::string("/av/project/payment") : base;
        route("GET", domainBase + "/list",
              [state, av](const ServiceRequest &request) { return state->list(av, request); });
        route("GET", domainBase + "/amount-summary",
              [state, av](const ServiceRequest &request) { return state->amountSummary(av, request); });
        const std::size_t start = prefix.size() + domainBase.size() + 1;
        // The factory detail is registered above with its create and update; av has no such writes
        // here, so just its detail is left to add.
        if (av) {
            route("GET", domainBase + "/*", [state, start](const ServiceRequest &request) {
                return state->avDetail(request.path.substr(start));
            });
        }
        route("DELETE", domainBase + "/*", [state, av, start](const ServiceRequest &request) {
            return state->remove(av, request.path.substr(start));
        });
    }
    route("GET", "/erp/selector/project/options",
          [state](const ServiceRequest &request) { return state->projectOptions(request); });
    PaymentRouteStore::installOptionRoutes(route, state, prefix, options.installSuppliers,
                                           options.installDictionaries);
    // Skipped when another form's routes on the same service already answer the department tree.
    if (options.installDepartments) {
        route("GET", "/system/selector/dept/tree",
              [state](const ServiceRequest &) { return state->departments(); });
    }
    return state;
}
