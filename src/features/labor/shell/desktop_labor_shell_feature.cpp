#include "features/labor/shell/desktop_labor_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_operations.h"
#include "core/session/session_registry.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_feature_ranks.h"
#include "features/labor/av_labor_accounting_form_repository.h"
#include "features/labor/av_labor_accounting_repositories.h"
#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/desktop_labor_accounting_list_api.h"
#include "features/labor/desktop_labor_accounting_list_controller.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"
#include "features/labor/desktop_labor_rule_api.h"
#include "features/labor/desktop_labor_rule_repository.h"
#include "features/labor/labor_accounting_controller.h"
#include "features/labor/labor_api.h"
#include "features/labor/labor_repository.h"
#include "features/labor/pages/desktop_labor_accounting_dialog.h"
#include "features/labor/pages/desktop_labor_accounting_list_page.h"
#include "features/labor/pages/desktop_labor_accounting_page.h"
#include "features/labor/pages/desktop_labor_rule_page.h"
#include "shell/forms/desktop_create_dialog_run.h"
#include "shell/forms/desktop_form_feature_access.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_entry.h"

namespace {

DesktopLaborShellFeature *laborOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopLaborShellFeature>() : nullptr;
}

QWidget *createLaborAccountingPage(const DesktopDestinationPageRequest &request)
{
    DesktopLaborShellFeature *feature = laborOf(request);
    if (!feature || !request.state) {
        return nullptr;
    }
    return new DesktopLaborAccountingPage(feature->formPageOptions(request));
}

QWidget *createLaborAccountingListPage(const DesktopDestinationPageRequest &request)
{
    DesktopLaborShellFeature *feature = laborOf(request);
    if (!feature) {
        return nullptr;
    }
    // The page is the widget its dialogs open over, so its openers are bound once it exists.
    auto *page = new DesktopLaborAccountingListPage(feature->listPageInputs(nullptr));
    page->setInputs(feature->listPageInputs(page));
    return page;
}

void refreshLaborAccountingListPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    DesktopLaborShellFeature *feature = laborOf(request);
    if (auto *page = qobject_cast<DesktopLaborAccountingListPage *>(widget); page && feature) {
        page->setInputs(feature->listPageInputs(page));
    }
}

// The rule editor asks, at every use, whether the shell is still current and the user may enter the
// rule (and edit it to publish); each build reads through a repository of its own.
QWidget *createLaborRulePage(const DesktopDestinationPageRequest &request)
{
    if (!request.state) {
        return nullptr;
    }
    const DesktopShellAccessCallbacks &callbacks = request.state->callbacks();
    const std::function<bool()> canRead = callbacks.readCheck(DesktopLaborShellFeature::laborRuleCode);
    const std::function<bool()> canPublish =
        callbacks.actionCheck(DesktopLaborShellFeature::laborRuleCode, DesktopFeatureAction::edit);
    auto repository = std::make_shared<DesktopLaborRuleRepository>(
        DesktopLaborRuleApi::scoped(canPublish, canRead, request.state->scope(), &request.state->client()));
    return new DesktopLaborRulePage(std::move(repository), canRead, canPublish);
}

void refreshLaborRulePage(QWidget *widget, const DesktopDestinationPageRequest &)
{
    if (auto *page = qobject_cast<DesktopLaborRulePage *>(widget)) {
        page->refreshAccess();
    }
}

// A factory form controller over the shell's client, bound to its scope: a reply for an earlier
// sign-in is refused.
DesktopLaborAccountingController *newFactoryLaborController(DesktopShellState &state)
{
    auto repository =
        std::make_shared<LaborRepository>(LaborApi(ApiOperations::of(state.client(), state.scope())));
    return new DesktopLaborAccountingController(new LaborAccountingController(std::move(repository)));
}

} // namespace

