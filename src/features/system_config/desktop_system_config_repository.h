#pragma once

#include "core/base_data/desktop_base_data_repository.h"
#include "features/system_config/desktop_system_config_api.h"

// The system parameters' data access: forwards one to one to the API it holds, the cache refresh
// included.
class DesktopSystemConfigRepository final
    : public DesktopBaseDataRepository<DesktopSystemConfigApi, DesktopSystemConfig, DesktopSystemConfigQuery,
                                       DesktopSystemConfigForm>
{
public:
    explicit DesktopSystemConfigRepository(DesktopSystemConfigApi api);

    QCoro::Task<void> refreshCache() const;
};
