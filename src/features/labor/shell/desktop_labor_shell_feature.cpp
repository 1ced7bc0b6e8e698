/*
 * Connects labour accounting and its rule editor to the desktop shell. registerModule announces
 * the feature and its form, list and rule pages; the constructor picks the av tenant's
 * repositories or the factory's and builds the list controller and the controller behind the
 * list's options. Form tabs and the create dialog do not share that second controller: each asks
 * newFormController for a fresh one, which follows the same av or factory choice. Finished
 * submissions come back to the list controller, whichever way the form was opened. The rule page
 * stands apart and needs only the shell state of its request.
 */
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
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/navigation/desktop_navigation_entry.h"

namespace {

// The rule editor asks, at every use, whether the shell is still current and the user may enter the
// rule (and edit it to publish); each build reads through a repository of its own.
QWidget *createLaborRulePage(const DesktopDestinationPageRequest &request)
{
    // Without a shell state there are no rights, scope or client to build on, so no page is made.
    if (!request.state) {
        return nullptr;
    }
    const DesktopShellAccessCallbacks &callbacks = request.state->callbacks();
    // Both checks are kept as functions, not as results, so a right that changes while the tab is
    // open is seen at the next use.
    const std::function<bool()> canRead = callbacks.readCheck(DesktopLaborShellFeature::laborRuleCode);
    const std::function<bool()> canPublish =
        callbacks.actionCheck(DesktopLaborShellFeature::laborRuleCode, DesktopFeatureAction::edit);
    // The API takes the publish check first, while the page below takes the read check first. Both
    // have the same type, so swapping them would still compile.
    auto repository = std::make_shared<DesktopLaborRuleRepository>(
        DesktopLaborRuleApi::scoped(canPublish, canRead, request.state->scope(), &request.state->client()));
    return new DesktopLaborRulePage(std::move(repository), canRead, canPublish);
}

void refreshLaborRulePage(QWidget *widget, const DesktopDestinationPageRequest &)
{
    // The cast gives null for a widget of another type, and the refresh then does nothing.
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

// Both branches must set the report repository and m_laborAccounting, since the code after them
// uses both. m_avLabor is filled only for an av shell, and the other methods test it to tell the
// two cases apart.
DesktopLaborShellFeature::DesktopLaborShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, laborAccountingCode)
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
    // The clock is passed as a function rather than as a time, so the controller can ask for the
    // current moment whenever it needs it.
    m_list =
        held(new DesktopLaborAccountingListController(std::move(reports), &QDateTime::currentDateTime, this));
    m_listContext = heldContext();
    // Neither branch gives this controller a parent, so the feature becomes its parent here and Qt
    // deletes it along with the feature.
    m_laborAccounting->setParent(this);
    held(m_laborAccounting);
}

void DesktopLaborShellFeature::registerModule()
{
    using Feature = DesktopLaborShellFeature;
    registerDesktopFeatureModule<Feature>(QStringLiteral("labor"), DesktopFeatureRanks::labor);
    registerDesktopFormPage<Feature, DesktopLaborAccountingPage, &Feature::formPageOptions>(
        DesktopDestination::laborAccounting);
    registerDesktopListPage<Feature, DesktopLaborAccountingListPage, &Feature::listPageInputs>(
        DesktopDestination::laborAccountingList, {avLaborAccountingCode});

    // The rule editor has no list or form behind it, so its factory is filled by hand with the two
    // functions above. The refresh hook is what brings changed rights to a page that is already
    // open.
    DesktopDestinationPageFactory rule;
    rule.create = &createLaborRulePage;
    rule.refresh = &refreshLaborRulePage;
    rule.padded = true;
    DesktopDestinationPages::registerPage(DesktopDestination::laborCalculationRule, std::move(rule));
}

DesktopLaborAccountingListPageInputs DesktopLaborShellFeature::listPageInputs(QWidget *anchor) const
{
    using Self = DesktopLaborShellFeature;
    DesktopLaborAccountingListPageInputs inputs;
    // Set before the check below, so the page gets the options controller even when the other
    // inputs cannot be filled.
    inputs.laborForm = m_laborAccounting;
    // A false result ends the filling early. The code after it dereferences shell() without a test
    // of its own and so depends on this return.
    if (!fillListInputs<Self>(
            inputs, m_list, m_listContext, anchor,
            [](Self &self, QWidget *over) { ignoringFailure(self.openLaborAccountingForm(over)); },
            [](Self &self, const DesktopLaborAccountingListRow &row, QWidget *) {
                self.openLaborAccountingEdit(row.reportId);
            })) {
        return inputs;
    }
    DesktopApprovalsShellFeature::fillListInputs(inputs, *shell());
    // The two backends use different codes for a report in approval: "pending" for av, "approving"
    // for the factory.
    inputs.inApprovalCode = shell()->isAv() ? QStringLiteral("pending") : QStringLiteral("approving");
    // The repositories belong to the feature, so the raw pointer is valid only while the feature
    // lives. The exporter therefore tests the guarded pointer first and, once the feature is gone,
    // returns an export built from the labels alone.
    if (m_avLabor) {
        AvLaborAccountingRepositories *avLabor = m_avLabor.get();
        QPointer<const DesktopLaborShellFeature> self(this);
        inputs.exporter = [self, avLabor](DesktopLaborAccountingListExport::SceneLabels labels) {
            return self ? avLabor->exporter(std::move(labels))
                        : DesktopLaborAccountingListExport(std::move(labels));
        };
    }
    return inputs;
}

