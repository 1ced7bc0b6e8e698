/*
 * Hands the cache refresh and the construction straight on, adding no state or checks.
 */
#include "features/system_config/desktop_system_config_repository.h"

DesktopSystemConfigRepository::DesktopSystemConfigRepository(DesktopSystemConfigApi api)
    : DesktopBaseDataRepository(std::move(api))
{}

QCoro::Task<void> DesktopSystemConfigRepository::refreshCache() const
{
    return api().refreshCache();
}
