/*
 * Gives one shell its settlement list and ratio controllers, and hands each page its inputs when
 * the page is built. The constructor picks the list's repository by domain once; registerModule
 * ties the input builders to their destinations, and those builders read the shell's state again
 * at each call. Creating runs in a dialog and editing in a tab; for both, createAvController
 * builds the av controller, while a factory shell leaves that to the dialog or page. Callbacks
 * that can run late hold a QPointer to the feature or the shell, so they end in null or a
 * StateError once it is gone.
 */
#include "features/settlements/shell/desktop_settlements_shell_feature.h"

#include "core/errors.h"
#include "core/net/api_operations.h"
#include "core/tenant/capability_context.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_av_counterparts.h"
#include "features/desktop_feature_ranks.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/projects/shell/desktop_av_project_form_transport.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "features/settlements/av_project_settlement_repository.h"
#include "features/settlements/av_settlement_list_repository.h"
#include "features/settlements/desktop_project_settlement_controller.h"
#include "features/settlements/desktop_project_settlement_list_controller.h"
#include "features/settlements/desktop_project_settlement_list_export.h"
#include "features/settlements/pages/desktop_project_settlement_dialog.h"
#include "features/settlements/pages/desktop_project_settlement_list_page.h"
#include "features/settlements/pages/desktop_project_settlement_page.h"
#include "features/settlements/project_settlement_controller.h"
#include "features/settlements/ratios/desktop_ratio_controller.h"
#include "features/settlements/ratios/pages/desktop_ratio_page.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_shell_access_gates.h"

namespace {

const QString capabilitiesNotLoaded = QStringLiteral("套餐能力尚未加载，请重新进入页面");

// The av tenant's codes of the shell's scope; fails while they are not loaded for it.
ErpCapabilitySet avCodesOf(const QPointer<DesktopShellState> &state)
{
    // The QPointer turns null when the shell state is destroyed, so a form controller that
    // outlives the shell gets a StateError here and not a read through a dangling pointer.
    if (!state) {
        throw StateError(capabilitiesNotLoaded);
    }
    return state->gates().avCapabilitySet();
}

// Wraps the plain lookup as a task, the form in which the settlement controller takes its codes. A
// throw from avCodesOf is stored in the task and comes out when it is awaited, not at the call.
QCoro::Task<ErpCapabilitySet> loadAvCodes(QPointer<DesktopShellState> state)
{
    co_return avCodesOf(state);
}

} // namespace

DesktopSettlementsShellFeature::DesktopSettlementsShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, settlementCode)
{
    std::shared_ptr<DesktopProjectSettlementListRepository> repository;
    // A null answer means there are no av repositories and selects the factory routes. The choice
    // is made once, so the list controller keeps this repository for its whole life.
    if (AvProjectManagementRepositories *av = DesktopProjectsShellFeature::avProjectsOf(state)) {
        repository = avSettlementListRepository(*av);
    } else {
        // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
        // sign-in is refused.
        repository = std::make_shared<DesktopProjectSettlementListRepository>(
            DesktopProjectSettlementListApi(ApiOperations::of(state.client(), state.scope())));
    }
    // The clock is passed as a function, not as a time, so the controller can read the moment it
    // needs instead of the moment it was built.
    m_settlementList =
        held(new DesktopProjectSettlementListController(repository, &QDateTime::currentDateTime, this));
    m_settlementListContext = heldContext();
    // The ratio parameters are the factory's base data in either domain.
    m_ratios = held(new DesktopRatioController(
        DesktopRatioRepository(DesktopRatioApi(ApiOperations::of(state.client(), state.scope()))), this));
    m_ratioContext = heldContext();
}

