#pragma once

#include "core/base_data/desktop_base_data_repository.h"
#include "features/settlements/ratios/desktop_ratio_api.h"

// The ratio parameters' data access: forwards one to one to its own API object.
class DesktopRatioRepository final
    : public DesktopBaseDataRepository<DesktopRatioApi, DesktopRatio, DesktopRatioQuery>
{
public:
    using DesktopBaseDataRepository::DesktopBaseDataRepository;
};
