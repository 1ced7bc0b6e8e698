#include "project_payment_routes.h"

#include "route_fields.h"
#include "service_reply.h"

#include <algorithm>

namespace {

using OrderedJson = nlohmann::ordered_json;

using namespace RouteFields;

bool hasId(const OrderedJson &payment, const std::string &id)
{
    return !trimmed(id).empty() && trimmed(fieldText(payment, "paymentId")) == trimmed(id);
}

// A missing flag counts as the wanted one; otherwise its text must match.
bool flagMatches(const OrderedJson &row, const char *key, const std::string &wanted,
                 const std::string &absent)
{
    if (wanted.empty()) {
        return true;
    }
    const std::string value = fieldText(row, key);
    return (value.empty() ? absent : value) == wanted;
}

OrderedJson pagedRows(const std::vector<OrderedJson> &rows, const ServiceRequest &request)
{
    const PageSpan span =
        pageSpan(pageQuery(request, "pageNum"), pageQuery(request, "pageSize"), rows.size());
    OrderedJson page = OrderedJson::array();
    for (std::size_t index = span.first; index < span.last; ++index) {
        page.push_back(rows[index]);
    }
    return {{"rows", std::move(page)}, {"total", static_cast<long long>(rows.size())}};
}

bool matches(const OrderedJson &payment, const ServiceRequest &request)
{
    for (const char *key : {"projectNameSnapshot", "payeeName"}) {
        const std::string wanted = queryText(request, key);
        if (!wanted.empty() && !contains(fieldText(payment, key), wanted)) {
            return false;
        }
    }
    for (const char *key : {"paymentMethod", "paymentStage", "invoiceStatus", "approveStatus"}) {
        const std::string wanted = queryText(request, key);
        if (!wanted.empty() && fieldText(payment, key) != wanted) {
            return false;
        }
    }
    const std::string date = fieldText(payment, "submitDate");
    const std::string begin = queryText(request, "params[beginTime]");
    const std::string end = queryText(request, "params[endTime]");
    return (begin.empty() || date >= begin) && (end.empty() || date <= end);
}

// An amount's text in cents; "12.5" gives 1250. Anything unreadable counts as nothing.
long long centsOf(const std::string &amount)
{
    const std::vector<std::string> parts = split(trimmed(amount), '.');
    try {
        const long long whole = parts.empty() || parts[0].empty() ? 0 : std::stoll(parts[0]);
        std::string fraction = parts.size() > 1 ? parts[1].substr(0, 2) : std::string();
        fraction.resize(2, '0');
        const long long cents = std::stoll(fraction);
        return whole * 100 + (amount.find('-') != std::string::npos ? -cents : cents);
    } catch (const std::exception &) {
        return 0;
    }
}

} // namespace

ProjectPaymentRoutesState::ProjectPaymentRoutesState(ProjectPaymentRoutesSeed seed)
    : m_seed(std::move(seed))
{}

ProjectPaymentRoutesSeed ProjectPaymentRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

std::optional<OrderedJson> ProjectPaymentRoutesState::payment(const std::string &paymentId) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &payment : m_seed.payments) {
        if (hasId(payment, paymentId)) {
            return payment;
        }
    }
    return std::nullopt;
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
    const OrderedJson body = request.json();
    if (!body.is_object()) {
        return ServiceBody::envelope(400, "请求体格式错误");
    }
    std::lock_guard lock(m_mutex);
    m_created.push_back(body);
    OrderedJson stored = body;
    stored["paymentId"] = std::to_string(m_seed.nextId++);
    stored["createByName"] = m_seed.userName;
    stored["status"] = "submitted";
    stored["approveStatus"] = "approving";
    stored["paymentStatus"] = "unpaid";
    m_seed.payments.insert(m_seed.payments.begin(), std::move(stored));
    return ServiceBody::ok(nullptr);
}

ServiceReply ProjectPaymentRoutesState::update(const ServiceRequest &request)
{
    const OrderedJson body = request.json();
    if (!body.is_object()) {
        return ServiceBody::envelope(400, "请求体格式错误");
    }
    std::lock_guard lock(m_mutex);
    m_updated.push_back(body);
    const std::string id = fieldText(body, "paymentId");
    const auto it = std::find_if(m_seed.payments.begin(), m_seed.payments.end(),
                                 [&id](const OrderedJson &payment) { return hasId(payment, id); });
    if (it == m_seed.payments.end()) {
        return ServiceBody::envelope(500, "项目付款不存在");
    }
    for (auto field = body.begin(); field != body.end(); ++field) {
        (*it)[field.key()] = field.value();
    }
    return ServiceBody::ok(nullptr);
}

ServiceReply ProjectPaymentRoutesState::detail(const std::string &paymentId) const
{
    const std::optional<OrderedJson> found = payment(paymentId);
    return found ? ServiceReply(ServiceBody::ok(*found))
                 : ServiceReply(ServiceBody::envelope(500, "项目付款不存在"));
}

ServiceReply ProjectPaymentRoutesState::list(bool av, const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    std::vector<OrderedJson> rows;
    for (const OrderedJson &payment : av ? m_seed.avPayments : m_seed.payments) {
        if (matches(payment, request)) {
            rows.push_back(payment);
        }
    }
    OrderedJson body = pagedRows(rows, request);
    body["code"] = 200;
    body["msg"] = "查询成功";
    return body;
}

