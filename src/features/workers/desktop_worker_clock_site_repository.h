#pragma once

#include "features/workers/desktop_worker_clock_site_api.h"

#include <optional>

// What the clock-in site controller reads and saves through: the API it is given (the factory routes
// by default, the av adapter's in an av session), every call forwarded unchanged.
class DesktopWorkerClockSiteRepository final
{
public:
    explicit DesktopWorkerClockSiteRepository(std::optional<DesktopWorkerClockSiteApi> api = std::nullopt);

    QCoro::Task<DesktopWorkerClockSiteResult> list(DesktopWorkerClockSiteQuery query) const;
    QCoro::Task<void> create(DesktopWorkerClockSite site) const;
    QCoro::Task<void> update(DesktopWorkerClockSite site) const;
    QCoro::Task<DesktopWorkerFactoryConfig> config() const;
    QCoro::Task<void> saveConfig(DesktopWorkerFactoryConfig config) const;

private:
    DesktopWorkerClockSiteApi m_api;
};