DesktopLaborShellFeature::DesktopLaborShellFeature(DesktopShellState &state)
    : m_state(&state)
    , m_dialog(std::make_shared<DesktopFormDialogFlag>())
{
    std::shared_ptr<DesktopLaborAccountingListRepository> reports;
    if (state.isAv()) {
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
        m_avLabor = std::make_unique<AvLaborAccountingRepositories>(
            callbacks.actionCheck(avLaborAccountingCode, DesktopFeatureAction::delete_),
            callbacks.actionCheck(avLaborAccountingCode, DesktopFeatureAction::export_),
            callbacks.readCheck(avLaborAccountingCode), state.scope(), SessionRegistryHolder::instance(),
            &state.client());
        reports = m_avLabor->reports();
        // The list's options are the av tenant's.
        m_laborAccounting =
            new DesktopLaborAccountingController(new LaborAccountingController(m_avLabor->filters()));
    } else {
        // The factory reads go through the shell's client, bound to its scope.
        reports = std::make_shared<DesktopLaborAccountingListRepository>(
            DesktopLaborAccountingListApi(ApiOperations::of(state.client(), state.scope())));
        m_laborAccounting = newFactoryLaborController(state);
    }
    m_list = new DesktopLaborAccountingListController(std::move(reports), &QDateTime::currentDateTime, this);
    connect(m_list, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_listContext = new DesktopWorkspaceContextController(this);
    m_laborAccounting->setParent(this);
    connect(m_laborAccounting, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
}

DesktopLaborShellFeature::~DesktopLaborShellFeature()
{
    dispose();
}

void DesktopLaborShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopLaborShellFeature>(
        QStringLiteral("labor"), DesktopFeatureRanks::labor.creation, DesktopFeatureRanks::labor.release);

    DesktopDestinationPageFactory form;
    form.create = &createLaborAccountingPage;
    // Each tab (new, edit of one report, resubmission) is a page of its own.
    form.identity = &desktopFormTabId;
    form.padded = false;
    DesktopDestinationPages::registerPage(DesktopDestination::laborAccounting, std::move(form));

    DesktopDestinationPageFactory list;
    list.create = &createLaborAccountingListPage;
    list.refresh = &refreshLaborAccountingListPage;
    list.padded = false;
    list.avCounterparts = {avLaborAccountingCode};
    DesktopDestinationPages::registerPage(DesktopDestination::laborAccountingList, std::move(list));

    DesktopDestinationPageFactory rule;
    rule.create = &createLaborRulePage;
    rule.refresh = &refreshLaborRulePage;
    rule.padded = true;
    DesktopDestinationPages::registerPage(DesktopDestination::laborCalculationRule, std::move(rule));
}

void DesktopLaborShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    disconnect(m_list, nullptr, m_state, nullptr);
    m_list->dispose();
    m_listContext->dispose();
    disconnect(m_laborAccounting, nullptr, m_state, nullptr);
    m_laborAccounting->dispose();
}

DesktopLaborAccountingListPageInputs DesktopLaborShellFeature::listPageInputs(QWidget *anchor) const
{
    DesktopLaborAccountingListPageInputs inputs;
    inputs.controller = m_list;
    inputs.context = m_listContext;
    inputs.laborForm = m_laborAccounting;
    if (!m_state || m_disposed) {
        return inputs;
    }
    if (auto *approvals = m_state->feature<DesktopApprovalsShellFeature>()) {
        inputs.approvalDetail = approvals->approvalDetail();
    }
    inputs.inApprovalCode = m_state->isAv() ? QStringLiteral("pending") : QStringLiteral("approving");
    inputs.mayDelete = allows(int(DesktopFeatureAction::delete_));
    inputs.mayExport = allows(int(DesktopFeatureAction::export_));
    if (m_avLabor) {
        AvLaborAccountingRepositories *avLabor = m_avLabor.get();
        QPointer<const DesktopLaborShellFeature> self(this);
        inputs.exporter = [self, avLabor](DesktopLaborAccountingListExport::SceneLabels labels) {
            return self ? avLabor->exporter(std::move(labels))
                        : DesktopLaborAccountingListExport(std::move(labels));
        };
    }
    QPointer<DesktopLaborShellFeature> self(const_cast<DesktopLaborShellFeature *>(this));
    QPointer<QWidget> over(anchor);
    if (allows(int(DesktopFeatureAction::create))) {
        inputs.create = [self, over] {
            if (self) {
                ignoringFailure(self->openLaborAccountingForm(over));
            }
        };
    }
    if (allows(int(DesktopFeatureAction::edit))) {
        inputs.edit = [self](const DesktopLaborAccountingListRow &row) {
            if (self) {
                self->openLaborAccountingEdit(row.reportId);
            }
        };
    }
    return inputs;
}

