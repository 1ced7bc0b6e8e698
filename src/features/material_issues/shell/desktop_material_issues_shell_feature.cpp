#include "features/material_issues/shell/desktop_material_issues_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/json_fields.h"
#include "core/net/api_operations.h"
#include "core/session/session_registry.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_feature_ranks.h"
#include "features/inventory/shell/desktop_inventory_shell_feature.h"
#include "features/material_issues/av_material_issue_form.h"
#include "features/material_issues/av_material_issue_repositories.h"
#include "features/material_issues/av_material_issue_sources.h"
#include "features/material_issues/desktop_material_issue_list_api.h"
#include "features/material_issues/desktop_material_issue_list_controller.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"
#include "features/material_issues/desktop_warehouse_in_controller.h"
#include "features/material_issues/desktop_warehouse_out_controller.h"
#include "features/material_issues/material_stock_preview_item_vo.h"
#include "features/material_issues/pages/desktop_material_issue_list_page.h"
#include "features/material_issues/pages/desktop_warehouse_dialogs.h"
#include "features/material_issues/pages/desktop_warehouse_pages.h"
#include "features/material_issues/warehouse_profile_loader.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "shell/forms/desktop_form_dialog_opener.h"
#include "shell/forms/desktop_form_feature_access.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/main/desktop_sidebar.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_navigation_entry.h"
#include "shell/navigation/desktop_workspace_controller.h"

#include <QtWidgets/QApplication>

#include <type_traits>

namespace {

const QString materialIssueAvCode = QStringLiteral("av_material_issue");
const QString materialIssueInboundCode = QStringLiteral("inbound");
const QString materialIssueOutboundCode = QStringLiteral("outbound");

DesktopMaterialIssuesShellFeature *materialIssuesOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopMaterialIssuesShellFeature>() : nullptr;
}

QWidget *createMaterialIssueListPage(const DesktopDestinationPageRequest &request)
{
    DesktopMaterialIssuesShellFeature *feature = materialIssuesOf(request);
    if (!feature) {
        return nullptr;
    }
    // The page is the widget its dialogs open over, so its openers are bound once it exists.
    auto *page = new DesktopMaterialIssueListPage(feature->listPageInputs(nullptr));
    page->setInputs(feature->listPageInputs(page));
    return page;
}

void refreshMaterialIssueListPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    DesktopMaterialIssuesShellFeature *feature = materialIssuesOf(request);
    if (auto *page = qobject_cast<DesktopMaterialIssueListPage *>(widget); page && feature) {
        page->setInputs(feature->listPageInputs(page));
    }
}

QWidget *createWarehouseOutPage(const DesktopDestinationPageRequest &request)
{
    DesktopMaterialIssuesShellFeature *feature = materialIssuesOf(request);
    return feature ? new DesktopWarehouseOutPage(feature->outboundPageOptions(request)) : nullptr;
}

QWidget *createWarehouseInPage(const DesktopDestinationPageRequest &request)
{
    DesktopMaterialIssuesShellFeature *feature = materialIssuesOf(request);
    return feature ? new DesktopWarehouseInPage(feature->inboundPageOptions(request)) : nullptr;
}

QCoro::Task<bool> refusedSafetyStock()
{
    co_return false;
}

// What one av form dialog or tab built: the form and the wrapper over its controller.
struct AvMaterialIssueFormParts
{
    std::shared_ptr<AvMaterialIssueForm> form;
    QPointer<DesktopWarehouseInController> inbound;
    QPointer<DesktopWarehouseOutController> outbound;

    void release()
    {
        // The wrapper disposes the form's controller; the form goes after it.
        for (DesktopWarehouseFormController *wrapper :
             {static_cast<DesktopWarehouseFormController *>(inbound.data()),
              static_cast<DesktopWarehouseFormController *>(outbound.data())}) {
            if (wrapper) {
                wrapper->dispose();
                wrapper->deleteLater();
            }
        }
        if (form) {
            form->dispose();
        }
        form.reset();
    }
};

// Keeps an av form alive as long as the wrapper a form tab owns: the page deletes the wrapper, which
// takes the form with it.
class AvMaterialIssueFormKeeper final : public QObject
{
public:
    AvMaterialIssueFormKeeper(std::shared_ptr<AvMaterialIssueForm> form, QObject *parent)
        : QObject(parent)
        , m_form(std::move(form))
    {}
    ~AvMaterialIssueFormKeeper() override { m_form->dispose(); }
    Q_DISABLE_COPY_MOVE(AvMaterialIssueFormKeeper)

private:
    std::shared_ptr<AvMaterialIssueForm> m_form;
};

} // namespace

