/*
 * Defines the stock and ledger list pages by filling a DesktopListPageDefinition, and carries the
 * two stock changes from the marked row to the caller's callbacks. The definition's lambdas look
 * up the page and the list's rows when they run, since either may not exist yet or may be gone.
 * Both pages export the ledger through one helper: the stock page unfiltered, the ledger page with
 * its applied query. A stock change is a coroutine that goes from row to dialog to action and
 * checks the page again after each wait. The stock page's constructor must end with rebuild(),
 * because its actions test for a finished page.
 */
#include "features/inventory/pages/desktop_inventory_page.h"

#include "core/errors.h"
#include "features/inventory/desktop_inventory_controller.h"
#include "features/inventory/desktop_inventory_export.h"
#include "features/inventory/desktop_inventory_filter.h"
#include "features/inventory/desktop_inventory_ledger.h"
#include "features/inventory/desktop_inventory_ledger_list_controller.h"
#include "features/inventory/desktop_inventory_page_columns.h"
#include "features/inventory/desktop_inventory_stock_actions.h"
#include "features/inventory/desktop_inventory_summary_list_controller.h"
#include "features/inventory/pages/desktop_inventory_ledger_detail.h"
#include "features/inventory/pages/desktop_inventory_stock_dialogs.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/style/desktop_palette.h"

#include <utility>

namespace {

using Option = DesktopListFilterSpec::Option;

// The filter an export reads: the ledger list's applied query.
DesktopInventoryFilter filterOfQuery(const InventoryLedgerQuery &query)
{
    DesktopInventoryFilter filter;
    filter.materialName = query.materialName;
    filter.operation = DesktopInventoryCodes::operationOf(query.operationType);
    filter.approvalStatus = DesktopInventoryCodes::approvalStatusOf(query.approveStatus);
    filter.beginTime = query.beginTime;
    filter.endTime = query.endTime;
    return filter;
}

// The ledger under the filter and sort, through the given exporter or one over the list's repository.
QCoro::Task<DesktopListExportOutcome>
runInventoryLedgerExport(std::shared_ptr<DesktopInventoryExport> exporter, DesktopInventoryFilter filter,
                         QString sortColumn, QString sortDirection, QPointer<DesktopListExportRun> run,
                         std::function<bool()> mayExport, DesktopSaveLocationChooser chooser)
{
    // The parameters are values, not references, because a coroutine's frame keeps them across its
    // waits, when the caller's locals are gone. The exporter is used here but not moved on, so it
    // stays alive in the frame until the export ends.
    DesktopListExportDefinition definition =
        exporter->definition(std::move(filter), std::move(sortColumn), std::move(sortDirection));
    co_return co_await runDesktopListExport(std::move(run), std::move(mayExport), std::move(definition),
                                            std::move(chooser));
}

// What an export reads: the repository of the list, and the filter and sort of the ledger.
struct InventoryExportRequest
{
    std::shared_ptr<InventoryRepository> repository;
    DesktopInventoryFilter filter;
    QString sortColumn;
    QString sortDirection;
};

// The export of both pages over a list's controller: through the given exporter (the av adapter's) or
// one over the list's repository; stopped once the list is gone.
template <typename Controller>
DesktopListPageDefinition::ExportRunner
inventoryExportRun(QPointer<Controller> controller, std::shared_ptr<DesktopInventoryExport> given,
                   std::function<InventoryExportRequest(const Controller &list)> request)
{
    return DesktopListPageDefinition::exportWith(
        controller, [given, request](Controller &list, QPointer<DesktopListExportRun> run,
                                     std::function<bool()> mayExport, DesktopSaveLocationChooser chooser) {
            // Asked when the export runs, so it sees the filter and sort of that moment, not those
            // from when the definition was built.
            InventoryExportRequest asked = request(list);
            std::shared_ptr<DesktopInventoryExport> exporter =
                given ? given : std::make_shared<DesktopInventoryExport>(asked.repository);
            return runInventoryLedgerExport(std::move(exporter), std::move(asked.filter), asked.sortColumn,
                                            asked.sortDirection, std::move(run), std::move(mayExport),
                                            std::move(chooser));
        });
}

// The rows of a list's page as the page shows them; none once the list is gone.
template <typename Controller, typename Shown, typename Root>
QList<Shown> inventoryRowsOf(const QPointer<Controller> &controller, Shown (*fromRoot)(const Root &root))
{
    // Shown and Root are deduced from the conversion passed in, so a call names just the
    // controller and fromRoot. The rows are converted afresh on each call, so no second copy has
    // to be kept in step with the controller.
    QList<Shown> rows;
    if (controller) {
        for (const Root &root : controller->rows()) {
            rows.append(fromRoot(root));
        }
    }
    return rows;
}

// What both pages share: the names and texts of a list of their own, no actions column, the page
// scrolling below 540 pixels, the ledger's export as "下载".
DesktopListPageDefinition inventoryListDefinition(const char *name, const char *refresh, const char *empty,
                                                  const char *loading)
{
    DesktopListPageDefinition definition;
    definition.name = QString::fromUtf8(name);
    definition.refreshLabel = QString::fromUtf8(refresh);
    definition.emptyLabel = QString::fromUtf8(empty);
    definition.loadingLabel = QString::fromUtf8(loading);
    definition.exportLabel = QStringLiteral("下载");
    definition.retryLabel = QStringLiteral("重试读取");
    definition.minimumBodyHeight = 540;
    definition.actionsColumn = DesktopListPageDefinition::ActionsColumn::none;
    definition.exportName = DesktopInventoryExport::listName();
    return definition;
}

// Turns a plain opener into the task that a tool-bar action's run must return. A QCoro task starts
// at once, so the form is opened during the call and nothing is left to wait for. An empty opener
// does nothing, which gives the callers a finished task to return when the page is gone.
QCoro::Task<void> openInventoryForm(std::function<void(std::optional<DesktopInventorySummary>)> open,
                                    std::optional<DesktopInventorySummary> row)
{
    if (open) {
        open(std::move(row));
    }
    co_return;
}

// The tool-bar button of a stock action.
DesktopListPageDefinition::ToolbarAction stockToolbarAction(const char *label, const char *name,
                                                            const char *icon, std::optional<QColor> tone)
{
    DesktopListPageDefinition::ToolbarAction action;
    action.label = QString::fromUtf8(label);
    action.objectName = QString::fromUtf8(name);
    action.icon = QString::fromUtf8(icon);
    action.filled = true;
    action.tone = tone;
    return action;
}

} // namespace

