#include "features/cost_entries/shell/desktop_cost_entries_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_operations.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/cost_entries/av_cost_entry_list_repository.h"
#include "features/cost_entries/av_project_cost_entry_repository.h"
#include "features/cost_entries/desktop_project_cost_entry_controller.h"
#include "features/cost_entries/desktop_project_cost_entry_list_controller.h"
#include "features/cost_entries/desktop_project_cost_entry_list_export.h"
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"
#include "features/cost_entries/pages/desktop_project_cost_entry_dialog.h"
#include "features/cost_entries/pages/desktop_project_cost_entry_list_page.h"
#include "features/cost_entries/pages/desktop_project_cost_entry_page.h"
#include "features/cost_entries/project_cost_entry_controller.h"
#include "features/cost_entries/types/desktop_cost_entry_type_controller.h"
#include "features/cost_entries/types/pages/desktop_cost_entry_type_page.h"
#include "features/desktop_av_counterparts.h"
#include "features/desktop_feature_ranks.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "shell/forms/desktop_create_dialog_run.h"
#include "shell/forms/desktop_form_feature_access.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_catalog.h"

namespace {

DesktopCostEntriesShellFeature *featureOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopCostEntriesShellFeature>() : nullptr;
}

QWidget *createListPage(const DesktopDestinationPageRequest &request)
{
    DesktopCostEntriesShellFeature *feature = featureOf(request);
    if (!feature) {
        return nullptr;
    }
    // The page is the widget its dialogs open over, so its openers are bound once it exists.
    auto *page = new DesktopProjectCostEntryListPage(feature->listPageInputs(nullptr));
    page->setInputs(feature->listPageInputs(page));
    return page;
}

void refreshListPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    DesktopCostEntriesShellFeature *feature = featureOf(request);
    if (auto *page = qobject_cast<DesktopProjectCostEntryListPage *>(widget); page && feature) {
        page->setInputs(feature->listPageInputs(page));
    }
}

QWidget *createFormPage(const DesktopDestinationPageRequest &request)
{
    DesktopCostEntriesShellFeature *feature = featureOf(request);
    if (!feature) {
        return nullptr;
    }
    return new DesktopProjectCostEntryPage(feature->formPageOptions(request));
}

QWidget *createTypesPage(const DesktopDestinationPageRequest &request)
{
    DesktopCostEntriesShellFeature *feature = featureOf(request);
    return feature ? new DesktopCostEntryTypePage(feature->typePageInputs()) : nullptr;
}

// The rights shown are those of the latest update; the actions check again when they run.
void refreshTypesPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    DesktopCostEntriesShellFeature *feature = featureOf(request);
    if (auto *page = qobject_cast<DesktopCostEntryTypePage *>(widget); page && feature) {
        page->setAccess(feature->typePageInputs().access);
    }
}

} // namespace

