/*
 * Keeps the controllers and page contexts of the material standard and supplier pages for one
 * shell, and assembles what each page needs when it is opened. The constructor creates the
 * long-lived objects once; the two input methods hand out those same pointers together with
 * freshly read rights and an export factory. registerModule ties each destination to its page
 * class and to the input method that feeds it.
 */
#include "features/materials/shell/desktop_materials_shell_feature.h"

#include "core/net/api_operations.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_feature_ranks.h"
#include "features/materials/desktop_material_standard_controller.h"
#include "features/materials/desktop_supplier_controller.h"
#include "features/materials/pages/desktop_material_standard_page.h"
#include "features/materials/pages/desktop_supplier_page.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_shell_state.h"

#include <utility>

namespace {

// The shell's client, bound to its scope: a reply for an earlier sign-in is refused. The base data
// lives on the factory routes in either domain.
ApiOperations operationsOf(DesktopShellState &state)
{
    return ApiOperations::of(state.client(), state.scope());
}

} // namespace

DesktopMaterialsShellFeature::DesktopMaterialsShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, materialStandardCode)
{
    // Disposed with the feature: material standards, then suppliers.
    const ApiOperations operations = operationsOf(state);
    // Both controllers get repositories over the same operations, taken from the shell's client
    // and scope at construction. The order of the held calls matters, as it sets the order of
    // disposal.
    m_materialStandards =
        held(new DesktopMaterialStandardController(DesktopMaterialStandardRepository(operations), this));
    m_materialStandardContext = heldContext();
    m_suppliers = held(new DesktopSupplierController(DesktopSupplierRepository(operations), this));
    m_supplierContext = heldContext();
}

void DesktopMaterialsShellFeature::registerModule()
{
    using Feature = DesktopMaterialsShellFeature;
    registerDesktopFeatureModule<Feature>(QStringLiteral("materials"), DesktopFeatureRanks::materials);
    // The page type and the member function that makes its inputs are template arguments, so a
    // page whose constructor takes other inputs should fail to compile rather than at run time.
    registerDesktopBaseDataPage<Feature, DesktopMaterialStandardPage, &Feature::materialStandardPageInputs>(
        DesktopDestination::materialStandard);
    registerDesktopBaseDataPage<Feature, DesktopSupplierPage, &Feature::supplierPageInputs>(
        DesktopDestination::supplier);
}

DesktopMaterialStandardPageInputs DesktopMaterialsShellFeature::materialStandardPageInputs() const
{
    DesktopMaterialStandardPageInputs inputs;
    inputs.controller = m_materialStandards;
    inputs.context = m_materialStandardContext;
    // The shell is dereferenced below, so this test must come first. Without a shell, or after
    // disposal, the page still gets its controller and context, but default access and no export
    // factory.
    if (!shell() || isDisposed()) {
        return inputs;
    }
    inputs.access = baseDataAccess(materialStandardCode, true);
    const ApiOperations operations = operationsOf(*shell());
    // The operations are captured by value and the feature is not, so the factory can be called
    // without reaching back into this object. Each call wraps a new repository.
    inputs.newExport = [operations] {
        return DesktopMaterialStandardExport(DesktopMaterialStandardRepository(operations));
    };
    return inputs;
}

// Follows the same steps as materialStandardPageInputs(), with the rights read under supplierCode.
DesktopSupplierPageInputs DesktopMaterialsShellFeature::supplierPageInputs() const
{
    DesktopSupplierPageInputs inputs;
    inputs.controller = m_suppliers;
    inputs.context = m_supplierContext;
    if (!shell() || isDisposed()) {
        return inputs;
    }
    inputs.access = baseDataAccess(supplierCode, true);
    const ApiOperations operations = operationsOf(*shell());
    inputs.newExport = [operations] { return DesktopSupplierExport(DesktopSupplierRepository(operations)); };
    return inputs;
}
