/*
 * Connects the material issue list and the two warehouse forms to the desktop shell. The
 * constructor picks the list's repository by shell kind, and registerModule ties the pages to
 * listPageInputs and pageOptions. Creating, and editing in an av shell, go through openCreate and
 * runDialog; other edits open a tab. Dialog saves end in refreshAfterSave, tab submissions reach
 * it through completeSubmission. Callbacks that may outlive the feature hold it by QPointer and do
 * nothing or refuse once it is gone.
 */
#include "features/material_issues/shell/desktop_material_issues_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_operations.h"
#include "core/session/session_registry.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_feature_ranks.h"
#include "features/inventory/shell/desktop_inventory_shell_feature.h"
#include "features/material_issues/av_material_issue_form.h"
#include "features/material_issues/av_material_issue_repositories.h"
#include "features/material_issues/desktop_material_issue_list_api.h"
#include "features/material_issues/desktop_material_issue_list_controller.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"
#include "features/material_issues/desktop_warehouse_in_controller.h"
#include "features/material_issues/desktop_warehouse_out_controller.h"
#include "features/material_issues/material_stock_preview_item_vo.h"
#include "features/material_issues/pages/desktop_material_issue_list_page.h"
#include "features/material_issues/pages/desktop_warehouse_dialogs.h"
#include "features/material_issues/pages/desktop_warehouse_pages.h"
#include "features/material_issues/shell/av_warehouse_form_parts.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"

#include <QtWidgets/QApplication>

#include <tuple>
#include <type_traits>

namespace {

using Feature = DesktopMaterialIssuesShellFeature;

const QString materialIssueAvCode = QStringLiteral("av_material_issue");
const QString materialIssueInboundCode = QStringLiteral("inbound");
const QString materialIssueOutboundCode = QStringLiteral("outbound");

// A task that yields false, for functions that return a task without being coroutines themselves.
QCoro::Task<bool> refused()
{
    co_return false;
}

} // namespace

// Makes a controller over an av form of its own, or null without a shell. The safety-stock
// question is bound here, because the form asks it later, during a save.
template <typename Controller>
Controller *Feature::avController(std::function<bool()> right, std::optional<QString> editId,
                                  QPointer<QWidget> over)
{
    if (!shell()) {
        return nullptr;
    }
    QPointer<Feature> self(this);
    // editing is captured now, since editId is moved away below. over is guarded too: once that
    // widget is gone it reads as null, and confirmSafetyStock falls back to the active window.
    AvSafetyStockConfirmation confirm = [self, over, editing = editId.has_value()](auto rows) {
        return self ? self->confirmSafetyStock(over, std::move(rows), editing) : refused();
    };
    return avWarehouseController<Controller>(shell()->client(), shell()->scope(), std::move(right),
                                             std::move(editId), std::move(confirm));
}

DesktopMaterialIssuesShellFeature::DesktopMaterialIssuesShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, materialIssueCode)
{
    std::shared_ptr<DesktopMaterialIssueListRepository> repository;
    if (state.isAv()) {
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
        // The delete, export and read rights go in as checks and not as fixed answers, so they can
        // be asked again at the time of use.
        m_avRepositories = std::make_unique<AvMaterialIssueRepositories>(
            callbacks.actionCheck(materialIssueAvCode, DesktopFeatureAction::delete_),
            callbacks.actionCheck(materialIssueAvCode, DesktopFeatureAction::export_),
            callbacks.readCheck(materialIssueAvCode), state.scope(), SessionRegistryHolder::instance(),
            &state.client());
        repository = m_avRepositories->issues();
    } else {
        // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
        // sign-in is refused.
        repository = std::make_shared<DesktopMaterialIssueListRepository>(
            DesktopMaterialIssueListApi(ApiOperations::of(state.client(), state.scope())));
        // The plain form tabs of a new application share these; edits and resubmissions get their own.
        m_inbound = held(new DesktopWarehouseInController(nullptr, nullptr, false, this));
        m_outbound = held(new DesktopWarehouseOutController(nullptr, nullptr, false, this));
    }
    // One list controller serves both shell kinds; the repository chosen above is the only
    // difference it gets. It must therefore come after the branch.
    m_list = held(new DesktopMaterialIssueListController(repository, &QDateTime::currentDateTime, this));
    m_listContext = heldContext();
}

DesktopMaterialIssuesShellFeature::~DesktopMaterialIssuesShellFeature() = default;