DesktopCostEntriesShellFeature::DesktopCostEntriesShellFeature(DesktopShellState &state)
    : m_state(&state)
    , m_avDialog(std::make_shared<DesktopFormDialogFlag>())
{
    // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
    // sign-in is refused.
    const ApiOperations operations = ApiOperations::of(state.client(), state.scope());
    std::shared_ptr<DesktopProjectCostEntryListRepository> repository;
    if (auto *projects = state.feature<DesktopProjectsShellFeature>(); projects && projects->avProjects()) {
        repository = avCostEntryListRepository(*projects->avProjects());
    } else {
        repository = std::make_shared<DesktopProjectCostEntryListRepository>(
            DesktopProjectCostEntryListApi(operations));
    }
    m_costEntryList =
        new DesktopProjectCostEntryListController(repository, &QDateTime::currentDateTime, this);
    connect(m_costEntryList, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_costEntryListContext = new DesktopWorkspaceContextController(this);
    m_costEntryTypes = new DesktopCostEntryTypeController(
        DesktopCostEntryTypeRepository(DesktopCostEntryTypeApi(operations)));
    m_costEntryTypes->setParent(this);
    connect(m_costEntryTypes, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_costEntryTypeContext = new DesktopWorkspaceContextController(this);
}

DesktopCostEntriesShellFeature::~DesktopCostEntriesShellFeature()
{
    dispose();
}

void DesktopCostEntriesShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopCostEntriesShellFeature>(
        QStringLiteral("cost_entries"), DesktopFeatureRanks::costEntries.creation,
        DesktopFeatureRanks::costEntries.release);

    DesktopDestinationPageFactory list;
    list.create = &createListPage;
    list.refresh = &refreshListPage;
    list.padded = false;
    list.avCounterparts = DesktopAvCounterparts::projectManagement();
    DesktopDestinationPages::registerPage(DesktopDestination::projectCostEntryList, std::move(list));

    DesktopDestinationPageFactory form;
    form.create = &createFormPage;
    // Each tab (new, edit of one entry, resubmission) is a page of its own.
    form.identity = &desktopFormTabId;
    form.padded = false;
    DesktopDestinationPages::registerPage(DesktopDestination::projectCostEntry, std::move(form));

    registerTypesPage();
}

void DesktopCostEntriesShellFeature::registerTypesPage()
{
    DesktopDestinationPageFactory types;
    types.create = &createTypesPage;
    types.refresh = &refreshTypesPage;
    DesktopDestinationPages::registerPage(DesktopDestination::costEntryType, std::move(types));
}

DesktopCostEntryTypePageInputs DesktopCostEntriesShellFeature::typePageInputs() const
{
    DesktopCostEntryTypePageInputs inputs;
    inputs.controller = m_costEntryTypes;
    inputs.context = m_costEntryTypeContext;
    if (!m_state || m_disposed) {
        return inputs;
    }
    QPointer<const DesktopCostEntriesShellFeature> self(this);
    const auto live = [self](int action) {
        return [self, action] { return self && self->currentAndAllowedOn(costEntryTypeCode, action); };
    };
    DesktopBaseDataAccess &access = inputs.access;
    access.read = canEnter(costEntryTypeCode);
    access.canReadNow = [self] { return self && self->canEnter(costEntryTypeCode); };
    access.create = currentAndAllowedOn(costEntryTypeCode, int(DesktopFeatureAction::create));
    access.canCreateNow = live(int(DesktopFeatureAction::create));
    access.edit = currentAndAllowedOn(costEntryTypeCode, int(DesktopFeatureAction::edit));
    access.canEditNow = live(int(DesktopFeatureAction::edit));
    access.remove = currentAndAllowedOn(costEntryTypeCode, int(DesktopFeatureAction::delete_));
    access.canDeleteNow = live(int(DesktopFeatureAction::delete_));
    access.exportList = currentAndAllowedOn(costEntryTypeCode, int(DesktopFeatureAction::export_));
    access.canExportNow = live(int(DesktopFeatureAction::export_));
    QPointer<DesktopShellState> shell(m_state.data());
    inputs.busy = [shell](bool busy) {
        if (shell && shell->isCurrent()) {
            shell->workspace()->setBusy(costEntryTypeCode, busy);
        }
    };
    return inputs;
}

void DesktopCostEntriesShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    disconnect(m_costEntryList, nullptr, m_state, nullptr);
    m_costEntryList->dispose();
    m_costEntryListContext->dispose();
    disconnect(m_costEntryTypes, nullptr, m_state, nullptr);
    m_costEntryTypes->dispose();
    m_costEntryTypeContext->dispose();
}

void DesktopCostEntriesShellFeature::accessChanged()
{
    // A types page the user may no longer enter shows nothing it loaded before.
    // Suspending notifies, and the shell asks again on every change: only what holds something.
    if (!m_disposed && !canEnter(costEntryTypeCode) && !m_costEntryTypes->isIdleAndEmpty()) {
        m_costEntryTypes->suspend();
    }
}

bool DesktopCostEntriesShellFeature::isAvDialogOpen() const
{
    return m_avDialog->isOpen();
}

DesktopFormFeatureAccess DesktopCostEntriesShellFeature::access() const
{
    QPointer<const DesktopCostEntriesShellFeature> self(this);
    return DesktopFormFeatureAccess(m_state, costEntryCode, [self] { return !self || self->m_disposed; });
}