DesktopLaborAccountingController *DesktopLaborShellFeature::newAvLaborFormController() const
{
    if (!m_avLabor || !m_state || m_disposed) {
        return nullptr;
    }
    const DesktopShellAccessCallbacks &callbacks = m_state->callbacks();
    std::shared_ptr<AvLaborAccountingFormRepository> form =
        m_avLabor->form(callbacks.actionCheck(avLaborAccountingCode, DesktopFeatureAction::create),
                        callbacks.actionCheck(avLaborAccountingCode, DesktopFeatureAction::edit));
    LaborCalculationRuleLoader loadRule = [form]() { return form->loadCurrentRule(); };
    return new DesktopLaborAccountingController(new LaborAccountingController(form), std::move(loadRule),
                                                true);
}

bool DesktopLaborShellFeature::isDialogOpen() const
{
    return m_dialog->isOpen();
}

DesktopFormFeatureAccess DesktopLaborShellFeature::access() const
{
    QPointer<const DesktopLaborShellFeature> self(this);
    return DesktopFormFeatureAccess(m_state, laborAccountingCode,
                                    [self] { return !self || self->m_disposed; });
}

bool DesktopLaborShellFeature::allows(int action) const
{
    return access().allows(DesktopFeatureAction(action));
}

DesktopFormTabRights DesktopLaborShellFeature::formTabRights() const
{
    return access().formTabRights();
}

DesktopLaborAccountingPageOptions
DesktopLaborShellFeature::formPageOptions(const DesktopDestinationPageRequest &request) const
{
    DesktopLaborAccountingPageOptions options;
    QPointer<DesktopLaborShellFeature> self(const_cast<DesktopLaborShellFeature *>(this));
    const auto complete = [self](const QString &tabId) {
        if (self) {
            self->completeLaborAccountingSubmission(tabId);
        }
    };
    if (!bindDesktopFormTab(options, request, formTabRights(), complete)) {
        return options;
    }
    // Every tab, new, edited or resubmitted, works through a controller of its own, which the page
    // disposes; the shell's controller serves the list only.
    QPointer<DesktopShellState> state = m_state;
    options.createController = [state, self]() -> DesktopLaborAccountingController * {
        if (!state || !self) {
            return nullptr;
        }
        return state->isAv() ? self->newAvLaborFormController() : newFactoryLaborController(*state);
    };
    return options;
}

QCoro::Task<bool> DesktopLaborShellFeature::openLaborAccountingForm(QWidget *context)
{
    if (!m_state || m_disposed || !m_state->isCurrent()) {
        co_return false;
    }
    QPointer<DesktopLaborShellFeature> self(this);
    QPointer<DesktopShellState> state = m_state;
    DesktopCreateDialogRun<DesktopLaborAccountingController> run;
    run.isCurrent = [self] { return self && self->m_state && self->m_state->isCurrent(); };
    run.canCreate = [self] { return self && self->allows(int(DesktopFeatureAction::create)); };
    run.createController = [state, self]() -> DesktopLaborAccountingController * {
        if (!state || !self) {
            return nullptr;
        }
        return state->isAv() ? self->newAvLaborFormController() : newFactoryLaborController(*state);
    };
    run.show = &showDesktopLaborAccountingDialog;
    run.context = context;
    run.onSaved = [self] {
        if (self) {
            self->reloadReports();
        }
    };
    co_return co_await runDesktopCreateDialog(m_dialog, std::move(run));
}

void DesktopLaborShellFeature::openLaborAccountingEdit(const QString &reportId)
{
    if (!m_state || m_disposed || !m_state->isCurrent() || !allows(int(DesktopFeatureAction::edit))) {
        return;
    }
    const QString tabId = m_state->callbacks().domainFeature(QStringLiteral("labor_accounting_edit")) +
                          QLatin1Char(':') + reportId;
    m_state->openEditTab(DesktopNavigationEntry(tabId, editTabTitle, DesktopDestination::laborAccounting),
                         reportId);
}

void DesktopLaborShellFeature::completeLaborAccountingSubmission(const QString &formTabId)
{
    if (!m_state || m_disposed) {
        return;
    }
    QPointer<DesktopLaborShellFeature> self(this);
    DesktopFormCompletionRow row{access().feature(), [self] {
                                     if (self) {
                                         self->reloadReports();
                                     }
                                 }};
    row.reloadsForResubmission = true;
    completeDesktopFormSubmission(m_state->formCompletion(), formTabId, row);
}

void DesktopLaborShellFeature::reloadReports()
{
    if (!m_disposed && access().enters(access().feature())) {
        ignoringFailure(m_list->load());
    }
}
