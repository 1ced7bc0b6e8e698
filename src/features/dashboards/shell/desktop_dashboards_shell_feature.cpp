/*
 * Builds the calendar, customer ranking and business dashboard controllers of one shell and
 * registers the three pages that show them. The constructor picks av or default repositories once
 * from the shell's state; from then on pages, shell and dispose work with the same members
 * whichever branch made them. Each controller's change signal is forwarded to the shell as
 * featureChanged. The registered page functions look the feature up through the request's state on
 * each call, then read its current rights or inputs. Disposal cuts the signals before it stops the
 * controllers, and runs once even though both the shell and the destructor may ask for it.
 */
#include "features/dashboards/shell/desktop_dashboards_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/net/api_operations.h"
#include "core/session/session_registry.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/dashboards/av_business_dashboard_controller.h"
#include "features/dashboards/av_calendar_repository.h"
#include "features/dashboards/av_customer_ranking_repository.h"
#include "features/dashboards/calendar_repository.h"
#include "features/dashboards/desktop_business_dashboard_controller.h"
#include "features/dashboards/desktop_calendar_controller.h"
#include "features/dashboards/desktop_customer_ranking_controller.h"
#include "features/dashboards/pages/desktop_business_dashboard_page.h"
#include "features/dashboards/pages/desktop_customer_ranking_page.h"
#include "features/dashboards/pages/desktop_workbench_page.h"
#include "features/desktop_feature_ranks.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/main/desktop_sidebar.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_shell_access_gates.h"

namespace {

const QString businessDashboardCode = QStringLiteral("business_dashboard");
const QString customerRankingCode = QStringLiteral("customer_ranking");

// Gives null when the request carries no state or the state has no such feature; the create
// functions then return no page and the refresh functions leave the widget as it is.
DesktopDashboardsShellFeature *featureOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopDashboardsShellFeature>() : nullptr;
}

QWidget *createBusinessDashboardPage(const DesktopDestinationPageRequest &request)
{
    DesktopDashboardsShellFeature *feature = featureOf(request);
    return feature ? new DesktopBusinessDashboardPage(feature->businessDashboard(),
                                                      feature->canEnterBusinessDashboard())
                   : nullptr;
}

// Only the access flag is renewed; the reader was fixed when the page was created. The cast gives
// null for a widget of another type, so such a widget is left alone.
void refreshBusinessDashboardPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    DesktopDashboardsShellFeature *feature = featureOf(request);
    if (auto *page = qobject_cast<DesktopBusinessDashboardPage *>(widget); page && feature) {
        page->setCanAccess(feature->canEnterBusinessDashboard());
    }
}

QWidget *createCustomerRankingPage(const DesktopDestinationPageRequest &request)
{
    DesktopDashboardsShellFeature *feature = featureOf(request);
    return feature
               ? new DesktopCustomerRankingPage(feature->customerRanking(), feature->customerRankingContext(),
                                                feature->canEnterCustomerRanking())
               : nullptr;
}

void refreshCustomerRankingPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    DesktopDashboardsShellFeature *feature = featureOf(request);
    if (auto *page = qobject_cast<DesktopCustomerRankingPage *>(widget); page && feature) {
        page->setCanAccess(feature->canEnterCustomerRanking());
    }
}

// Registers a padded page with a single av counterpart code. The two function pointers are stored
// in the factory, so they have to be free functions or captureless lambdas.
void registerInsightPage(DesktopDestination destination, const QString &avCode,
                         QWidget *(*create)(const DesktopDestinationPageRequest &request),
                         void (*refresh)(QWidget *page, const DesktopDestinationPageRequest &request))
{
    DesktopDestinationPageFactory factory;
    factory.create = create;
    factory.refresh = refresh;
    factory.padded = true;
    factory.avCounterparts = {avCode};
    DesktopDestinationPages::registerPage(destination, std::move(factory));
}

} // namespace

