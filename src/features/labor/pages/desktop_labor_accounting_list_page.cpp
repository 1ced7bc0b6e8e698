#include "features/labor/pages/desktop_labor_accounting_list_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/desktop_labor_accounting_list_columns.h"
#include "features/labor/desktop_labor_accounting_list_controller.h"
#include "features/labor/pages/desktop_labor_accounting_detail_content.h"
#include "kit/table/desktop_tag_cell.h"

#include <QtCore/QTimer>

namespace {

namespace Columns = DesktopLaborAccountingListColumns;
using Controller = DesktopLaborAccountingListController;

const QString laborBusinessKey = QStringLiteral("production_report");
const QString laborProjectKey = QStringLiteral("projectId");
const QString laborSceneKey = QStringLiteral("sceneType");
const QString laborStatusKey = QStringLiteral("approveStatus");
// Where the chosen project's name is kept beside its id, as the query holds no name.
const QString laborProjectNameKey = QStringLiteral("projectName");
// The shell's project page is one read of this many projects.
constexpr int laborProjectPageSize = 1000;

QList<DesktopListColumnSpec> laborColumnSpecs()
{
    QList<DesktopListColumnSpec> specs;
    for (const Columns::Column &column : Columns::dataColumns()) {
        DesktopListColumnSpec spec;
        spec.key = column.key;
        spec.title = column.title;
        spec.width = column.minimumWidth;
        // Every data column takes an equal share of the spare width.
        spec.flex = 1;
        spec.sortable = !column.sortKey.isEmpty();
        spec.sortName = column.sortKey;
        spec.emphasized = column.emphasized;
        if (column.key == laborSceneKey) {
            spec.cellBuilder = desktopTagCell(&Columns::sceneTone);
        } else if (column.key == laborStatusKey) {
            spec.cellBuilder = desktopTagCell(&desktopApproveStatusLabelTone);
        }
        specs.append(spec);
    }
    return specs;
}

QList<DesktopListFilterSpec::Option> laborChoicesWithoutAll(const QList<Columns::Choice> &choices)
{
    QList<DesktopListFilterSpec::Option> options;
    for (const Columns::Choice &choice : choices) {
        if (!choice.first.isEmpty()) {
            options.append(choice);
        }
    }
    return options;
}

DesktopLaborAccountingListExport::SceneLabels laborSceneLabels(const DesktopLaborAccountingController *form)
{
    DesktopLaborAccountingListExport::SceneLabels labels;
    if (form) {
        for (const DesktopLaborOption &scene : form->scenes()) {
            if (!labels.contains(scene.value)) {
                labels.insert(scene.value, scene.label);
            }
        }
    }
    return labels;
}

} // namespace

