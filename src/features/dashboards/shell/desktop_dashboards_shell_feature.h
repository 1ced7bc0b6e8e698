#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QtCore/QPointer>

class DesktopCalendarController;
class DesktopShellState;
class DesktopWorkbenchPage;
struct DesktopWorkbenchPageInputs;

// The dashboards of one shell: the project calendar the home page shows, loaded with the first
// loads and read in the shell's own domain.
class DesktopDashboardsShellFeature final : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDashboardsShellFeature)

public:
    explicit DesktopDashboardsShellFeature(DesktopShellState &state);
    ~DesktopDashboardsShellFeature() override;

    // Registers the module and the home page.
    static void registerModule();

    void dispose() override;
    void firstLoadsStarted() override;

    DesktopCalendarController *calendar() const { return m_calendar; }
    // What the home page shows now.
    DesktopWorkbenchPageInputs workbenchInputs() const;

private:
    QPointer<DesktopShellState> m_state;
    DesktopCalendarController *m_calendar = nullptr;
    bool m_disposed = false;
};
