/*
 * Answers the tenant list route from one stored JSON body that a test can swap, and can park
 * requests inside answer() until release(). The route's handler and the caller of
 * installCompanyRoutes() share the same state object, so changes made by the test show in later
 * answers.
 */
#include "company_routes.h"

using OrderedJson = nlohmann::ordered_json;

OrderedJson CompanyRoutesState::tenantList(OrderedJson voList)
{
    return {{"code", 200},
            {"msg", "操作成功"},
            {"data", {{"tenantEnabled", true}, {"voList", std::move(voList)}}}};
}

OrderedJson CompanyRoutesState::defaultReply()
{
    return tenantList(
        OrderedJson::array({{{"tenantId", "000000"}, {"companyName", "平台管理"}, {"domain", nullptr}},
                            {{"tenantId", "000001"}, {"companyName", " 衡川建设 "}, {"domain", nullptr}}}));
}

void CompanyRoutesState::setReply(OrderedJson body)
{
    std::lock_guard lock(m_mutex);
    m_reply = std::move(body);
}

OrderedJson CompanyRoutesState::reply() const
{
    std::lock_guard lock(m_mutex);
    return m_reply;
}

void CompanyRoutesState::hold()
{
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void CompanyRoutesState::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    // Notified after the lock is dropped, so that a woken thread need not wait for this one to let
    // go of the mutex.
    m_released.notify_all();
}

int CompanyRoutesState::holding() const
{
    std::lock_guard lock(m_mutex);
    return m_holding;
}

int CompanyRoutesState::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

OrderedJson CompanyRoutesState::answer()
{
    std::unique_lock lock(m_mutex);
    // Counted before the wait, so requestCount() includes requests that are still held.
    ++m_requests;
    if (m_held) {
        ++m_holding;
        // Waiting gives up the mutex, so setReply() and release() can run meanwhile; held requests
        // then send the reply as it stands when they wake.
        m_released.wait(lock, [this] { return !m_held; });
        --m_holding;
    }
    return m_reply;
}

std::shared_ptr<CompanyRoutesState> installCompanyRoutes(LocalService &service, const std::string &prefix)
{
    auto state = std::make_shared<CompanyRoutesState>();
    service.on("GET", prefix + "/auth/tenant/list",
               [state](const ServiceRequest &) { return ServiceReply(state->answer()); });
    return state;
}
