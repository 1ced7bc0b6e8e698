#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

// What the tenant, user-info, menu and dictionary routes answer. Each value is the envelope's "data"
// as it is sent, so a test can seed malformed shapes too (an object where a list belongs).
struct TenantSeed
{
    // "/erp/tenant/features" and "/av/tenant/features".
    nlohmann::ordered_json factoryFeatures = nlohmann::ordered_json::array(
        {"project_payment", "admin_payment", "material_issue", "inventory_ledger", "project_cost_entry"});
    nlohmann::ordered_json avFeatures =
        nlohmann::ordered_json::array({"project_payment", "performance_bonus", "worker_attendance"});
    // "/system/user/getInfo": the whole data object (user, roles, permissions).
    nlohmann::ordered_json userInfo = defaultUserInfo();
    // "/system/menu/getRouters".
    nlohmann::ordered_json routers = defaultRouters();
    // The components an av session's menu names instead of the factory ones (an av tenant's menu
    // names its own pages); only where the request is known to be an av session's.
    std::map<std::string, std::string> avComponents;
    // The components only an av session's menu holds (the av tenant's own pages); a factory
    // session's menu leaves them out.
    std::set<std::string> avOnlyComponents;
    // "/system/dict/data/type/<type>": the list of dictionary entries; an unknown type answers [].
    std::map<std::string, nlohmann::ordered_json> dictionaries = defaultDictionaries();

    static nlohmann::ordered_json defaultUserInfo();
    static nlohmann::ordered_json defaultRouters();
    static std::map<std::string, nlohmann::ordered_json> defaultDictionaries();
};

// The seed the routes answer from; changeable while the service runs. Every member locks.
class TenantRoutesState final
{
public:
    explicit TenantRoutesState(TenantSeed seed);

    TenantSeed seed() const;
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }

private:
    mutable std::mutex m_mutex;
    TenantSeed m_seed;
};

// The menu a session of the domain is sent: the av components in place for an av session, the av-only
// pages left out of a factory one.
nlohmann::ordered_json tenantRoutersOf(const TenantSeed &seed, bool av);

// Installs GET "/erp/tenant/features", "/av/tenant/features", "/system/user/getInfo",
// "/system/menu/getRouters" and "/system/dict/data/type/*" at the given prefix (e.g. "/prod-api").
// `isAvRequest` tells an av session's request apart, for its menu.
std::shared_ptr<TenantRoutesState>
installTenantRoutes(LocalService &service, TenantSeed seed = {}, const std::string &prefix = {},
                    std::function<bool(const ServiceRequest &)> isAvRequest = {});
