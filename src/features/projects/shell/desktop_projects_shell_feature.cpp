/*
 * Ties the project list and the establishment form into a desktop shell. The constructor sets up
 * the list and, in an av shell, the av repositories; whether m_avProjects is set then selects the
 * read policy and the way a dialog gets its controller. The form opens either as a tab page, made
 * by createEstablishPage, or as a dialog, run by runEstablishDialog. Both ways end in a reload of
 * the list. Callbacks that may run late hold the feature through a QPointer and do nothing once it
 * is gone.
 */
#include "features/projects/shell/desktop_projects_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/session/session_registry.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_av_counterparts.h"
#include "features/desktop_feature_ranks.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/projects/av_project_list_repository.h"
#include "features/projects/desktop_project_list_controller.h"
#include "features/projects/desktop_project_list_page.h"
#include "features/projects/establish/av_desktop_project_establish_controller.h"
#include "features/projects/establish/desktop_project_establish_page.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_shell_access_gates.h"

namespace {

using Feature = DesktopProjectsShellFeature;

// Also serves as the tab id that the completion looks for, so it has to match the code the list
// feature is built with.
const QString establishCode = QStringLiteral("project_establish");
const QString avEstablishCode = QStringLiteral("av_project_establish");

QString tabIdOf(const DesktopDestinationPageRequest &request)
{
    return request.entry ? request.entry->id() : QString();
}

QWidget *createEstablishPage(const DesktopDestinationPageRequest &request)
{
    // A feature can only come from a non-null state, so the check below also covers the later
    // reads through request.state.
    QPointer<Feature> feature = request.state ? request.state->feature<Feature>() : nullptr;
    if (!feature) {
        return nullptr;
    }
    // The form completes on the tab it was opened in, whichever tab is active when the save ends.
    const QString tabId = tabIdOf(request);
    DesktopProjectEstablishPageOptions options;
    options.onCancel = request.closeActiveWorkspace;
    options.onSubmitted = [feature, tabId] {
        if (feature) {
            feature->completeProjectEstablishSubmission(tabId);
        }
    };
    // An uncertain save hands the same completion to completeListOnly;
    // completeProjectEstablishSubmission then branches on completesListOnly().
    options.onMaybeSaved = [feature, tabId] {
        if (feature) {
            feature->completeListOnly(
                [feature, tabId] { feature->completeProjectEstablishSubmission(tabId); });
        }
    };
    options.projectId = request.state->editRecordId(tabId);
    // A resubmission tab works on the returned record its resubmission names.
    options.resubmit = request.state->resubmission(tabId);
    return new DesktopProjectEstablishPage(std::move(options));
}

} // namespace

DesktopProjectsShellFeature::DesktopProjectsShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, establishCode)
{
    // Stays null in a factory shell, and the list controller is given that null.
    std::shared_ptr<DesktopProjectListRepository> repository;
    if (state.isAv()) {
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
        // Each delete right is checked under its own feature code, so being allowed to delete
        // projects does not by itself allow deleting their invoices or settlements.
        AvProjectManagementRights rights;
        rights.canDeleteCostEntries =
            callbacks.actionCheck(QStringLiteral("av_project_cost_entry"), DesktopFeatureAction::delete_);
        rights.canDeleteInvoices =
            callbacks.actionCheck(QStringLiteral("av_invoice_apply"), DesktopFeatureAction::delete_);
        rights.canDeleteProjects = callbacks.actionCheck(avEstablishCode, DesktopFeatureAction::delete_);
        rights.canDeleteReimbursements =
            callbacks.actionCheck(QStringLiteral("av_reimbursement_details"), DesktopFeatureAction::delete_);
        rights.canDeleteSettlements =
            callbacks.actionCheck(QStringLiteral("av_project_settlement"), DesktopFeatureAction::delete_);
        m_avProjects = std::make_shared<AvProjectManagementRepositories>(std::move(rights), state.scope(),
                                                                         SessionRegistryHolder::instance());
        repository = avProjectListRepository(*m_avProjects);
    }
    // The clock is passed as a function, not as a time, so the controller can read the current
    // time whenever it needs it.
    m_projectList = held(new DesktopProjectListController(repository, &QDateTime::currentDateTime, this));
    m_projectListContext = heldContext();
}

void DesktopProjectsShellFeature::registerModule()
{
    registerDesktopFeatureModule<Feature>(QStringLiteral("projects"), DesktopFeatureRanks::projects);

    DesktopDestinationPageFactory establish;
    establish.create = &createEstablishPage;
    // The same function gives the page its identity and the completion its target, so both name
    // the same tab.
    establish.identity = &tabIdOf;
    establish.padded = false;
    establish.editTabPrefix = QStringLiteral("project_establish_edit:");
    establish.editTabTitle = QStringLiteral("编辑项目");
    DesktopDestinationPages::registerPage(DesktopDestination::projectEstablish, std::move(establish));
    registerDesktopListPage<Feature, DesktopProjectListPage, &Feature::listPageInputs>(
        DesktopDestination::projectEstablishList, DesktopAvCounterparts::projectManagement());
}

AvProjectManagementRepositories *DesktopProjectsShellFeature::avProjectsOf(DesktopShellState &state)
{
    const auto *projects = state.feature<DesktopProjectsShellFeature>();
    return projects ? projects->avProjects() : nullptr;
}

bool DesktopProjectsShellFeature::isEstablishDialogOpen() const
{
    return isDialogOpen();
}

