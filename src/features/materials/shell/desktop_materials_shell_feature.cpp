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
    : m_state(&state)
{
    const ApiOperations operations = operationsOf(state);
    m_materialStandards =
        new DesktopMaterialStandardController(DesktopMaterialStandardRepository(operations), this);
    connect(m_materialStandards, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_materialStandardContext = new DesktopWorkspaceContextController(this);
    m_suppliers = new DesktopSupplierController(DesktopSupplierRepository(operations), this);
    connect(m_suppliers, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_supplierContext = new DesktopWorkspaceContextController(this);
}

DesktopMaterialsShellFeature::~DesktopMaterialsShellFeature()
{
    dispose();
}

void DesktopMaterialsShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopMaterialsShellFeature>(
        QStringLiteral("materials"), DesktopFeatureRanks::materials.creation,
        DesktopFeatureRanks::materials.release);
    using Feature = DesktopMaterialsShellFeature;
    registerDesktopBaseDataPage<Feature, DesktopMaterialStandardPage, &Feature::materialStandardPageInputs>(
        DesktopDestination::materialStandard);
    registerDesktopBaseDataPage<Feature, DesktopSupplierPage, &Feature::supplierPageInputs>(
        DesktopDestination::supplier);
}

void DesktopMaterialsShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    // Material standards, then suppliers, each controller before its context.
    for (auto [controller, context] : {std::pair<ChangeNotifier *, DesktopWorkspaceContextController *>{
                                           m_materialStandards, m_materialStandardContext},
                                       {m_suppliers, m_supplierContext}}) {
        disconnect(controller, nullptr, m_state, nullptr);
        controller->dispose();
        context->dispose();
    }
}

DesktopMaterialStandardPageInputs DesktopMaterialsShellFeature::materialStandardPageInputs() const
{
    DesktopMaterialStandardPageInputs inputs;
    inputs.controller = m_materialStandards;
    inputs.context = m_materialStandardContext;
    if (!m_state || m_disposed) {
        return inputs;
    }
    inputs.access = accessOf(materialStandardCode);
    const ApiOperations operations = operationsOf(*m_state);
    inputs.newExport = [operations] {
        return DesktopMaterialStandardExport(DesktopMaterialStandardRepository(operations));
    };
    return inputs;
}

DesktopSupplierPageInputs DesktopMaterialsShellFeature::supplierPageInputs() const
{
    DesktopSupplierPageInputs inputs;
    inputs.controller = m_suppliers;
    inputs.context = m_supplierContext;
    if (!m_state || m_disposed) {
        return inputs;
    }
    inputs.access = accessOf(supplierCode);
    const ApiOperations operations = operationsOf(*m_state);
    inputs.newExport = [operations] { return DesktopSupplierExport(DesktopSupplierRepository(operations)); };
    return inputs;
}

DesktopBaseDataAccess DesktopMaterialsShellFeature::accessOf(const QString &code) const
{
    QPointer<const DesktopMaterialsShellFeature> self(this);
    return desktopBaseDataAccess(m_state, code, true, [self] { return self && !self->m_disposed; });
}
