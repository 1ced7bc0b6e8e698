#include "features/projects/shell/desktop_projects_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/session/session_registry.h"
#include "core/workspace/desktop_workspace_context_controller.h"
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
#include "shell/forms/desktop_form_dialog_opener.h"
#include "shell/forms/desktop_form_feature_access.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_shell_access_gates.h"

namespace {

const QString establishCode = QStringLiteral("project_establish");
const QString avEstablishCode = QStringLiteral("av_project_establish");

DesktopProjectsShellFeature *featureOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopProjectsShellFeature>() : nullptr;
}

QString tabIdOf(const DesktopDestinationPageRequest &request)
{
    return request.entry ? request.entry->id() : QString();
}

QWidget *createEstablishPage(const DesktopDestinationPageRequest &request)
{
    QPointer<DesktopProjectsShellFeature> feature = featureOf(request);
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
    options.projectId = request.state->editRecordId(tabId);
    // A resubmission tab works on the returned record its resubmission names.
    options.resubmit = request.state->resubmission(tabId);
    return new DesktopProjectEstablishPage(std::move(options));
}

QWidget *createListPage(const DesktopDestinationPageRequest &request)
{
    DesktopProjectsShellFeature *feature = featureOf(request);
    if (!feature) {
        return nullptr;
    }
    // The page is the widget its own dialogs open over, so its openers are bound once it exists.
    auto *page = new DesktopProjectListPage(feature->listPageInputs(nullptr));
    page->setInputs(feature->listPageInputs(page));
    return page;
}

void refreshListPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    DesktopProjectsShellFeature *feature = featureOf(request);
    if (auto *page = qobject_cast<DesktopProjectListPage *>(widget); page && feature) {
        page->setInputs(feature->listPageInputs(page));
    }
}

} // namespace

DesktopProjectsShellFeature::DesktopProjectsShellFeature(DesktopShellState &state)
    : m_state(&state)
    , m_establishDialog(std::make_shared<DesktopFormDialogFlag>())
{
    std::shared_ptr<DesktopProjectListRepository> repository;
    if (state.isAv()) {
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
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
    m_projectList = new DesktopProjectListController(repository, &QDateTime::currentDateTime, this);
    connect(m_projectList, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_projectListContext = new DesktopWorkspaceContextController(this);
}

DesktopProjectsShellFeature::~DesktopProjectsShellFeature()
{
    dispose();
}

void DesktopProjectsShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopProjectsShellFeature>(
        QStringLiteral("projects"), DesktopFeatureRanks::projects.creation,
        DesktopFeatureRanks::projects.release);

    DesktopDestinationPageFactory establish;
    establish.create = &createEstablishPage;
    establish.identity = &tabIdOf;
    establish.padded = false;
    establish.editTabPrefix = QStringLiteral("project_establish_edit:");
    establish.editTabTitle = QStringLiteral("编辑项目");
    DesktopDestinationPages::registerPage(DesktopDestination::projectEstablish, std::move(establish));

    DesktopDestinationPageFactory list;
    list.create = &createListPage;
    list.refresh = &refreshListPage;
    list.padded = false;
    list.avCounterparts = DesktopAvCounterparts::projectManagement();
    DesktopDestinationPages::registerPage(DesktopDestination::projectEstablishList, std::move(list));
}

void DesktopProjectsShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    disconnect(m_projectList, nullptr, m_state, nullptr);
    m_projectList->dispose();
    m_projectListContext->dispose();
}

bool DesktopProjectsShellFeature::isEstablishDialogOpen() const
{
    return m_establishDialog->isOpen();
}

const DesktopProjectManagementReadPolicy &DesktopProjectsShellFeature::readPolicy() const
{
    return m_avProjects ? DesktopProjectManagementReadPolicy::av()
                        : DesktopProjectManagementReadPolicy::factory();
}