QString DesktopCostEntriesShellFeature::costEntryFeature() const
{
    return access().feature();
}

bool DesktopCostEntriesShellFeature::currentAndAllowed(int action) const
{
    return access().allows(DesktopFeatureAction(action));
}

bool DesktopCostEntriesShellFeature::currentAndAllowedOn(const QString &code, int action) const
{
    return access().allowsOn(code, DesktopFeatureAction(action));
}

bool DesktopCostEntriesShellFeature::canEnter(const QString &code) const
{
    return access().enters(code);
}

DesktopFormTabRights DesktopCostEntriesShellFeature::formTabRights() const
{
    return access().formTabRights();
}

DesktopProjectCostEntryListPageInputs DesktopCostEntriesShellFeature::listPageInputs(QWidget *anchor) const
{
    DesktopProjectCostEntryListPageInputs inputs;
    inputs.controller = m_costEntryList;
    inputs.context = m_costEntryListContext;
    if (!m_state || m_disposed) {
        inputs.readPolicy = &DesktopProjectManagementReadPolicy::factory();
        return inputs;
    }
    inputs.readPolicy = m_state->isAv() ? &DesktopProjectManagementReadPolicy::av()
                                        : &DesktopProjectManagementReadPolicy::factory();
    if (auto *approvals = m_state->feature<DesktopApprovalsShellFeature>()) {
        inputs.approvalDetail = approvals->approvalDetail();
    }
    QPointer<DesktopShellState> shell(m_state.data());
    inputs.currentUserId = [shell]() -> QString {
        if (!shell || !shell->userProfile()) {
            return QString();
        }
        const std::optional<DesktopUserProfile> profile = shell->userProfile()->profile();
        return profile ? profile->userId : QString();
    };
    inputs.mayDelete = currentAndAllowed(int(DesktopFeatureAction::delete_));
    inputs.mayExport = currentAndAllowed(int(DesktopFeatureAction::export_));
    if (auto *projects = m_state->feature<DesktopProjectsShellFeature>();
        projects && projects->avProjects()) {
        inputs.exporter =
            DesktopProjectCostEntryListExport(avCostEntryListRepository(*projects->avProjects()));
    }
    QPointer<DesktopCostEntriesShellFeature> self(const_cast<DesktopCostEntriesShellFeature *>(this));
    QPointer<QWidget> over(anchor);
    if (currentAndAllowed(int(DesktopFeatureAction::create))) {
        inputs.create = [self, over] {
            if (self) {
                self->openProjectCostEntryForm(over);
            }
        };
    }
    if (currentAndAllowed(int(DesktopFeatureAction::edit))) {
        inputs.edit = [self](const DesktopProjectCostEntryListRow &row) {
            if (self) {
                self->openProjectCostEntryEdit(row.costEntryId);
            }
        };
    }
    return inputs;
}

DesktopProjectCostEntryPageOptions
DesktopCostEntriesShellFeature::formPageOptions(const DesktopDestinationPageRequest &request) const
{
    DesktopProjectCostEntryPageOptions options;
    QPointer<DesktopCostEntriesShellFeature> self(const_cast<DesktopCostEntriesShellFeature *>(this));
    const auto complete = [self](const QString &tabId) {
        if (self) {
            self->completeProjectCostEntrySubmission(tabId);
        }
    };
    if (!bindDesktopFormTab(options, request, formTabRights(), complete)) {
        return options;
    }
    const bool editing = options.resubmit || options.editBusinessId;
    if (m_state->isAv()) {
        if (editing) {
            std::function<bool()> canSubmit = options.canSubmit;
            options.createController = [self, canSubmit]() -> DesktopProjectCostEntryController * {
                return self ? self->createAvCostEntryEditController(canSubmit) : nullptr;
            };
        } else {
            options.createController = [self]() -> DesktopProjectCostEntryController * {
                return self ? self->createAvCostEntryController() : nullptr;
            };
        }
    }
    return options;
}

