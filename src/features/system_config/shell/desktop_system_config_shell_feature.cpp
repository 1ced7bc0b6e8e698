#include "features/system_config/shell/desktop_system_config_shell_feature.h"

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_feature_ranks.h"
#include "features/system_config/desktop_system_config_controller.h"
#include "features/system_config/pages/desktop_system_config_page.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_feature_action.h"

DesktopSystemConfigShellFeature::DesktopSystemConfigShellFeature(DesktopShellState &state)
    : m_state(&state)
{
    QPointer<DesktopSystemConfigShellFeature> self(this);
    QPointer<DesktopShellState> shell(&state);
    const auto allows = [self, shell](DesktopFeatureAction action) {
        return [self, shell, action] {
            return self && self->alive() && desktopShellAllows(shell, parametersCode, action);
        };
    };
    ApiOperationChecks checks;
    checks.canRead = [self, shell] {
        return self && self->alive() && desktopShellEnters(shell, parametersCode);
    };
    checks.canCreate = allows(DesktopFeatureAction::create);
    checks.canEdit = allows(DesktopFeatureAction::edit);
    checks.canDelete = allows(DesktopFeatureAction::delete_);
    m_parameters =
        new DesktopSystemConfigController(DesktopSystemConfigRepository(DesktopSystemConfigApi::scoped(
                                              std::move(checks), state.scope(), state.client())),
                                          this);
    connect(m_parameters, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_parametersContext = new DesktopWorkspaceContextController(this);
}

DesktopSystemConfigShellFeature::~DesktopSystemConfigShellFeature()
{
    dispose();
}

void DesktopSystemConfigShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopSystemConfigShellFeature>(
        QStringLiteral("system_config"), DesktopFeatureRanks::systemConfig.creation,
        DesktopFeatureRanks::systemConfig.release);
    using Feature = DesktopSystemConfigShellFeature;
    registerDesktopBaseDataPage<Feature, DesktopSystemConfigPage, &Feature::parametersPageInputs>(
        DesktopDestination::systemConfig, true, parametersCode);
}

bool DesktopSystemConfigShellFeature::alive() const
{
    return !m_disposed && m_state;
}

void DesktopSystemConfigShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    if (m_state) {
        disconnect(m_parameters, nullptr, m_state, nullptr);
    }
    m_parameters->dispose();
    m_parametersContext->dispose();
}

void DesktopSystemConfigShellFeature::accessChanged()
{
    // Suspending notifies, and the shell asks again on every change: only what holds something.
    if (alive() && !desktopShellEnters(m_state, parametersCode) && !m_parameters->isIdleAndEmpty()) {
        m_parameters->suspend();
    }
}

DesktopSystemConfigPageInputs DesktopSystemConfigShellFeature::parametersPageInputs() const
{
    DesktopSystemConfigPageInputs inputs;
    inputs.controller = m_parameters;
    inputs.context = m_parametersContext;
    if (!alive()) {
        return inputs;
    }
    QPointer<const DesktopSystemConfigShellFeature> self(this);
    inputs.access =
        desktopBaseDataAccess(m_state, parametersCode, true, [self] { return self && self->alive(); });
    return inputs;
}
