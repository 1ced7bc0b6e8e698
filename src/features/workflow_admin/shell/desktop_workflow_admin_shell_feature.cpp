/*
 * Creates the controllers and page contexts of the workflow administration once, in the
 * constructor, and ties their pages to the shell. The shell gets a page's inputs from the matching
 * inputs method, which fills a new struct from the shared controllers and the rights as they stand
 * at that moment. accessChanged is the other way in: it empties what a user who lost entry should
 * no longer see.
 */
#include "features/workflow_admin/shell/desktop_workflow_admin_shell_feature.h"

#include "core/net/api_operations.h"
#include "features/desktop_feature_ranks.h"
#include "features/workflow_admin/desktop_workflow_category_controller.h"
#include "features/workflow_admin/desktop_workflow_definition_controller.h"
#include "features/workflow_admin/desktop_workflow_spel_controller.h"
#include "features/workflow_admin/pages/desktop_workflow_category_page.h"
#include "features/workflow_admin/pages/desktop_workflow_definition_page.h"
#include "features/workflow_admin/pages/desktop_workflow_spel_page.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"

DesktopWorkflowAdminShellFeature::DesktopWorkflowAdminShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, spelCode)
{
    // Each request under the session current when it is sent: no bound scope.
    m_spels = held(new DesktopWorkflowSpelController(
        DesktopWorkflowSpelRepository(DesktopWorkflowSpelApi(ApiOperations::of(state.client()))), this));
    m_spelContext = heldContext();
    m_categories = held(new DesktopWorkflowCategoryController(
        DesktopWorkflowCategoryRepository(DesktopWorkflowCategoryApi(ApiOperations::of(state.client()))),
        this));
    m_categoryContext = heldContext();

    const DesktopShellAccessCallbacks &callbacks = state.callbacks();
    // The same two checks go to the definitions' API and to their controller, so both judge
    // reading and deleting by the same callbacks.
    const std::function<bool()> canRead = callbacks.readCheck(definitionCode);
    const std::function<bool()> canDelete =
        callbacks.actionCheck(definitionCode, DesktopFeatureAction::delete_);
    // Shared as const, then moved into the controller's constructor; this function keeps no share
    // of its own.
    auto repository = std::make_shared<const DesktopWorkflowDefinitionRepository>(
        DesktopWorkflowDefinitionApi::scoped(canDelete, canRead, state.scope(), state.client()));
    m_definitions =
        held(new DesktopWorkflowDefinitionController(canDelete, canRead, std::move(repository), this));
    m_definitionContext = heldContext();
}

DesktopWorkflowAdminShellFeature::~DesktopWorkflowAdminShellFeature() = default;

void DesktopWorkflowAdminShellFeature::registerModule()
{
    registerDesktopFeatureModule<DesktopWorkflowAdminShellFeature>(QStringLiteral("workflow_admin"),
                                                                   DesktopFeatureRanks::workflowAdmin);
    using Feature = DesktopWorkflowAdminShellFeature;
    // The rights shown are those of the latest update; the actions check again when they run.
    registerDesktopBaseDataPage<Feature, DesktopWorkflowSpelPage, &Feature::spelPageInputs>(
        DesktopDestination::workflowSpel, true, spelCode);
    registerDesktopBaseDataPage<Feature, DesktopWorkflowCategoryPage, &Feature::categoryPageInputs>(
        DesktopDestination::workflowCategory, true, categoryCode);
    registerDesktopListPage<Feature, DesktopWorkflowDefinitionPage, &Feature::definitionPageInputs>(
        DesktopDestination::workflowDefinition);
}

// Only the expressions and categories are handled here. The definitions' controller got its own
// read and delete checks when it was built.
void DesktopWorkflowAdminShellFeature::accessChanged()
{
    // A library the user may no longer enter shows nothing it loaded before. Suspending notifies, and
    // the shell asks again on every change: only what holds something.
    if (isDisposed()) {
        return;
    }
    // Both conditions must hold: a user who may still enter keeps the loaded list, and a
    // controller that is already idle and empty is not suspended again, so the notification from
    // suspend does not set off another one.
    if (!access(spelCode).enters(spelCode) && !m_spels->isIdleAndEmpty()) {
        m_spels->suspend();
    }
    if (!access(categoryCode).enters(categoryCode) && !m_categories->isIdleAndEmpty()) {
        m_categories->suspend();
    }
}

DesktopWorkflowSpelPageInputs DesktopWorkflowAdminShellFeature::spelPageInputs() const
{
    DesktopWorkflowSpelPageInputs inputs;
    inputs.controller = m_spels;
    inputs.context = m_spelContext;
    // Without a shell, or once disposed, no rights can be asked. The page still receives its
    // controller and context, while access stays as the struct creates it.
    if (!shell() || isDisposed()) {
        return inputs;
    }
    inputs.access = baseDataAccess(spelCode, false);
    return inputs;
}

DesktopWorkflowCategoryPageInputs DesktopWorkflowAdminShellFeature::categoryPageInputs() const
{
    DesktopWorkflowCategoryPageInputs inputs;
    inputs.controller = m_categories;
    inputs.context = m_categoryContext;
    // Same rule as for the expressions: the pointers are always handed over, the rights only while
    // the shell is there.
    if (!shell() || isDisposed()) {
        return inputs;
    }
    inputs.access = baseDataAccess(categoryCode, false);
    return inputs;
}

DesktopWorkflowDefinitionPageInputs DesktopWorkflowAdminShellFeature::definitionPageInputs() const
{
    DesktopWorkflowDefinitionPageInputs inputs;
    inputs.controller = m_definitions;
    inputs.context = m_definitionContext;
    // The order of the terms matters: access is asked only after the shell and disposal tests
    // pass, otherwise the flag is simply false.
    inputs.mayDelete =
        shell() && !isDisposed() && access(definitionCode).allows(DesktopFeatureAction::delete_);
    return inputs;
}
