/*
 * Ties the invoice application list and form to one shell and decides which of two data domains
 * they use. The constructor picks the list repository once: the av one when the shell has av
 * project repositories, the factory one otherwise. Registration then binds both pages to the
 * methods that fill their inputs, and the list's create and edit actions lead back here to open a
 * tab or, for a new av application, a dialog. Each av form gets a controller made on request,
 * while the factory's new-application tab shares the one made with the feature.
 */
#include "features/invoices/shell/desktop_invoices_shell_feature.h"

#include "core/net/api_operations.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_av_counterparts.h"
#include "features/desktop_feature_ranks.h"
#include "features/invoices/av_desktop_invoice_apply_controller.h"
#include "features/invoices/av_invoice_apply_list_repository.h"
#include "features/invoices/av_invoice_apply_repository.h"
#include "features/invoices/desktop_invoice_apply_controller.h"
#include "features/invoices/desktop_invoice_apply_export.h"
#include "features/invoices/desktop_invoice_apply_list_api.h"
#include "features/invoices/desktop_invoice_apply_list_controller.h"
#include "features/invoices/desktop_invoice_apply_list_repository.h"
#include "features/invoices/pages/desktop_invoice_apply_dialog.h"
#include "features/invoices/pages/desktop_invoice_apply_list_page.h"
#include "features/invoices/pages/desktop_invoice_apply_page.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/projects/shell/desktop_av_project_form_transport.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_entry.h"
#include "shell/navigation/desktop_shell_access_gates.h"

namespace {

const QString avInvoiceApplyCode = QStringLiteral("av_invoice_apply");

} // namespace

// In an av shell `m_invoiceApply` stays null, so formPageOptions has no shared controller to offer
// there and relies on the ones made per form.
DesktopInvoicesShellFeature::DesktopInvoicesShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, invoiceApplyCode)
    , m_avDialog(std::make_shared<DesktopFormDialogFlag>())
{
    std::shared_ptr<DesktopInvoiceApplyListRepository> repository;
    if (AvProjectManagementRepositories *av = DesktopProjectsShellFeature::avProjectsOf(state)) {
        repository = avInvoiceApplyListRepository(*av);
    } else {
        // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
        // sign-in is refused.
        const ApiOperations operations = ApiOperations::of(state.client(), state.scope());
        repository = std::make_shared<DesktopInvoiceApplyListRepository>(
            DesktopInvoiceApplyListApi(operations.rawGet, operations.del));
        // Only a new factory application's tab shares a controller; edits, resubmissions and av
        // forms each get their own.
        m_invoiceApply = held(new DesktopInvoiceApplyController(nullptr, this));
    }
    // The same list controller class serves both domains; only the repository chosen above
    // differs.
    m_invoiceApplyList = held(new DesktopInvoiceApplyListController(repository, this));
    m_invoiceApplyListContext = heldContext();
}

void DesktopInvoicesShellFeature::registerModule()
{
    using Feature = DesktopInvoicesShellFeature;
    registerDesktopFeatureModule<Feature>(QStringLiteral("invoices"), DesktopFeatureRanks::invoices);
    // Only the list page is registered with av counterparts. Both pages get their inputs through
    // the member functions named here, so a change to either signature must also fit these
    // templates.
    registerDesktopListPage<Feature, DesktopInvoiceApplyListPage, &Feature::listPageInputs>(
        DesktopDestination::invoiceApplyList, DesktopAvCounterparts::projectManagement());
    registerDesktopFormPage<Feature, DesktopInvoiceApplyPage, &Feature::formPageOptions>(
        DesktopDestination::invoiceApply);
}

bool DesktopInvoicesShellFeature::isAvDialogOpen() const
{
    return m_avDialog->isOpen();
}

DesktopInvoiceApplyListPageInputs DesktopInvoicesShellFeature::listPageInputs(QWidget *anchor) const
{
    using Self = DesktopInvoicesShellFeature;
    DesktopInvoiceApplyListPageInputs inputs;
    // Set before fillListInputs, so that the early return below also hands the page a read policy;
    // the shell's own domain replaces it further down.
    inputs.readPolicy = &DesktopProjectManagementReadPolicy::factory();
    if (!fillListInputs<Self>(
            inputs, m_invoiceApplyList, m_invoiceApplyListContext, anchor,
            [](Self &self, QWidget *over) { self.openInvoiceApplyForm(over); },
            [](Self &self, const DesktopInvoiceApplyListRow &row, QWidget *) {
                self.openInvoiceApplyEdit(row.invoiceApplyId);
            })) {
        return inputs;
    }
    // The shell is dereferenced only here, after fillListInputs has returned true.
    DesktopShellState &state = *shell();
    inputs.readPolicy = &DesktopProjectManagementReadPolicy::of(state.isAv());
    DesktopApprovalsShellFeature::fillListInputs(inputs, state, anchor);
    inputs.approvalsVisible = DesktopApprovalsShellFeature::tasksVisible(state);
    // Only an av shell sets an exporter here; in a factory shell the inputs keep the one they were
    // constructed with.
    if (AvProjectManagementRepositories *av = DesktopProjectsShellFeature::avProjectsOf(state)) {
        inputs.exporter = DesktopInvoiceApplyExport(avInvoiceApplyListRepository(*av));
    }
    return inputs;
}

