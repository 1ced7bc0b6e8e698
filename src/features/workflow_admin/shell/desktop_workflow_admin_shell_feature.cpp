#include "features/workflow_admin/shell/desktop_workflow_admin_shell_feature.h"

#include "core/net/api_operations.h"
#include "features/desktop_feature_ranks.h"
#include "features/workflow_admin/desktop_workflow_definition_controller.h"
#include "features/workflow_admin/desktop_workflow_spel_controller.h"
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

    const DesktopShellAccessCallbacks &callbacks = state.callbacks();
    const std::function<bool()> canRead = callbacks.readCheck(definitionCode);
    const std::function<bool()> canDelete =
        callbacks.actionCheck(definitionCode, DesktopFeatureAction::delete_);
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
        DesktopDestination::workflowSpel, true);
}

void DesktopWorkflowAdminShellFeature::accessChanged()
{
    // A library the user may no longer enter shows nothing it loaded before. Suspending notifies, and
    // the shell asks again on every change: only what holds something.
    if (!isDisposed() && !access(spelCode).enters(spelCode) && !m_spels->isIdleAndEmpty()) {
        m_spels->suspend();
    }
}

DesktopWorkflowSpelPageInputs DesktopWorkflowAdminShellFeature::spelPageInputs() const
{
    DesktopWorkflowSpelPageInputs inputs;
    inputs.controller = m_spels;
    inputs.context = m_spelContext;
    if (!shell() || isDisposed()) {
        return inputs;
    }
    QPointer<const DesktopWorkflowAdminShellFeature> self(this);
    inputs.access =
        desktopBaseDataAccess(shell(), spelCode, false, [self] { return self && !self->isDisposed(); });
    QPointer<DesktopShellState> state(shell());
    inputs.busy = [state](bool busy) {
        if (state && state->isCurrent()) {
            state->workspace()->setBusy(spelCode, busy);
        }
    };
    return inputs;
}
