#include "features/invoices/shell/desktop_invoices_shell_feature.h"

#include "core/async/ignoring_failure.h"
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
#include "shell/forms/desktop_create_dialog_run.h"
#include "shell/forms/desktop_form_feature_access.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/main/desktop_sidebar.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_shell_access_gates.h"

namespace {

const QString avInvoiceApplyCode = QStringLiteral("av_invoice_apply");

DesktopInvoicesShellFeature *featureOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopInvoicesShellFeature>() : nullptr;
}

QWidget *createListPage(const DesktopDestinationPageRequest &request)
{
    DesktopInvoicesShellFeature *feature = featureOf(request);
    if (!feature) {
        return nullptr;
    }
    // The page is the widget its dialogs open over, so its openers are bound once it exists.
    auto *page = new DesktopInvoiceApplyListPage(feature->listPageInputs(nullptr));
    page->setInputs(feature->listPageInputs(page));
    return page;
}

void refreshListPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    DesktopInvoicesShellFeature *feature = featureOf(request);
    if (auto *page = qobject_cast<DesktopInvoiceApplyListPage *>(widget); page && feature) {
        page->setInputs(feature->listPageInputs(page));
    }
}

QWidget *createFormPage(const DesktopDestinationPageRequest &request)
{
    DesktopInvoicesShellFeature *feature = featureOf(request);
    return feature ? new DesktopInvoiceApplyPage(feature->formPageOptions(request)) : nullptr;
}

} // namespace

DesktopInvoicesShellFeature::DesktopInvoicesShellFeature(DesktopShellState &state)
    : m_state(&state)
    , m_avDialog(std::make_shared<DesktopFormDialogFlag>())
{
    std::shared_ptr<DesktopInvoiceApplyListRepository> repository;
    if (auto *projects = state.feature<DesktopProjectsShellFeature>(); projects && projects->avProjects()) {
        repository = avInvoiceApplyListRepository(*projects->avProjects());
    } else {
        // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
        // sign-in is refused.
        const ApiOperations operations = ApiOperations::of(state.client(), state.scope());
        repository = std::make_shared<DesktopInvoiceApplyListRepository>(
            DesktopInvoiceApplyListApi(operations.rawGet, operations.del));
        // Only a new factory application's tab shares a controller; edits, resubmissions and av
        // forms each get their own.
        m_invoiceApply = new DesktopInvoiceApplyController(nullptr, this);
        connect(m_invoiceApply, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    }
    m_invoiceApplyList = new DesktopInvoiceApplyListController(repository, this);
    connect(m_invoiceApplyList, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_invoiceApplyListContext = new DesktopWorkspaceContextController(this);
}

DesktopInvoicesShellFeature::~DesktopInvoicesShellFeature()
{
    dispose();
}

void DesktopInvoicesShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopInvoicesShellFeature>(
        QStringLiteral("invoices"), DesktopFeatureRanks::invoices.creation,
        DesktopFeatureRanks::invoices.release);

    DesktopDestinationPageFactory list;
    list.create = &createListPage;
    list.refresh = &refreshListPage;
    list.padded = false;
    list.avCounterparts = DesktopAvCounterparts::projectManagement();
    DesktopDestinationPages::registerPage(DesktopDestination::invoiceApplyList, std::move(list));

    DesktopDestinationPageFactory form;
    form.create = &createFormPage;
    // Each tab (new, edit of one application, resubmission) is a page of its own.
    form.identity = &desktopFormTabId;
    form.padded = false;
    DesktopDestinationPages::registerPage(DesktopDestination::invoiceApply, std::move(form));
}

void DesktopInvoicesShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    if (m_invoiceApply) {
        disconnect(m_invoiceApply, nullptr, m_state, nullptr);
        m_invoiceApply->dispose();
    }
    disconnect(m_invoiceApplyList, nullptr, m_state, nullptr);
    m_invoiceApplyList->dispose();
    m_invoiceApplyListContext->dispose();
}

bool DesktopInvoicesShellFeature::isAvDialogOpen() const
{
    return m_avDialog->isOpen();
}