DesktopInvoiceApplyPageOptions
DesktopInvoicesShellFeature::formPageOptions(const DesktopDestinationPageRequest &request) const
{
    DesktopInvoiceApplyPageOptions options;
    // When the tab can't be bound, the options go back without a controller. The completion
    // receives the id of the form's own tab, which need not be the one in front when the
    // submission ends.
    if (!bindFormTab<DesktopInvoicesShellFeature>(options, request, [](auto &self, const QString &tabId) {
            self.completeInvoiceApplySubmission(tabId);
        })) {
        return options;
    }
    using Self = DesktopInvoicesShellFeature;
    // A record id means an edit tab, whose controller asks the tab's own `canSubmit`. Without one
    // the create controller brings its own right check, so `canSubmit` goes unused. Both makers
    // return null outside an av shell.
    bindFormController<Self>(
        options, m_invoiceApply,
        [](const Self &self, const std::function<bool()> &canSubmit, const std::optional<QString> &recordId) {
            return recordId ? self.createAvInvoiceEditController(canSubmit)
                            : self.createAvInvoiceCreateController();
        });
    return options;
}

void DesktopInvoicesShellFeature::openInvoiceApplyForm(QWidget *context)
{
    if (!isLive()) {
        return;
    }
    // The dialog's task is not awaited, so neither its result nor a failure reaches the caller of
    // this method.
    if (shell()->isAv()) {
        ignoringFailure(runAvInvoiceCreateDialog(context));
        return;
    }
    // A new application's tab is opened without the catalog check: it survives a change of the menu.
    shell()->openNavigationEntry(DesktopNavigationEntry(newFormTabId, QStringLiteral("新建发票申请"),
                                                        DesktopDestination::invoiceApply),
                                 false);
}

// The application's id is part of the tab id, so each application has an edit tab of its own: id
// 42 gives "invoice_apply_edit:42".
void DesktopInvoicesShellFeature::openInvoiceApplyEdit(const QString &invoiceApplyId)
{
    // The edit tab's id carries no domain prefix.
    openEditTab(QStringLiteral("invoice_apply_edit:") + invoiceApplyId, QStringLiteral("编辑发票申请"),
                DesktopDestination::invoiceApply, invoiceApplyId, invoiceApplyCode);
}

void DesktopInvoicesShellFeature::completeInvoiceApplySubmission(const QString &formTabId)
{
    completeFormTab(formTabId, m_invoiceApplyList, false);
}

DesktopInvoiceApplyController *DesktopInvoicesShellFeature::createAvInvoiceCreateController() const
{
    // The check captures this access object rather than the feature, and asks it again at each
    // call instead of keeping one answer.
    const DesktopFormFeatureAccess rights = access();
    return createAvController(
        [rights] { return rights.allowsOn(avInvoiceApplyCode, DesktopFeatureAction::create); }, false);
}

DesktopInvoiceApplyController *
DesktopInvoicesShellFeature::createAvInvoiceEditController(std::function<bool()> canEdit) const
{
    return createAvController(std::move(canEdit), true);
}

DesktopInvoiceApplyController *DesktopInvoicesShellFeature::createAvController(std::function<bool()> check,
                                                                               bool editing) const
{
    // Null when the shell is gone, the feature is disposed or the shell is not av. The shell is
    // tested first because the last test dereferences it.
    if (!shell() || isDisposed() || !shell()->isAv()) {
        return nullptr;
    }
    // The repository keeps the lambda below and may outlive this feature, so it holds a guarded
    // pointer. Once the feature or its shell is gone the answer is false; until then the
    // capability is looked up at each call.
    QPointer<const DesktopInvoicesShellFeature> self(this);
    auto repository = std::make_shared<AvInvoiceApplyRepository>(
        desktopAvProjectFormTransport(*shell(), std::move(check), editing), [self] {
            return self && self->shell() &&
                   self->shell()->gates().avCapabilitySet().has(QStringLiteral("remark_optional"));
        });
    // No parent is given here, unlike the controllers made in the constructor, so whoever asked
    // for the controller has to take it over.
    return new AvDesktopInvoiceApplyController(std::move(repository));
}

QCoro::Task<bool> DesktopInvoicesShellFeature::runAvInvoiceCreateDialog(QWidget *context)
{
    // Opened in an av shell only, under the create right of "av_invoice_apply".
    using Self = DesktopInvoicesShellFeature;
    // The check passed to the lambda is ignored, since the create controller already carries the
    // live create right.
    auto run = createDialogRun<Self, DesktopInvoiceApplyController>(
        context, &showDesktopInvoiceApplyDialog, [](const Self &self, const std::function<bool()> &) {
            return self.createAvInvoiceCreateController();
        });
    // The flag is the one isAvDialogOpen reads, so both must go on using the same object.
    return runCreateDialog(m_avDialog, std::move(run), reloadOf(m_invoiceApplyList));
}