DesktopMaterialIssuesShellFeature::DesktopMaterialIssuesShellFeature(DesktopShellState &state)
    : m_state(&state)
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
        m_inbound = new DesktopWarehouseInController(nullptr, nullptr, false, this);
        m_outbound = new DesktopWarehouseOutController(nullptr, nullptr, false, this);
        connect(m_inbound, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
        connect(m_outbound, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    }
    m_list = new DesktopMaterialIssueListController(repository, &QDateTime::currentDateTime, this);
    connect(m_list, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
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

    DesktopDestinationPageFactory list;
    list.create = &createMaterialIssueListPage;
    list.refresh = &refreshMaterialIssueListPage;
    list.padded = false;
    list.avCounterparts = {materialIssueAvCode};
    DesktopDestinationPages::registerPage(DesktopDestination::materialIssueList, std::move(list));

    // Each tab (new, edit of one application, resubmission) is a page of its own.
    DesktopDestinationPageFactory outbound;
    outbound.create = &createWarehouseOutPage;
    outbound.identity = &desktopFormTabId;
    outbound.padded = false;
    DesktopDestinationPages::registerPage(DesktopDestination::warehouseOutbound, std::move(outbound));
    DesktopDestinationPageFactory inbound;
    inbound.create = &createWarehouseInPage;
    inbound.identity = &desktopFormTabId;
    inbound.padded = false;
    DesktopDestinationPages::registerPage(DesktopDestination::warehouseInbound, std::move(inbound));
}

void DesktopMaterialIssuesShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    for (DesktopWarehouseFormController *controller :
         {static_cast<DesktopWarehouseFormController *>(m_inbound),
          static_cast<DesktopWarehouseFormController *>(m_outbound)}) {
        if (controller) {
            disconnect(controller, nullptr, m_state, nullptr);
            controller->dispose();
        }
    }
    disconnect(m_list, nullptr, m_state, nullptr);
    m_list->dispose();
    m_listContext->dispose();
}

bool DesktopMaterialIssuesShellFeature::isDialogOpen() const
{
    return m_dialog->isOpen();
}

DesktopFormFeatureAccess DesktopMaterialIssuesShellFeature::access() const
{
    QPointer<const DesktopMaterialIssuesShellFeature> self(this);
    return DesktopFormFeatureAccess(m_state, materialIssueCode, [self] { return !self || self->m_disposed; });
}

bool DesktopMaterialIssuesShellFeature::allows(int action) const
{
    return access().allows(DesktopFeatureAction(action));
}

DesktopFormTabRights DesktopMaterialIssuesShellFeature::formTabRights() const
{
    return access().formTabRights();
}

DesktopMaterialIssueListPageInputs DesktopMaterialIssuesShellFeature::listPageInputs(QWidget *anchor) const
{
    DesktopMaterialIssueListPageInputs inputs;
    inputs.controller = m_list;
    inputs.context = m_listContext;
    if (!m_state || m_disposed) {
        return inputs;
    }
    inputs.av = m_state->isAv();
    if (auto *approvals = m_state->feature<DesktopApprovalsShellFeature>()) {
        inputs.approvalDetail = approvals->approvalDetail();
    }
    const DesktopNavigationCatalog *navigation = m_state->navigation();
    inputs.approvalsVisible = !inputs.av || navigation->hasVisibleFeature(DesktopSidebar::waitingEntryId) ||
                              navigation->hasVisibleFeature(QStringLiteral("todo_apply"));
    inputs.mayDelete = allows(int(DesktopFeatureAction::delete_));
    inputs.mayExport = allows(int(DesktopFeatureAction::export_));
    if (m_avRepositories) {
        inputs.exporter = m_avRepositories->exporter();
    }
    QPointer<DesktopMaterialIssuesShellFeature> self(const_cast<DesktopMaterialIssuesShellFeature *>(this));
    QPointer<QWidget> over(anchor);
    if (allows(int(DesktopFeatureAction::create))) {
        inputs.create = [self, over] {
            if (self) {
                ignoringFailure(self->openCreate(false, over));
            }
        };
        inputs.createInbound = [self, over] {
            if (self) {
                ignoringFailure(self->openCreate(true, over));
            }
        };
    }
    if (allows(int(DesktopFeatureAction::edit))) {
        inputs.edit = [self, over](const DesktopMaterialIssueListRow &row) {
            if (self) {
                self->openEdit(row, over);
            }
        };
    }
    return inputs;
}

