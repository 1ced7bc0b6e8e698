/*
 * Serves general payment requests of two domains from one seeded state kept in memory. The
 * installer puts the state behind a shared pointer that the handlers capture, so it lives as long
 * as they do, whether or not the caller keeps the returned pointer. A handler cuts ids out of the
 * request path and calls a state method, which takes the mutex, picks a domain's records by the
 * `av` flag and leaves the work to PaymentRouteStore. Creates and updates touch the factory
 * records alone. The received writes are logged under the same mutex, so a test may read them
 * while the service runs.
 */
#include "general_payment_routes.h"

#include "payment_route_store.h"
#include "route_fields.h"
#include "seeded_route.h"
#include "service_reply.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

// Both list and amountSummary filter with this, so for the same query fields the sum covers the
// records that the list pages through. Change the fields here and both answers change together.
bool generalPaymentMatches(const OrderedJson &payment, const ServiceRequest &request)
{
    return PaymentRouteStore::matchesQuery(
        payment, request, {"supplierName", "payeeName"},
        {"billNo", "feeType", "paymentMethod", "invoiceStatus", "status", "approveStatus"}, "createTime");
}

const char *missingText = "综合付款不存在";

} // namespace

GeneralPaymentRoutesState::GeneralPaymentRoutesState(GeneralPaymentRoutesSeed seed)
    : m_seed(std::move(seed))
{}

// Returns a copy made under the lock: the caller can read it at leisure, but later requests do not
// show in it.
GeneralPaymentRoutesSeed GeneralPaymentRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

std::optional<OrderedJson> GeneralPaymentRoutesState::payment(bool av, const std::string &paymentId) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::find(av ? m_seed.avPayments : m_seed.payments, paymentId);
}

std::vector<OrderedJson> GeneralPaymentRoutesState::created() const
{
    std::lock_guard lock(m_mutex);
    return m_created;
}

std::vector<OrderedJson> GeneralPaymentRoutesState::updated() const
{
    std::lock_guard lock(m_mutex);
    return m_updated;
}

std::vector<std::string> GeneralPaymentRoutesState::deleted() const
{
    std::lock_guard lock(m_mutex);
    return m_deleted;
}

ServiceReply GeneralPaymentRoutesState::create(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    // The values the service sets itself on a new record: it enters as submitted, in approval and
    // unpaid.
    const OrderedJson stamps = {{"createByName", request.sessionNickName(m_seed.userName)},
                                {"createTime", m_seed.createTime},
                                {"status", "submitted"},
                                {"approveStatus", "approving"},
                                {"paymentStatus", "unpaid"}};
    return PaymentRouteStore::create(m_seed.payments, m_created, request, m_seed.nextId, stamps);
}

ServiceReply GeneralPaymentRoutesState::update(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    // The refusal flag is read on each update, so switching it through change() takes effect from
    // the next request on.
    return PaymentRouteStore::update(m_seed.payments, m_updated, request, missingText,
                                     PaymentRouteStore::heldRecords(m_seed.refusesHeldRecords));
}

ServiceReply GeneralPaymentRoutesState::detail(bool av, const std::string &paymentId) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::detail(av ? m_seed.avPayments : m_seed.payments, paymentId, missingText);
}

ServiceReply GeneralPaymentRoutesState::list(bool av, const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::list(av ? m_seed.avPayments : m_seed.payments, request, &generalPaymentMatches);
}

ServiceReply GeneralPaymentRoutesState::amountSummary(bool av, const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    // `av` counts twice here: it picks the records to add up and, as the last argument, the form
    // in which the sum is answered.
    return PaymentRouteStore::amountSummary(av ? m_seed.avPayments : m_seed.payments, request,
                                            &generalPaymentMatches, av);
}

ServiceReply GeneralPaymentRoutesState::remove(bool av, const std::string &path, const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    // Logged before the removal is tried, so a refused delete shows in deleted() as well.
    m_deleted.push_back(path);
    return PaymentRouteStore::remove(av ? m_seed.avPayments : m_seed.payments, ids, missingText,
                                     PaymentRouteStore::heldRecords(m_seed.refusesHeldRecords));
}

ServiceReply GeneralPaymentRoutesState::supplierOptions(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::supplierOptions(m_seed.suppliers, request);
}

ServiceReply GeneralPaymentRoutesState::dictionary(const std::string &dictType) const
{
    std::lock_guard lock(m_mutex);
    return PaymentRouteStore::dictionary(m_seed.dictionaries, dictType);
}

std::optional<OrderedJson> GeneralPaymentRoutesState::replyFor(const ServiceRequest &request,
                                                               const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return seededReply(m_seed.replies, request, prefix);
}

std::shared_ptr<GeneralPaymentRoutesState> installGeneralPaymentRoutes(LocalService &service,
                                                                       GeneralPaymentRoutesSeed seed,
                                                                       GeneralPaymentRoutesOptions options)
{
    auto state = std::make_shared<GeneralPaymentRoutesState>(std::move(seed));
    const std::string prefix = options.prefix;
    const SeededRouteInstaller route = seededRouteInstaller(service, state, prefix);
    const std::string base = "/erp/admin/payment";
    route("POST", base, [state](const ServiceRequest &request) { return state->create(request); });
    route("PUT", base, [state](const ServiceRequest &request) { return state->update(request); });
    // Reads and deletes exist in both domains and differ in base path and record list, so one loop
    // registers them with `av` captured by value.
    for (const bool av : {false, true}) {
        const std::string domainBase = av ? std::string("/av/admin/payment") : base;
        route("GET", domainBase + "/list",
              [state, av](const ServiceRequest &request) { return state->list(av, request); });
        route("GET", domainBase + "/amount-summary",
              [state, av](const ServiceRequest &request) { return state->amountSummary(av, request); });
        // The index just past the slash after the base. With prefix "/prod-api" (9) and
        // "/erp/admin/payment" (18) it is 28, so "/prod-api/erp/admin/payment/880001" yields
        // "880001".
        const std::size_t start = prefix.size() + domainBase.size() + 1;
        route("GET", domainBase + "/*", [state, av, start](const ServiceRequest &request) {
            return state->detail(av, request.path.substr(start));
        });
        route("DELETE", domainBase + "/*", [state, av, start, prefix](const ServiceRequest &request) {
            // One path is cut twice: without the prefix for the log, which keeps the domain
            // visible, and from `start` for the ids, so "/av/admin/payment/1,2" is logged whole
            // while "1,2" is removed.
            return state->remove(av, request.path.substr(prefix.size()), request.path.substr(start));
        });
    }
    PaymentRouteStore::installOptionRoutes(route, state, prefix, options.installSuppliers,
                                           options.installDictionaries);
    return state;
}
