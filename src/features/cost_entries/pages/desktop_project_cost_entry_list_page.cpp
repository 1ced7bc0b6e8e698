/*
 * Supplies what is particular to cost entries to a shared list page, which runs the page itself.
 * The constructor hands the base a unit of callbacks and the admitted inputs; the definition
 * callback then sets up filters, columns, detail, delete and export for the layout the read policy
 * selects. The hooks run later, so they reach current data through a guarded controller pointer or
 * the page's binding. Later inputs pass the same admission as the first, with the layout held at
 * the one already in use.
 */
#include "features/cost_entries/pages/desktop_project_cost_entry_list_page.h"

#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/cost_entries/desktop_project_cost_entry_list_columns.h"
#include "features/cost_entries/desktop_project_cost_entry_list_controller.h"
#include "features/cost_entries/pages/desktop_project_cost_entry_detail_content.h"
#include "features/cost_entries/pages/desktop_project_cost_entry_list_summary.h"
#include "features/project_management/desktop_project_management_read_policy.h"

namespace {

namespace Columns = DesktopProjectCostEntryListColumns;
using Controller = DesktopProjectCostEntryListController;
using Row = DesktopProjectCostEntryListRow;
using Option = DesktopListFilterSpec::Option;

const QString businessKey = QStringLiteral("project_cost_entry");
// These two keys name the filters and also read their drafts in the hooks below, so both uses must
// stay the same text.
const QString entryTypeKey = QStringLiteral("entryType");
const QString costTypeKey = QStringLiteral("costType");

// Compares addresses, not contents: a null policy, or one that is not the av constant itself,
// gives the factory layout.
bool avLayoutOf(const DesktopProjectCostEntryListPageInputs &inputs)
{
    return inputs.readPolicy == &DesktopProjectManagementReadPolicy::av();
}

// Gives a policy to refer to even when the inputs hold a null one, since that case has already
// become the factory layout.
const DesktopProjectManagementReadPolicy &policyOf(bool avLayout)
{
    return avLayout ? DesktopProjectManagementReadPolicy::av()
                    : DesktopProjectManagementReadPolicy::factory();
}

DesktopListFilterSpec filtersOf(const DesktopProjectCostEntryListPageInputs &inputs, bool avLayout)
{
    // The hooks below copy this guarded pointer. It turns null when the controller is destroyed,
    // so their tests hold however late they run.
    QPointer<Controller> controller = inputs.controller;
    DesktopListFilterSpec filters;
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::withDrafts;
    filters.resetTo = DesktopListFilterSpec::ResetTo::openingRange;
    // Each layout sets one kind of date control, a time scope or a date range. Both carry the same
    // object name and focus key, so finding the control or restoring focus does not depend on the
    // layout.
    if (avLayout) {
        DesktopListFilterSpec::TimeScope scope;
        scope.label = QStringLiteral("发生日期");
        scope.customLabel = QStringLiteral("自定义范围");
        scope.objectName = QStringLiteral("cost-entry-date-filter");
        scope.focusKey = DesktopProjectCostEntryListPage::dateFocusKey;
        scope.keepsMode = false;
        filters.timeScope = scope;
    } else {
        filters.title = QStringLiteral("筛选条件");
        filters.searchLabel = QStringLiteral("查询");
        filters.resetLabel = QStringLiteral("重置筛选");
        DesktopListFilterSpec::DateRange range;
        range.objectName = QStringLiteral("cost-entry-date-filter");
        range.focusKey = DesktopProjectCostEntryListPage::dateFocusKey;
        range.emptyText = QStringLiteral("发生日期：全部");
        range.clearTooltip = QStringLiteral("清除发生日期");
        range.helpText = QStringLiteral("选择发生日期范围");
        range.firstDate = QDate(2000, 1, 1);
        range.lastDate = QDate(2100, 12, 31);
        filters.dateRange = range;
    }

    DesktopListFilterSpec::Text project;
    project.key = QStringLiteral("projectName");
    project.label = QStringLiteral("项目名称");
    project.objectName = QStringLiteral("cost-entry-project-filter");
    project.focusKey = DesktopProjectCostEntryListPage::projectFocusKey;
    project.inputWidth = 200;
    project.hint = QStringLiteral("请输入项目名称");
    DesktopListFilterSpec::Text payee;
    payee.key = QStringLiteral("payeeName");
    payee.label = avLayout ? QStringLiteral("收款人") : QStringLiteral("收款人或供应商");
    payee.objectName = QStringLiteral("cost-entry-payee-filter");
    payee.focusKey = DesktopProjectCostEntryListPage::payeeFocusKey;
    payee.inputWidth = 200;
    payee.labelWidth = avLayout ? 68 : 110;
    payee.hint = QStringLiteral("请输入收款人或供应商");
    filters.texts = {project, payee};

    DesktopListFilterSpec::Select entryType;
    entryType.key = entryTypeKey;
    entryType.label = QStringLiteral("录入类型");
    entryType.objectName = QStringLiteral("cost-entry-entry-type-filter");
    entryType.options = {{QStringLiteral("project_payment"), QStringLiteral("项目付款")},
                         {QStringLiteral("admin_payment"), QStringLiteral("综合付款")}};
    entryType.inputWidth = 140;
    // A cost type of the other side no longer fits the new entry type.
    entryType.changed = [controller](DesktopListPage &page, const QString &value) {
        // Keeps the drafted cost type if the new entry type still offers it and clears it
        // otherwise. With "7" drafted, new options 5 and 7 return at the match, while options 3
        // and 5 run the loop out and leave an empty draft. With nothing drafted, or no controller
        // to ask, the draft is left alone.
        const QString chosen = page.selectDraft(costTypeKey);
        if (chosen.isEmpty() || !controller) {
            return;
        }
        for (const CostEntryTypeOption &option :
             Columns::availableCostTypes(controller->costTypeOptions(), value)) {
            if (option.id == chosen) {
                return;
            }
        }
        page.setSelectDraft(costTypeKey, QString());
    };

    DesktopListFilterSpec::Select costType;
    costType.key = costTypeKey;
    costType.label = QStringLiteral("成本类型");
    costType.objectName = QStringLiteral("cost-entry-cost-type-filter");
    costType.inputWidth = 160;
    // Reads the entry type from the drafts at each call, so the offered cost types follow a choice
    // that has not been searched yet. Without a controller the list is empty.
    costType.draftOptions = [controller](const DesktopListPage &page) {
        QList<Option> options;
        if (!controller) {
            return options;
        }
        for (const CostEntryTypeOption &option :
             Columns::availableCostTypes(controller->costTypeOptions(), page.selectDraft(entryTypeKey))) {
            options.append({option.id, option.typeName});
        }
        return options;
    };
    if (!avLayout) {
        // Without cost types the factory bar leaves the filter out; the av one offers only "全部".
        costType.shown = [controller] { return controller && !controller->costTypeOptions().isEmpty(); };
    }

    DesktopListFilterSpec::Select method;
    method.key = QStringLiteral("paymentMethod");
    method.label = QStringLiteral("付款方式");
    method.objectName = QStringLiteral("cost-entry-payment-method-filter");
    method.options = {{QStringLiteral("bank_transfer"), QStringLiteral("电汇")},
                      {QStringLiteral("cash"), QStringLiteral("现金")},
                      {QStringLiteral("credit"), QStringLiteral("供应商挂账")}};
    // Only the av layout can filter by this fourth payment method.
    if (avLayout) {
        method.options.append({QStringLiteral("peer_company"), QStringLiteral("同行公司")});
    }
    method.inputWidth = 140;

    DesktopListFilterSpec::Select approve;
    approve.key = QStringLiteral("approveStatus");
    approve.label = QStringLiteral("审批状态");
    approve.objectName = QStringLiteral("cost-entry-approve-status-filter");
    // The approving status code differs by policy. It is taken through policyOf() and not from the
    // inputs, whose policy pointer may be null.
    approve.options = ApprovalStatusVocabulary::filterOptions(policyOf(avLayout).approvingStatusCode);
    approve.inputWidth = 140;

    filters.selects = {entryType, costType, method, approve};
    // Text and select filters are mixed here by key: the payee, second among the texts, stands
    // fifth in this order.
    filters.order = {project.key, entryType.key, costType.key, method.key, payee.key, approve.key};
    return filters;
}

using Page = DesktopProjectCostEntryListPageBase;
using Bound = Page::Bound;

// What the page takes of the shell's inputs in its layout.
DesktopProjectCostEntryListPageInputs admitted(DesktopProjectCostEntryListPageInputs inputs, bool avLayout)
{
    // The av layout offers no export, whatever the shell hands over.
    inputs.mayExport = inputs.mayExport && !avLayout;
    // A supplier-credit entry already in the payment chain is never edited.
    if (inputs.edit) {
        // The old callback is copied into the wrapper because this assignment replaces it. A
        // locked row is dropped without a message. An empty callback is not wrapped, so a test for
        // its presence still tells that there is no edit.
        inputs.edit = [edit = inputs.edit](const DesktopProjectCostEntryListRow &row) {
            if (!row.isLockedCreditEntry()) {
                edit(row);
            }
        };
    }
    return inputs;
}

// Builds the whole definition for one layout. Sizes and texts are settled now, while rows and row
// lookups are asked of the binding at each call, so the definition holds no rows that could go
// stale.
DesktopListPageDefinition costEntryListDefinition(const Bound &binding)
{
    const DesktopProjectCostEntryListPageInputs &inputs = binding->inputs;
    QPointer<Controller> controller = inputs.controller;
    // One approval object serves two places in the detail: it makes the section placed in the
    // content and attaches itself to the detail definition.
    const DesktopListApproval approval{inputs.approvalDetail, businessKey, QStringLiteral("审批流程")};
    const bool avLayout = avLayoutOf(inputs);

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("cost-entry-list");
    definition.listTitle = QStringLiteral("成本录入列表");
    definition.refreshLabel = QStringLiteral("刷新成本录入列表");
    definition.rowHeight = avLayout ? 41 : 65;
    definition.rowNumberWidth = Columns::rowNumberWidth;
    definition.minimumTableWidth = Columns::minimumTableWidth;
    definition.emptyLabel = QStringLiteral("暂无成本录入");
    definition.refreshFailedPrefix = QStringLiteral("列表刷新失败：");
    if (avLayout) {
        definition.summaryBeforeFilters = true;
    } else {
        definition.header = DesktopListPageDefinition::Header{
            QStringLiteral("成本录入"), QStringLiteral("聚合成本事实的查询、录入与详情核对")};
        definition.createLabel = QStringLiteral("新增成本");
        definition.exportLabel = QStringLiteral("导出成本录入");
        definition.filterToggle = false;
        definition.exportProgress = false;
    }
    definition.summary = [controller, avLayout](DesktopListPage &) -> QWidget * {
        // The policy goes in by layout, so the summary's wording matches the page even when the
        // shell gave no policy.
        return new DesktopProjectCostEntryListSummary(controller, policyOf(avLayout), avLayout);
    };
    definition.filters = filtersOf(inputs, avLayout);
    // The summary and the filters stand above the table: on a window that would leave the table fewer
    // than six rows (five at 1600 × 1000) the page scrolls instead.
    definition.minimumBodyHeight = definition.bodyHeightShowing(6);

    // The columns get a way from an id back to its row, and the definition gets the list of rows.
    // Both go through the binding when called, so they see the rows of that moment.
    Columns::columnTable(avLayout, [binding](const QString &id) { return binding->rowWithId(id); })
        .define(
            definition, [binding] { return binding->rows(); }, &Row::costEntryId, &Row::projectNameSnapshot);
    definition.actionsKey = Columns::actionsKey;
    definition.actionsTitle = Columns::actionsTitle;
    definition.actionsWidth = Columns::actionsWidth;
    if (avLayout) {
        definition.actionsTooltip = QStringLiteral("查看成本录入");
    } else {
        definition.actionsTooltip = QStringLiteral("查看");
        definition.actionsText = QStringLiteral("查看");
    }
    // Looks the row up afresh by id. An id the controller no longer knows cannot be selected, and
    // neither can a locked credit entry.
    definition.selectable = [controller](const QString &id) {
        const std::optional<DesktopProjectCostEntryListRow> row =
            controller ? controller->rowWithId(id) : std::nullopt;
        return row && !row->isLockedCreditEntry();
    };

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("成本录入详情");
    detail.objectName = QStringLiteral("cost-entry-detail-dialog");
    detail.width = 1000;
    detail.height = 720;
    // Precondition: the controller is alive and holds both a shown row and its detail, since all
    // three are dereferenced directly. The approval section is made for the page passed in.
    detail.content = [controller, approval](DesktopListPage &page) -> QWidget * {
        return buildDesktopProjectCostEntryDetailContent(*controller->shownRow(), *controller->detail(),
                                                         approval.section(page));
    };
    // Gives an empty name when no row is shown, so this hook can be called without a detail open.
    detail.shownName = [controller] {
        const std::optional<DesktopProjectCostEntryListRow> row =
            controller ? controller->shownRow() : std::nullopt;
        return row ? row->projectNameSnapshot : QString();
    };
    approval.attach(detail);
    // The id argument is not used. The answer concerns the row the controller is showing: false
    // when there is none or when it is locked.
    detail.changeable = [controller](const QString &) {
        const std::optional<DesktopProjectCostEntryListRow> row =
            controller ? controller->shownRow() : std::nullopt;
        return row && !row->isLockedCreditEntry();
    };
    detail.editLabel = QStringLiteral("编辑成本");
    detail.editName = QStringLiteral("cost-entry-detail-edit");
    detail.deleteLabel = QStringLiteral("删除成本录入");
    detail.deleteName = QStringLiteral("cost-entry-detail-delete");
    detail.deleteBeforeEdit = true;

    definition.remove = DesktopListPageDefinition::Delete::of(
        QStringLiteral("cost-entry-delete-dialog"), QStringLiteral("成本录入"), QStringLiteral("条"),
        DesktopListPageDefinition::Delete::Name::afterNoun);

    if (!avLayout) {
        // Copied into the hook, which runs after this function has returned; the export therefore
        // uses the exporter present when the definition was built.
        const std::optional<DesktopProjectCostEntryListExport> given = inputs.exporter;
        // The filters in the fields, searched or not.
        definition.runPageExport = DesktopListPageDefinition::exportWith(
            controller, [given](Controller &list, DesktopListPage &page, QPointer<DesktopListExportRun> run,
                                std::function<bool()> mayExport, DesktopSaveLocationChooser chooser) {
                // Starts from the list's own query, so settings the filters do not cover carry
                // over, then goes back to page 1. Each filter key is overwritten from the drafts:
                // a project name typed but not searched counts in the export, and an emptied field
                // clears the value of the last search.
                DesktopProjectCostEntryListQuery query = list.query();
                query.pageNum = 1;
                const DesktopListPage::StoredFilters drafts = page.draftFilters();
                for (const QString &key : DesktopProjectCostEntryListQuery::filterKeys()) {
                    query.setFilterValue(key, drafts.value(key));
                }
                // An empty draft becomes no bound at all instead of an empty string: "" gives
                // nullopt, while a filled date is passed on unchanged.
                const auto bound = [&drafts](const char *key) {
                    const QString value = drafts.value(QLatin1String(key));
                    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
                };
                query.beginTime = bound("beginTime");
                query.endTime = bound("endTime");
                // Without an exporter from the shell, one is made over the controller's
                // repository, so the export reads from the same source as the list.
                const DesktopProjectCostEntryListExport exporter =
                    given ? *given : DesktopProjectCostEntryListExport(list.repository());
                return exporter.run(std::move(query), std::move(run), std::move(mayExport),
                                    std::move(chooser));
            });
        definition.exportName = DesktopProjectCostEntryListExport::listName();
    }
    return definition;
}

// The cost types load beside the first load, which the shared page starts after the frame.
QCoro::Task<void> loadCostTypes(Bound binding)
{
    // The binding is a by-value parameter, so the coroutine keeps its own copy while it waits.
    // With no controller it finishes without loading anything.
    if (binding->controller) {
        co_await binding->controller->loadCostTypeOptions();
    }
}

// Built on the first call and shared by all pages of this type. It must therefore hold no state of
// a single page; its callbacks get the page or binding they work on as an argument.
const Page::Unit &costEntryListUnit()
{
    static const Page::Unit unit{
        .define = &costEntryListDefinition,
        .built = [](Page &page) { page.watch(page.inputs().approvalDetail); },
        .loadsBeside = &loadCostTypes,
        // One domain per page: the layout stays the one it was built with, and the page shows again
        // only when the actions change.
        .adopt =
            [](Page &page, const DesktopProjectCostEntryListPageInputs &before) {
                // The layout is read from the inputs before the update, not from the new ones. The
                // new set arrives as the shell sent it, so admission is applied again: on an av
                // page, mayExport sent as true becomes false here, and the edit callback gets its
                // lock test.
                const bool avLayout = avLayoutOf(before);
                DesktopProjectCostEntryListPageInputs &inputs = page.binding()->inputs;
                inputs = admitted(std::move(inputs), avLayout);
                // Written back so that isAvLayout() and the next adoption, which both judge by
                // this pointer, go on finding the same layout.
                inputs.readPolicy = &policyOf(avLayout);
            },
    };
    return unit;
}

} // namespace

// The layout is judged on the inputs as given, and admission runs before the base receives them,
// so the first set obeys the same rules as every later one.
DesktopProjectCostEntryListPage::DesktopProjectCostEntryListPage(DesktopProjectCostEntryListPageInputs inputs,
                                                                 QWidget *parent)
    : DesktopProjectCostEntryListPageBase(costEntryListUnit(), admitted(inputs, avLayoutOf(inputs)), parent)
{}

DesktopProjectCostEntryListPage::~DesktopProjectCostEntryListPage() = default;

// Stays constant over the page's life, because each adoption rewrites the policy pointer to match
// the layout in use.
bool DesktopProjectCostEntryListPage::isAvLayout() const
{
    return avLayoutOf(inputs());
}