// ---- the stock page ----

QPointer<DesktopInventoryStockPage> DesktopInventoryStockPage::pageOf(const Bound &binding)
{
    // None until the page is built: its actions are offered once it is.
    return qobject_cast<DesktopInventoryStockPage *>(binding->page.data());
}

// The stock actions read binding->inputs when they are called, not here. The list controller, the
// exporter and the inventory controller are taken once and stay those of this definition.
DesktopListPageDefinition DesktopInventoryStockPage::definitionOf(const Bound &binding)
{
    const DesktopInventoryStockPageInputs &inputs = binding->inputs;
    QPointer<DesktopInventorySummaryListController> controller = inputs.controller;
    DesktopListPageDefinition definition =
        inventoryListDefinition("inventory-stock", "刷新库存数据", "暂无已加载库存余量", "加载库存余量");
    definition.filterToggle = false;
    definition.columnSettings = false;
    definition.columnWidthPrefix = QStringLiteral("stockWidth.");
    definition.rowTap = DesktopListPageDefinition::RowTap::toggleHighlight;
    // materialId is the row's key: currentRow() gives it back for the marked row and
    // selectedSummary() looks the summary up with it, so both must go on using the same field.
    DesktopInventoryPageColumns::stock().define(
        definition, [controller] { return inventoryRowsOf(controller, &DesktopInventorySummary::fromRoot); },
        &DesktopInventorySummary::materialId,
        [](const DesktopInventorySummary &row) {
            return DesktopInventoryPageColumns::materialNameOf(row.materialName);
        });

    // The summary is loaded and not failed.
    const auto loaded = [controller] {
        return controller && !controller->isLoading() && !controller->error();
    };
    DesktopListPageDefinition::ToolbarAction entry =
        stockToolbarAction("库存录入", "inventory-stock-entry", "add", std::nullopt);
    entry.enabled = [binding, loaded] { return loaded() && pageOf(binding) && binding->inputs.onEntry; };
    entry.run = [binding] {
        // Looked up again at the press, as the page may have gone since the button was enabled.
        // Both branches must give a task, so the fallback passes an empty opener, which does
        // nothing.
        QPointer<DesktopInventoryStockPage> page = pageOf(binding);
        return page ? openInventoryForm(page->inputs().onEntry, page->selectedSummary())
                    : openInventoryForm({}, std::nullopt);
    };
    DesktopListPageDefinition::ToolbarAction consume =
        stockToolbarAction("库存消耗", "inventory-stock-consume", "remove", DesktopPalette::warning);
    consume.enabled = [binding, loaded] { return loaded() && pageOf(binding) && binding->inputs.onConsume; };
    consume.run = [binding] {
        QPointer<DesktopInventoryStockPage> page = pageOf(binding);
        return page ? openInventoryForm(page->inputs().onConsume, page->selectedSummary())
                    : openInventoryForm({}, std::nullopt);
    };
    DesktopListPageDefinition::ToolbarAction adjust =
        stockToolbarAction("修改库存", "inventory-stock-adjust", "tune", std::nullopt);
    // Whether the shell offers the action goes into allowed, whether a fitting row is marked goes
    // into enabled. Entry and consumption put both the page and the callback into enabled and need
    // no marked row.
    adjust.allowed = [binding] { return pageOf(binding) && binding->inputs.onAdjustStock; };
    // The loaded test is not used here: selectedSummary() already gives none unless the controller
    // finds the marked row.
    adjust.enabled = [binding] { return pageOf(binding) && pageOf(binding)->selectedSummary(); };
    adjust.run = [binding] { return runAdjust(pageOf(binding)); };
    DesktopListPageDefinition::ToolbarAction clear =
        stockToolbarAction("清零库存", "inventory-stock-clear", "delete_outline", std::nullopt);
    clear.allowed = [binding] { return pageOf(binding) && binding->inputs.onClearStock; };
    clear.enabled = [binding] {
        const QPointer<DesktopInventoryStockPage> page = pageOf(binding);
        const std::optional<DesktopInventorySummary> row = page ? page->selectedSummary() : std::nullopt;
        // Asked again in runClear(), because clearSelected() gets there without passing this
        // button.
        return row && DesktopInventoryStockActions::canClear(*row);
    };
    clear.run = [binding] { return runClear(pageOf(binding)); };
    definition.toolbarActions = {entry, consume, adjust, clear};

    // Guarded, as the lambda below may run after the inventory controller has gone; the export
    // then gets two empty strings as its sort.
    QPointer<DesktopInventoryController> inventory = inputs.inventory;
    // The stock page exports the whole ledger, narrowed by no filter, in the ledger's sort.
    definition.runExport = inventoryExportRun<DesktopInventorySummaryListController>(
        controller, inputs.exporter, [inventory](const DesktopInventorySummaryListController &list) {
            return InventoryExportRequest{list.repository(), DesktopInventoryFilter{},
                                          inventory ? inventory->sortColumn() : QString(),
                                          inventory ? inventory->sortDirection() : QString()};
        });
    return definition;
}

