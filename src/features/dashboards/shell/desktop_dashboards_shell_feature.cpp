#include "features/dashboards/shell/desktop_dashboards_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/session/session_registry.h"
#include "features/dashboards/av_calendar_repository.h"
#include "features/dashboards/calendar_repository.h"
#include "features/dashboards/desktop_calendar_controller.h"
#include "features/dashboards/pages/desktop_workbench_page.h"
#include "features/desktop_features.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/main/desktop_sidebar.h"
#include "shell/navigation/desktop_navigation_catalog.h"

DesktopDashboardsShellFeature::DesktopDashboardsShellFeature(DesktopShellState &state)
    : m_state(&state)
{
    // The calendar needs no feature right (the service decides); it reads only while this shell
    // serves the current session.
    QPointer<DesktopShellState> shell(&state);
    DesktopCalendarController::Check current = [shell] { return shell && shell->isCurrent(); };
    SessionRegistry &registry = SessionRegistryHolder::instance();
    if (state.isAv()) {
        const std::shared_ptr<AvCalendarRepository> av =
            AvCalendarRepository::scoped(current, state.scope(), registry, &state.client());
        m_calendar =
            new DesktopCalendarController(registry, current, av->dayLoader(), av->monthLoader(), this);
    } else {
        const CalendarRepository factory(CalendarApi::of(state.client(), state.scope()));
        m_calendar = new DesktopCalendarController(registry, current, factory.dayLoader(),
                                                   factory.monthLoader(), this);
    }
    connect(m_calendar, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
}

DesktopDashboardsShellFeature::~DesktopDashboardsShellFeature()
{
    dispose();
}

void DesktopDashboardsShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopDashboardsShellFeature>(
        QStringLiteral("dashboards"), DesktopFeatureRanks::dashboards.creation,
        DesktopFeatureRanks::dashboards.release);

    DesktopDestinationPageFactory home;
    home.create = [](const DesktopDestinationPageRequest &request) -> QWidget * {
        auto *feature = request.state ? request.state->feature<DesktopDashboardsShellFeature>() : nullptr;
        return feature ? new DesktopWorkbenchPage(feature->workbenchInputs()) : nullptr;
    };
    home.refresh = [](QWidget *widget, const DesktopDestinationPageRequest &request) {
        auto *feature = request.state ? request.state->feature<DesktopDashboardsShellFeature>() : nullptr;
        if (auto *page = qobject_cast<DesktopWorkbenchPage *>(widget); page && feature) {
            page->setInputs(feature->workbenchInputs());
        }
    };
    home.padded = false;
    DesktopDestinationPages::registerPage(DesktopDestination::workbench, std::move(home));
}

void DesktopDashboardsShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    disconnect(m_calendar, nullptr, nullptr, nullptr);
    m_calendar->dispose();
}

void DesktopDashboardsShellFeature::firstLoadsStarted()
{
    if (!m_disposed) {
        ignoringFailure(m_calendar->load());
    }
}

DesktopWorkbenchPageInputs DesktopDashboardsShellFeature::workbenchInputs() const
{
    DesktopWorkbenchPageInputs inputs;
    inputs.controller = m_calendar;
    if (m_state && !m_state->isDisposed()) {
        // The waiting approvals, as the sidebar's badge counts them.
        inputs.todoCount = m_state->entryBadgeCount(DesktopSidebar::waitingEntryId);
        inputs.showTodoButton = m_state->navigation()->hasVisibleFeature(DesktopSidebar::waitingEntryId);
    }
    QPointer<DesktopShellState> shell = m_state;
    inputs.openEntry = [shell](const DesktopNavigationEntry &entry) {
        if (shell) {
            shell->openNavigationEntry(entry);
        }
    };
    return inputs;
}
