/*
 * Wires the cost entry list, its form and the cost entry types page into one shell. The
 * constructor builds the list and types controllers with their contexts; registerModule ties each
 * page to the method here that fills its inputs, and those methods read rights and domain anew at
 * each call. The list's create and edit actions lead to a tab or, for a new av entry, to a dialog.
 * Both ways of finishing a form are given the same list controller, so the list page and the form
 * openers meet in that object.
 */
#include "features/cost_entries/shell/desktop_cost_entries_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_operations.h"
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
#include "shell/forms/desktop_form_resubmission.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_entry.h"

DesktopCostEntriesShellFeature::DesktopCostEntriesShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, costEntryCode)
    , m_avDialog(std::make_shared<DesktopFormDialogFlag>())
{
    // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
    // sign-in is refused.
    const ApiOperations operations = ApiOperations::of(state.client(), state.scope());
    std::shared_ptr<DesktopProjectCostEntryListRepository> repository;
    // Asked once, during construction: the list controller is built on the repository chosen here
    // and nothing in this class replaces it later. A null result takes the factory branch.
    if (AvProjectManagementRepositories *av = DesktopProjectsShellFeature::avProjectsOf(state)) {
        repository = avCostEntryListRepository(*av);
    } else {
        repository = std::make_shared<DesktopProjectCostEntryListRepository>(
            DesktopProjectCostEntryListApi(operations));
    }
    // The clock is passed as a function, not as a time, so the controller can ask for the current
    // moment whenever it needs it.
    m_costEntryList =
        held(new DesktopProjectCostEntryListController(repository, &QDateTime::currentDateTime, this));
    m_costEntryListContext = heldContext();
    // Unlike the list, the types have no av branch: they use the shell client's scoped operations
    // in either domain.
    m_costEntryTypes = held(new DesktopCostEntryTypeController(
        DesktopCostEntryTypeRepository(DesktopCostEntryTypeApi(operations))));
    // The constructor call above takes only the repository, so the parent is set separately; the
    // list controller gets it as an argument.
    m_costEntryTypes->setParent(this);
    m_costEntryTypeContext = heldContext();
}

void DesktopCostEntriesShellFeature::registerModule()
{
    using Feature = DesktopCostEntriesShellFeature;
    // The member functions named as template arguments supply each page's inputs, so changing one
    // of their signatures has to fit the registration templates too.
    registerDesktopFeatureModule<Feature>(QStringLiteral("cost_entries"), DesktopFeatureRanks::costEntries);
    registerDesktopListPage<Feature, DesktopProjectCostEntryListPage, &Feature::listPageInputs>(
        DesktopDestination::projectCostEntryList, DesktopAvCounterparts::projectManagement());
    registerDesktopFormPage<Feature, DesktopProjectCostEntryPage, &Feature::formPageOptions>(
        DesktopDestination::projectCostEntry);
    // The rights shown are those of the latest update; the actions check again when they run.
    registerDesktopBaseDataPage<Feature, DesktopCostEntryTypePage, &Feature::typePageInputs>(
        DesktopDestination::costEntryType, true, costEntryTypeCode);
}

DesktopCostEntryTypePageInputs DesktopCostEntriesShellFeature::typePageInputs() const
{
    DesktopCostEntryTypePageInputs inputs;
    inputs.controller = m_costEntryTypes;
    inputs.context = m_costEntryTypeContext;
    // Without a shell, or once disposed, the page still gets its controller and context, but
    // access keeps its default value because the rights are not looked up.
    if (!shell() || isDisposed()) {
        return inputs;
    }
    inputs.access = baseDataAccess(costEntryTypeCode, true);
    return inputs;
}

// Only the loss of the right to enter is acted on; gaining it, or a change to another right,
// leaves the controller untouched. The disposed test comes first so that a disposed feature asks
// for neither rights nor controller state.
void DesktopCostEntriesShellFeature::accessChanged()
{
    // A types page the user may no longer enter shows nothing it loaded before.
    // Suspending notifies, and the shell asks again on every change: only what holds something.
    if (!isDisposed() && !access().enters(costEntryTypeCode) && !m_costEntryTypes->isIdleAndEmpty()) {
        m_costEntryTypes->suspend();
    }
}

bool DesktopCostEntriesShellFeature::isAvDialogOpen() const
{
    return m_avDialog->isOpen();
}

DesktopProjectCostEntryListPageInputs DesktopCostEntriesShellFeature::listPageInputs(QWidget *anchor) const
{
    using Self = DesktopCostEntriesShellFeature;
    DesktopProjectCostEntryListPageInputs inputs;
    // Set ahead of the early return below, so the inputs point at a policy even when the list
    // inputs cannot be filled. Once the shell is known, the policy of its domain replaces this
    // one.
    inputs.readPolicy = &DesktopProjectManagementReadPolicy::factory();
    // The code after this block dereferences shell(), so it relies on a true result meaning that
    // there is one. The callbacks receive the feature as an argument instead of capturing `this`,
    // which leaves it to fillListInputs how the feature is reached when an action fires.
    if (!fillListInputs<Self>(
            inputs, m_costEntryList, m_costEntryListContext, anchor,
            [](Self &self, QWidget *over) { self.openProjectCostEntryForm(over); },
            [](Self &self, const DesktopProjectCostEntryListRow &row, QWidget *) {
                self.openProjectCostEntryEdit(row.costEntryId);
            })) {
        return inputs;
    }
    DesktopShellState &state = *shell();
    inputs.readPolicy = &DesktopProjectManagementReadPolicy::of(state.isAv());
    DesktopApprovalsShellFeature::fillListInputs(inputs, state);
    // Only the av domain gets its exporter here; otherwise the inputs keep whatever exporter they
    // already have.
    if (AvProjectManagementRepositories *av = DesktopProjectsShellFeature::avProjectsOf(state)) {
        inputs.exporter = DesktopProjectCostEntryListExport(avCostEntryListRepository(*av));
    }
    return inputs;
}