void DesktopMaterialIssuesShellFeature::registerModule()
{
    registerDesktopFeatureModule<Feature>(QStringLiteral("material_issues"),
                                          DesktopFeatureRanks::materialIssues);

    registerDesktopListPage<Feature, DesktopMaterialIssueListPage, &Feature::listPageInputs>(
        DesktopDestination::materialIssueList, {materialIssueAvCode});
    registerDesktopFormPage<Feature, DesktopWarehouseOutPage,
                            &Feature::pageOptions<DesktopWarehouseOutPageOptions>>(
        DesktopDestination::warehouseOutbound);
    registerDesktopFormPage<Feature, DesktopWarehouseInPage,
                            &Feature::pageOptions<DesktopWarehouseInPageOptions>>(
        DesktopDestination::warehouseInbound);
}

DesktopMaterialIssueListPageInputs DesktopMaterialIssuesShellFeature::listPageInputs(QWidget *anchor) const
{
    DesktopMaterialIssueListPageInputs inputs;
    // On false the inputs go back as they stand, and the shell is not touched. The dereference
    // below relies on this early return.
    if (!fillListInputs<Feature>(
            inputs, m_list, m_listContext, anchor,
            [](Feature &self, QWidget *over) { ignoringFailure(self.openCreate(false, over)); },
            [](Feature &self, const DesktopMaterialIssueListRow &row, QWidget *over) {
                self.openEdit(row, over);
            })) {
        return inputs;
    }
    DesktopShellState &state = *shell();
    inputs.av = state.isAv();
    DesktopApprovalsShellFeature::fillListInputs(inputs, state);
    // Outside an av shell approvals are visible without a check; in an av shell tasksVisible
    // decides.
    inputs.approvalsVisible = !inputs.av || DesktopApprovalsShellFeature::tasksVisible(state);
    if (m_avRepositories) {
        inputs.exporter = m_avRepositories->exporter();
    }
    // The inbound opener follows the outbound one: where fillListInputs set no create action,
    // neither is offered.
    if (inputs.create) {
        inputs.createInbound = opener<Feature>(
            anchor, [](Feature &self, QWidget *over) { ignoringFailure(self.openCreate(true, over)); });
    }
    return inputs;
}

// Serves both form pages: the controller type is read from the options' own controller field, and
// the rest follows from it.
template <typename Options>
Options DesktopMaterialIssuesShellFeature::pageOptions(const DesktopDestinationPageRequest &request) const
{
    using Controller = std::remove_pointer_t<decltype(Options::controller)>;
    Options options;
    // The tab's completion is routed to completeSubmission with its tab id. When the binding
    // fails, no controller is bound either.
    if (!bindFormTab<Feature>(options, request,
                              [](Feature &self, const QString &tabId) { self.completeSubmission(tabId); })) {
        return options;
    }
    // An av tab (a resubmission) works through a form of its own, which the page's controller keeps.
    Controller *shared = std::get<Controller *>(std::tuple(m_inbound, m_outbound));
    bindFormController<Feature>(options, shared, [](Feature &self, std::function<bool()> check, auto editId) {
        // An empty std::function would throw when called, so a missing check becomes one that
        // refuses.
        const std::function<bool()> right = check ? check : [] { return false; };
        // No widget is passed, so the safety-stock question of a tab stands over the active
        // window.
        return self.template avController<Controller>(right, editId, nullptr);
    });
    return options;
}

template DesktopWarehouseOutPageOptions
DesktopMaterialIssuesShellFeature::pageOptions(const DesktopDestinationPageRequest &) const;
template DesktopWarehouseInPageOptions
DesktopMaterialIssuesShellFeature::pageOptions(const DesktopDestinationPageRequest &) const;

void DesktopMaterialIssuesShellFeature::openEdit(const DesktopMaterialIssueListRow &row, QWidget *context)
{
    // Neither opens once the feature is no longer live.
    const bool inbound = row.operationType == materialIssueInboundCode;
    if (shell() && shell()->isAv()) {
        ignoringFailure(openCreate(inbound, context, row));
        return;
    }
    // The key is built from the issue id, so the tabs of two different applications do not share
    // one.
    openEditTab(editTabPrefix + row.issueId,
                inbound ? QStringLiteral("编辑入库申请") : QStringLiteral("编辑出库申请"),
                inbound ? DesktopDestination::warehouseInbound : DesktopDestination::warehouseOutbound,
                row.issueId, materialIssueCode);
}

QCoro::Task<bool> Feature::openCreate(bool inbound, QWidget *context,
                                      std::optional<DesktopMaterialIssueListRow> editRow)
{
    return inbound ? runDialog<DesktopWarehouseInController>(context, std::move(editRow))
                   : runDialog<DesktopWarehouseOutController>(context, std::move(editRow));
}