const DesktopProjectManagementReadPolicy &DesktopProjectsShellFeature::readPolicy() const
{
    return m_avProjects ? DesktopProjectManagementReadPolicy::av()
                        : DesktopProjectManagementReadPolicy::factory();
}

DesktopProjectListPageInputs DesktopProjectsShellFeature::listPageInputs(QWidget *anchor) const
{
    DesktopProjectListPageInputs inputs;
    inputs.readPolicy = &readPolicy();
    // The approval inputs are added only when the list inputs could be filled. Otherwise the
    // result still carries the read policy set above.
    if (fillListInputs<Feature>(
            inputs, m_projectList, m_projectListContext, anchor,
            [](Feature &self, QWidget *over) { self.openProjectEstablishForm(over); },
            [](Feature &self, const DesktopProjectListRow &row, QWidget *over) {
                self.openProjectEstablishEdit(over, row.projectId);
            })) {
        DesktopApprovalsShellFeature::fillListInputs(inputs, *shell());
    }
    return inputs;
}

bool DesktopProjectsShellFeature::attachmentOptional() const
{
    // In an av shell ensureCurrent runs before the capability is read; a factory shell has no
    // repositories to check. Without a shell the answer is false, so the attachment does not
    // become optional.
    if (m_avProjects) {
        m_avProjects->ensureCurrent();
    }
    return shell() && shell()->gates().avCapabilitySet().has(QStringLiteral("attachment_optional"));
}

void DesktopProjectsShellFeature::openProjectEstablishForm(QWidget *context)
{
    // Nobody awaits the dialog here, so its result is dropped and a failure must not escape.
    ignoringFailure(runEstablishDialog(context, std::nullopt));
}

void DesktopProjectsShellFeature::openProjectEstablishEdit(QWidget *context, const QString &projectId)
{
    // An edit asked for after the shell has gone or stopped being current opens nothing.
    if (!shell() || !shell()->isCurrent()) {
        return;
    }
    if (shell()->isAv()) {
        ignoringFailure(runEstablishDialog(context, projectId));
        return;
    }
    shell()->openEditTab(DesktopDestination::projectEstablish, projectId);
}

void DesktopProjectsShellFeature::completeProjectEstablishSubmission(const QString &formTabId)
{
    // A save can end after the feature was disposed, when there is no tab left to complete and no
    // list to reload.
    if (!shell() || isDisposed()) {
        return;
    }
    DesktopFormCompletionHost &host = shell()->formCompletion();
    // In this mode only the list is reloaded, and only if its tab is open; the form's own tab is
    // left alone. reloadOf returns a callable, hence the second pair of parentheses, while the
    // normal completion below receives the callable itself.
    if (completesListOnly()) {
        if (host.isTabOpen(establishCode)) {
            reloadOf(m_projectList)();
        }
        return;
    }
    completeDesktopFormSubmission(host, formTabId,
                                  DesktopFormCompletionRow{establishCode, reloadOf(m_projectList)});
}

QCoro::Task<bool> DesktopProjectsShellFeature::runEstablishDialog(QWidget *context,
                                                                  std::optional<QString> projectId)
{
    // The functions built below may be called while the dialog is open or later, so they reach the
    // feature through this guarded pointer instead of `this`.
    QPointer<Feature> self(this);
    // An av edit is checked against the av code itself; a create against the domain's code.
    const DesktopFeatureAction action = projectId ? DesktopFeatureAction::edit : DesktopFeatureAction::create;
    // The right is asked again at each call, so one withdrawn while the dialog is open is noticed
    // at the next check. A destroyed feature counts as no right.
    std::function<bool()> live = [self, action] { return self && self->allows(action); };
    DesktopCreateDialogRun<DesktopProjectEstablishController> run;
    run.canCreate = live;
    // Only an av shell supplies its own controller; in a factory shell createController keeps its
    // default.
    if (m_avProjects) {
        run.createController = [self, live, projectId]() -> DesktopProjectEstablishController * {
            if (!self) {
                return nullptr;
            }
            AvProjectManagementRepositories *repos = self->m_avProjects.get();
            auto requester = std::make_shared<ApiClientAvFormRequester>(repos->client());
            AvFormTransportSession session =
                AvFormTransportSession::over(requester, repos->scope(), repos->registry());
            // With a project id, `action` is edit, so `live` goes in as the edit right and the
            // create right is fixed to false. Without an id, `live` checks create and is the
            // transport's create right.
            std::shared_ptr<AvProjectFormTransport> transport =
                projectId
                    ? std::make_shared<AvProjectFormTransport>(
                          std::move(session), [] { return false; }, AvProjectFormTransport::RightCheck(live))
                    : std::make_shared<AvProjectFormTransport>(std::move(session), live);
            // The attachment rule is passed as a function, so the controller gets the capability
            // as it stands at the time of asking.
            return new AvDesktopProjectEstablishController(
                std::move(transport), [self] { return self && self->attachmentOptional(); });
        };
    }
    // The id is captured by value because the dialog is shown from a later call; an empty optional
    // means a new project.
    run.show = [projectId](std::function<bool()> canSubmit, QWidget *over,
                           DesktopProjectEstablishController *controller) {
        return showDesktopProjectEstablishDialog(over, std::move(canSubmit), controller, projectId);
    };
    run.context = context;
    // The shared dialog flag goes along with the run, and the list's reload is passed as a
    // callable rather than run here.
    return runCreateDialog(dialogFlag(), std::move(run), reloadOf(m_projectList));
}
