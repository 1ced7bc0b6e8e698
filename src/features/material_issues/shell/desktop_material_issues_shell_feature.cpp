#include "features/material_issues/shell/desktop_material_issues_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_operations.h"
#include "core/session/session_registry.h"
#include "core/workspace/desktop_workspace_context_controller.h"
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
#include "shell/forms/desktop_form_dialog_opener.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_entry.h"

#include <QtWidgets/QApplication>

#include <type_traits>

namespace {

const QString materialIssueAvCode = QStringLiteral("av_material_issue");
const QString materialIssueInboundCode = QStringLiteral("inbound");
const QString materialIssueOutboundCode = QStringLiteral("outbound");

QCoro::Task<bool> refusedSafetyStock()
{
    co_return false;
}

} // namespace

DesktopMaterialIssuesShellFeature::DesktopMaterialIssuesShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, materialIssueCode)
    , m_dialog(std::make_shared<DesktopFormDialogFlag>())
{
    std::shared_ptr<DesktopMaterialIssueListRepository> repository;
    if (state.isAv()) {
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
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
        m_inbound = watched(new DesktopWarehouseInController(nullptr, nullptr, false, this));
        m_outbound = watched(new DesktopWarehouseOutController(nullptr, nullptr, false, this));
    }
    m_list = watched(new DesktopMaterialIssueListController(repository, &QDateTime::currentDateTime, this));
    m_listContext = new DesktopWorkspaceContextController(this);
}

DesktopMaterialIssuesShellFeature::~DesktopMaterialIssuesShellFeature()
{
    dispose();
}

void DesktopMaterialIssuesShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopMaterialIssuesShellFeature>(
        QStringLiteral("material_issues"), DesktopFeatureRanks::materialIssues.creation,
        DesktopFeatureRanks::materialIssues.release);

    using Feature = DesktopMaterialIssuesShellFeature;
    registerDesktopListPage<Feature, DesktopMaterialIssueListPage, &Feature::listPageInputs>(
        DesktopDestination::materialIssueList, {materialIssueAvCode});
    registerDesktopFormPage<Feature, DesktopWarehouseOutPage, &Feature::outboundPageOptions>(
        DesktopDestination::warehouseOutbound);
    registerDesktopFormPage<Feature, DesktopWarehouseInPage, &Feature::inboundPageOptions>(
        DesktopDestination::warehouseInbound);
}

void DesktopMaterialIssuesShellFeature::dispose()
{
    if (!release()) {
        return;
    }
    // Only a factory shell shares form controllers.
    if (m_inbound) {
        m_inbound->dispose();
        m_outbound->dispose();
    }
    m_list->dispose();
    m_listContext->dispose();
}

bool DesktopMaterialIssuesShellFeature::isDialogOpen() const
{
    return m_dialog->isOpen();
}

DesktopMaterialIssueListPageInputs DesktopMaterialIssuesShellFeature::listPageInputs(QWidget *anchor) const
{
    using Self = DesktopMaterialIssuesShellFeature;
    DesktopMaterialIssueListPageInputs inputs;
    if (!fillListInputs<Self>(
            inputs, m_list, m_listContext, anchor,
            [](Self &self, QWidget *over) { ignoringFailure(self.openCreate(false, over)); },
            [](Self &self, const DesktopMaterialIssueListRow &row, QWidget *over) {
                self.openEdit(row, over);
            })) {
        return inputs;
    }
    DesktopShellState &state = *shell();
    inputs.av = state.isAv();
    DesktopApprovalsShellFeature::fillListInputs(inputs, state);
    inputs.approvalsVisible = !inputs.av || DesktopApprovalsShellFeature::tasksVisible(state);
    if (m_avRepositories) {
        inputs.exporter = m_avRepositories->exporter();
    }
    if (inputs.create) {
        QPointer<Self> self(const_cast<Self *>(this));
        QPointer<QWidget> over(anchor);
        inputs.createInbound = [self, over] {
            if (self) {
                ignoringFailure(self->openCreate(true, over));
            }
        };
    }
    return inputs;
}

