/*
 * Builds and holds the worker controllers of one shell and installs the factories through which
 * the shell gets its console and notice audits. The constructor first picks the repositories,
 * factory routes or av adapters, and then lays the same controllers over them, so the pages
 * needn't know which kind they got. Notice audits are made outside the constructor and found again
 * by tab id. When access changes, the sites and the roster are told only of verdicts that differ
 * from the last ones passed on.
 */
#include "features/workers/shell/desktop_workers_shell_feature.h"

#include "core/errors.h"
#include "core/net/api_operations.h"
#include "core/session/session_registry.h"
#include "core/tenant/capability_context.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_feature_ranks.h"
#include "features/workers/av_worker_repositories.h"
#include "features/workers/av_worker_roster_controller.h"
#include "features/workers/desktop_worker_attendance_controller.h"
#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/desktop_worker_clock_site_controller.h"
#include "features/workers/desktop_worker_management_controller.h"
#include "features/workers/desktop_worker_profile_controller.h"
#include "features/workers/pages/desktop_av_worker_roster_page.h"
#include "features/workers/shell/desktop_worker_clock_site_shell_page.h"
#include "features/workers/shell/desktop_worker_management_shell_page.h"
#include "features/workers/shell/desktop_worker_notice_member_audit.h"
#include "features/workers/worker_management_repository.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_entry.h"
#include "shell/navigation/system_access_vocabulary.h"

#include <QtWidgets/QLabel>

