/*
 * Serves a tenant's feature lists, user info, menu and dictionaries as GET routes on a local
 * service, all answered from one shared state. The state is built from a seed, with default user
 * info, menu and dictionaries supplied here. Each handler takes a fresh copy of the seed when a
 * request arrives, so a change to the state shows in the next answer. The menu alone also depends
 * on the request: it is rewritten or trimmed according to whether the caller's predicate accepts
 * it.
 */
#include "tenant_routes.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

// The path also serves as name and title. A leaf leaves `children` null and gets no "children" key
// at all, rather than an empty array.
OrderedJson route(const char *path, const char *component, OrderedJson children = nullptr)
{
    OrderedJson node = {{"name", path}, {"path", path}, {"hidden", false}, {"component", component}};
    node["meta"] = {{"title", path}, {"icon", "#"}, {"noCache", false}, {"link", nullptr}};
    if (!children.is_null()) {
        node["children"] = std::move(children);
    }
    return node;
}

// `sort` doubles as the entry's code, so codes are unique only within one dictionary: both default
// dictionaries count from 1.
OrderedJson dictEntry(const char *label, const char *value, int sort)
{
    return {{"dictCode", sort},
            {"dictSort", sort},
            {"dictLabel", label},
            {"dictValue", value},
            {"listClass", "default"}};
}

} // namespace

OrderedJson TenantSeed::defaultUserInfo()
{
    OrderedJson user = {{"userId", 1}, {"tenantId", "000001"}, {"userName", "admin"}, {"nickName", "管理员"}};
    return {{"user", user},
            {"roles", OrderedJson::array({"superadmin"})},
            {"permissions", OrderedJson::array({"*:*:*"})}};
}

OrderedJson TenantSeed::defaultRouters()
{
    return OrderedJson::array(
        {route("/project", "Layout",
               OrderedJson::array({route("list", "erp/project/index"), route("cost", "erp/cost/index")})),
         route("/system", "Layout",
               OrderedJson::array({route("user", "system/user/index"), route("dict", "system/dict/index")})),
         route("https://help.example.com", "Layout")});
}

std::map<std::string, OrderedJson> TenantSeed::defaultDictionaries()
{
    return {
        {"erp_payment_method",
         OrderedJson::array({dictEntry("电汇", "bank_transfer", 1), dictEntry("现金", "cash", 2),
                             dictEntry("供应商挂账", "credit", 3)})},
        {"erp_admin_fee_type",
         OrderedJson::array({dictEntry("办公费", "office", 1), dictEntry("日常费", "daily", 2),
                             dictEntry("租赁费", "rent", 3)})},
    };
}

TenantRoutesState::TenantRoutesState(TenantSeed seed)
    : m_seed(std::move(seed))
{}

TenantSeed TenantRoutesState::seed() const
{
    // The returned copy is complete before the lock is released, so callers can read it without
    // holding the mutex.
    std::lock_guard lock(m_mutex);
    return m_seed;
}

namespace {

// The menu with each component the map names replaced, children included.
OrderedJson withComponents(OrderedJson routes, const std::map<std::string, std::string> &components)
{
    for (OrderedJson &route : routes) {
        if (!route.is_object()) {
            continue;
        }
        if (route.contains("component") && route["component"].is_string()) {
            // Matching is on the whole component string, and a replacement is not looked up again,
            // so chained mappings do not cascade.
            const auto found = components.find(route["component"].get<std::string>());
            if (found != components.end()) {
                route["component"] = found->second;
            }
        }
        if (route.contains("children") && route["children"].is_array()) {
            route["children"] = withComponents(route["children"], components);
        }
    }
    return routes;
}

// Drops each entry whose component is in the set together with its whole subtree. A parent that
// loses all its children stays, with an empty "children" array.
OrderedJson withoutComponents(const OrderedJson &routes, const std::set<std::string> &components)
{
    OrderedJson kept = OrderedJson::array();
    for (OrderedJson route : routes) {
        if (route.is_object() && route.contains("component") && route["component"].is_string() &&
            components.count(route["component"].get<std::string>()) > 0) {
            continue;
        }
        if (route.is_object() && route.contains("children") && route["children"].is_array()) {
            route["children"] = withoutComponents(route["children"], components);
        }
        kept.push_back(std::move(route));
    }
    return kept;
}

} // namespace

// An empty map or set leaves the menu as seeded for its side. With `av` true, entries named in
// `avOnlyComponents` are kept.
OrderedJson tenantRoutersOf(const TenantSeed &seed, bool av)
{
    if (av && !seed.avComponents.empty()) {
        return withComponents(seed.routers, seed.avComponents);
    }
    if (!av && !seed.avOnlyComponents.empty()) {
        return withoutComponents(seed.routers, seed.avOnlyComponents);
    }
    return seed.routers;
}

std::shared_ptr<TenantRoutesState>
installTenantRoutes(LocalService &service, TenantSeed seed, const std::string &prefix,
                    std::function<bool(const ServiceRequest &)> isAvRequest)
{
    // The handlers capture this pointer by value, so the state lives as long as any of them, even
    // if the caller drops the returned one.
    auto state = std::make_shared<TenantRoutesState>(std::move(seed));
    service.on("GET", prefix + "/erp/tenant/features", [state](const ServiceRequest &) -> ServiceReply {
        return ServiceBody::ok(state->seed().factoryFeatures);
    });
    service.on("GET", prefix + "/av/tenant/features", [state](const ServiceRequest &) -> ServiceReply {
        return ServiceBody::ok(state->seed().avFeatures);
    });
    service.on("GET", prefix + "/system/user/getInfo", [state](const ServiceRequest &) -> ServiceReply {
        return ServiceBody::ok(state->seed().userInfo);
    });
    service.on("GET", prefix + "/system/menu/getRouters",
               [state, isAvRequest](const ServiceRequest &request) -> ServiceReply {
                   // An empty predicate is tested first because calling an empty `std::function`
                   // throws; without one, each request counts as not av.
                   return ServiceBody::ok(
                       tenantRoutersOf(state->seed(), isAvRequest && isAvRequest(request)));
               });
    const std::string dictPrefix = prefix + "/system/dict/data/type/";
    service.on("GET", dictPrefix + "*", [state, dictPrefix](const ServiceRequest &request) -> ServiceReply {
        // The type is what follows the full prefix, so a path ending in "/type/erp_payment_method"
        // looks up "erp_payment_method".
        const std::string type = request.path.substr(dictPrefix.size());
        // The copy needs a name: `it` points into its map and must stay valid until the reply is
        // built.
        const TenantSeed seed = state->seed();
        const auto it = seed.dictionaries.find(type);
        // An unknown type gets an ok reply with an empty array, not an error.
        return ServiceBody::ok(it == seed.dictionaries.end() ? OrderedJson::array() : it->second);
    });
    return state;
}
