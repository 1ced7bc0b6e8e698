/*
 * Describes the material issue list to the shared list page as data and hooks.
 * materialIssueListDefinition fills one definition with the filters, columns, toolbar, detail
 * dialog, delete and export, and materialIssueListUnit pairs it with what to do once the page is
 * built and when new inputs arrive. The callbacks hold the binding and read its inputs when they
 * run, so a right that changes later counts without a new definition. What is read while defining,
 * such as the columns and the status options, is fixed for that definition.
 */
#include "features/material_issues/pages/desktop_material_issue_list_page.h"

#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_visibility.h"
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/material_issues/desktop_material_issue_list_columns.h"
#include "features/material_issues/desktop_material_issue_list_controller.h"
#include "features/material_issues/pages/desktop_material_issue_detail_content.h"

namespace {

namespace Columns = DesktopMaterialIssueListColumns;
using Controller = DesktopMaterialIssueListController;

const QString materialIssueBusinessKey = QStringLiteral("material_issue");
// The status filter, the visibility rule and the clearing of the status draft all use this key, so
// they must keep sharing it or a hidden filter's draft would stay behind.
const QString materialIssueStatusKey = QStringLiteral("approveStatus");

// Wraps the plain callback as a task, since the toolbar action's run hands one back. The callback
// is taken by value, so the coroutine owns its copy; nothing is awaited, and the task ends once
// the callback has returned.
QCoro::Task<void> openMaterialIssueInboundForm(std::function<void()> open)
{
    // Calling an empty std::function throws, so without an inbound callback the task ends having
    // done nothing.
    if (open) {
        open();
    }
    co_return;
}

using MaterialIssuePage = DesktopMaterialIssueListPageBase;
using Bound = MaterialIssuePage::Bound;

// The callbacks below capture `binding` and `approval` by value. `inputs` is a reference for use
// while this function runs; a callback that needs an input reads it through the binding instead,
// which gives the value of that moment.
DesktopListPageDefinition materialIssueListDefinition(const Bound &binding)
{
    const DesktopMaterialIssueListPageInputs &inputs = binding->inputs;
    // The controller gets the same visibility that the columns below are made from. A binding
    // without a controller has nothing to tell.
    if (binding->controller) {
        binding->controller->setApprovalVisibility(inputs.approvalsVisible);
    }
    const DesktopListApproval approval{inputs.approvalDetail, materialIssueBusinessKey};
    // The table's columns stay those of the visibility the page was built with: every row holds one
    // cell per column.
    const DesktopListColumnTable<DesktopMaterialIssueListRow> columns =
        Columns::columnTable(inputs.approvalsVisible);

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("material-issue-list");
    definition.listTitle = QStringLiteral("出入库申请");
    definition.refreshLabel = QStringLiteral("刷新出入库申请列表");
    definition.rowNumberWidth = 70;
    definition.createLabel = QStringLiteral("新增出库");
    definition.kept.filtersShown = true;
    // Names the project text filter below by its key, so a renamed key has to change in both
    // places.
    definition.findTextKey = QStringLiteral("projectName");

    DesktopListFilterSpec &filters = definition.filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("申请时间");
    scope.objectName = QStringLiteral("material-issue-date-filter");
    scope.focusKey = QStringLiteral("material-issue-date");
    filters.timeScope = scope;
    DesktopListFilterSpec::Text project;
    project.key = QStringLiteral("projectName");
    project.label = QStringLiteral("项目名称");
    project.objectName = QStringLiteral("material-issue-project-filter");
    project.focusKey = QStringLiteral("material-issue-project");
    project.inputWidth = 240;
    project.hint = QStringLiteral("请输入项目名称");
    filters.texts = {project};
    DesktopListFilterSpec::Select operation = DesktopListFilterSpec::Select::of(
        QStringLiteral("operationType"), QStringLiteral("操作类型"),
        QStringLiteral("material-issue-operation-filter"), Columns::operationTypeChoices());
    // The options depend on `av`, which decides the code that the in-approval choice filters by:
    // "pending" with it, "approving" without.
    DesktopListFilterSpec::Select status = DesktopListFilterSpec::Select::of(
        materialIssueStatusKey, QStringLiteral("审批状态"),
        QStringLiteral("material-issue-approve-status-filter"),
        ApprovalStatusVocabulary::filterOptions(Columns::inApprovalCode(inputs.av)));
    // Runs before `status` is copied into the filter list, so that anything set on the select is
    // part of the copy.
    DesktopListApprovalVisibility::define(definition, status, materialIssueStatusKey,
                                          [binding] { return binding->inputs.approvalsVisible; });
    filters.selects = {operation, status};

    columns.define(
        definition, [binding] { return binding->rows(); }, &DesktopMaterialIssueListRow::issueId,
        &DesktopMaterialIssueListRow::projectNameSnapshot);
    definition.actionsKey = Columns::actionsKey;
    definition.actionsWidth = Columns::actionsWidth;
    definition.actionsTooltip = QStringLiteral("查看");
    // A row that has left the list cannot be selected. The edit callback counts here only as
    // present or absent; together with the delete right and the row itself it decides the answer.
    definition.selectable = [binding](const QString &id) {
        const std::optional<DesktopMaterialIssueListRow> row = binding->rowWithId(id);
        return row && Columns::canSelectRow(*row, bool(binding->inputs.edit), binding->inputs.mayDelete);
    };

    DesktopListPageDefinition::ToolbarAction inbound;
    inbound.label = QStringLiteral("新增入库");
    inbound.objectName = QStringLiteral("material-issue-list-create-inbound");
    inbound.icon = QStringLiteral("add");
    inbound.followsCreate = true;
    // The action is allowed for as long as the inputs carry an inbound callback, asked anew on
    // each call.
    inbound.allowed = [binding] { return bool(binding->inputs.createInbound); };
    inbound.run = [binding] { return openMaterialIssueInboundForm(binding->inputs.createInbound); };
    definition.toolbarActions = {inbound};

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("出入库申请详情");
    detail.objectName = QStringLiteral("material-issue-detail-dialog");
    detail.width = 1200;
    detail.height = 720;
    // Needs a controller that holds a detail, since both are dereferenced without a test.
    detail.content = [binding, approval](DesktopListPage &page) -> QWidget * {
        return buildDesktopMaterialIssueDetailContent(*binding->controller->detail(), approval.section(page));
    };
    detail.shownName = [binding] {
        const std::optional<DesktopMaterialIssueListRow> row = binding->shownRow();
        return row ? row->projectNameSnapshot : QString();
    };
    // The same `approval` supplies the section in the content above, so both work with one
    // controller and one business key.
    approval.attach(detail);
    // An id without a row counts as not changeable, so edit and delete are not offered for a
    // record the list no longer holds.
    detail.changeable = [binding](const QString &id) {
        const std::optional<DesktopMaterialIssueListRow> row = binding->rowWithId(id);
        return row && row->canMutate();
    };
    // The label for an empty operation type is the fallback, used again below when the row is
    // gone; otherwise the row's operation type picks the wording.
    detail.editLabel = Columns::editLabel(QString());
    detail.editLabelOf = [binding](const QString &id) {
        const std::optional<DesktopMaterialIssueListRow> row = binding->rowWithId(id);
        return Columns::editLabel(row ? row->operationType : QString());
    };
    detail.editName = QStringLiteral("material-issue-detail-edit");
    detail.deleteLabel = QStringLiteral("删除申请");
    detail.deleteName = QStringLiteral("material-issue-detail-delete");
    detail.deleteBeforeEdit = true;

    definition.remove = DesktopListPageDefinition::Delete::of(
        QStringLiteral("material-issue-delete-dialog"), Columns::recordNoun, Columns::recordMeasure,
        DesktopListPageDefinition::Delete::Name::afterNoun);

    definition.runExport = DesktopListPageDefinition::exportOver(
        binding->controller, inputs.exporter,
        [binding](DesktopMaterialIssueListExport exporter, Controller &list,
                  QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                  DesktopSaveLocationChooser chooser) {
            // Read once when the export starts and kept for the whole run: it goes to the exporter
            // and is what later checks compare with. An export started with approvals visible
            // therefore stops when they are hidden, even if the export right still stands.
            const bool withApproval = binding->inputs.approvalsVisible;
            // The export ends once the right goes or the approval visibility is no longer its own.
            std::function<bool()> mayGoOn = [mayExport = std::move(mayExport), binding, withApproval] {
                // The test for an empty function comes first because calling one throws; a missing
                // right check ends the export.
                return mayExport && mayExport() && binding->inputs.approvalsVisible == withApproval;
            };
            return exporter.withApproval(withApproval)
                .run(list.query(), std::move(run), std::move(mayGoOn), std::move(chooser));
        });
    definition.exportName = DesktopMaterialIssueListExport::listName();
    return definition;
}

// A function-local static is made on first use and outlives the pages that refer to it. The hooks
// capture nothing and get their page as an argument, so pages can share the unit.
const MaterialIssuePage::Unit &materialIssueListUnit()
{
    static const MaterialIssuePage::Unit unit{
        .define = &materialIssueListDefinition,
        .built =
            [](MaterialIssuePage &page) {
                // The approval section draws on this shell-owned controller, so the page has to
                // follow it besides its own.
                page.watch(page.inputs().approvalDetail);
                if (!page.inputs().approvalsVisible) {
                    // A status kept while approvals were visible is not offered now.
                    page.setSelectDraft(materialIssueStatusKey, QString());
                }
            },
        // A change of the approval visibility drops the status draft and, after the frame, keeps the
        // page state and reloads when the query lost its approval filter or sort.
        .adopt =
            [](MaterialIssuePage &page, const DesktopMaterialIssueListPageInputs &before) {
                const bool visible = page.inputs().approvalsVisible;
                // With the same visibility there is no status draft to settle, and without a
                // controller no query to examine, so a rebuild is enough.
                if (visible == before.approvalsVisible || !page.binding()->controller) {
                    page.rebuild();
                    return;
                }
                page.followFilterOffer(
                    materialIssueStatusKey, visible,
                    DesktopListApprovalVisibility::reloadAfter(page.binding()->controller, visible));
            },
    };
    return unit;
}

} // namespace

// The unit is static, so the base can refer to it for as long as it likes; the inputs are moved on
// and this class keeps nothing itself.
DesktopMaterialIssueListPage::DesktopMaterialIssueListPage(DesktopMaterialIssueListPageInputs inputs,
                                                           QWidget *parent)
    : DesktopMaterialIssueListPageBase(materialIssueListUnit(), std::move(inputs), parent)
{}

// Defined here, where the controller types are complete; the header only declares them in advance.
DesktopMaterialIssueListPage::~DesktopMaterialIssueListPage() = default;