void DesktopCostEntriesShellFeature::openProjectCostEntryForm(QWidget *context)
{
    if (!m_state || m_disposed || !m_state->isCurrent()) {
        return;
    }
    if (m_state->isAv()) {
        ignoringFailure(runAvCostEntryDialog(context));
        return;
    }
    // A new entry's tab is opened without the catalog check: it survives a change of the menu.
    m_state->openNavigationEntry(DesktopNavigationEntry(newFormTabId, QStringLiteral("新增成本录入"),
                                                        DesktopDestination::projectCostEntry),
                                 false);
}

void DesktopCostEntriesShellFeature::openProjectCostEntryEdit(const QString &costEntryId)
{
    if (!m_state || m_disposed || !m_state->isCurrent()) {
        return;
    }
    const QString tabId = m_state->callbacks().domainFeature(QStringLiteral("project_cost_entry_edit")) +
                          QLatin1Char(':') + costEntryId;
    m_state->openEditTab(
        DesktopNavigationEntry(tabId, QStringLiteral("编辑成本录入"), DesktopDestination::projectCostEntry),
        costEntryId);
}

void DesktopCostEntriesShellFeature::completeProjectCostEntrySubmission(const QString &formTabId)
{
    if (!m_state || m_disposed) {
        return;
    }
    QPointer<DesktopCostEntriesShellFeature> self(this);
    DesktopFormCompletionRow row{costEntryFeature(), [self] {
                                     if (self && self->canEnter(self->costEntryFeature())) {
                                         ignoringFailure(self->m_costEntryList->load());
                                     }
                                 }};
    row.reloadsForResubmission = true;
    completeDesktopFormSubmission(m_state->formCompletion(), formTabId, row);
}

DesktopProjectCostEntryController *DesktopCostEntriesShellFeature::createAvCostEntryController() const
{
    QPointer<const DesktopCostEntriesShellFeature> self(this);
    const QString code = costEntryFeature();
    return createAvController(
        [self, code] { return self && self->currentAndAllowedOn(code, int(DesktopFeatureAction::create)); },
        [self, code] { return self && self->currentAndAllowedOn(code, int(DesktopFeatureAction::edit)); });
}

DesktopProjectCostEntryController *
DesktopCostEntriesShellFeature::createAvCostEntryEditController(std::function<bool()> canEdit) const
{
    return createAvController([] { return false; }, std::move(canEdit));
}

DesktopProjectCostEntryController *
DesktopCostEntriesShellFeature::createAvController(std::function<bool()> canCreate,
                                                   std::function<bool()> canEdit) const
{
    auto *projects = m_state ? m_state->feature<DesktopProjectsShellFeature>() : nullptr;
    if (!projects || !projects->avProjects()) {
        return nullptr;
    }
    auto repository = std::make_shared<AvProjectCostEntryRepository>(
        *projects->avProjects(), std::move(canCreate), std::move(canEdit));
    auto *form = new ProjectCostEntryController(true, repository);
    AttachmentUploader uploader = [repository](UploadResult entry) -> QCoro::Task<OssUploadResult> {
        return repository->uploadAttachment(entry.localPath, entry.name);
    };
    return new DesktopProjectCostEntryController(form, std::move(uploader));
}

QCoro::Task<bool> DesktopCostEntriesShellFeature::runAvCostEntryDialog(QWidget *context)
{
    QPointer<DesktopCostEntriesShellFeature> self(this);
    DesktopCreateDialogRun<DesktopProjectCostEntryController> run;
    run.isCurrent = [self] { return self && self->m_state && self->m_state->isCurrent(); };
    run.canCreate = [self] { return self && self->currentAndAllowed(int(DesktopFeatureAction::create)); };
    run.createController = [self]() -> DesktopProjectCostEntryController * {
        return self ? self->createAvCostEntryController() : nullptr;
    };
    run.show = &showDesktopProjectCostEntryDialog;
    run.context = context;
    run.onSaved = [self] {
        if (self) {
            ignoringFailure(self->m_costEntryList->load());
        }
    };
    return runDesktopCreateDialog(m_avDialog, std::move(run));
}