DesktopLaborAccountingController *DesktopLaborShellFeature::newAvLaborFormController() const
{
    // Callers must expect null: there is no form without av repositories, without a shell or after
    // the feature was disposed.
    if (!m_avLabor || !shell() || isDisposed()) {
        return nullptr;
    }
    const DesktopShellAccessCallbacks &callbacks = shell()->callbacks();
    std::shared_ptr<AvLaborAccountingFormRepository> form =
        m_avLabor->form(callbacks.actionCheck(avLaborAccountingCode, DesktopFeatureAction::create),
                        callbacks.actionCheck(avLaborAccountingCode, DesktopFeatureAction::edit));
    // The loader captures the shared pointer by value, so the form repository lives at least as
    // long as the loader. The rule and the form's own requests go through the same repository.
    LaborCalculationRuleLoader loadRule = [form]() { return form->loadCurrentRule(); };
    return new DesktopLaborAccountingController(new LaborAccountingController(form), std::move(loadRule),
                                                true);
}

bool DesktopLaborShellFeature::isDialogOpen() const
{
    return m_dialog->isOpen();
}

// The one place where tabs and the dialog get their controller. Each call builds a new one, so two
// open forms never share a draft; null means that the shell is gone or the av form cannot be
// built.
DesktopLaborAccountingController *DesktopLaborShellFeature::newFormController() const
{
    if (!shell()) {
        return nullptr;
    }
    return shell()->isAv() ? newAvLaborFormController() : newFactoryLaborController(*shell());
}

DesktopLaborAccountingPageOptions
DesktopLaborShellFeature::formPageOptions(const DesktopDestinationPageRequest &request) const
{
    DesktopLaborAccountingPageOptions options;
    // When the tab cannot be bound, the options go back without a controller factory. Otherwise
    // the callback returns the tab's id after a submission, so that the right tab is completed.
    if (!bindFormTab<DesktopLaborShellFeature>(options, request, [](auto &self, const QString &tabId) {
            self.completeLaborAccountingSubmission(tabId);
        })) {
        return options;
    }
    // Every tab, new, edited or resubmitted, works through a controller of its own, which the page
    // disposes; the shell's controller serves the list only.
    QPointer<const DesktopLaborShellFeature> self(this);
    // The page may call this after the feature is gone; the guarded pointer then yields null
    // instead of reaching a deleted object.
    options.createController = [self]() -> DesktopLaborAccountingController * {
        return self ? self->newFormController() : nullptr;
    };
    return options;
}

QCoro::Task<bool> DesktopLaborShellFeature::openLaborAccountingForm(QWidget *context)
{
    // Checked before the dialog run is built, so a feature that is no longer live answers false
    // and opens nothing.
    if (!isLive()) {
        co_return false;
    }
    using Self = DesktopLaborShellFeature;
    auto run = createDialogRun<Self, DesktopLaborAccountingController>(
        context, &showDesktopLaborAccountingDialog,
        [](const Self &self, const std::function<bool()> &) { return self.newFormController(); });
    // The flag handed over here is the one isDialogOpen reads. The last argument ties the list's
    // reload to the outcome of the run.
    co_return co_await runCreateDialog(m_dialog, std::move(run), reloadWhileEntered(m_list));
}

void DesktopLaborShellFeature::openLaborAccountingEdit(const QString &reportId)
{
    // The report id is part of the tab's key, so report 42 gets a key ending in ":42" and edits of
    // different reports have different keys.
    openEditTab(domainCode(QStringLiteral("labor_accounting_edit")) + QLatin1Char(':') + reportId,
                editTabTitle, DesktopDestination::laborAccounting, reportId, laborAccountingCode);
}

void DesktopLaborShellFeature::completeLaborAccountingSubmission(const QString &formTabId)
{
    completeFormTab(formTabId, m_list, true);
}
