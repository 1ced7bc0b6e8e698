#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QtCore/QPointer>

class DesktopBusinessDashboardReader;
class DesktopCalendarController;
class DesktopCustomerRankingController;
class DesktopWorkspaceContextController;
class DesktopShellState;
class DesktopWorkbenchPage;
struct DesktopWorkbenchPageInputs;

// The dashboards of one shell, each read in the shell's own domain: the project calendar the home
// page shows, loaded with the first loads; the business dashboard's reader; the customer ranking's
// controller with its page context.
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
    DesktopBusinessDashboardReader *businessDashboard() const { return m_businessDashboard; }
    DesktopCustomerRankingController *customerRanking() const { return m_customerRanking; }
    DesktopWorkspaceContextController *customerRankingContext() const { return m_customerRankingContext; }
    // Whether the user may enter the domain's business dashboard / customer ranking now.
    bool canEnterBusinessDashboard() const;
    bool canEnterCustomerRanking() const;
    // What the home page shows now.
    DesktopWorkbenchPageInputs workbenchInputs() const;

private:
    QPointer<DesktopShellState> m_state;
    DesktopCalendarController *m_calendar = nullptr;
    DesktopCustomerRankingController *m_customerRanking = nullptr;
    DesktopWorkspaceContextController *m_customerRankingContext = nullptr;
    DesktopBusinessDashboardReader *m_businessDashboard = nullptr;
    bool m_disposed = false;
};