template <typename Options>
Options DesktopMaterialIssuesShellFeature::formOptions(const DesktopDestinationPageRequest &request) const
{
    Options options;
    QPointer<DesktopMaterialIssuesShellFeature> self(const_cast<DesktopMaterialIssuesShellFeature *>(this));
    const auto complete = [self](const QString &tabId) {
        if (self) {
            self->completeSubmission(tabId);
        }
    };
    if (!bindDesktopFormTab(options, request, formTabRights(), complete)) {
        return options;
    }
    if (!m_state->isAv()) {
        if (!options.resubmit && !options.editBusinessId) {
            if constexpr (std::is_same_v<Options, DesktopWarehouseInPageOptions>) {
                options.controller = m_inbound;
            } else {
                options.controller = m_outbound;
            }
        }
        return options;
    }
    // An av tab (a resubmission) works through a form of its own, which the page's wrapper keeps.
    using Controller = std::remove_pointer_t<decltype(options.controller)>;
    const bool editing = options.resubmit || options.editBusinessId;
    const std::optional<QString> editId =
        options.resubmit ? std::optional<QString>(options.resubmit->businessId()) : options.editBusinessId;
    std::function<bool()> canSubmit = options.canSubmit;
    QPointer<DesktopShellState> state = m_state;
    options.createController = [self, state, canSubmit, editing, editId]() -> Controller * {
        if (!self || !state) {
            return nullptr;
        }
        std::function<bool()> check = canSubmit ? canSubmit : [] { return false; };
        AvSafetyStockConfirmation confirm = [self, editing](QList<MaterialStockPreviewItemVo> rows) {
            return self ? self->confirmSafetyStock(nullptr, std::move(rows), editing) : refusedSafetyStock();
        };
        std::shared_ptr<AvMaterialIssueForm> form = AvMaterialIssueForm::create(
            editing ? std::function<bool()>([] { return false; }) : check,
            editing ? check : std::function<bool()>([] { return false; }),
            std::make_shared<ApiClientAvFormRequester>(state->client()), std::move(confirm),
            editing ? editId : std::nullopt, state->scope(), SessionRegistryHolder::instance());
        auto *wrapper = new Controller(&form->controller(), &form->user(), true);
        new AvMaterialIssueFormKeeper(std::move(form), wrapper);
        return wrapper;
    };
    return options;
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
    if (!m_state || m_disposed || !m_state->isCurrent()) {
        return;
    }
    if (m_state->isAv()) {
        ignoringFailure(openCreate(row.operationType == materialIssueInboundCode, context, row));
        return;
    }
    if (!allows(int(DesktopFeatureAction::edit))) {
        return;
    }
    const bool inbound = row.operationType == materialIssueInboundCode;
    m_state->openEditTab(
        DesktopNavigationEntry(editTabPrefix + row.issueId,
                               inbound ? QStringLiteral("编辑入库申请") : QStringLiteral("编辑出库申请"),
                               inbound ? DesktopDestination::warehouseInbound
                                       : DesktopDestination::warehouseOutbound),
        row.issueId);
}

