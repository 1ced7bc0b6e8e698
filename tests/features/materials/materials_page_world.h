/*
 * Binds the shared base-data page world to two pages, material standards and suppliers. Each kind
 * struct holds no data: it hands the template its types, a seed and a list path at compile time,
 * and the aliases at the end are what the page tests construct. Both kinds take the same seed.
 */
#pragma once

#include "features/materials/desktop_material_standard_controller.h"
#include "features/materials/desktop_supplier_controller.h"
#include "features/materials/pages/desktop_material_standard_page.h"
#include "features/materials/pages/desktop_supplier_page.h"

#include "support/base_data_service_page_world.h"

struct MaterialStandardPageKind
{
    using Page = DesktopMaterialStandardPage;
    using Controller = DesktopMaterialStandardController;
    using Repository = DesktopMaterialStandardRepository;
    using Inputs = DesktopMaterialStandardPageInputs;
    using Export = DesktopMaterialStandardExport;
    static BaseDataRoutesSeed seed() { return sampleMaterialsSeed(); }
    static constexpr const char *listPath = "/erp/base/material/list";
};

struct SupplierPageKind
{
    using Page = DesktopSupplierPage;
    using Controller = DesktopSupplierController;
    using Repository = DesktopSupplierRepository;
    using Inputs = DesktopSupplierPageInputs;
    using Export = DesktopSupplierExport;
    static BaseDataRoutesSeed seed() { return sampleMaterialsSeed(); }
    /* Differs from the material kind's path, so requests for the two lists stay distinct on a
       service filled from one seed. */
    static constexpr const char *listPath = "/erp/base/supplier/list";
};

using MaterialStandardPageWorld = BaseDataServicePageWorld<MaterialStandardPageKind>;
using SupplierPageWorld = BaseDataServicePageWorld<SupplierPageKind>;
