/*
 * Describes the labour accounting list to the shared list page through a definition of values and
 * callbacks, and loads the options and projects that page needs beside its rows. The callbacks
 * keep the binding and read its state and inputs when they are called, so labels and projects that
 * arrive later are picked up without a new definition. laborListUnit joins the definition, the
 * watched controllers and the side load, and the page's constructor hands that unit to its base.
 */
#include "features/labor/pages/desktop_labor_accounting_list_page.h"

#include "core/errors.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/desktop_labor_accounting_list_columns.h"
#include "features/labor/desktop_labor_accounting_list_controller.h"
#include "features/labor/pages/desktop_labor_accounting_detail_content.h"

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

using Bound = DesktopLaborAccountingListPageBase::Bound;

// Gives an empty list when the shell supplied no labour form, so callers need no null check of
// their own.
QList<DesktopLaborOption> laborScenesOf(const Bound &binding)
{
    return binding->inputs.laborForm ? binding->inputs.laborForm->scenes() : QList<DesktopLaborOption>();
}

// The callbacks set here run after this function has returned, so they capture the binding, and
// where needed the approval, by copy.
DesktopListPageDefinition laborListDefinition(const Bound &binding)
{
    const DesktopListApproval approval{binding->inputs.approvalDetail, laborBusinessKey,
                                       QStringLiteral("审批流程")};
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
    scope.focusKey = QStringLiteral("labor-accounting-date");
    filters.timeScope = scope;
    // A chosen period searches with the other drafts at once; a reset returns to the opening range.
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::withDrafts;
    filters.resetTo = DesktopListFilterSpec::ResetTo::openingRange;

    DesktopListFilterSpec::Select project;
    project.key = laborProjectKey;
    project.label = QStringLiteral("项目");
    project.objectName = QStringLiteral("labor-accounting-project-filter");
    project.placeholder = QStringLiteral("请选择项目");
    project.focusKey = QStringLiteral("labor-accounting-project");
    project.inputWidth = 220;
    project.keptLabelKey = laborProjectNameKey;
    // The drafted id and its kept label go in with the loaded projects, because state.projects is
    // empty until loadLaborListOptions finishes and need not hold the drafted project afterwards.
    project.draftOptions = [binding](const DesktopListPage &page) {
        return DesktopListFilterSpec::withoutAll(
            Columns::projectChoices(binding->state.projects, page.selectDraft(laborProjectKey),
                                    page.selectDraftLabel(laborProjectKey)));
    };
    DesktopListFilterSpec::Select scene;
    scene.key = laborSceneKey;
    scene.label = QStringLiteral("用工场景");
    scene.objectName = QStringLiteral("labor-accounting-scene-filter");
    scene.draftOptions = [binding](const DesktopListPage &page) {
        return DesktopListFilterSpec::withoutAll(
            Columns::sceneChoices(laborScenesOf(binding), page.selectDraft(laborSceneKey)));
    };
    // These choices are worked out once, from the inApprovalCode held when the definition is made,
    // while the two selects above work out theirs on each call.
    DesktopListFilterSpec::Select status = DesktopListFilterSpec::Select::of(
        laborStatusKey, QStringLiteral("审批状态"), QStringLiteral("labor-accounting-approve-status-filter"),
        DesktopListFilterSpec::withoutAll(Columns::approveStatusChoices(binding->inputs.inApprovalCode)));
    filters.selects = {project, scene, status};

    DesktopListFilterSpec::Note optionsError;
    optionsError.objectName = QStringLiteral("labor-accounting-options-error");
    optionsError.shown = [binding] { return binding->state.optionsError.has_value(); };
    optionsError.errorText = [binding] { return binding->state.optionsError.value_or(QString()); };
    filters.notes = {optionsError};

    // The column specs are taken without scene labels; only the rows below need them, and they ask
    // for the current scenes on each call.
    definition.columns = [] { return Columns::columnTable({}).specs(); };
    definition.rows = [binding] {
        return Columns::columnTable(laborScenesOf(binding))
            .rowsOf(binding->rows(), &DesktopLaborAccountingListRow::reportId,
                    &DesktopLaborAccountingListRow::projectNameSnapshot);
    };
    definition.actionsKey = QStringLiteral("actions");
    definition.actionsWidth = 80;
    definition.actionsTooltip = QStringLiteral("查看用工核算");

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("用工核算详情");
    detail.objectName = QStringLiteral("labor-accounting-detail-dialog");
    detail.width = 1380;
    detail.height = 720;
    detail.content = [binding, approval](DesktopListPage &page) -> QWidget * {
        // Requires the controller to hold a loaded detail by the time the content is built.
        const ProductionReportVo &report = *binding->controller->detail();
        DesktopLaborAccountingDetailLabels labels;
        // Without a labour form the four label lists stay empty and the detail is still built.
        if (const DesktopLaborAccountingController *form = binding->inputs.laborForm) {
            labels = {form->scenes(), form->workTypes(), form->employmentTypes(), form->skillLevels()};
        }
        return buildDesktopLaborAccountingDetailContent(
            report, Columns::reportProject(binding->state.projects, report.projectId), labels,
            approval.section(page));
    };
    // The name comes from the list row being shown, not from the loaded detail, and is empty when
    // there is no such row.
    detail.shownName = [binding] {
        const std::optional<DesktopLaborAccountingListRow> row = binding->shownRow();
        return row ? row->projectNameSnapshot : QString();
    };
    approval.attach(detail);
    detail.editLabel = QStringLiteral("编辑用工核算");
    detail.editName = QStringLiteral("labor-accounting-detail-edit");
    // Reports are deleted from the list's ticked rows only.
    detail.deletes = false;

    definition.remove = DesktopListPageDefinition::Delete::of(
        QStringLiteral("labor-accounting-delete-dialog"), QStringLiteral("用工核算"), QStringLiteral("条"),
        DesktopListPageDefinition::Delete::Name::afterNoun);

    // The scene labels are those of the options when the export starts, in both domains.
    definition.runExport = DesktopListPageDefinition::exportWith(
        binding->controller, [binding](Controller &list, QPointer<DesktopListExportRun> run,
                                       std::function<bool()> mayExport, DesktopSaveLocationChooser chooser) {
            // Just one arm of the choice below runs, so the labels are moved from once, either
            // into the shell's own exporter or into one over this list's repository.
            DesktopLaborAccountingListExport::SceneLabels labels =
                DesktopLaborAccountingListExport::sceneLabelsOf(laborScenesOf(binding));
            const DesktopLaborAccountingListExport exporter =
                binding->inputs.exporter
                    ? binding->inputs.exporter(std::move(labels))
                    : DesktopLaborAccountingListExport(std::move(labels), list.repository());
            return exporter.run(list.query(), std::move(run), std::move(mayExport), std::move(chooser));
        });
    definition.exportName = DesktopLaborAccountingListExport::listName();
    return definition;
}

