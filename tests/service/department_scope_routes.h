#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The department business isolation configurations the routes answer from, one per tenant.
struct DepartmentScopeRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // The configuration objects by tenant id, as "config" sends them (a test may seed malformed ones).
    std::map<std::string, OrderedJson> configs;
    // The tenant a configuration read without "tenantId" answers for.
    std::string currentTenant = "000001";
    // The preview's lines and counts; the revision is the stored one unless given here.
    OrderedJson previewChanges = OrderedJson::array({"独立部门：新增 销售部"});
    OrderedJson businessCounts =
        OrderedJson::array({{{"businessType", "项目"}, {"total", 12}, {"schemaProbe", 1}},
                            {{"businessType", "付款"}, {"total", 30}, {"schemaProbe", 0}}});
    std::optional<long long> previewRevision;
    // Refusals of a save or an activation: the message of a failed envelope.
    std::optional<std::string> saveRefusal;
    std::optional<std::string> activateRefusal;
    // Whole bodies answered instead, by "METHOD action" ("GET config", "POST preview", …).
    std::map<std::string, OrderedJson> replies;
};

// A configuration with three departments, one role, the public scope and one department scope.
nlohmann::ordered_json sampleDepartmentScopeConfig(const std::string &tenantId, const std::string &state,
                                                   long long revision = 1);

// A save stores the draft (revision + 1); an activation of a "PREPARING" configuration makes it
// "ACTIVE" (revision + 1); both refuse a revision other than the stored one.
class DepartmentScopeRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit DepartmentScopeRouteState(DepartmentScopeRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    DepartmentScopeRoutesSeed seed() const;

    ServiceReply handle(const ServiceRequest &request, const std::string &action);

private:
    mutable std::mutex m_mutex;
    DepartmentScopeRoutesSeed m_seed;
};

using DepartmentScopeStatePicker =
    std::function<std::shared_ptr<DepartmentScopeRouteState>(const ServiceRequest &request)>;

// The routes below, each request answered from the state the picker gives (one per demo tenant).
void installDepartmentScopeRoutes(LocalService &service, DepartmentScopeStatePicker pick,
                                  const std::string &prefix = {});

// GET "/erp/departmentScope/config", PUT "/erp/departmentScope/config", POST
// "/erp/departmentScope/preview" and "/erp/departmentScope/activate", at the prefix.
std::shared_ptr<DepartmentScopeRouteState> installDepartmentScopeRoutes(LocalService &service,
                                                                        DepartmentScopeRoutesSeed seed,
                                                                        const std::string &prefix = {});
