#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class AvOffsetDashboardController;
class DesktopShellState;
class DesktopWorkspaceContextController;

// The offset dashboard of one shell: in an av shell its controller over a repository bound to the
// session and the rights of "av_offset_dashboard" (entering to read, submit to write), and in every
// shell the page context; both kept while the tab closes and opens again. A factory shell shows the
// fallback view in place of the page.
class DesktopAvOffsetShellFeature final : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopAvOffsetShellFeature)

public:
    static inline const QString featureCode = QStringLiteral("av_offset_dashboard");

    explicit DesktopAvOffsetShellFeature(DesktopShellState &state);
    ~DesktopAvOffsetShellFeature() override;

    // Registers the module and the destination page.
    static void registerModule();

    void dispose() override;

    // None in a factory shell.
    AvOffsetDashboardController *controller() const { return m_controller; }
    DesktopWorkspaceContextController *context() const { return m_context; }

private:
    QPointer<DesktopShellState> m_state;
    DesktopWorkspaceContextController *m_context = nullptr;
    AvOffsetDashboardController *m_controller = nullptr;
    bool m_disposed = false;
};