namespace {

using Check = std::function<bool()>;

// The entry audit, profile and console menu routes of an av shell, over its client and scope.
std::shared_ptr<const AvWorkerMemberRepositories> avWorkerMembersOf(DesktopShellState &state)
{
    // The rights go in as checks, not as verdicts, so the repositories can ask them again at each
    // use. Their order is the constructor's: audit, edit and leave actions, then the read checks
    // of attendance, audit and profiles.
    const DesktopShellAccessCallbacks &callbacks = state.callbacks();
    const QString audit = QStringLiteral("av_worker_member_audit");
    const QString profiles = QStringLiteral("av_worker_profiles");
    return std::make_shared<const AvWorkerMemberRepositories>(
        callbacks.actionCheck(audit, DesktopFeatureAction::audit),
        callbacks.actionCheck(profiles, DesktopFeatureAction::edit),
        callbacks.actionCheck(profiles, DesktopFeatureAction::leave),
        callbacks.readCheck(QStringLiteral("av_worker_attendance")), callbacks.readCheck(audit),
        callbacks.readCheck(profiles), state.scope(), SessionRegistryHolder::instance(), &state.client());
}

// The console of a shell: over the factory menu route, or in an av shell the menu made from the read
// rights. A shell whose session is no longer current keeps the stand-in.
DesktopWorkerConsoleAccess *createWorkerConsole(DesktopShellState &state, QObject *parent)
{
    std::shared_ptr<const WorkerManagementGateway> menu;
    if (state.isAv()) {
        try {
            menu = avWorkerMembersOf(state)->menu();
        } catch (const StateError &) {
            // Returning null here is what leaves the feature's management controller empty, as its
            // constructor casts whatever console the shell then holds.
            return nullptr;
        }
    } else {
        menu = DesktopWorkersShellFeature::repositoryOf(state);
    }
    return new DesktopWorkerManagementController(new WorkerManagementConsoleController(std::move(menu)),
                                                 parent);
}

// Whether the tenant's worker-app clock-in capability is on; in an av shell only while the capability
// snapshot belongs to the shell's scope.
Check attendanceEnabledOf(DesktopShellState &state)
{
    // Both values are copied into the check, which therefore doesn't refer to the shell state and
    // may be kept by controllers and repositories.
    const bool av = state.isAv();
    const ManagementDomainScope scope = state.scope();
    return [av, scope] {
        // Looked up on every call: the context may not exist yet, or its capabilities may have
        // changed. Without one the answer is false in either kind of shell.
        const CapabilityContext *context = CapabilityContextHolder::tryInstance();
        const QStringList codes{QStringLiteral("worker_attendance")};
        if (av) {
            // A snapshot that isn't ready for this scope gives null and counts as off, so another
            // tenant's capabilities can't switch clock-in on here.
            const CapabilitySnapshot *ready = context ? context->readySnapshotFor(scope) : nullptr;
            return ready && ready->enablesAll(codes);
        }
        return context && context->enablesAll(codes);
    };
}

// The av member reader refuses a query of one member, so an av shell keeps the stand-in.
DesktopWorkerMemberAudit *createNoticeAudit(DesktopShellState &state, const QString &memberId,
                                            QObject *parent)
{
    if (state.isAv()) {
        return nullptr;
    }
    auto *audit =
        new DesktopWorkerNoticeMemberAudit(DesktopWorkersShellFeature::repositoryOf(state), memberId, parent);
    // The feature may not be there when the audit is made. The audit is still returned, but no tab
    // lookup will then find it.
    if (DesktopWorkersShellFeature *feature = state.feature<DesktopWorkersShellFeature>()) {
        feature->rememberNoticeAudit(memberId, audit);
    }
    return audit;
}

// The signature of the roster's action verdicts.
QString rosterRightsOf(const AvWorkerRosterController &roster)
{
    using A = DesktopFeatureAction;
    // The list fixes which verdicts count: a change in one of these six alters the signature,
    // while a change in another action goes unnoticed by the access comparison.
    constexpr std::array actions{A::create, A::edit, A::delete_, A::enter, A::leave, A::restrict};
    return systemActionSignature(actions,
                                 std::function<bool(A)>([&roster](A action) { return roster.can(action); }));
}

// The roster page of an av shell; without its controller the text that the session changed.
QWidget *createRosterPage(const DesktopWorkersShellFeature &feature, const DesktopDestinationPageRequest &)
{
    // The two are set together, and only in an av shell, so elsewhere this destination shows the
    // fallback text.
    if (!feature.roster() || !feature.rosterContext()) {
        auto *label = new QLabel(DesktopDestinationPages::fallbackText());
        label->setObjectName(QStringLiteral("desktop-av-worker-roster-unavailable"));
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    return new DesktopAvWorkerRosterPage(feature.roster(), feature.rosterContext());
}

} // namespace

std::shared_ptr<const WorkerManagementRepository>
DesktopWorkersShellFeature::repositoryOf(DesktopShellState &state)
{
    return std::make_shared<const WorkerManagementRepository>(
        WorkerManagementApi(ApiOperations::of(state.client(), state.scope())));
}

// The cast gives null when the shell's console is not this module's controller, for example after
// the console factory returned none. The pointer is a guarded one because the console is made
// outside this feature.
DesktopWorkersShellFeature::DesktopWorkersShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, QStringLiteral("worker_clock_sites"))
    , m_management(qobject_cast<DesktopWorkerManagementController *>(state.workerConsole()))
{
    const DesktopShellAccessCallbacks &callbacks = state.callbacks();
    const QString sitesCode = callbacks.domainFeature(QStringLiteral("worker_clock_sites"));
    const Check readSites = callbacks.readCheck(sitesCode);
    const Check createSite = callbacks.actionCheck(sitesCode, DesktopFeatureAction::create);
    const Check editSite = callbacks.actionCheck(sitesCode, DesktopFeatureAction::edit);
    const Check attendanceEnabled = attendanceEnabledOf(state);

    // The three names start as one shared factory repository, so without av the profile, audit and
    // attendance controllers read through the same object. The av branch replaces each of them.
    std::shared_ptr<const WorkerManagementRepository> profiles = repositoryOf(state);
    std::shared_ptr<const WorkerManagementRepository> audits = profiles;
    std::shared_ptr<const WorkerManagementRepository> attendance = profiles;
    std::shared_ptr<const DesktopWorkerClockSiteRepository> sites;
    DesktopWorkerClockSiteController::ProjectLoader siteProjectLoader;
    if (state.isAv()) {
        // The av adapters come before the controllers over them. A shell whose session has already
        // moved on gets member controllers over the attendance routes, which refuse member reads.
        std::shared_ptr<const AvWorkerMemberRepositories> members;
        // A failure here only means that the member adapters are missing. Leaving the pointer null
        // lets construction go on, and the fallbacks below fill the gap.
        try {
            members = avWorkerMembersOf(state);
        } catch (const StateError &) {
        }
        const auto avAttendance = std::make_shared<const AvWorkerAttendanceRepositories>(
            attendanceEnabled, createSite,
            callbacks.actionCheck(QStringLiteral("av_worker_attendance"), DesktopFeatureAction::audit),
            editSite, callbacks.readCheck(QStringLiteral("av_worker_attendance")), readSites, state.scope(),
            SessionRegistryHolder::instance(), &state.client());
        attendance = avAttendance->attendance();
        // The attendance adapter must be assigned first, since it is the fallback for both member
        // repositories.
        profiles = members ? members->profiles() : attendance;
        audits = members ? members->audit() : attendance;
        sites = avAttendance->sites();
        // The loader captures the project source by shared pointer, which keeps it alive after the
        // local adapter bundle is gone. Outside an av shell the loader stays empty.
        siteProjectLoader = [siteProjects = avAttendance->siteProjects()](QString keyword, int pageNum) {
            return siteProjects->getProjectOptions(std::move(keyword), pageNum);
        };
    } else {
        sites = std::make_shared<const DesktopWorkerClockSiteRepository>(
            DesktopWorkerClockSiteApi(ApiOperations::of(state.client(), state.scope())));
    }

    // A shell whose session is no longer current keeps the console's stand-in.
    held(m_management.data());
    m_managementContext = heldContext();
    const auto approved = WorkerManagementMemberQuery::ofAuditStatus(QStringLiteral("approved"));
    // The profile list starts from a query for approved members, whereas the audit list below
    // starts from a default query with no status set here.
    m_profiles = held(
        new DesktopWorkerProfileController(new WorkerManagementMemberController(approved, profiles), this));
    m_audits = held(new DesktopWorkerAuditController(new WorkerManagementMemberController({}, audits), this));
    m_attendance = held(new DesktopWorkerAttendanceController(
        new WorkerManagementAttendanceController(attendance), attendance, this));
    // The controller gets the same checks as the av adapters, so what it offers and what the
    // adapters accept follow one source.
    m_clockSites =
        held(new DesktopWorkerClockSiteController(attendanceEnabled, createSite, editSite, readSites,
                                                  std::move(siteProjectLoader), std::move(sites), this));
    m_clockSiteContext = heldContext();
    // Outside an av shell both roster pointers stay null, which the page builder and the access
    // update test for.
    if (state.isAv()) {
        const QString rosterCode = QStringLiteral("av_worker_pre_register");
        const AvWorkerRosterController::ActionCheck canAct = callbacks.featureActionCheck(rosterCode);
        const AvWorkerRosterController::ReadCheck canRead = callbacks.readCheck(rosterCode);
        // Only its page follows the roster.
        m_roster = owned(new AvWorkerRosterController(
            canAct, canRead,
            AvWorkerRosterRepository::scoped(canAct, canRead, state.scope(),
                                             SessionRegistryHolder::instance(), &state.client()),
            this));
        m_rosterContext = heldContext();
    }
}