void DesktopSettlementsShellFeature::registerModule()
{
    using Feature = DesktopSettlementsShellFeature;
    registerDesktopFeatureModule<Feature>(QStringLiteral("settlements"), DesktopFeatureRanks::settlements);
    // The input builders are template arguments naming member functions, so registration needs no
    // feature object and can run before a shell exists.
    registerDesktopListPage<Feature, DesktopProjectSettlementListPage, &Feature::listPageInputs>(
        DesktopDestination::projectSettlementList, DesktopAvCounterparts::projectManagement());
    registerDesktopFormPage<Feature, DesktopProjectSettlementPage, &Feature::formPageOptions>(
        DesktopDestination::projectSettlement, editTabPrefix, QStringLiteral("编辑项目结算"));
    // The rights shown are those of the latest update; the actions check again when they run.
    registerDesktopBaseDataPage<Feature, DesktopRatioPage, &Feature::ratioPageInputs>(
        DesktopDestination::baseRatio);
}

DesktopProjectSettlementListPageInputs DesktopSettlementsShellFeature::listPageInputs(QWidget *anchor) const
{
    using Self = DesktopSettlementsShellFeature;
    DesktopProjectSettlementListPageInputs inputs;
    // Set ahead of the early return below, so even partly filled inputs carry a read policy. The
    // av branch further down replaces it.
    inputs.readPolicy = &DesktopProjectManagementReadPolicy::factory();
    // On false the inputs go back as they are, without approvals, column policy or exporter. The
    // edit callback ignores its widget because editing opens a tab, while creating needs one to
    // place the dialog over.
    if (!fillListInputs<Self>(
            inputs, m_settlementList, m_settlementListContext, anchor,
            [](Self &self, QWidget *over) { self.openProjectSettlementForm(over); },
            [](Self &self, const DesktopProjectSettlementListRow &row, QWidget *) {
                self.openProjectSettlementEdit(row.settlementId);
            })) {
        return inputs;
    }
    // Dereferenced without a check of its own: this line relies on the bail-out above, so nothing
    // that needs the shell may move before it.
    DesktopShellState &state = *shell();
    DesktopApprovalsShellFeature::fillListInputs(inputs, state, anchor);
    // With no capability context the column policy keeps its default value.
    if (const CapabilityContext *capabilities = CapabilityContextHolder::tryInstance()) {
        inputs.columnPolicy = DesktopProjectSettlementColumnPolicy::fromContext(*capabilities);
    }
    if (AvProjectManagementRepositories *av = DesktopProjectsShellFeature::avProjectsOf(state)) {
        inputs.readPolicy = &DesktopProjectManagementReadPolicy::av();
        // The exporter is handed the column policy at this point, so the policy has to be settled
        // first. In the other order the export would be built with the default policy while the
        // page shows the tenant's.
        inputs.exporter =
            DesktopProjectSettlementListExport(inputs.columnPolicy, avSettlementListRepository(*av));
    }
    return inputs;
}

DesktopRatioPageInputs DesktopSettlementsShellFeature::ratioPageInputs() const
{
    DesktopRatioPageInputs inputs;
    inputs.controller = m_ratios;
    inputs.context = m_ratioContext;
    // Controller and context are filled in before this check, so a page asked for after disposal
    // still receives both, with access, busy state and export left at their defaults.
    if (!shell() || isDisposed()) {
        return inputs;
    }
    inputs.access = baseDataAccess(ratioCode, true);
    inputs.busy = desktopBaseDataBusy(shell(), ratioCode);
    // Captured by value below, so an export started later uses the client and scope these inputs
    // were built with and does not go back to the shell. Each newExport call makes a fresh export
    // object.
    const ApiOperations operations = ApiOperations::of(shell()->client(), shell()->scope());
    inputs.newExport = [operations] {
        return DesktopRatioExport(DesktopRatioRepository(DesktopRatioApi(operations)));
    };
    return inputs;
}

DesktopProjectSettlementPageOptions
DesktopSettlementsShellFeature::formPageOptions(const DesktopDestinationPageRequest &request) const
{
    DesktopProjectSettlementPageOptions options;
    // The completion callback receives the id of the tab that submitted, so the form completed is
    // that tab's own even when several edit tabs are open.
    if (!bindFormTab<DesktopSettlementsShellFeature>(options, request, [](auto &self, const QString &tabId) {
            self.completeProjectSettlementSubmission(tabId);
        })) {
        return options;
    }
    // A factory tab makes its own controller, so one tab's save never reaches another's settlement.
    if (shell()->isAv()) {
        // The page calls this factory later, possibly after the feature is destroyed; the QPointer
        // then makes it return null. In a factory shell createController stays unset.
        QPointer<const DesktopSettlementsShellFeature> self(this);
        options.createController = [self]() -> DesktopProjectSettlementController * {
            return self ? self->createAvSettlementEditController() : nullptr;
        };
    }
    return options;
}

