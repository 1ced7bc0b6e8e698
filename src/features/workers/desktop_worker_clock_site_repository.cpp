/*
 * Passes each call of the controller straight to the API object it owns, adding no checks, caching
 * or error handling, so exceptions reach the caller as the API throws them. The tasks returned are
 * the API's own.
 */
#include "features/workers/desktop_worker_clock_site_repository.h"

// The default API is built only when none is given.
DesktopWorkerClockSiteRepository::DesktopWorkerClockSiteRepository(
    std::optional<DesktopWorkerClockSiteApi> api)
    : m_api(api ? std::move(*api) : DesktopWorkerClockSiteApi())
{}

QCoro::Task<DesktopWorkerClockSiteResult>
DesktopWorkerClockSiteRepository::list(DesktopWorkerClockSiteQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<void> DesktopWorkerClockSiteRepository::create(DesktopWorkerClockSite site) const
{
    return m_api.create(std::move(site));
}

QCoro::Task<void> DesktopWorkerClockSiteRepository::update(DesktopWorkerClockSite site) const
{
    return m_api.update(std::move(site));
}

QCoro::Task<DesktopWorkerFactoryConfig> DesktopWorkerClockSiteRepository::config() const
{
    return m_api.config();
}

QCoro::Task<void> DesktopWorkerClockSiteRepository::saveConfig(DesktopWorkerFactoryConfig config) const
{
    return m_api.saveConfig(std::move(config));
}
