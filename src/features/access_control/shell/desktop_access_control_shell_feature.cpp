/*
 * Holds one controller and one context each for the users and the roles, all built over a single
 * API object, and hands them to the pages through pageInputs(). Rights are not stored here: the
 * API, the pages and accessChanged() all ask allows() when they need an answer, so a right that
 * changes takes effect without rebuilding the controllers. When read access to a kind is gone,
 * accessChanged() suspends that kind's controller.
 */
#include "features/access_control/shell/desktop_access_control_shell_feature.h"

#include "core/profile/desktop_user_profile_controller.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_feature_ranks.h"
#include "shell/forms/desktop_list_form_feature.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_shell_access_gates.h"

DesktopAccessControlShellFeature::DesktopAccessControlShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, usersCode)
{
    // The check handed to the API may be called after the feature is destroyed; the guarded
    // pointer then turns the answer into false. m_api has to be filled first, as the repositories
    // below all dereference it.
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
    // The id is looked up on each call, so it follows a change of profile. It is empty while the
    // shell, its profile controller or the profile itself is absent.
    const DesktopSystemAccessRepository::CurrentUserId currentUserId = [shell]() -> QString {
        if (!shell || !shell->userProfile()) {
            return QString();
        }
        const std::optional<DesktopUserProfile> profile = shell->userProfile()->profile();
        return profile ? profile->userId : QString();
    };
    // Only their pages follow the users and the roles.
    m_users = owned(new DesktopSystemAccessController(
        DesktopSystemAccessRepository(*m_api, SystemAccessKind::users, currentUserId), this));
    m_roles = owned(new DesktopSystemAccessController(
        DesktopSystemAccessRepository(*m_api, SystemAccessKind::roles, currentUserId), this));
    m_usersContext = heldContext();
    m_rolesContext = heldContext();
}

void DesktopAccessControlShellFeature::registerModule()
{
    using Feature = DesktopAccessControlShellFeature;
    registerDesktopFeatureModule<Feature>(QStringLiteral("access_control"),
                                          DesktopFeatureRanks::accessControl);
    // A rebuild hands each page the rights as they are now; the page looks at a changed signature.
    registerDesktopListPage<Feature, DesktopSystemAccessPage, &Feature::pageInputs, SystemAccessKind::users>(
        DesktopDestination::systemUsers, {}, true);
    registerDesktopListPage<Feature, DesktopSystemAccessPage, &Feature::pageInputs, SystemAccessKind::roles>(
        DesktopDestination::systemRoles, {}, true);
}

void DesktopAccessControlShellFeature::accessChanged()
{
    if (isDisposed()) {
        return;
    }
    // Suspending notifies, and the shell asks again on every change: only what holds something.
    for (auto [kind, controller] :
         {std::pair{SystemAccessKind::users, m_users}, std::pair{SystemAccessKind::roles, m_roles}}) {
        // Each kind is judged by its own read right: losing it for users alone suspends m_users
        // and leaves m_roles with what it has loaded.
        if (!allows(kind, SystemAccessAction::read) && !controller->isIdleAndEmpty()) {
            controller->suspend();
        }
    }
}

bool DesktopAccessControlShellFeature::allows(SystemAccessKind kind, SystemAccessAction action) const
{
    // The order matters: shell() is tested for null before it is used, and the gates are asked
    // only while the shell is current. After disposal every action is refused.
    return !isDisposed() && shell() && shell()->isCurrent() &&
           shell()->gates().systemAccessAllowed(kind, action);
}

DesktopSystemAccessPageInputs DesktopAccessControlShellFeature::pageInputs(SystemAccessKind kind) const
{
    DesktopSystemAccessPageInputs inputs;
    const bool users = kind == SystemAccessKind::users;
    inputs.controller = users ? m_users : m_roles;
    inputs.context = users ? m_usersContext : m_rolesContext;
    // The users page gets no department scope repository, so code reading these inputs must expect
    // it to be unset for that kind.
    if (!users) {
        inputs.departmentScopeRepository = m_departmentScopeRepository;
    }
    QPointer<const DesktopAccessControlShellFeature> self(this);
    inputs.allowed = [self, kind](SystemAccessAction action) { return self && self->allows(kind, action); };
    // The signature records the answers at this moment, while inputs.allowed keeps giving live
    // ones. Both come from the same closure, so they cannot follow different rules.
    inputs.signature = systemActionSignature<SystemAccessAction>(inputs.allowed);
    inputs.onBusyChanged = desktopBaseDataBusy(shell(), users ? usersCode : rolesCode);
    return inputs;
}