// Takes the binding by value so that the coroutine frame holds its own copy across the waits. The
// options are read before the projects, and if they throw, the project read is skipped and
// projects loaded earlier stay.
QCoro::Task<void> loadLaborListOptions(Bound binding)
{
    // A QPointer, since the form controller may be destroyed while a load is awaited; it turns
    // null then and the checks after each wait see it.
    QPointer<DesktopLaborAccountingController> form = binding->inputs.laborForm;
    if (!form) {
        co_return;
    }
    DesktopLaborAccountingListPageState &state = binding->state;
    try {
        co_await form->loadOptions();
        if (!binding->page || !form) {
            co_return;
        }
        // The empty keyword sets no filter, so this single read is meant to bring the projects for
        // both the filter and the detail's dates.
        QList<DesktopLaborProject> projects = co_await form->loadProjectPage(QString(), laborProjectPageSize);
        if (binding->page && form) {
            state.projects = std::move(projects);
            // Copied even after both reads succeeded, because the form can report an options error
            // without throwing. When it has none, this also clears an error left by an earlier
            // load.
            state.optionsError = form->optionsError();
            // Raised last, once the projects and the error are in place, so whoever sees a new
            // revision reads matching values. The failure path below leaves it unchanged.
            ++state.optionsRevision;
        }
    } catch (...) {
        state.optionsError = failureListText(std::current_exception());
    }
}

const DesktopLaborAccountingListPageBase::Unit &laborListUnit()
{
    // A function-local static is built on first use and lasts until the program ends, so the
    // reference given to each page's base stays valid. It holds no data of a single page; that
    // comes in through the arguments.
    static const DesktopLaborAccountingListPageBase::Unit unit{
        .define = &laborListDefinition,
        .built =
            [](DesktopLaborAccountingListPageBase &page) {
                page.watch(page.inputs().approvalDetail);
                page.watch(page.inputs().laborForm);
            },
        .loadsBeside = &loadLaborListOptions,
    };
    return unit;
}

} // namespace

DesktopLaborAccountingListPage::DesktopLaborAccountingListPage(DesktopLaborAccountingListPageInputs inputs,
                                                               QWidget *parent)
    : DesktopLaborAccountingListPageBase(laborListUnit(), std::move(inputs), parent)
{}

DesktopLaborAccountingListPage::~DesktopLaborAccountingListPage() = default;
