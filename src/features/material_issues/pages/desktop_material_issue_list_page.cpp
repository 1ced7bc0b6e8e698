#include "features/material_issues/pages/desktop_material_issue_list_page.h"

#include "core/async/ignoring_failure.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_visibility.h"
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/material_issues/desktop_material_issue_list_columns.h"
#include "features/material_issues/desktop_material_issue_list_controller.h"
#include "features/material_issues/pages/desktop_material_issue_detail_content.h"
#include "kit/table/desktop_tag_cell.h"

namespace {

namespace Columns = DesktopMaterialIssueListColumns;
using Controller = DesktopMaterialIssueListController;
using FilterOption = DesktopListFilterSpec::Option;

const QString materialIssueBusinessKey = QStringLiteral("material_issue");
const QString materialIssueStatusKey = QStringLiteral("approveStatus");

// The filter's choices without "全部", which the select puts first itself.
QList<FilterOption> materialIssueChoicesWithoutAll(QList<Columns::Choice> choices)
{
    choices.removeIf([](const Columns::Choice &choice) { return choice.second.isEmpty(); });
    QList<FilterOption> options;
    for (const Columns::Choice &choice : choices) {
        options.append({choice.second, choice.first});
    }
    return options;
}

DesktopTagTone materialIssueOperationTone(const QString &label)
{
    return label == desktopMaterialOperationTypeLabel(QStringLiteral("inbound")) ? DesktopTagTone::Success
                                                                                 : DesktopTagTone::Warning;
}

QList<DesktopListColumnSpec> materialIssueColumnSpecs(bool approvalVisible)
{
    QList<DesktopListColumnSpec> specs;
    for (const Columns::Column &column : Columns::columns(approvalVisible)) {
        if (column.key == Columns::actionsKey) {
            continue;
        }
        DesktopListColumnSpec spec;
        spec.key = column.key;
        spec.title = column.title;
        spec.width = column.minimumWidth;
        spec.flex = int(column.minimumWidth / 20);
        spec.sortable = !column.sortKey.isEmpty();
        spec.sortName = column.sortKey;
        if (column.tag) {
            spec.cellBuilder = desktopTagCell(&materialIssueOperationTone);
        } else if (column.key == materialIssueStatusKey) {
            spec.cellBuilder = desktopTagCell(&desktopApproveStatusLabelTone);
        }
        specs.append(spec);
    }
    return specs;
}

QCoro::Task<void> openMaterialIssueInboundForm(std::function<void()> open)
{
    if (open) {
        open();
    }
    co_return;
}

} // namespace