DesktopProjectCostEntryPageOptions
DesktopCostEntriesShellFeature::formPageOptions(const DesktopDestinationPageRequest &request) const
{
    DesktopProjectCostEntryPageOptions options;
    // A false result returns before a controller is bound. The completion callback is handed the
    // tab's id, so it finishes the tab that submitted and not whichever one is in front at that
    // moment.
    if (!bindFormTab<DesktopCostEntriesShellFeature>(options, request, [](auto &self, const QString &tabId) {
            self.completeProjectCostEntrySubmission(tabId);
        })) {
        return options;
    }
    // A factory tab makes its own controller.
    using Self = DesktopCostEntriesShellFeature;
    // The typed null carries no object; it only tells the template which controller class to bind.
    // For an av tab the lambda chooses by record: with an id such as "42" it builds an edit
    // controller whose edit check is the tab's canSubmit, without one it builds a create
    // controller, which ignores canSubmit and brings its own rights checks.
    bindFormController<Self>(
        options, static_cast<DesktopProjectCostEntryController *>(nullptr),
        [](const Self &self, const std::function<bool()> &canSubmit, const std::optional<QString> &recordId) {
            return recordId ? self.createAvCostEntryEditController(canSubmit)
                            : self.createAvCostEntryController();
        });
    return options;
}

void DesktopCostEntriesShellFeature::openProjectCostEntryForm(QWidget *context)
{
    if (!isLive()) {
        return;
    }
    if (shell()->isAv()) {
        // This action returns nothing and cannot await, so the dialog's task is handed off here
        // and its bool result goes unused.
        ignoringFailure(runAvCostEntryDialog(context));
        return;
    }
    // A new entry's tab is opened without the catalog check: it survives a change of the menu.
    shell()->openNavigationEntry(DesktopNavigationEntry(newFormTabId, QStringLiteral("新增成本录入"),
                                                        DesktopDestination::projectCostEntry),
                                 false);
}

// The record id is part of the tab id, which gives each entry its own tab: entry 42 gets
// "project_cost_entry_edit:42", with "av_" ahead in the av domain. The form for a new entry uses
// the one fixed newFormTabId instead.
void DesktopCostEntriesShellFeature::openProjectCostEntryEdit(const QString &costEntryId)
{
    // Only while the shell is current; the opener is given only with the edit right.
    openEditTab(domainCode(QStringLiteral("project_cost_entry_edit")) + QLatin1Char(':') + costEntryId,
                QStringLiteral("编辑成本录入"), DesktopDestination::projectCostEntry, costEntryId, {});
}

void DesktopCostEntriesShellFeature::completeProjectCostEntrySubmission(const QString &formTabId)
{
    completeFormTab(formTabId, m_costEntryList, true);
}

DesktopProjectCostEntryController *DesktopCostEntriesShellFeature::createAvCostEntryController() const
{
    // Both checks capture their own copy of the access object, not `this`, and call allows() anew
    // each time they are asked.
    const DesktopFormFeatureAccess rights = access();
    return createAvController([rights] { return rights.allows(DesktopFeatureAction::create); },
                              [rights] { return rights.allows(DesktopFeatureAction::edit); });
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
    auto *projects = shell() ? shell()->feature<DesktopProjectsShellFeature>() : nullptr;
    // The av form has nothing to work on without the projects feature and its av repositories. The
    // null goes back unchanged through both public create methods, so their callers must be ready
    // for it.
    if (!projects || !projects->avProjects()) {
        return nullptr;
    }
    // The two checks are moved into the repository, so the right to create or edit is decided
    // there for whichever form uses it.
    auto repository = std::make_shared<AvProjectCostEntryRepository>(
        *projects->avProjects(), std::move(canCreate), std::move(canEdit));
    auto *form = new ProjectCostEntryController(true, repository);
    // The uploader holds its own share of the repository, which therefore lives as long as the
    // uploader does, whatever becomes of the form. The lambda returns the repository's task and is
    // no coroutine itself, so the running upload does not reach back into the lambda's captures.
    AttachmentUploader uploader = [repository](UploadResult entry) -> QCoro::Task<OssUploadResult> {
        return repository->uploadAttachment(entry.localPath, entry.name);
    };
    return new DesktopProjectCostEntryController(form, std::move(uploader));
}

QCoro::Task<bool> DesktopCostEntriesShellFeature::runAvCostEntryDialog(QWidget *context)
{
    using Self = DesktopCostEntriesShellFeature;
    // The submit check offered by the dialog run is left unnamed and unused, because the create
    // controller already carries checks of its own.
    auto run = createDialogRun<Self, DesktopProjectCostEntryController>(
        context, &showDesktopProjectCostEntryDialog,
        [](const Self &self, const std::function<bool()> &) { return self.createAvCostEntryController(); });
    // The flag passed here is the one isAvDialogOpen reads. Being a shared pointer, it can be held
    // by the running dialog task even after this feature is gone.
    return runCreateDialog(m_avDialog, std::move(run), reloadOf(m_costEntryList));
}