// While the base constructor runs, the object is not yet a DesktopInventoryStockPage, so the
// qobject_cast in pageOf() gives null and the four stock actions all test as off. The rebuild()
// must therefore stay in this body, where the cast can succeed; moved into the base's setup it
// would find the same null page again.
DesktopInventoryStockPage::DesktopInventoryStockPage(DesktopInventoryStockPageInputs inputs, QWidget *parent)
    : DesktopInventoryStockPageBase(
          // A new set of inputs changes only the actions, which the page shows again itself.
          Unit{.define = &definitionOf,
               .adopt = [](DesktopInventoryStockPageBase &, const DesktopInventoryStockPageInputs &) {}},
          std::move(inputs), parent)
{
    // The page's own actions are offered now that it exists.
    rebuild();
}

DesktopInventoryStockPage::~DesktopInventoryStockPage() = default;

// Resolves the mark against the controller at each call instead of keeping a row. The result is
// none without a mark, without a controller, or when the controller finds no row with that id. It
// is a value of its own, so a caller can hold it across a reload.
std::optional<DesktopInventorySummary> DesktopInventoryStockPage::selectedSummary() const
{
    const std::optional<QString> id = currentRow();
    if (!id || !m_controller) {
        return std::nullopt;
    }
    const std::optional<InventorySummaryVo> row = m_controller->rowWithId(*id);
    return row ? std::optional(DesktopInventorySummary::fromRoot(*row)) : std::nullopt;
}

QCoro::Task<void> DesktopInventoryStockPage::adjustSelected()
{
    return runAdjust(this);
}

QCoro::Task<void> DesktopInventoryStockPage::clearSelected()
{
    return runClear(this);
}

