/*
 * Registers the worker console and its three areas as destinations that share one page builder. At
 * creation the builder takes the controllers from the shell's worker feature, narrows them by area
 * and, in an av shell, adds the rights that decide which actions stay open. The pages borrow these
 * controllers, so two open areas work on the same ones, except for an audit tab opened from a
 * notice.
 */
#include "features/workers/shell/desktop_worker_management_shell_page.h"

#include "features/desktop_av_counterparts.h"
#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/pages/desktop_worker_management_page.h"
#include "features/workers/shell/desktop_workers_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"

namespace {

using Kind = DesktopWorkerManagementMenuKind;

DesktopWorkerManagementPageInputs::Right consoleRight(const DesktopShellAccessCallbacks &callbacks,
                                                      const QString &feature, DesktopFeatureAction action)
{
    const DesktopShellAccessCallbacks::Check check = callbacks.actionCheck(feature, action);
    // The check is held by value and asked on each call, so a right that changes while the page is
    // open is seen. The optional return type fits the page's input; the check's answer fills it.
    return [check]() -> std::optional<bool> { return check(); };
}

QWidget *createConsolePage(const DesktopDestinationPageRequest &request, std::optional<Kind> kind)
{
    DesktopWorkersShellFeature *feature =
        request.state ? request.state->feature<DesktopWorkersShellFeature>() : nullptr;
    // This also covers a null state, so the later uses of the state need no test of their own.
    if (!feature || !feature->management()) {
        return nullptr;
    }
    DesktopWorkerManagementPageInputs inputs;
    inputs.menu = feature->management();
    inputs.profiles = feature->profiles();
    inputs.audits = feature->audits();
    inputs.attendance = feature->attendance();
    inputs.kind = kind;
    if (!kind || *kind == Kind::profile) {
        // The console and the profiles keep one page state.
        inputs.contextController = feature->managementContext();
    }
    // An empty kind never equals an area, so the plain console skips this. For a tab that isn't a
    // live notice tab the lookup gives null and the shared audit controller set above stays.
    if (kind == Kind::memberAudit && request.entry) {
        // A tab opened from a worker notice shows that notice's own audit.
        if (DesktopWorkerAuditController *notice = feature->noticeAudit(request.entry->id())) {
            inputs.audits = notice;
        }
    }
    if (request.state->isAv()) {
        // The av console and its areas are read-only except for what the catalog lets the user do
        // there; the factory permission codes never apply to an av tenant.
        const DesktopShellAccessCallbacks &callbacks = request.state->callbacks();
        inputs.readOnly = true;
        inputs.canAudit =
            consoleRight(callbacks, QStringLiteral("av_worker_member_audit"), DesktopFeatureAction::audit);
        inputs.canEdit =
            consoleRight(callbacks, QStringLiteral("av_worker_profiles"), DesktopFeatureAction::edit);
        inputs.canLeave =
            consoleRight(callbacks, QStringLiteral("av_worker_profiles"), DesktopFeatureAction::leave);
        inputs.canAuditAttendance =
            consoleRight(callbacks, QStringLiteral("av_worker_attendance"), DesktopFeatureAction::audit);
    }
    return new DesktopWorkerManagementPage(std::move(inputs));
}

void registerConsoleDestination(DesktopDestination destination, std::optional<Kind> kind)
{
    DesktopDestinationPageFactory factory;
    factory.create = [kind](const DesktopDestinationPageRequest &request) {
        return createConsolePage(request, kind);
    };
    // Only the three areas get these two settings; the console itself, registered with no kind,
    // keeps the factory's defaults.
    if (kind) {
        factory.padded = false;
        factory.avCounterparts = DesktopAvCounterparts::workers();
    }
    DesktopDestinationPages::registerPage(destination, std::move(factory));
}

} // namespace

void registerDesktopWorkerManagementPages()
{
    registerConsoleDestination(DesktopDestination::workerManagement, std::nullopt);
    registerConsoleDestination(DesktopDestination::workerAudit, Kind::memberAudit);
    registerConsoleDestination(DesktopDestination::workerProfiles, Kind::profile);
    registerConsoleDestination(DesktopDestination::workerAttendance, Kind::attendance);
}
