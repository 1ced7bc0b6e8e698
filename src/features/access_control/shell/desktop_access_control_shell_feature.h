#pragma once

#include "features/access_control/pages/desktop_system_access_page.h"
#include "features/system_records/department_scope/desktop_department_scope_api.h"
#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>

class DesktopShellState;
class DesktopWorkspaceContextController;

// The users and roles administration of one shell: the shared API, one controller per kind with its
// page context, kept while the tabs close and open again. A controller whose page may no longer be
// entered is suspended, so nothing it loaded stays in memory.
class DesktopAccessControlShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopAccessControlShellFeature)

public:
    static inline const QString usersCode = QStringLiteral("system_user_management");
    static inline const QString rolesCode = QStringLiteral("system_role_management");

    explicit DesktopAccessControlShellFeature(DesktopShellState &state);

    // Registers the module and the users and roles pages.
    static void registerModule();

    void accessChanged() override;

    DesktopSystemAccessController *users() const { return m_users; }
    DesktopSystemAccessController *roles() const { return m_roles; }
    DesktopWorkspaceContextController *usersContext() const { return m_usersContext; }
    DesktopWorkspaceContextController *rolesContext() const { return m_rolesContext; }
    // The department business isolation of the roles entry, over the shared API.
    const std::shared_ptr<const DesktopDepartmentScopeRepository> &departmentScopeRepository() const
    {
        return m_departmentScopeRepository;
    }

    // What the page of the kind is given now: its controller and context, the live check, the
    // signature of the seven answers, and the busy marking of its tab.
    DesktopSystemAccessPageInputs pageInputs(SystemAccessKind kind) const;
    bool allows(SystemAccessKind kind, SystemAccessAction action) const;

private:
    std::optional<DesktopSystemAccessApi> m_api;
    std::shared_ptr<const DesktopDepartmentScopeRepository> m_departmentScopeRepository;
    DesktopSystemAccessController *m_users = nullptr;
    DesktopSystemAccessController *m_roles = nullptr;
    DesktopWorkspaceContextController *m_usersContext = nullptr;
    DesktopWorkspaceContextController *m_rolesContext = nullptr;
};