template <typename Options>
Options DesktopMaterialIssuesShellFeature::formOptions(const DesktopDestinationPageRequest &request) const
{
    Options options;
    if (!bindFormTab<DesktopMaterialIssuesShellFeature>(
            options, request, [](auto &self, const QString &tabId) { self.completeSubmission(tabId); })) {
        return options;
    }
    QPointer<DesktopMaterialIssuesShellFeature> self(const_cast<DesktopMaterialIssuesShellFeature *>(this));
    if (!shell()->isAv()) {
        if (!options.resubmit && !options.editBusinessId) {
            if constexpr (std::is_same_v<Options, DesktopWarehouseInPageOptions>) {
                options.controller = m_inbound;
            } else {
                options.controller = m_outbound;
            }
        }
        return options;
    }
    // An av tab (a resubmission) works through a form of its own, which the page's controller keeps.
    using Controller = std::remove_pointer_t<decltype(options.controller)>;
    const bool editing = options.resubmit || options.editBusinessId;
    const std::optional<QString> editId =
        options.resubmit ? std::optional<QString>(options.resubmit->businessId()) : options.editBusinessId;
    std::function<bool()> check = options.canSubmit ? options.canSubmit : [] { return false; };
    options.createController = [self, check, editing, editId]() -> Controller * {
        if (!self || !self->shell()) {
            return nullptr;
        }
        std::shared_ptr<AvMaterialIssueForm> form = self->createAvForm(check, editing, editId, nullptr);
        if constexpr (std::is_same_v<Controller, DesktopWarehouseInController>) {
            return avWarehouseInTabController(std::move(form));
        } else {
            return avWarehouseOutTabController(std::move(form));
        }
    };
    return options;
}

std::shared_ptr<AvMaterialIssueForm>
DesktopMaterialIssuesShellFeature::createAvForm(std::function<bool()> right, bool editing,
                                                std::optional<QString> editId, QPointer<QWidget> over)
{
    QPointer<DesktopMaterialIssuesShellFeature> self(this);
    AvSafetyStockConfirmation confirm = [self, over, editing](QList<MaterialStockPreviewItemVo> rows) {
        return self ? self->confirmSafetyStock(over, std::move(rows), editing) : refusedSafetyStock();
    };
    const std::function<bool()> none = [] { return false; };
    return AvMaterialIssueForm::create(editing ? none : right, editing ? right : none,
                                       std::make_shared<ApiClientAvFormRequester>(shell()->client()),
                                       std::move(confirm), editing ? editId : std::nullopt, shell()->scope(),
                                       SessionRegistryHolder::instance());
}

DesktopWarehouseOutPageOptions
DesktopMaterialIssuesShellFeature::outboundPageOptions(const DesktopDestinationPageRequest &request) const
{
    return formOptions<DesktopWarehouseOutPageOptions>(request);
}

DesktopWarehouseInPageOptions
DesktopMaterialIssuesShellFeature::inboundPageOptions(const DesktopDestinationPageRequest &request) const
{
    return formOptions<DesktopWarehouseInPageOptions>(request);
}

void DesktopMaterialIssuesShellFeature::openEdit(const DesktopMaterialIssueListRow &row, QWidget *context)
{
    if (!isLive()) {
        return;
    }
    const bool inbound = row.operationType == materialIssueInboundCode;
    if (shell()->isAv()) {
        ignoringFailure(openCreate(inbound, context, row));
        return;
    }
    openEditTab(editTabPrefix + row.issueId,
                inbound ? QStringLiteral("编辑入库申请") : QStringLiteral("编辑出库申请"),
                inbound ? DesktopDestination::warehouseInbound : DesktopDestination::warehouseOutbound,
                row.issueId, materialIssueCode);
}