// Runs one create or edit dialog and refreshes after a save. It is no coroutine: it puts the
// callbacks together and returns the task of runCreateDialog, or a refusal when the feature is not
// live.
template <typename Controller>
QCoro::Task<bool> Feature::runDialog(QWidget *context, std::optional<DesktopMaterialIssueListRow> editRow)
{
    if (!isLive()) {
        return refused();
    }
    QPointer<Feature> self(this);
    const bool editing = editRow.has_value();
    // Settled once from the row as it was when the dialog opened. A new application has no row and
    // passes; an edit needs a known direction and canMutate.
    const bool editable = !editRow || ((editRow->operationType == materialIssueInboundCode ||
                                        editRow->operationType == materialIssueOutboundCode) &&
                                       editRow->canMutate());
    // Asked anew on each call, so a right withdrawn while the dialog is open counts at once,
    // whereas editable stays as first computed.
    const std::function<bool()> right = [self, editing, editable] {
        return self && editable &&
               self->allows(editing ? DesktopFeatureAction::edit : DesktopFeatureAction::create);
    };
    const std::optional<QString> editId = editRow ? std::optional<QString>(editRow->issueId) : std::nullopt;
    DesktopCreateDialogRun<Controller> run;
    run.canCreate = right;
    // Only an av shell sets createController and release: the controller made here comes with a
    // form of its own, which must end with the dialog. Otherwise both stay unset.
    if (shell()->isAv()) {
        QPointer<QWidget> over(context);
        run.createController = [self, right, editId, over]() -> Controller * {
            return self ? self->avController<Controller>(right, editId, over) : nullptr;
        };
        run.release = &releaseAvWarehouseController;
    }
    // The controller type selects the dialog at compile time; editId is empty for a new
    // application.
    run.show = [editId](std::function<bool()> canSubmit, QWidget *over, Controller *controller) {
        if constexpr (std::is_same_v<Controller, DesktopWarehouseInController>) {
            return showDesktopWarehouseInDialog(std::move(canSubmit), over, controller, editId);
        } else {
            return showDesktopWarehouseOutDialog(std::move(canSubmit), over, controller, editId);
        }
    };
    run.context = context;
    // A dialog has no form tab to complete, so the list reload is asked for here with true.
    return runCreateDialog(dialogFlag(), std::move(run), [self] {
        if (self) {
            self->refreshAfterSave(true);
        }
    });
}

// Rereads what a save has changed. The list is reloaded only on request, with its tab open and the
// user allowed in; the stock pages are refreshed whatever reloadList says.
void DesktopMaterialIssuesShellFeature::refreshAfterSave(bool reloadList)
{
    const QString code = domainCode(materialIssueCode);
    if (reloadList && isLive() && shell()->formCompletion().isTabOpen(code) && access().enters(code)) {
        ignoringFailure(m_list->load());
    }
    // A saved application moves stock: the stock and ledger pages read again, where the user sees them.
    auto *inventory = isLive() ? shell()->feature<DesktopInventoryShellFeature>() : nullptr;
    if (inventory && access().enters(domainCode(DesktopInventoryShellFeature::inventoryCode))) {
        inventory->refreshInventoryWorkspaces();
    }
}

void DesktopMaterialIssuesShellFeature::completeSubmission(const QString &formTabId)
{
    // Whether the completion acts at all: only then has stock moved.
    const bool completes = isLive() && shell()->formCompletion().isTabOpen(formTabId);
    QPointer<Feature> self(this);
    // A resubmitted application changes its status in the list too.
    completeFormTab(formTabId, m_list, true);
    // completeFormTab was already given m_list, so false keeps the list from loading twice. self
    // is tested because the completion may have ended the feature.
    if (self && completes) {
        refreshAfterSave(false);
    }
}

// Asks whether to save despite the safety-stock rows. Yes counts only if the matching right, edit
// or create, holds both before the question and after the answer.
QCoro::Task<bool> Feature::confirmSafetyStock(QWidget *context, QList<MaterialStockPreviewItemVo> rows,
                                              bool editing)
{
    QPointer<Feature> self(this);
    const auto holds = [self, editing] {
        return self && self->allows(editing ? DesktopFeatureAction::edit : DesktopFeatureAction::create);
    };
    // Without the right the user is not asked at all.
    if (!holds()) {
        co_return false;
    }
    // A tab's form asks over the window it stands in.
    QCoro::Task<bool> asking =
        askDesktopSafetyStock(context ? context : QApplication::activeWindow(), std::move(rows));
    const bool answer = co_await std::move(asking);
    // With a yes but the right withdrawn or the feature destroyed in the meantime, holds gives
    // false and so does the result.
    co_return answer &&holds();
}
