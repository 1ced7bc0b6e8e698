#include "features/access_control/shell/desktop_access_control_shell_feature.h"

#include "core/profile/desktop_user_profile_controller.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_feature_ranks.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_shell_access_gates.h"
#include "shell/navigation/desktop_workspace_controller.h"

namespace {

DesktopAccessControlShellFeature *featureOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopAccessControlShellFeature>() : nullptr;
}

template <SystemAccessKind kind>
QWidget *createPage(const DesktopDestinationPageRequest &request)
{
    DesktopAccessControlShellFeature *feature = featureOf(request);
    return feature ? new DesktopSystemAccessPage(feature->pageInputs(kind)) : nullptr;
}

// A rebuild hands the page the rights as they are now; the page looks at a changed signature.
template <SystemAccessKind kind>
void refreshPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    auto *page = qobject_cast<DesktopSystemAccessPage *>(widget);
    DesktopAccessControlShellFeature *feature = featureOf(request);
    if (page && feature) {
        page->setInputs(feature->pageInputs(kind));
    }
}

void registerPage(DesktopDestination destination, QWidget *(*create)(const DesktopDestinationPageRequest &),
                  void (*refresh)(QWidget *, const DesktopDestinationPageRequest &))
{
    DesktopDestinationPageFactory factory;
    factory.create = create;
    factory.refresh = refresh;
    factory.padded = true;
    DesktopDestinationPages::registerPage(destination, std::move(factory));
}

} // namespace

DesktopAccessControlShellFeature::DesktopAccessControlShellFeature(DesktopShellState &state)
    : m_state(&state)
{
    QPointer<DesktopAccessControlShellFeature> self(this);
    m_api.emplace(DesktopSystemAccessApi::scoped(state.client(), state.scope(),
                                                 [self](SystemAccessKind kind, SystemAccessAction action) {
                                                     return self && self->allows(kind, action);
                                                 }));
    // The roles entry's instance: the default edit permission and the system access check of
    // editing roles.
    m_departmentScopeRepository =
        std::make_shared<const DesktopDepartmentScopeRepository>(DesktopDepartmentScopeApi(*m_api));
    QPointer<DesktopShellState> shell(&state);
    const DesktopSystemAccessRepository::CurrentUserId currentUserId = [shell]() -> QString {
        if (!shell || !shell->userProfile()) {
            return QString();
        }
        const std::optional<DesktopUserProfile> profile = shell->userProfile()->profile();
        return profile ? profile->userId : QString();
    };
    m_users = new DesktopSystemAccessController(
        DesktopSystemAccessRepository(*m_api, SystemAccessKind::users, currentUserId), this);
    m_roles = new DesktopSystemAccessController(
        DesktopSystemAccessRepository(*m_api, SystemAccessKind::roles, currentUserId), this);
    m_usersContext = new DesktopWorkspaceContextController(this);
    m_rolesContext = new DesktopWorkspaceContextController(this);
}

DesktopAccessControlShellFeature::~DesktopAccessControlShellFeature()
{
    dispose();
}

void DesktopAccessControlShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopAccessControlShellFeature>(
        QStringLiteral("access_control"), DesktopFeatureRanks::accessControl.creation,
        DesktopFeatureRanks::accessControl.release);
    registerPage(DesktopDestination::systemUsers, &createPage<SystemAccessKind::users>,
                 &refreshPage<SystemAccessKind::users>);
    registerPage(DesktopDestination::systemRoles, &createPage<SystemAccessKind::roles>,
                 &refreshPage<SystemAccessKind::roles>);
}

void DesktopAccessControlShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    // Users, roles, each controller before its context.
    m_users->dispose();
    m_usersContext->dispose();
    m_roles->dispose();
    m_rolesContext->dispose();
}

void DesktopAccessControlShellFeature::accessChanged()
{
    if (m_disposed) {
        return;
    }
    // Suspending notifies, and the shell asks again on every change: only what holds something.
    for (auto [kind, controller] :
         {std::pair{SystemAccessKind::users, m_users}, std::pair{SystemAccessKind::roles, m_roles}}) {
        if (!allows(kind, SystemAccessAction::read) && !controller->isIdleAndEmpty()) {
            controller->suspend();
        }
    }
}

bool DesktopAccessControlShellFeature::allows(SystemAccessKind kind, SystemAccessAction action) const
{
    return !m_disposed && m_state && m_state->isCurrent() &&
           m_state->gates().systemAccessAllowed(kind, action);
}

DesktopSystemAccessPageInputs DesktopAccessControlShellFeature::pageInputs(SystemAccessKind kind) const
{
    DesktopSystemAccessPageInputs inputs;
    const bool users = kind == SystemAccessKind::users;
    inputs.controller = users ? m_users : m_roles;
    inputs.context = users ? m_usersContext : m_rolesContext;
    if (!users) {
        inputs.departmentScopeRepository = m_departmentScopeRepository;
    }
    QPointer<const DesktopAccessControlShellFeature> self(this);
    inputs.allowed = [self, kind](SystemAccessAction action) { return self && self->allows(kind, action); };
    inputs.signature = systemActionSignature<SystemAccessAction>(inputs.allowed);
    QPointer<DesktopShellState> shell(m_state.data());
    const QString code = users ? usersCode : rolesCode;
    inputs.onBusyChanged = [shell, code](bool busy) {
        if (shell && shell->isCurrent()) {
            shell->workspace()->setBusy(code, busy);
        }
    };
    return inputs;
}