QCoro::Task<bool>
DesktopMaterialIssuesShellFeature::openCreate(bool inbound, QWidget *context,
                                              std::optional<DesktopMaterialIssueListRow> editRow)
{
    if (!m_state || m_disposed || !m_state->isCurrent()) {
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
               self->allows(int(editing ? DesktopFeatureAction::edit : DesktopFeatureAction::create));
    };
    QPointer<QWidget> over(context);
    auto parts = std::make_shared<AvMaterialIssueFormParts>();
    DesktopFormDialogRequest request;
    request.isCurrent = [self] { return self && self->m_state && self->m_state->isCurrent(); };
    request.isAllowed = right;
    if (m_state->isAv()) {
        QPointer<DesktopShellState> state = m_state;
        request.prepare = [self, state, parts, inbound, editing, editId, right,
                           over]() -> std::function<void()> {
            if (!self || !state) {
                return {};
            }
            AvSafetyStockConfirmation confirm = [self, over,
                                                 editing](QList<MaterialStockPreviewItemVo> rows) {
                return self ? self->confirmSafetyStock(over, std::move(rows), editing) : refusedSafetyStock();
            };
            const std::function<bool()> none = [] { return false; };
            parts->form = AvMaterialIssueForm::create(
                editing ? none : right, editing ? right : none,
                std::make_shared<ApiClientAvFormRequester>(state->client()), std::move(confirm), editId,
                state->scope(), SessionRegistryHolder::instance());
            if (inbound) {
                parts->inbound =
                    new DesktopWarehouseInController(&parts->form->controller(), &parts->form->user(), true);
            } else {
                parts->outbound =
                    new DesktopWarehouseOutController(&parts->form->controller(), &parts->form->user(), true);
            }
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
    if (!m_state || m_disposed || !m_state->isCurrent()) {
        return;
    }
    const QString code = access().feature();
    if (m_state->formCompletion().isTabOpen(code) && access().enters(code)) {
        ignoringFailure(m_list->load());
    }
}

void DesktopMaterialIssuesShellFeature::refreshInventory()
{
    if (!m_state || m_disposed || !m_state->isCurrent()) {
        return;
    }
    // A saved application moves stock: the stock and ledger pages read again, where the user sees them.
    if (!access().enters(m_state->callbacks().domainFeature(DesktopInventoryShellFeature::inventoryCode))) {
        return;
    }
    if (auto *inventory = m_state->feature<DesktopInventoryShellFeature>()) {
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
    if (!m_state || m_disposed) {
        return;
    }
    QPointer<DesktopMaterialIssuesShellFeature> self(this);
    DesktopFormCompletionRow row{access().feature(), [self] {
                                     if (self && self->access().enters(self->access().feature())) {
                                         ignoringFailure(self->m_list->load());
                                     }
                                 }};
    // A resubmitted application changes its status in the list too.
    row.reloadsForResubmission = true;
    // Whether the completion acts at all: only then has stock moved.
    const bool completes = m_state->isCurrent() && m_state->formCompletion().isTabOpen(formTabId);
    completeDesktopFormSubmission(m_state->formCompletion(), formTabId, row);
    if (self && completes) {
        refreshInventory();
    }
}

QString DesktopMaterialIssuesShellFeature::safetyStockText(const QList<MaterialStockPreviewItemVo> &rows)
{
    QStringList lines;
    for (const MaterialStockPreviewItemVo &row : rows) {
        lines.append(row.materialName + QStringLiteral("：出库后库存 ") + defaultNumberText(row.afterStock) +
                     QStringLiteral("，安全库存 ") + defaultNumberText(row.safeStock));
    }
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<bool>
DesktopMaterialIssuesShellFeature::confirmSafetyStock(QWidget *context,
                                                      QList<MaterialStockPreviewItemVo> rows, bool editing)
{
    QPointer<DesktopMaterialIssuesShellFeature> self(this);
    const auto holds = [self, editing] {
        return self && self->allows(int(editing ? DesktopFeatureAction::edit : DesktopFeatureAction::create));
    };
    if (!holds()) {
        co_return false;
    }
    // A tab's form asks over the window it stands in.
    QCoro::Task<bool> asking =
        askSafetyStock(context ? context : QApplication::activeWindow(), std::move(rows));
    const bool answer = co_await std::move(asking);
    co_return answer &&holds();
}

QCoro::Task<bool> DesktopMaterialIssuesShellFeature::askSafetyStock(QWidget *context,
                                                                    QList<MaterialStockPreviewItemVo> rows)
{
    const QString text = safetyStockText(rows);
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder build = [text](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopModalDialog(QStringLiteral("低于安全库存，继续出库？"),
                                              DesktopModalPresentation::Confirmation);
        dialog->setObjectName(QStringLiteral("material-issue-safety-stock-dialog"));
        dialog->setMessage(text);
        dialog->setConfirmLabel(QStringLiteral("确认出库"));
        dialog->setTone(DesktopModalActionTone::Warning);
        dialog->setDialogWidth(480);
        dialog->answerRouteWithBool(route);
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(context, build);
    const std::optional<bool> answer = co_await std::move(shown);
    co_return answer.value_or(false);
}
