#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class DesktopShellState;
class DesktopSystemConfigController;
class DesktopWorkspaceContextController;
struct DesktopSystemConfigPageInputs;

// The system configuration of one shell: the parameter settings' controller over the scoped API and
// its page context, kept while the tab closes and opens again. A controller whose page may no longer be
// entered is suspended, so nothing it loaded stays in memory.
class DesktopSystemConfigShellFeature final : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemConfigShellFeature)

public:
    static inline const QString parametersCode = QStringLiteral("system_parameter_management");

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

private:
    bool alive() const;

    QPointer<DesktopShellState> m_state;
    DesktopSystemConfigController *m_parameters = nullptr;
    DesktopWorkspaceContextController *m_parametersContext = nullptr;
    bool m_disposed = false;
};