ServiceReply ProjectPaymentRoutesState::amountSummary(bool av, const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    long long cents = 0;
    for (const OrderedJson &payment : av ? m_seed.avPayments : m_seed.payments) {
        if (matches(payment, request)) {
            cents += centsOf(fieldText(payment, "paymentAmount"));
        }
    }
    if (!av) {
        return ServiceBody::ok(static_cast<double>(cents) / 100.0);
    }
    const long long magnitude = cents < 0 ? -cents : cents;
    const std::string fraction = std::to_string(100 + magnitude % 100).substr(1);
    return ServiceBody::ok((cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction);
}

ServiceReply ProjectPaymentRoutesState::avDetail(const std::string &paymentId) const
{
    std::lock_guard lock(m_mutex);
    for (const OrderedJson &payment : m_seed.avPayments) {
        if (hasId(payment, paymentId)) {
            return ServiceBody::ok(payment);
        }
    }
    return ServiceBody::envelope(500, "项目付款不存在");
}

ServiceReply ProjectPaymentRoutesState::remove(bool av, const std::string &ids)
{
    std::lock_guard lock(m_mutex);
    std::vector<OrderedJson> &payments = av ? m_seed.avPayments : m_seed.payments;
    const std::vector<std::string> wanted = split(ids, ',');
    for (const std::string &id : wanted) {
        if (std::none_of(payments.begin(), payments.end(),
                         [&id](const OrderedJson &payment) { return hasId(payment, id); })) {
            return ServiceBody::envelope(500, "项目付款不存在");
        }
    }
    std::erase_if(payments, [&wanted](const OrderedJson &payment) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&payment](const std::string &id) { return hasId(payment, id); });
    });
    return ServiceBody::ok(nullptr);
}

ServiceReply ProjectPaymentRoutesState::projectOptions(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    const std::string name = queryText(request, "projectName");
    const std::string selectable = queryText(request, "selectable");
    std::vector<OrderedJson> rows;
    for (const OrderedJson &project : m_seed.projects) {
        if ((name.empty() || contains(fieldText(project, "projectName"), name)) &&
            flagMatches(project, "selectable", selectable, "true")) {
            rows.push_back(project);
        }
    }
    return ServiceBody::ok(pagedRows(rows, request));
}

ServiceReply ProjectPaymentRoutesState::supplierOptions(const ServiceRequest &request) const
{
    std::lock_guard lock(m_mutex);
    const std::string status = queryText(request, "status");
    std::vector<OrderedJson> rows;
    for (const OrderedJson &supplier : m_seed.suppliers) {
        if (flagMatches(supplier, "status", status, "enabled")) {
            rows.push_back(supplier);
        }
    }
    return ServiceBody::ok(pagedRows(rows, request));
}

ServiceReply ProjectPaymentRoutesState::dictionary(const std::string &dictType) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_seed.dictionaries.find(dictType);
    return ServiceBody::ok(it == m_seed.dictionaries.end() ? OrderedJson::array() : it->second);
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
    const std::string path = request.path.substr(std::min(prefix.size(), request.path.size()));
    const auto it = m_seed.replies.find(request.method + " " + path);
    return it == m_seed.replies.end() ? std::nullopt : std::optional<OrderedJson>(it->second);
}

std::shared_ptr<ProjectPaymentRoutesState> installProjectPaymentRoutes(LocalService &service,
                                                                       ProjectPaymentRoutesSeed seed,
                                                                       ProjectPaymentRoutesOptions options)
{
    auto state = std::make_shared<ProjectPaymentRoutesState>(std::move(seed));
    const std::string prefix = options.prefix;
    // Every route answers a seeded reply first.
    const auto route = [&service, state, prefix](const std::string &method, const std::string &path,
                                                 LocalService::Handler handler) {
        service.on(
            method, prefix + path,
            [state, prefix, handler = std::move(handler)](const ServiceRequest &request) -> ServiceReply {
                if (std::optional<OrderedJson> reply = state->replyFor(request, prefix)) {
                    return *reply;
                }
                return handler(request);
            });
    };
    const std::string base = "/erp/project/payment";
    route("POST", base, [state](const ServiceRequest &request) { return state->create(request); });
    route("PUT", base, [state](const ServiceRequest &request) { return state->update(request); });
    const std::size_t idStart = prefix.size() + base.size() + 1;
    route("GET", base + "/*", [state, idStart](const ServiceRequest &request) {
        return state->detail(request.path.substr(idStart));
    });
    for (const bool av : {false, true}) {
        const std::string domainBase = av ? std::string("/av/project/payment") : base;
        route("GET", domainBase + "/list",
              [state, av](const ServiceRequest &request) { return state->list(av, request); });
        route("GET", domainBase + "/amount-summary",
              [state, av](const ServiceRequest &request) { return state->amountSummary(av, request); });
        const std::size_t start = prefix.size() + domainBase.size() + 1;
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
    if (options.installSuppliers) {
        route("GET", "/erp/selector/supplier/options",
              [state](const ServiceRequest &request) { return state->supplierOptions(request); });
    }
    if (options.installDictionaries) {
        const std::size_t typeStart = prefix.size() + std::string("/system/dict/data/type/").size();
        route("GET", "/system/dict/data/type/*", [state, typeStart](const ServiceRequest &request) {
            return state->dictionary(request.path.substr(typeStart));
        });
    }
    if (options.installDepartments) {
        route("GET", "/system/selector/dept/tree",
              [state](const ServiceRequest &) { return state->departments(); });
    }
    return state;
}
