#pragma once

#include "core/base_data/desktop_base_data_repository.h"
#include "features/materials/desktop_material_standard_api.h"

// The material standards' data access: forwards one to one to its own API object.
class DesktopMaterialStandardRepository final
    : public DesktopBaseDataRepository<DesktopMaterialStandardApi, DesktopMaterialStandard,
                                       DesktopMaterialStandardQuery>
{
public:
    using DesktopBaseDataRepository::DesktopBaseDataRepository;
};
