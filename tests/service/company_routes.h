#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>

// What "/auth/tenant/list" answers, changeable while the service runs, with a gate that holds
// requests until the test lets them go. Every member locks.
class CompanyRoutesState final
{
public:
    // A tenant list with tenants enabled and the given entries.
    static nlohmann::ordered_json tenantList(nlohmann::ordered_json voList);
    static nlohmann::ordered_json defaultReply();

    void setReply(nlohmann::ordered_json body);
    nlohmann::ordered_json reply() const;

    // Requests arriving from now on wait until release().
    void hold();
    void release();
    // How many requests are being held right now.
    int holding() const;
    int requestCount() const;

    // Called by the route on the service's thread.
    nlohmann::ordered_json answer();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    nlohmann::ordered_json m_reply = defaultReply();
    bool m_held = false;
    int m_holding = 0;
    int m_requests = 0;
};

// Installs GET "/auth/tenant/list" at the given prefix.
std::shared_ptr<CompanyRoutesState> installCompanyRoutes(LocalService &service,
                                                         const std::string &prefix = {});