DesktopFormFeatureAccess DesktopInvoicesShellFeature::access() const
{
    QPointer<const DesktopInvoicesShellFeature> self(this);
    return DesktopFormFeatureAccess(m_state, invoiceApplyCode, [self] { return !self || self->m_disposed; });
}

QString DesktopInvoicesShellFeature::invoiceApplyFeature() const
{
    return access().feature();
}

bool DesktopInvoicesShellFeature::currentAndAllowed(int action) const
{
    return access().allows(DesktopFeatureAction(action));
}

bool DesktopInvoicesShellFeature::currentAndAllowedOn(const QString &code, int action) const
{
    return access().allowsOn(code, DesktopFeatureAction(action));
}

bool DesktopInvoicesShellFeature::canEnter(const QString &code) const
{
    return access().enters(code);
}

DesktopFormTabRights DesktopInvoicesShellFeature::formTabRights() const
{
    return access().formTabRights();
}

DesktopInvoiceApplyListPageInputs DesktopInvoicesShellFeature::listPageInputs(QWidget *anchor) const
{
    DesktopInvoiceApplyListPageInputs inputs;
    inputs.controller = m_invoiceApplyList;
    inputs.context = m_invoiceApplyListContext;
    if (!m_state || m_disposed) {
        inputs.readPolicy = &DesktopProjectManagementReadPolicy::factory();
        return inputs;
    }
    inputs.readPolicy = m_state->isAv() ? &DesktopProjectManagementReadPolicy::av()
                                        : &DesktopProjectManagementReadPolicy::factory();
    if (auto *approvals = m_state->feature<DesktopApprovalsShellFeature>()) {
        inputs.approvalDetail = approvals->approvalDetail();
        QPointer<const DesktopApprovalsShellFeature> builder(approvals);
        QPointer<QWidget> owner(anchor);
        inputs.buildApprovalDetail = [builder, owner]() -> DesktopApprovalDetailController * {
            return builder ? builder->buildApprovalDetail(owner) : nullptr;
        };
    }
    const DesktopNavigationCatalog *navigation = m_state->navigation();
    inputs.approvalsVisible = navigation->hasVisibleFeature(DesktopSidebar::waitingEntryId) ||
                              navigation->hasVisibleFeature(QStringLiteral("todo_apply"));
    inputs.mayDelete = currentAndAllowed(int(DesktopFeatureAction::delete_));
    inputs.mayExport = currentAndAllowed(int(DesktopFeatureAction::export_));
    if (auto *projects = m_state->feature<DesktopProjectsShellFeature>();
        projects && projects->avProjects()) {
        inputs.exporter = DesktopInvoiceApplyExport(avInvoiceApplyListRepository(*projects->avProjects()));
    }
    QPointer<DesktopInvoicesShellFeature> self(const_cast<DesktopInvoicesShellFeature *>(this));
    QPointer<QWidget> over(anchor);
    if (currentAndAllowed(int(DesktopFeatureAction::create))) {
        inputs.create = [self, over] {
            if (self) {
                self->openInvoiceApplyForm(over);
            }
        };
    }
    if (currentAndAllowed(int(DesktopFeatureAction::edit))) {
        inputs.edit = [self](const DesktopInvoiceApplyListRow &row) {
            if (self) {
                self->openInvoiceApplyEdit(row.invoiceApplyId);
            }
        };
    }
    return inputs;
}

DesktopInvoiceApplyPageOptions
DesktopInvoicesShellFeature::formPageOptions(const DesktopDestinationPageRequest &request) const
{
    DesktopInvoiceApplyPageOptions options;
    QPointer<DesktopInvoicesShellFeature> self(const_cast<DesktopInvoicesShellFeature *>(this));
    const auto complete = [self](const QString &tabId) {
        if (self) {
            self->completeInvoiceApplySubmission(tabId);
        }
    };
    if (!bindDesktopFormTab(options, request, formTabRights(), complete)) {
        return options;
    }
    const bool editing = options.resubmit || options.editBusinessId;
    if (m_state->isAv()) {
        std::function<bool()> canSubmit = options.canSubmit;
        options.createController = [self, canSubmit, editing]() -> DesktopInvoiceApplyController * {
            if (!self) {
                return nullptr;
            }
            return editing ? self->createAvInvoiceEditController(canSubmit)
                           : self->createAvInvoiceCreateController();
        };
    } else if (!editing) {
        options.controller = m_invoiceApply;
    }
    return options;
}

