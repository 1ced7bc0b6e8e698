/*
 * Ties the offset dashboard to a shell: it creates the page context and, in an av shell, the
 * controller with its rights checks, and it registers the factory that builds the page from them.
 * Changes of the controller are passed on to the shell state until dispose cuts that link.
 */
#include "features/dashboards/offset/shell/desktop_av_offset_shell_feature.h"

#include "core/session/session_registry.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/dashboards/offset/av_offset_dashboard_controller.h"
#include "features/dashboards/offset/pages/desktop_av_offset_dashboard_page.h"
#include "features/desktop_feature_ranks.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"

DesktopAvOffsetShellFeature::DesktopAvOffsetShellFeature(DesktopShellState &state)
    : m_state(&state)
{
    m_context = new DesktopWorkspaceContextController(this);
    // Outside an av shell the controller stays null, which the page factory and dispose both have
    // to allow for.
    if (!state.isAv()) {
        return;
    }
    // The checks are kept by the repository and read the rights when called, not when built. The
    // guarded pointer makes them answer false once the shell state is gone.
    QPointer<DesktopShellState> shell(&state);
    AvOffsetDashboardRepository::Check canView = [shell] {
        return shell && shell->isCurrent() && desktopShellEnters(shell, featureCode);
    };
    AvOffsetDashboardRepository::Check canSubmit = [shell] {
        return shell && shell->isCurrent() &&
               desktopShellAllows(shell, featureCode, DesktopFeatureAction::submit);
    };
    m_controller = new AvOffsetDashboardController(
        AvOffsetDashboardRepository::scoped(std::move(canView), std::move(canSubmit), state.scope(),
                                            SessionRegistryHolder::instance(), &state.client()),
        this);
    // Passes controller changes on as a change of the shell's features.
    connect(m_controller, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
}

DesktopAvOffsetShellFeature::~DesktopAvOffsetShellFeature()
{
    dispose();
}

void DesktopAvOffsetShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopAvOffsetShellFeature>(
        QStringLiteral("av_offset"), DesktopFeatureRanks::avOffset.creation,
        DesktopFeatureRanks::avOffset.release);
    DesktopDestinationPageFactory factory;
    factory.create = [](const DesktopDestinationPageRequest &request) -> QWidget * {
        auto *feature = request.state ? request.state->feature<DesktopAvOffsetShellFeature>() : nullptr;
        // No page can be built without a controller, so null is returned.
        if (!feature || !feature->controller()) {
            return nullptr;
        }
        auto *approvals = request.state->feature<DesktopApprovalsShellFeature>();
        DesktopAvOffsetDashboardPage::Inputs inputs;
        inputs.controller = feature->controller();
        inputs.context = feature->context();
        // The approvals feature is optional; with null the detail dialog leaves out its approval
        // section.
        inputs.approval = approvals ? approvals->approvalDetail() : nullptr;
        return new DesktopAvOffsetDashboardPage(inputs);
    };
    factory.padded = false;
    factory.avOnly = true;
    DesktopDestinationPages::registerPage(DesktopDestination::avOffsetDashboard, std::move(factory));
}

void DesktopAvOffsetShellFeature::dispose()
{
    // The destructor calls dispose as well, so a second call must do nothing.
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    // The controller before its context.
    if (m_controller) {
        // Disconnected first, so that a change signalled during disposal does not reach the shell
        // state.
        disconnect(m_controller, nullptr, m_state, nullptr);
        m_controller->dispose();
    }
    m_context->dispose();
}