// Static, with a guarded pointer in place of this, because the page may be destroyed while the
// dialog or the action is awaited. After each co_await, self must be tested again before it is
// used.
QCoro::Task<void> DesktopInventoryStockPage::runAdjust(QPointer<DesktopInventoryStockPage> self)
{
    if (!self) {
        co_return;
    }
    // Held for the whole run: the dialog and the change speak of this row even if the list reloads
    // or the mark moves meanwhile.
    const std::optional<DesktopInventorySummary> row = self->selectedSummary();
    if (!row || !self->inputs().onAdjustStock) {
        co_return;
    }
    const std::optional<Decimal> target = co_await showDesktopInventoryAdjustDialog(self, *row);
    // Ends without a call when the page is gone, the dialog gave no target, or the target would
    // leave the stock as it is.
    if (!self || !target || !DesktopInventoryStockActions::changesStock(*row, *target)) {
        co_return;
    }
    // Read again because the inputs may have changed while the dialog was open. The local copy
    // also keeps the callback callable if they change during the action.
    const auto adjust = self->inputs().onAdjustStock;
    if (!adjust) {
        co_return;
    }
    const DesktopInventorySummary chosen = *row;
    const Decimal value = *target;
    // Built as a named variable outside the co_await expression, since GCC 12 destroys a capturing
    // lambda written inside one twice. It captures plain values, so it depends on neither the page
    // nor the optionals above.
    std::function<QCoro::Task<void>()> action = [adjust, chosen, value] { return adjust(chosen, value); };
    const std::optional<QString> failure =
        co_await DesktopInventoryStockActions::run(std::move(action), self->inputs().inventory);
    if (self && failure) {
        DesktopToast::showError(self, *failure);
    }
}

// Follows the same steps as runAdjust(), with the row's test moved to the front: there is no
// entered value to judge afterwards, so canClear() decides before the question is asked. A
// dismissed question counts as a refusal and leaves the stock alone.
QCoro::Task<void> DesktopInventoryStockPage::runClear(QPointer<DesktopInventoryStockPage> self)
{
    if (!self) {
        co_return;
    }
    const std::optional<DesktopInventorySummary> row = self->selectedSummary();
    if (!row || !DesktopInventoryStockActions::canClear(*row) || !self->inputs().onClearStock) {
        co_return;
    }
    const bool confirmed = co_await showDesktopInventoryClearDialog(self, *row);
    if (!self || !confirmed) {
        co_return;
    }
    const auto clear = self->inputs().onClearStock;
    if (!clear) {
        co_return;
    }
    const DesktopInventorySummary chosen = *row;
    std::function<QCoro::Task<void>()> action = [clear, chosen] { return clear(chosen); };
    const std::optional<QString> failure =
        co_await DesktopInventoryStockActions::run(std::move(action), self->inputs().inventory);
    if (self && failure) {
        DesktopToast::showError(self, *failure);
    }
}

// ---- the ledger page ----