DesktopListPageDefinition
DesktopMaterialIssueListPage::definitionOf(const DesktopMaterialIssueListPageInputs &inputs,
                                           const std::shared_ptr<Shared> &shared)
{
    QPointer<Controller> controller = inputs.controller;
    QPointer<DesktopApprovalDetailController> approval = inputs.approvalDetail;
    if (controller) {
        controller->setApprovalVisibility(inputs.approvalsVisible);
    }
    // The table's columns stay those of the visibility the page was built with: every row holds one
    // cell per column.
    const bool approvalColumn = inputs.approvalsVisible;

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("material-issue-list");
    definition.listTitle = Columns::listTitle;
    definition.refreshLabel = Columns::refreshLabel;
    definition.rowNumberWidth = int(Columns::numberColumnWidth);
    definition.createLabel = QStringLiteral("新增出库");
    definition.kept.filtersShown = true;
    definition.findTextKey = QStringLiteral("projectName");

    DesktopListFilterSpec &filters = definition.filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = Columns::timeFilterLabel;
    scope.objectName = QStringLiteral("material-issue-date-filter");
    scope.focusKey = Columns::dateFocusKey;
    filters.timeScope = scope;
    DesktopListFilterSpec::Text project;
    project.key = QStringLiteral("projectName");
    project.label = QStringLiteral("项目名称");
    project.objectName = Columns::projectFilterKey;
    project.focusKey = Columns::projectFocusKey;
    project.inputWidth = 240;
    project.hint = QStringLiteral("请输入项目名称");
    filters.texts = {project};
    DesktopListFilterSpec::Select operation =
        DesktopListFilterSpec::Select::of(QStringLiteral("operationType"), QStringLiteral("操作类型"),
                                          QStringLiteral("material-issue-operation-filter"),
                                          materialIssueChoicesWithoutAll(Columns::operationTypeChoices()));
    DesktopListFilterSpec::Select status = DesktopListFilterSpec::Select::of(
        materialIssueStatusKey, QStringLiteral("审批状态"),
        QStringLiteral("material-issue-approve-status-filter"),
        ApprovalStatusVocabulary::filterOptions(Columns::inApprovalCode(inputs.av)));
    DesktopListApprovalVisibility::define(definition, status, materialIssueStatusKey,
                                          [shared] { return shared->approvalsVisible; });
    filters.selects = {operation, status};

    definition.columns = [approvalColumn] { return materialIssueColumnSpecs(approvalColumn); };
    definition.rows = [controller, approvalColumn] {
        QList<DesktopTableRowData> rows;
        if (!controller) {
            return rows;
        }
        const QList<DesktopListColumnSpec> columns = materialIssueColumnSpecs(approvalColumn);
        for (const DesktopMaterialIssueListRow &row : controller->rows()) {
            QStringList cells;
            for (const DesktopListColumnSpec &column : columns) {
                cells.append(Columns::cell(row, column.key));
            }
            cells.append(QString());
            rows.append({row.issueId, cells, row.projectNameSnapshot});
        }
        return rows;
    };
    definition.actionsKey = Columns::actionsKey;
    definition.actionsWidth = 90;
    definition.actionsTooltip = QStringLiteral("查看");
    definition.selectable = [shared](const QString &id) {
        const std::optional<DesktopMaterialIssueListRow> row =
            shared->controller ? shared->controller->rowWithId(id) : std::nullopt;
        return row && Columns::canSelectRow(*row, shared->mayEdit, shared->mayDelete);
    };

    DesktopListPageDefinition::ToolbarAction inbound;
    inbound.label = QStringLiteral("新增入库");
    inbound.objectName = QStringLiteral("material-issue-list-create-inbound");
    inbound.icon = QStringLiteral("add");
    inbound.followsCreate = true;
    inbound.allowed = [shared] { return bool(shared->createInbound); };
    inbound.run = [shared] { return openMaterialIssueInboundForm(shared->createInbound); };
    definition.toolbarActions = {inbound};

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = Columns::detailTitle;
    detail.objectName = QStringLiteral("material-issue-detail-dialog");
    detail.width = Columns::detailWidth;
    detail.height = Columns::detailHeight;
    detail.content = [controller, approval](DesktopListPage &page) -> QWidget * {
        DesktopApprovalSection *section =
            buildDesktopListApprovalSection(page, approval, materialIssueBusinessKey);
        return buildDesktopMaterialIssueDetailContent(*controller->detail(), section);
    };
    detail.shownName = [controller] {
        const std::optional<DesktopMaterialIssueListRow> row =
            controller ? controller->shownRow() : std::nullopt;
        return row ? row->projectNameSnapshot : QString();
    };
    detail.loaded = [approval](const QString &id) {
        loadDesktopListRowApproval(approval, materialIssueBusinessKey, id);
    };
    detail.changeable = [controller](const QString &id) {
        const std::optional<DesktopMaterialIssueListRow> row =
            controller ? controller->rowWithId(id) : std::nullopt;
        return row && row->canMutate();
    };
    detail.editLabel = Columns::editLabel(QString());
    detail.editLabelOf = [controller](const QString &id) {
        const std::optional<DesktopMaterialIssueListRow> row =
            controller ? controller->rowWithId(id) : std::nullopt;
        return Columns::editLabel(row ? row->operationType : QString());
    };
    detail.editName = QStringLiteral("material-issue-detail-edit");
    detail.deleteLabel = Columns::detailDeleteLabel;
    detail.deleteName = QStringLiteral("material-issue-detail-delete");
    detail.deleteBeforeEdit = true;

    definition.remove = DesktopListPageDefinition::Delete::of(
        QStringLiteral("material-issue-delete-dialog"), Columns::recordNoun, Columns::recordMeasure,
        DesktopListPageDefinition::Delete::Name::afterNoun);

    definition.runExport = DesktopListPageDefinition::exportOver(
        controller, inputs.exporter,
        [shared](DesktopMaterialIssueListExport exporter, Controller &list,
                 QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                 DesktopSaveLocationChooser chooser) {
            const bool withApproval = shared->approvalsVisible;
            // The export ends once the right goes or the approval visibility is no longer its own.
            std::function<bool()> mayGoOn = [mayExport = std::move(mayExport), shared, withApproval] {
                return mayExport && mayExport() && shared->approvalsVisible == withApproval;
            };
            return runDesktopMaterialIssueListExport(std::move(exporter), list.query(), withApproval,
                                                     std::move(run), std::move(mayGoOn), std::move(chooser));
        });
    definition.exportName = DesktopMaterialIssueListExport::listName();
    return definition;
}

DesktopMaterialIssueListPage::DesktopMaterialIssueListPage(DesktopMaterialIssueListPageInputs inputs,
                                                           QWidget *parent)
    : DesktopMaterialIssueListPage(
          inputs,
          std::make_shared<Shared>(Shared{inputs.controller, inputs.approvalsVisible, bool(inputs.edit),
                                          inputs.mayDelete, inputs.createInbound}),
          parent)
{}

DesktopMaterialIssueListPage::DesktopMaterialIssueListPage(DesktopMaterialIssueListPageInputs inputs,
                                                           std::shared_ptr<Shared> shared, QWidget *parent)
    : DesktopListPageOf(definitionOf(inputs, shared), inputs, parent)
    , m_shared(std::move(shared))
{
    watch(m_inputs.approvalDetail);
    if (!m_shared->approvalsVisible) {
        // A status kept while approvals were visible is not offered now.
        setSelectDraft(materialIssueStatusKey, QString());
    }
}

DesktopMaterialIssueListPage::~DesktopMaterialIssueListPage() = default;

void DesktopMaterialIssueListPage::adoptInputs(const DesktopMaterialIssueListPageInputs &)
{
    m_shared->mayEdit = bool(m_inputs.edit);
    m_shared->mayDelete = m_inputs.mayDelete;
    m_shared->createInbound = m_inputs.createInbound;
    const bool visibilityChanged = m_inputs.approvalsVisible != m_shared->approvalsVisible;
    m_shared->approvalsVisible = m_inputs.approvalsVisible;
    if (!visibilityChanged || !m_shared->controller) {
        rebuild();
        return;
    }
    followFilterOffer(
        materialIssueStatusKey, m_shared->approvalsVisible,
        DesktopListApprovalVisibility::reloadAfter(m_shared->controller, m_shared->approvalsVisible));
}