QCoro::Task<bool>
DesktopMaterialIssuesShellFeature::openCreate(bool inbound, QWidget *context,
                                              std::optional<DesktopMaterialIssueListRow> editRow)
{
    if (!isLive()) {
        co_return false;
    }
    QPointer<DesktopMaterialIssuesShellFeature> self(this);
    const std::optional<QString> editId = editRow ? std::optional<QString>(editRow->issueId) : std::nullopt;
    const bool editing = editRow.has_value();
    const bool editable = !editRow || ((editRow->operationType == materialIssueInboundCode ||
                                        editRow->operationType == materialIssueOutboundCode) &&
                                       editRow->canMutate());
    const std::function<bool()> right = [self, editing, editable] {
        return self && editable &&
               self->allows(editing ? DesktopFeatureAction::edit : DesktopFeatureAction::create);
    };
    QPointer<QWidget> over(context);
    auto parts = std::make_shared<AvWarehouseDialogForm>();
    DesktopFormDialogRequest request;
    request.isCurrent = currentCheck();
    request.isAllowed = right;
    if (shell()->isAv()) {
        request.prepare = [self, parts, inbound, editing, editId, right, over]() -> std::function<void()> {
            if (!self || !self->shell()) {
                return {};
            }
            parts->wrap(self->createAvForm(right, editing, editId, over), inbound);
            return [parts] { parts->release(); };
        };
    }
    request.show = [parts, inbound, over, right, editId]() -> QCoro::Task<bool> {
        if (inbound) {
            return showDesktopWarehouseInDialog(right, over, parts->inbound, editId);
        }
        return showDesktopWarehouseOutDialog(right, over, parts->outbound, editId);
    };
    request.onSaved = [self] {
        if (self) {
            self->refreshAuthorizedWorkspaces();
        }
    };
    co_return co_await openDesktopFormDialog(m_dialog, std::move(request));
}

void DesktopMaterialIssuesShellFeature::refreshPages()
{
    const QString code = domainCode(materialIssueCode);
    if (isLive() && shell()->formCompletion().isTabOpen(code) && access().enters(code)) {
        ignoringFailure(m_list->load());
    }
}

void DesktopMaterialIssuesShellFeature::refreshInventory()
{
    // A saved application moves stock: the stock and ledger pages read again, where the user sees them.
    if (!isLive() || !access().enters(domainCode(DesktopInventoryShellFeature::inventoryCode))) {
        return;
    }
    if (auto *inventory = shell()->feature<DesktopInventoryShellFeature>()) {
        inventory->refreshInventoryWorkspaces();
    }
}

void DesktopMaterialIssuesShellFeature::refreshAuthorizedWorkspaces()
{
    refreshPages();
    refreshInventory();
}

void DesktopMaterialIssuesShellFeature::completeSubmission(const QString &formTabId)
{
    // Whether the completion acts at all: only then has stock moved.
    const bool completes = isLive() && shell()->formCompletion().isTabOpen(formTabId);
    QPointer<DesktopMaterialIssuesShellFeature> self(this);
    // A resubmitted application changes its status in the list too.
    completeFormTab(formTabId, m_list, true);
    if (self && completes) {
        refreshInventory();
    }
}

QCoro::Task<bool>
DesktopMaterialIssuesShellFeature::confirmSafetyStock(QWidget *context,
                                                      QList<MaterialStockPreviewItemVo> rows, bool editing)
{
    QPointer<DesktopMaterialIssuesShellFeature> self(this);
    const auto holds = [self, editing] {
        return self && self->allows(editing ? DesktopFeatureAction::edit : DesktopFeatureAction::create);
    };
    if (!holds()) {
        co_return false;
    }
    // A tab's form asks over the window it stands in.
    QCoro::Task<bool> asking =
        askDesktopSafetyStock(context ? context : QApplication::activeWindow(), std::move(rows));
    const bool answer = co_await std::move(asking);
    co_return answer &&holds();
}
