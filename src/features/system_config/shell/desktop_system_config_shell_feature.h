#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class DesktopShellState;
class DesktopSystemConfigController;
class DesktopSystemMenuController;
class DesktopWorkspaceContextController;
struct DesktopSystemConfigPageInputs;
struct DesktopSystemMenuPageInputs;
enum class SystemMenuAction;

// The system configuration of one shell: the parameter settings' controller over the scoped API and
// its page context, kept while the tab closes and opens again. A controller whose page may no longer be
// entered is suspended, so nothing it loaded stays in memory.
class DesktopSystemConfigShellFeature final : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemConfigShellFeature)

public:
    static inline const QString parametersCode = QStringLiteral("system_parameter_management");
    static inline const QString menusCode = QStringLiteral("system_menu_management");

    explicit DesktopSystemConfigShellFeature(DesktopShellState &state);
    ~DesktopSystemConfigShellFeature() override;

    // Registers the module and its destination pages.
    static void registerModule();

    void dispose() override;
    void accessChanged() override;

    DesktopSystemConfigController *parameters() const { return m_parameters; }
    DesktopWorkspaceContextController *parametersContext() const { return m_parametersContext; }

    // What the parameter settings page is given: the rights as they are now, with their live checks.
    DesktopSystemConfigPageInputs parametersPageInputs() const;

    DesktopSystemMenuController *menus() const { return m_menus; }
    // The menu management page's inputs: the shell's check, its four-answer signature, the busy report.
    DesktopSystemMenuPageInputs menusPageInputs() const;
    bool menusAllow(SystemMenuAction action) const;

private:
    bool alive() const;

    QPointer<DesktopShellState> m_state;
    DesktopSystemConfigController *m_parameters = nullptr;
    DesktopWorkspaceContextController *m_parametersContext = nullptr;
    DesktopSystemMenuController *m_menus = nullptr;
    DesktopWorkspaceContextController *m_menusContext = nullptr;
    bool m_disposed = false;
};