DesktopListPageDefinition
DesktopLaborAccountingListPage::definitionOf(const DesktopLaborAccountingListPageInputs &inputs,
                                             const std::shared_ptr<Shared> &shared)
{
    QPointer<Controller> controller = inputs.controller;
    QPointer<DesktopApprovalDetailController> approval = inputs.approvalDetail;

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("labor-accounting-list");
    definition.listTitle = QStringLiteral("用工核算");
    definition.refreshLabel = QStringLiteral("刷新用工核算");
    definition.exportLabel = QStringLiteral("导出用工核算");
    definition.emptyLabel = Columns::emptyText;
    definition.minimumTableWidth = Columns::minimumTableWidth;
    definition.kept.filtersShown = true;
    // A sort that was cycled off comes back as the list's own.
    definition.restoring = [](QMap<QString, QString> &, QString &sortColumn, QString &sortDirection) {
        if (sortColumn.isEmpty()) {
            sortColumn = QStringLiteral("reportDate");
            sortDirection = QStringLiteral("descending");
        }
    };

    DesktopListFilterSpec &filters = definition.filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("用工日期");
    scope.objectName = QStringLiteral("labor-accounting-date-filter");
    scope.focusKey = Columns::dateFocusKey;
    filters.timeScope = scope;
    // A chosen period searches with the other drafts at once; a reset returns to the opening range.
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::withDrafts;
    filters.resetTo = DesktopListFilterSpec::ResetTo::openingRange;

    DesktopListFilterSpec::Select project;
    project.key = laborProjectKey;
    project.label = QStringLiteral("项目");
    project.objectName = QStringLiteral("labor-accounting-project-filter");
    project.placeholder = QStringLiteral("请选择项目");
    project.focusKey = Columns::projectFocusKey;
    project.inputWidth = 220;
    project.keptLabelKey = laborProjectNameKey;
    project.draftOptions = [shared](const DesktopListPage &page) {
        return laborChoicesWithoutAll(Columns::projectChoices(
            shared->projects, page.selectDraft(laborProjectKey), page.selectDraftLabel(laborProjectKey)));
    };
    DesktopListFilterSpec::Select scene;
    scene.key = laborSceneKey;
    scene.label = QStringLiteral("用工场景");
    scene.objectName = QStringLiteral("labor-accounting-scene-filter");
    scene.draftOptions = [shared](const DesktopListPage &page) {
        const QList<DesktopLaborOption> scenes =
            shared->laborForm ? shared->laborForm->scenes() : QList<DesktopLaborOption>();
        return laborChoicesWithoutAll(Columns::sceneChoices(scenes, page.selectDraft(laborSceneKey)));
    };
    DesktopListFilterSpec::Select status = DesktopListFilterSpec::Select::of(
        laborStatusKey, QStringLiteral("审批状态"), QStringLiteral("labor-accounting-approve-status-filter"),
        laborChoicesWithoutAll(Columns::approveStatusChoices(inputs.inApprovalCode)));
    filters.selects = {project, scene, status};

    DesktopListFilterSpec::Note optionsError;
    optionsError.objectName = QStringLiteral("labor-accounting-options-error");
    optionsError.shown = [shared] { return shared->optionsError.has_value(); };
    optionsError.errorText = [shared] { return shared->optionsError.value_or(QString()); };
    filters.notes = {optionsError};

    definition.columns = [] { return laborColumnSpecs(); };
    definition.rows = [controller, shared] {
        QList<DesktopTableRowData> rows;
        if (!controller) {
            return rows;
        }
        const QList<DesktopLaborOption> scenes =
            shared->laborForm ? shared->laborForm->scenes() : QList<DesktopLaborOption>();
        for (const DesktopLaborAccountingListRow &row : controller->rows()) {
            QStringList cells = Columns::cells(row, scenes);
            cells.append(QString());
            rows.append({row.reportId, cells, row.projectNameSnapshot});
        }
        return rows;
    };
    definition.actionsKey = Columns::actionsKey;
    definition.actionsWidth = Columns::actionsWidth;
    definition.actionsTooltip = Columns::viewAction;

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("用工核算详情");
    detail.objectName = QStringLiteral("labor-accounting-detail-dialog");
    detail.width = 1380;
    detail.height = 720;
    detail.content = [controller, approval, shared](DesktopListPage &page) -> QWidget * {
        DesktopApprovalSection *section =
            buildDesktopListApprovalSection(page, approval, laborBusinessKey, QStringLiteral("审批流程"));
        const ProductionReportVo &report = *controller->detail();
        DesktopLaborAccountingDetailLabels labels;
        if (shared->laborForm) {
            labels = {shared->laborForm->scenes(), shared->laborForm->workTypes(),
                      shared->laborForm->employmentTypes(), shared->laborForm->skillLevels()};
        }
        return buildDesktopLaborAccountingDetailContent(
            report, Columns::reportProject(shared->projects, report.projectId), labels, section);
    };
    detail.shownName = [controller] {
        const std::optional<DesktopLaborAccountingListRow> row =
            controller ? controller->shownRow() : std::nullopt;
        return row ? row->projectNameSnapshot : QString();
    };
    detail.loaded = [approval](const QString &id) {
        loadDesktopListRowApproval(approval, laborBusinessKey, id);
    };
    detail.editLabel = QStringLiteral("编辑用工核算");
    detail.editName = QStringLiteral("labor-accounting-detail-edit");
    // Reports are deleted from the list's ticked rows only.
    detail.deletes = false;

    definition.remove = DesktopListPageDefinition::Delete::of(
        QStringLiteral("labor-accounting-delete-dialog"), QStringLiteral("用工核算"), QStringLiteral("条"),
        DesktopListPageDefinition::Delete::Name::afterNoun);

    // The scene labels are those of the options when the export starts, in both domains.
    definition.runExport = DesktopListPageDefinition::exportWith(
        controller, [shared](Controller &list, QPointer<DesktopListExportRun> run,
                             std::function<bool()> mayExport, DesktopSaveLocationChooser chooser) {
            DesktopLaborAccountingListExport::SceneLabels labels = laborSceneLabels(shared->laborForm);
            DesktopLaborAccountingListExport exporter =
                shared->exporter ? shared->exporter(std::move(labels))
                                 : DesktopLaborAccountingListExport(std::move(labels), list.repository());
            return runDesktopLaborAccountingListExport(std::move(exporter), list.query(), std::move(run),
                                                       std::move(mayExport), std::move(chooser));
        });
    definition.exportName = DesktopLaborAccountingListExport::listName();
    return definition;
}