void DesktopSettlementsShellFeature::openProjectSettlementForm(QWidget *context)
{
    // Starts the dialog without waiting for it. The result and any failure are dropped here; a
    // caller that needs them awaits runSettlementCreateDialog instead.
    if (isLive()) {
        ignoringFailure(runSettlementCreateDialog(context));
    }
}

QCoro::Task<bool> DesktopSettlementsShellFeature::runSettlementCreateDialog(QWidget *context)
{
    // A factory dialog makes its own controller.
    using Self = DesktopSettlementsShellFeature;
    // Two steps are combined: the second lambda makes the controller from the create check, the
    // first shows the dialog with it. In a factory shell the second returns null, and that null is
    // what tells the dialog to make its own.
    auto run = createDialogRun<Self, DesktopProjectSettlementController>(
        context,
        [](std::function<bool()> canSubmit, QWidget *over, DesktopProjectSettlementController *controller) {
            return showDesktopProjectSettlementDialog(std::move(canSubmit), over, controller);
        },
        [](const Self &self, const std::function<bool()> &canCreate) {
            return self.shell() && self.shell()->isAv() ? self.createAvSettlementController(canCreate)
                                                        : nullptr;
        });
    return runCreateDialog(dialogFlag(), std::move(run), reloadOf(m_settlementList));
}

void DesktopSettlementsShellFeature::openProjectSettlementEdit(const QString &settlementId)
{
    // Settlement "42" gives the tab id "project_settlement_edit:42", and the same settlement gives
    // the same id each time. registerModule uses the same prefix for the page, so the two have to
    // change together.
    openEditTab(editTabPrefix + settlementId, QStringLiteral("编辑项目结算"),
                DesktopDestination::projectSettlement, settlementId, settlementCode);
}

void DesktopSettlementsShellFeature::completeProjectSettlementSubmission(const QString &formTabId)
{
    completeFormTab(formTabId, m_settlementList, true);
}

DesktopProjectSettlementController *
DesktopSettlementsShellFeature::createAvSettlementController(std::function<bool()> canCreate) const
{
    return createAvController(std::move(canCreate), false);
}

DesktopProjectSettlementController *DesktopSettlementsShellFeature::createAvSettlementEditController() const
{
    // The rights are fetched once and captured, while the lambda runs anew at each check.
    // current() is asked first, so once it says no the edit right is not consulted.
    const DesktopFormFeatureAccess rights = access();
    const std::function<bool()> current = currentCheck();
    return createAvController(
        [rights, current] { return current() && rights.allows(DesktopFeatureAction::edit); }, true);
}

DesktopProjectSettlementController *
DesktopSettlementsShellFeature::createAvController(std::function<bool()> check, bool editing) const
{
    // The shell is tested for null before isAv() is asked of it. Null is also the answer in a
    // factory shell, so callers have to expect it.
    if (!shell() || isDisposed() || !shell()->isAv()) {
        return nullptr;
    }
    // One new transport per call, shared by the repository and the uploader below: saving and
    // uploading for a form pass the same check, and two forms never share a transport.
    const std::shared_ptr<AvProjectFormTransport> transport =
        desktopAvProjectFormTransport(*shell(), std::move(check), editing);
    // The lambdas below capture this pointer and not the feature, and look the codes up each time
    // they run. Capabilities loaded after the controller was made are therefore seen, and missing
    // ones surface as the StateError of avCodesOf.
    const QPointer<DesktopShellState> state(shell());
    auto repository = std::make_shared<AvProjectSettlementRepository>(
        transport, [state] { return SettlementCapability::from(avCodesOf(state), true); });
    auto *delegate = new ProjectSettlementController(true, std::move(repository),
                                                     [state](bool) { return loadAvCodes(state); });
    return new DesktopProjectSettlementController(delegate, avFormUploader(transport));
}