DesktopDashboardsShellFeature::DesktopDashboardsShellFeature(DesktopShellState &state)
    : m_state(&state)
{
    // The calendar needs no feature right (the service decides); it reads only while this shell
    // serves the current session.
    QPointer<DesktopShellState> shell(&state);
    // The check holds a QPointer, not the reference: the controller or a loader may call it after
    // the shell is destroyed, and it then answers false instead of touching freed memory.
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

    // The same mapping as in canEnterCustomerRanking and canEnterBusinessDashboard, so the read
    // checks below and the page's access flag ask about the same feature code.
    const QString rankingCode = state.callbacks().domainFeature(customerRankingCode);
    const QString dashboardCode = state.callbacks().domainFeature(businessDashboardCode);
    if (state.isAv()) {
        // The av reads hold only while this shell serves the session and the feature may be entered.
        const auto mayRead = [shell](const QString &code) {
            // The returned check owns copies of the pointer and the code, because it is called
            // long after this constructor and its locals are gone. It asks the shell anew on every
            // call, so a right withdrawn later also stops later reads.
            return DesktopShellAccessCallbacks::Check(
                [shell, code] { return desktopShellEnters(shell, code); });
        };
        m_customerRanking = new DesktopCustomerRankingController(
            AvCustomerRankingRepository::scoped(mayRead(rankingCode), state.scope(), registry,
                                                &state.client()),
            std::nullopt, this);
        m_customerRankingContext = new DesktopWorkspaceContextController(this);
        // Evaluated on each call, not captured as a fixed set. When the shell may not enter the
        // dashboard it throws StateError, which keeps lost access distinct from an empty set of
        // codes.
        const AvBusinessDashboardController::Capabilities capabilities = [shell, dashboardCode] {
            if (!desktopShellEnters(shell, dashboardCode)) {
                throw StateError(AvBusinessDashboardRepository::changedText());
            }
            // Held in a local: the set's codes are read by reference.
            const ErpCapabilitySet capabilities = shell->gates().avCapabilitySet();
            QSet<QString> codes;
            for (const QString &code : capabilities.codes().values()) {
                codes.insert(code);
            }
            return codes;
        };
        m_businessDashboard = new AvBusinessDashboardController(
            state.navigation(), capabilities,
            AvBusinessDashboardRepository::scoped(mayRead(dashboardCode), state.scope(), registry,
                                                  &state.client()),
            {}, this);
    } else {
        // Both readers are built on one set of operations, bound to this shell's client and
        // management scope.
        const ApiOperations operations = ApiOperations::of(state.client(), state.scope());
        m_customerRanking = new DesktopCustomerRankingController(
            std::make_shared<DesktopCustomerRankingRepository>(DesktopCustomerRankingApi(operations)),
            std::nullopt, this);
        // Made in both branches, since dispose calls it without a null check.
        m_customerRankingContext = new DesktopWorkspaceContextController(this);
        m_businessDashboard = new DesktopBusinessDashboardController(
            BusinessDashboardRepository(BusinessDashboardApi(operations), &state.dictionaries()), {}, {},
            this);
    }
    // Connected after the branches because both assign these members. dispose removes the
    // connections again.
    connect(m_businessDashboard, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    connect(m_customerRanking, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
}

DesktopDashboardsShellFeature::~DesktopDashboardsShellFeature()
{
    dispose();
}

void DesktopDashboardsShellFeature::registerModule()
{
    // The ranks decide the order among features: creation 180 puts this one after the projects
    // (160), and release 800 puts it after the payments (140) but before the messages (900).
    DesktopShellFeatureModules::registerFeature<DesktopDashboardsShellFeature>(
        QStringLiteral("dashboards"), DesktopFeatureRanks::dashboards.creation,
        DesktopFeatureRanks::dashboards.release);

    DesktopDestinationPageFactory home;
    home.create = [](const DesktopDestinationPageRequest &request) -> QWidget * {
        auto *feature = request.state ? request.state->feature<DesktopDashboardsShellFeature>() : nullptr;
        return feature ? new DesktopWorkbenchPage(feature->workbenchInputs()) : nullptr;
    };
    // Hands the page a complete new input set, so the to-do count, the button's visibility and the
    // callback change together.
    home.refresh = [](QWidget *widget, const DesktopDestinationPageRequest &request) {
        auto *feature = request.state ? request.state->feature<DesktopDashboardsShellFeature>() : nullptr;
        if (auto *page = qobject_cast<DesktopWorkbenchPage *>(widget); page && feature) {
            page->setInputs(feature->workbenchInputs());
        }
    };
    home.padded = false;
    DesktopDestinationPages::registerPage(DesktopDestination::workbench, std::move(home));
    // The functions are passed separately because each has to cast to its own page class.
    registerInsightPage(DesktopDestination::businessDashboard, QStringLiteral("av_business_dashboard"),
                        &createBusinessDashboardPage, &refreshBusinessDashboardPage);
    registerInsightPage(DesktopDestination::customerRanking, QStringLiteral("av_customer_ranking"),
                        &createCustomerRankingPage, &refreshCustomerRankingPage);
}

// May be called more than once: the shell can release the feature early and the destructor calls
// it again. The controllers are only stopped here; as QObject children of this feature they are
// deleted with it.
void DesktopDashboardsShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    // Set before the teardown, so that a call arriving while the controllers stop finds both
    // canEnter methods false and firstLoadsStarted idle.
    m_disposed = true;
    // The business dashboard first, then the ranking with its context, the calendar last.
    disconnect(m_businessDashboard, nullptr, nullptr, nullptr);
    // Its signals are disconnected first, from every receiver, so whatever dispose may emit no
    // longer reaches the shell as featureChanged or a page still open. The ranking and the
    // calendar follow the same order.
    m_businessDashboard->dispose();
    disconnect(m_customerRanking, nullptr, nullptr, nullptr);
    m_customerRanking->dispose();
    m_customerRankingContext->dispose();
    disconnect(m_calendar, nullptr, nullptr, nullptr);
    m_calendar->dispose();
}

// Computed on each call from the shell's present rights. The disposed flag and the weak pointer
// are tested first, since m_state is dereferenced for the feature code.
bool DesktopDashboardsShellFeature::canEnterBusinessDashboard() const
{
    return !m_disposed && m_state &&
           desktopShellEnters(m_state, m_state->callbacks().domainFeature(businessDashboardCode));
}

bool DesktopDashboardsShellFeature::canEnterCustomerRanking() const
{
    return !m_disposed && m_state &&
           desktopShellEnters(m_state, m_state->callbacks().domainFeature(customerRankingCode));
}

// Starts the calendar only; the ranking and the business dashboard are not loaded from here. After
// disposal it does nothing.
void DesktopDashboardsShellFeature::firstLoadsStarted()
{
    if (!m_disposed) {
        ignoringFailure(m_calendar->load());
    }
}

// Builds a fresh snapshot on each call; the page sees later changes only through another refresh.
DesktopWorkbenchPageInputs DesktopDashboardsShellFeature::workbenchInputs() const
{
    DesktopWorkbenchPageInputs inputs;
    inputs.controller = m_calendar;
    // With the shell gone or disposed the defaults remain: a count of 0 and no to-do button. The
    // controller is still passed.
    if (m_state && !m_state->isDisposed()) {
        // The waiting approvals, as the sidebar's badge counts them.
        inputs.todoCount = m_state->entryBadgeCount(DesktopSidebar::waitingEntryId);
        inputs.showTodoButton = m_state->navigation()->hasVisibleFeature(DesktopSidebar::waitingEntryId);
    }
    // The page keeps the callback with its inputs, so it captures a weak pointer; a tap after the
    // shell is gone does nothing.
    QPointer<DesktopShellState> shell = m_state;
    inputs.openEntry = [shell](const DesktopNavigationEntry &entry) {
        if (shell) {
            shell->openNavigationEntry(entry);
        }
    };
    return inputs;
}