DesktopLaborAccountingListPage::DesktopLaborAccountingListPage(DesktopLaborAccountingListPageInputs inputs,
                                                               QWidget *parent)
    : DesktopLaborAccountingListPage(inputs, sharedOf(inputs), parent)
{}

std::shared_ptr<DesktopLaborAccountingListPage::Shared>
DesktopLaborAccountingListPage::sharedOf(const DesktopLaborAccountingListPageInputs &inputs)
{
    auto shared = std::make_shared<Shared>();
    shared->controller = inputs.controller;
    shared->laborForm = inputs.laborForm;
    shared->exporter = inputs.exporter;
    return shared;
}

DesktopLaborAccountingListPage::DesktopLaborAccountingListPage(DesktopLaborAccountingListPageInputs inputs,
                                                               std::shared_ptr<Shared> shared,
                                                               QWidget *parent)
    : DesktopListPageOf(definitionOf(inputs, shared), inputs, parent)
    , m_shared(std::move(shared))
{
    watch(m_inputs.approvalDetail);
    watch(m_inputs.laborForm);
    QPointer<DesktopLaborAccountingListPage> self(this);
    // The options and projects load beside the list's first load, after the first frame.
    QTimer::singleShot(0, this, [self] { ignoringFailure(loadOptions(self)); });
}

DesktopLaborAccountingListPage::~DesktopLaborAccountingListPage() = default;

const QList<DesktopLaborProject> &DesktopLaborAccountingListPage::projects() const
{
    return m_shared->projects;
}

const std::optional<QString> &DesktopLaborAccountingListPage::optionsError() const
{
    return m_shared->optionsError;
}

int DesktopLaborAccountingListPage::optionsRevision() const
{
    return m_shared->optionsRevision;
}

void DesktopLaborAccountingListPage::adoptInputs(const DesktopLaborAccountingListPageInputs &)
{
    m_shared->exporter = m_inputs.exporter;
    rebuild();
}

QCoro::Task<void> DesktopLaborAccountingListPage::loadOptions(QPointer<DesktopLaborAccountingListPage> self)
{
    if (!self || !self->m_shared->laborForm) {
        co_return;
    }
    QPointer<DesktopLaborAccountingController> form = self->m_shared->laborForm;
    std::optional<QString> failure;
    QList<DesktopLaborProject> projects;
    try {
        co_await form->loadOptions();
        if (!self || !form) {
            co_return;
        }
        projects = co_await form->loadProjectPage(QString(), laborProjectPageSize);
    } catch (...) {
        failure = failureListText(std::current_exception());
    }
    if (!self || !form) {
        co_return;
    }
    if (failure) {
        self->m_shared->optionsError = failure;
    } else {
        self->m_shared->projects = std::move(projects);
        self->m_shared->optionsError = form->optionsError();
        ++self->m_shared->optionsRevision;
    }
    self->rebuild();
}