DesktopListPageDefinition DesktopInventoryLedgerPage::definitionOf(const Bound &binding)
{
    const DesktopInventoryLedgerPageInputs &inputs = binding->inputs;
    QPointer<DesktopInventoryLedgerListController> controller = inputs.controller;
    DesktopListPageDefinition definition = inventoryListDefinition(
        "inventory-ledger", "刷新库存流水", "当前筛选条件下暂无库存流水", "加载库存流水");
    definition.listTitle = QStringLiteral("库存流水");
    definition.toolbar = DesktopListPageDefinition::Toolbar::aboveTableTitled;
    definition.kept.filtersShown = true;
    // Must equal the key of the material text filter below, since it names that filter for the
    // find shortcut.
    definition.findTextKey = QStringLiteral("materialName");
    definition.columnChoiceKey = QStringLiteral("ledgerColumns");
    // Differs from the stock page's prefix, so the width keys of the two lists cannot coincide.
    definition.columnWidthPrefix = QStringLiteral("ledgerWidth.");
    definition.noColumnsValue = QStringLiteral("none");
    definition.noColumnsText = QStringLiteral("请在列设置中选择显示列");
    definition.rowTap = DesktopListPageDefinition::RowTap::highlight;
    // A reopened tab without a sort reads the newest movements first.
    definition.restoring = [](QMap<QString, QString> &, QString &sortColumn, QString &sortDirection) {
        // One missing half replaces both: materialName with an empty direction comes back as
        // createTime descending, not as materialName with a borrowed direction.
        if (sortColumn.isEmpty() || sortDirection.isEmpty()) {
            sortColumn = QStringLiteral("createTime");
            sortDirection = QStringLiteral("descending");
        }
    };

    DesktopListFilterSpec &filters = definition.filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("库存流水时间");
    scope.customLabel = QStringLiteral("自定义范围");
    scope.objectName = QStringLiteral("inventory-ledger-time-filter");
    scope.focusKey = QStringLiteral("inventory-ledger-time");
    scope.labelWidth = 96;
    scope.startsAtCurrentYear = true;
    filters.timeScope = scope;
    DesktopListFilterSpec::Text material;
    material.key = QStringLiteral("materialName");
    material.label = QStringLiteral("物料名称");
    material.objectName = QStringLiteral("inventory-ledger-material-filter");
    material.focusKey = QStringLiteral("inventory-ledger-material");
    material.hint = QStringLiteral("请输入物料名称");
    filters.texts = {material};
    QList<Option> operations;
    // The options come from DesktopInventoryCodes, which filterOfQuery() also translates with, so
    // an operation added to its list appears here without a change.
    for (const DesktopInventoryOperation operation : DesktopInventoryCodes::operations()) {
        operations.append({DesktopInventoryCodes::value(operation), DesktopInventoryCodes::label(operation)});
    }
    QList<Option> statuses;
    for (const DesktopInventoryApprovalStatus status : DesktopInventoryCodes::approvalStatuses()) {
        statuses.append({DesktopInventoryCodes::value(status), DesktopInventoryCodes::label(status)});
    }
    // Mind the two spellings: the filter's key is approvalStatus, while the query field that
    // filterOfQuery() reads is approveStatus. The operation uses operationType in both places.
    filters.selects = {
        DesktopListFilterSpec::Select::of(QStringLiteral("operationType"), QStringLiteral("操作类型"),
                                          QStringLiteral("inventory-ledger-operation-filter"), operations),
        DesktopListFilterSpec::Select::of(QStringLiteral("approvalStatus"), QStringLiteral("审批状态"),
                                          QStringLiteral("inventory-ledger-approval-filter"), statuses),
    };

    // A material can have many movements, so its name alone would not tell two rows apart; the
    // row's text joins name, operation and time with full-width commas.
    DesktopInventoryPageColumns::ledger().define(
        definition, [controller] { return inventoryRowsOf(controller, &DesktopInventoryLedger::fromRoot); },
        &DesktopInventoryLedger::id,
        [](const DesktopInventoryLedger &row) {
            return DesktopInventoryPageColumns::materialNameOf(row.materialName) + QStringLiteral("，") +
                   row.operationLabel + QStringLiteral("，") + row.createTime;
        });
    definition.detail =
        desktopInventoryLedgerDetailDefinition(controller, inputs.approvalDetail, inputs.allowsComments);

    // The ledger as applied: its filter and its sort.
    definition.runExport = inventoryExportRun<DesktopInventoryLedgerListController>(
        controller, inputs.exporter, [](const DesktopInventoryLedgerListController &list) {
            // isAsc holds the direction as text, not a flag, and is passed on as the sort
            // direction. The query is the applied one, so text still being typed into a filter
            // does not narrow the export.
            const InventoryLedgerQuery &query = list.query();
            return InventoryExportRequest{list.repository(), filterOfQuery(query), query.orderByColumn,
                                          query.isAsc};
        });
    return definition;
}

// Needs no rebuild() in its body, unlike the stock page: its definition works from the inputs and
// the list controller and never asks for the page itself.
DesktopInventoryLedgerPage::DesktopInventoryLedgerPage(DesktopInventoryLedgerPageInputs inputs,
                                                       QWidget *parent)
    : DesktopListPageOf(Unit{.define = &definitionOf,
                             .built =
                                 [](DesktopListPageOf &page) {
                                     page.watch(page.inputs().approvalDetail);
                                     // A ledger never read before reads the newest movements first; the
                                     // first load starts after the frame.
                                     DesktopInventoryLedgerListController *ledger = page.inputs().controller;
                                     // Equality with a default query picks out a list that has not
                                     // been set up yet; one that already carries a filter or a
                                     // sort keeps it. The sort set here is the same as the one in
                                     // definition.restoring, so change the two together.
                                     if (ledger && ledger->query() == InventoryLedgerQuery{}) {
                                         ledger->applyQueryWithoutReload(ledger->query().withOrderBy(
                                             QStringLiteral("createTime"), QStringLiteral("descending")));
                                     }
                                 },
                             // A new set of inputs changes only the actions, which the page shows itself.
                             .adopt = [](DesktopListPageOf &, const DesktopInventoryLedgerPageInputs &) {}},
                        std::move(inputs), parent)
{}

DesktopInventoryLedgerPage::~DesktopInventoryLedgerPage() = default;