void DesktopInvoicesShellFeature::openInvoiceApplyForm(QWidget *context)
{
    if (!m_state || m_disposed || !m_state->isCurrent()) {
        return;
    }
    if (m_state->isAv()) {
        ignoringFailure(runAvInvoiceCreateDialog(context));
        return;
    }
    // A new application's tab is opened without the catalog check: it survives a change of the menu.
    m_state->openNavigationEntry(DesktopNavigationEntry(newFormTabId, QStringLiteral("新建发票申请"),
                                                        DesktopDestination::invoiceApply),
                                 false);
}

void DesktopInvoicesShellFeature::openInvoiceApplyEdit(const QString &invoiceApplyId)
{
    if (!currentAndAllowed(int(DesktopFeatureAction::edit))) {
        return;
    }
    // The edit tab's id carries no domain prefix.
    m_state->openEditTab(DesktopNavigationEntry(QStringLiteral("invoice_apply_edit:") + invoiceApplyId,
                                                QStringLiteral("编辑发票申请"),
                                                DesktopDestination::invoiceApply),
                         invoiceApplyId);
}

void DesktopInvoicesShellFeature::completeInvoiceApplySubmission(const QString &formTabId)
{
    if (!m_state || m_disposed) {
        return;
    }
    QPointer<DesktopInvoicesShellFeature> self(this);
    const DesktopFormCompletionRow row{invoiceApplyFeature(), [self] {
                                           if (self && self->canEnter(self->invoiceApplyFeature())) {
                                               ignoringFailure(self->m_invoiceApplyList->load());
                                           }
                                       }};
    completeDesktopFormSubmission(m_state->formCompletion(), formTabId, row);
}

DesktopInvoiceApplyController *DesktopInvoicesShellFeature::createAvInvoiceCreateController() const
{
    QPointer<const DesktopInvoicesShellFeature> self(this);
    return createAvController(
        [self] {
            return self && self->currentAndAllowedOn(avInvoiceApplyCode, int(DesktopFeatureAction::create));
        },
        false);
}

DesktopInvoiceApplyController *
DesktopInvoicesShellFeature::createAvInvoiceEditController(std::function<bool()> canEdit) const
{
    return createAvController(std::move(canEdit), true);
}

DesktopInvoiceApplyController *DesktopInvoicesShellFeature::createAvController(std::function<bool()> check,
                                                                               bool editing) const
{
    if (!m_state || m_disposed || !m_state->isAv()) {
        return nullptr;
    }
    QPointer<const DesktopInvoicesShellFeature> self(this);
    auto repository = std::make_shared<AvInvoiceApplyRepository>(
        desktopAvProjectFormTransport(*m_state, std::move(check), editing), [self] {
            return self && self->m_state &&
                   self->m_state->gates().avCapabilitySet().has(QStringLiteral("remark_optional"));
        });
    return new AvDesktopInvoiceApplyController(std::move(repository));
}

QCoro::Task<bool> DesktopInvoicesShellFeature::runAvInvoiceCreateDialog(QWidget *context)
{
    QPointer<DesktopInvoicesShellFeature> self(this);
    DesktopCreateDialogRun<DesktopInvoiceApplyController> run;
    run.isCurrent = [self] { return self && self->m_state && self->m_state->isCurrent(); };
    run.canCreate = [self] {
        return self && self->currentAndAllowedOn(avInvoiceApplyCode, int(DesktopFeatureAction::create));
    };
    run.createController = [self]() -> DesktopInvoiceApplyController * {
        return self ? self->createAvInvoiceCreateController() : nullptr;
    };
    run.show = &showDesktopInvoiceApplyDialog;
    run.context = context;
    run.onSaved = [self] {
        if (self) {
            ignoringFailure(self->m_invoiceApplyList->load());
        }
    };
    return runDesktopCreateDialog(m_avDialog, std::move(run));
}
