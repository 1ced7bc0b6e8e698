#pragma once

#include "core/base_data/desktop_base_data_repository.h"
#include "features/materials/desktop_supplier_api.h"

// The suppliers' data access: forwards one to one to its own API object.
class DesktopSupplierRepository final
    : public DesktopBaseDataRepository<DesktopSupplierApi, DesktopSupplier, DesktopSupplierQuery>
{
public:
    using DesktopBaseDataRepository::DesktopBaseDataRepository;
};