DesktopProjectListPageInputs DesktopProjectsShellFeature::listPageInputs(QWidget *anchor) const
{
    DesktopProjectListPageInputs inputs;
    inputs.controller = m_projectList;
    inputs.context = m_projectListContext;
    inputs.readPolicy = &readPolicy();
    if (!m_state || m_disposed) {
        return inputs;
    }
    if (auto *approvals = m_state->feature<DesktopApprovalsShellFeature>()) {
        inputs.approvalDetail = approvals->approvalDetail();
    }
    inputs.mayDelete = currentAndAllowed(int(DesktopFeatureAction::delete_));
    inputs.mayExport = currentAndAllowed(int(DesktopFeatureAction::export_));
    QPointer<DesktopProjectsShellFeature> self(const_cast<DesktopProjectsShellFeature *>(this));
    QPointer<QWidget> over(anchor);
    if (currentAndAllowed(int(DesktopFeatureAction::create))) {
        inputs.create = [self, over] {
            if (self) {
                self->openProjectEstablishForm(over);
            }
        };
    }
    if (currentAndAllowed(int(DesktopFeatureAction::edit))) {
        inputs.edit = [self, over](const DesktopProjectListRow &row) {
            if (self) {
                self->openProjectEstablishEdit(over, row.projectId);
            }
        };
    }
    return inputs;
}

DesktopFormFeatureAccess DesktopProjectsShellFeature::access() const
{
    QPointer<const DesktopProjectsShellFeature> self(this);
    return DesktopFormFeatureAccess(m_state, establishCode, [self] { return !self || self->m_disposed; });
}

QString DesktopProjectsShellFeature::projectFeature() const
{
    return access().feature();
}

bool DesktopProjectsShellFeature::currentAndAllowed(int action) const
{
    return access().allows(DesktopFeatureAction(action));
}

bool DesktopProjectsShellFeature::attachmentOptional() const
{
    if (m_avProjects) {
        m_avProjects->ensureCurrent();
    }
    return m_state && m_state->gates().avCapabilitySet().has(QStringLiteral("attachment_optional"));
}

void DesktopProjectsShellFeature::openProjectEstablishForm(QWidget *context)
{
    ignoringFailure(runEstablishDialog(context, std::nullopt));
}

void DesktopProjectsShellFeature::openProjectEstablishEdit(QWidget *context, const QString &projectId)
{
    if (!m_state || !m_state->isCurrent()) {
        return;
    }
    if (m_state->isAv()) {
        ignoringFailure(runEstablishDialog(context, projectId));
        return;
    }
    m_state->openEditTab(DesktopDestination::projectEstablish, projectId);
}

void DesktopProjectsShellFeature::completeProjectEstablishSubmission(const QString &formTabId)
{
    if (!m_state || m_disposed) {
        return;
    }
    QPointer<DesktopProjectListController> list(m_projectList);
    DesktopFormCompletionRow row{establishCode, [list] {
                                     if (list) {
                                         ignoringFailure(list->load());
                                     }
                                 }};
    completeDesktopFormSubmission(m_state->formCompletion(), formTabId, row);
}

QCoro::Task<bool> DesktopProjectsShellFeature::runEstablishDialog(QWidget *context,
                                                                  std::optional<QString> projectId)
{
    QPointer<DesktopProjectsShellFeature> self(this);
    // An av edit is checked against the av code itself; a create against the domain's code.
    const int action = int(projectId ? DesktopFeatureAction::edit : DesktopFeatureAction::create);
    std::function<bool()> live = [self, action] { return self && self->currentAndAllowed(action); };
    auto built = std::make_shared<QPointer<DesktopProjectEstablishController>>();

    DesktopFormDialogRequest request;
    request.isCurrent = [self] { return self && self->m_state && self->m_state->isCurrent(); };
    request.isAllowed = live;
    if (m_avProjects) {
        request.prepare = [self, built, live, projectId]() -> std::function<void()> {
            AvProjectManagementRepositories *repos = self->m_avProjects.get();
            auto requester = std::make_shared<ApiClientAvFormRequester>(repos->client());
            AvFormTransportSession session =
                AvFormTransportSession::over(requester, repos->scope(), repos->registry());
            std::shared_ptr<AvProjectFormTransport> transport =
                projectId
                    ? std::make_shared<AvProjectFormTransport>(
                          std::move(session), [] { return false; }, AvProjectFormTransport::RightCheck(live))
                    : std::make_shared<AvProjectFormTransport>(std::move(session), live);
            auto *controller = new AvDesktopProjectEstablishController(
                std::move(transport), [self] { return self && self->attachmentOptional(); });
            *built = controller;
            return [controller] {
                controller->dispose();
                controller->deleteLater();
            };
        };
    }
    request.show = [context, built, live, projectId]() {
        return showDesktopProjectEstablishDialog(context, live, built->data(), projectId);
    };
    request.onSaved = [self] {
        if (self) {
            ignoringFailure(self->m_projectList->load());
        }
    };
    auto opened = openDesktopFormDialog(m_establishDialog, std::move(request));
    const bool saved = co_await opened;
    co_return saved;
}
