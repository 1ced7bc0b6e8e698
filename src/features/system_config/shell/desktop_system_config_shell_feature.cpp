#include "features/system_config/shell/desktop_system_config_shell_feature.h"

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_feature_ranks.h"
#include "features/system_config/desktop_system_config_controller.h"
#include "features/system_config/menus/pages/desktop_system_menu_page.h"
#include "features/system_config/pages/desktop_system_config_page.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_feature_action.h"
#include "shell/navigation/desktop_shell_access_gates.h"
#include "shell/navigation/desktop_workspace_controller.h"

namespace {

DesktopSystemConfigShellFeature *systemConfigOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopSystemConfigShellFeature>() : nullptr;
}

QWidget *createMenusPage(const DesktopDestinationPageRequest &request)
{
    DesktopSystemConfigShellFeature *feature = systemConfigOf(request);
    return feature ? new DesktopSystemMenuPage(feature->menusPageInputs()) : nullptr;
}

// A rebuild hands the page the rights as they are now; the page looks at a changed signature.
void refreshMenusPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    auto *page = qobject_cast<DesktopSystemMenuPage *>(widget);
    DesktopSystemConfigShellFeature *feature = systemConfigOf(request);
    if (page && feature) {
        page->setInputs(feature->menusPageInputs());
    }
}

} // namespace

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
    m_menus = new DesktopSystemMenuController(
        DesktopSystemMenuRepository(DesktopSystemMenuApi::scoped(
            [self](SystemMenuAction action) { return self && self->menusAllow(action); }, state.scope(),
            state.client())),
        this);
    m_menusContext = new DesktopWorkspaceContextController(this);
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
    DesktopDestinationPageFactory menus;
    menus.create = &createMenusPage;
    menus.refresh = &refreshMenusPage;
    menus.padded = true;
    DesktopDestinationPages::registerPage(DesktopDestination::systemMenus, std::move(menus));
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
    m_menus->dispose();
    m_menusContext->dispose();
}

void DesktopSystemConfigShellFeature::accessChanged()
{
    // Suspending notifies, and the shell asks again on every change: only what holds something.
    if (alive() && !desktopShellEnters(m_state, parametersCode) && !m_parameters->isIdleAndEmpty()) {
        m_parameters->suspend();
    }
    if (alive() && !menusAllow(SystemMenuAction::read) && m_menus->hasState()) {
        m_menus->suspend();
    }
}

bool DesktopSystemConfigShellFeature::menusAllow(SystemMenuAction action) const
{
    return alive() && m_state->isCurrent() && m_state->gates().menuAllowed(action);
}

DesktopSystemMenuPageInputs DesktopSystemConfigShellFeature::menusPageInputs() const
{
    DesktopSystemMenuPageInputs inputs;
    inputs.controller = m_menus;
    inputs.context = m_menusContext;
    QPointer<const DesktopSystemConfigShellFeature> self(this);
    inputs.allowed = [self](SystemMenuAction action) { return self && self->menusAllow(action); };
    inputs.signature = systemActionSignature<SystemMenuAction>(inputs.allowed);
    QPointer<DesktopShellState> shell(m_state.data());
    inputs.onBusyChanged = [shell](bool busy) {
        if (shell && shell->isCurrent()) {
            shell->workspace()->setBusy(menusCode, busy);
        }
    };
    return inputs;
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
