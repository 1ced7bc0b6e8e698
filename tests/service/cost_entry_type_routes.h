#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The cost entry types the routes answer from, and the id the next created type gets.
struct CostEntryTypeRoutesSeed
{
    std::vector<nlohmann::ordered_json> types;
    long long nextId = 9001;
};

// A cost entry type record as the service returns it.
nlohmann::ordered_json costEntryTypeRecord(long long id, const std::string &name,
                                           const std::string &entryType,
                                           const std::string &status = "enabled",
                                           nlohmann::ordered_json sortOrder = 0,
                                           const std::string &remark = {});

// "/erp/base/cost-entry-type": the list filters by "typeName" (contains), "entryType" and "status"
// (equal), sorts by "orderByColumn"/"isAsc" ("typeName" as text, "sortOrder" as a number; by sort
// order and id without them) and pages; the detail and update take one type, the create gives the
// next id and refuses a name already used for the same entry type, the delete takes ids joined by ",".
// The options route of the same resource belongs to the cost entry routes.
class CostEntryTypeRoutesState final
{
public:
    explicit CostEntryTypeRoutesState(CostEntryTypeRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    // The current types in stored order, for a demo that offers them elsewhere.
    std::vector<nlohmann::ordered_json> types() const;

    nlohmann::ordered_json list(const ServiceRequest &request) const;
    nlohmann::ordered_json detail(const std::string &id) const;
    nlohmann::ordered_json create(const nlohmann::ordered_json &body);
    nlohmann::ordered_json update(const nlohmann::ordered_json &body);
    nlohmann::ordered_json remove(const std::string &ids);

private:
    mutable std::mutex m_mutex;
    CostEntryTypeRoutesSeed m_seed;
};

std::shared_ptr<CostEntryTypeRoutesState> installCostEntryTypeRoutes(LocalService &service,
                                                                     CostEntryTypeRoutesSeed seed = {},
                                                                     const std::string &prefix = {});

// Project and company types, enabled and disabled, "备用金借款" among them.
CostEntryTypeRoutesSeed demoCostEntryTypes();