DesktopWorkerManagementController *DesktopWorkersShellFeature::management() const
{
    return m_management;
}

DesktopWorkerAuditController *DesktopWorkersShellFeature::noticeAudit(const QString &tabId) const
{
    // An unknown tab id yields a null pointer, and the guarded pointer turns null once the audit
    // is deleted. The disposed test covers the time between, when the object still exists but must
    // not be shown.
    const QPointer<DesktopWorkerNoticeMemberAudit> audit = m_noticeAudits.value(tabId);
    return audit && !audit->isDisposed() ? audit->auditController() : nullptr;
}

void DesktopWorkersShellFeature::rememberNoticeAudit(const QString &memberId,
                                                     DesktopWorkerNoticeMemberAudit *audit)
{
    // Dead entries are dropped on each insert, so the table doesn't grow with every notice opened
    // and closed. Reopening the same member's notice replaces its entry, as the tab id is derived
    // from the member id.
    m_noticeAudits.removeIf([](const auto &entry) { return !entry.value() || entry.value()->isDisposed(); });
    m_noticeAudits.insert(DesktopTabIds::workerNotice(memberId), audit);
}

void DesktopWorkersShellFeature::registerModule()
{
    registerDesktopFeatureModule<DesktopWorkersShellFeature>(QStringLiteral("workers"),
                                                             DesktopFeatureRanks::workers);
    registerDesktopWorkerClockSitePage();
    registerDesktopWorkerManagementPages();
    // These are process-wide hooks that receive the shell state on each call, so one installation
    // serves every shell.
    DesktopWorkerConsoleAccess::setFactory(&createWorkerConsole);
    DesktopWorkerMemberAudit::setFactory(&createNoticeAudit);
    registerDesktopFeaturePage<DesktopWorkersShellFeature>(DesktopDestination::avWorkerRoster,
                                                           &createRosterPage, true);
}

void DesktopWorkersShellFeature::accessChanged()
{
    // The sites and the roster drop what a lost read right may no longer show. Only a changed verdict
    // is passed on: a refresh notifies, and every change of the shell asks the features again.
    if (isDisposed()) {
        return;
    }
    const bool readsSites = m_clockSites->canRead();
    // The mark starts as true. A first verdict of true therefore does nothing, while a first
    // refusal differs and is passed on at once.
    if (readsSites != m_sitesReadable) {
        // Stored before the refresh: the refresh notifies and can lead back into this method,
        // which must then find the verdict unchanged and stop.
        m_sitesReadable = readsSites;
        m_clockSites->refreshAccess();
    }
    if (m_roster) {
        const bool readsRoster = m_roster->canRead();
        const QString rights = rosterRightsOf(*m_roster);
        if (readsRoster != m_rosterReadable || rights != m_rosterRights) {
            // Must be read before the signature is overwritten below, since the empty string is
            // the only sign that no verdict was recorded yet.
            const bool first = m_rosterRights.isEmpty();
            m_rosterReadable = readsRoster;
            m_rosterRights = rights;
            // The first verdicts only set the mark, unless the read right is already refused.
            if (!first || !readsRoster) {
                // For example, a first call with reading allowed only records the signature. If
                // the edit right is later withdrawn, reading stays true but the signature differs,
                // so the roster is refreshed. A first call with reading refused refreshes straight
                // away.
                m_roster->refreshAccess();
            }
        }
    }
}
