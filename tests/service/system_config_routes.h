#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The system parameters the routes answer from, in stored order, and the id the next one gets.
struct SystemConfigRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // {"configId","configName","configKey","configValue","configType","createTime","remark"}.
    std::vector<OrderedJson> configs;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (prefix and query left
    // out, the path decoded).
    std::map<std::string, OrderedJson> replies;
    long long nextId = 9001;
};

// A parameter as the service returns it.
nlohmann::ordered_json systemConfigRecord(long long id, const std::string &name, const std::string &key,
                                          const std::string &value, const std::string &type = "N",
                                          const std::string &createTime = "2026-03-01 09:00:00",
                                          const std::string &remark = {});

// "/system/config/list|<id>|refreshCache" and "/system/config": the list filters (name and key
// contain the filter, the type equals it, "params[beginTime]"/"params[endTime]" bound the creation
// time) and pages in stored order; a detail and an update take one parameter (a missing one answers
// code 500); a create gives the next id and refuses a key already used; a delete takes ids joined by
// "," and refuses a built-in parameter ("Y"); the cache refresh answers success and is counted.
class SystemConfigRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit SystemConfigRouteState(SystemConfigRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    std::vector<OrderedJson> records() const;
    int cacheRefreshes() const;

    OrderedJson list(const ServiceRequest &request) const;
    OrderedJson detail(const std::string &id) const;
    OrderedJson create(const OrderedJson &body);
    OrderedJson update(const OrderedJson &body);
    OrderedJson remove(const std::string &ids);
    OrderedJson refreshCache();
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    mutable std::mutex m_mutex;
    SystemConfigRoutesSeed m_seed;
    int m_cacheRefreshes = 0;
};

std::shared_ptr<SystemConfigRouteState> installSystemConfigRoutes(LocalService &service,
                                                                  SystemConfigRoutesSeed seed = {},
                                                                  const std::string &prefix = {});

using SystemConfigStatePicker =
    std::function<std::shared_ptr<SystemConfigRouteState>(const ServiceRequest &request)>;
// The same routes, each request answered from the state picked for it (the demo keeps one per tenant).
void installSystemConfigRoutes(LocalService &service, SystemConfigStatePicker pick,
                               const std::string &prefix);

// Built-in and other parameters for the tests.
SystemConfigRoutesSeed sampleSystemConfigSeed();
