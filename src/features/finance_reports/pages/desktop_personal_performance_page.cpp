/*
 * Defines the personal bonus list for the shared list page: a definition of filters, columns,
 * detail and export whose callbacks read the controller when called. The opening runs as a
 * coroutine in a fixed order, profile, projects, then list, and a failure there goes through the
 * binding's state to the summary panel. Rows are identified by bonus item id, while their
 * approvals are looked up by an id derived from the row, so both the detail's section and its
 * loader translate between the two.
 */
#include "features/finance_reports/pages/desktop_personal_performance_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/finance_reports/desktop_personal_performance_columns.h"
#include "features/finance_reports/desktop_personal_performance_controller.h"
#include "features/finance_reports/desktop_personal_performance_export.h"
#include "features/finance_reports/pages/desktop_personal_performance_summary_panel.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/layout/desktop_panel.h"

#include <QtWidgets/QVBoxLayout>

namespace {

namespace Columns = DesktopPersonalPerformanceColumns;
using Controller = DesktopPersonalPerformanceController;
using Row = DesktopPersonalPerformanceRow;
using Option = DesktopListFilterSpec::Option;
using Page = DesktopPersonalPerformancePageBase;
using Bound = Page::Bound;

// This key names the project select, reads its draft back and serves as the find text key, so the
// three uses must stay the same string.
const QString projectKey = QStringLiteral("projectId");
const QString projectLabelKey = QStringLiteral("projectName");

// The approval of a bonus is its payment application's, else the bonus's own (the service may still
// resolve it).
QString approvalIdOf(const Row &row)
{
    // Blank counts as absent because both ids are trimmed first: a payment id of two spaces with
    // bonus item B7 gives B7, while payment P3 with B7 gives P3.
    const QString payment = row.paymentApplyId.trimmed();
    return payment.isEmpty() ? row.bonusItemId.trimmed() : payment;
}

// The text is stored before it is forwarded, so a failure that arrives while no panel exists is
// not lost: the summary builder replays the stored text into the panel it creates. Passing nullopt
// clears the notice.
void showPageError(const Bound &binding, std::optional<QString> text)
{
    binding->state.pageError = std::move(text);
    if (binding->state.summary) {
        binding->state.summary->setPageError(binding->state.pageError);
    }
}

// The page context keeps the applied range under the query's wire names and its drafts as days.
const DesktopListPageDefinition::ContextKept &keptContext()
{
    // Built on the first call and shared afterwards, so the definition and the opening translate
    // names by the same table.
    static const DesktopListPageDefinition::ContextKept kept = [] {
        DesktopListPageDefinition::ContextKept made;
        made.filtersShown = true;
        made.names = {{QStringLiteral("beginTime"), QStringLiteral("beginDate")},
                      {QStringLiteral("endTime"), QStringLiteral("endDate")}};
        made.rangeDraftsAsDays = true;
        return made;
    }();
    return kept;
}

// Whether a page built again has something of the user's to come back to.
bool hasContext(const DesktopWorkspaceContextSnapshot &snapshot)
{
    // One departure from the untouched state is enough: page 3 with no filters, sorting,
    // selection, focus or scrolling counts as context, whereas page 1 with none of these does not,
    // and the opening then takes the plain load.
    return !snapshot.filters().isEmpty() || snapshot.page() != 1 || !snapshot.sortColumn().isEmpty() ||
           snapshot.selectedRowId() || snapshot.focusedElementKey() || snapshot.tableScrollOffset() > 0 ||
           snapshot.detailScrollOffset() > 0;
}

// The opening: the profile when no user id is known, then the project options, then the query the
// context kept (or the controller's). A missing user is the page's failure, retried from its notice.
QCoro::Task<void> openPage(Bound binding)
{
    // An empty binding is a legal argument: the opening load passes one when the page's binding is
    // already gone, and the task then finishes without doing anything.
    if (!binding) {
        co_return;
    }
    // The previous failure is cleared before any work, so a retry takes the old notice away at
    // once and shows one again only if this run fails too.
    showPageError(binding, std::nullopt);
    // The controller may be destroyed while the coroutine is suspended, so it is held by a guarded
    // pointer and tested again after each await that is followed by more use of it.
    QPointer<Controller> controller = binding->controller;
    std::exception_ptr failure;
    try {
        if (controller && !controller->hasSessionUser() && binding->inputs.loadProfile) {
            QCoro::Task<void> profile = binding->inputs.loadProfile();
            co_await std::move(profile);
        }
        if (!controller) {
            co_return;
        }
        // Checked again because the profile load may have finished without yielding a user, or
        // there was no loader to ask. The throw lands in the catch below, which skips the projects
        // and the list and turns the text into the page's failure.
        if (!controller->hasSessionUser()) {
            throw StateError(desktopPersonalPerformanceNoUserText);
        }
        QCoro::Task<void> projects = controller->loadProjects();
        co_await std::move(projects);
        if (!controller || !binding->inputs.context) {
            co_return;
        }
        // Taken only after the profile and the projects have been awaited, so the decision rests
        // on what the context holds at that moment and not on what it held when the opening began.
        const DesktopWorkspaceContextSnapshot snapshot = binding->inputs.context->snapshot();
        if (hasContext(snapshot)) {
            // Filters are renamed to the query's names before they are applied together with page
            // and sorting in one call, so the stored state needs no plain load beforehand.
            QCoro::Task<void> stored =
                controller->applyStored(keptContext().queryNamesOf(snapshot.filters()), snapshot.page(),
                                        snapshot.sortColumn(), snapshot.sortDirection());
            co_await std::move(stored);
        } else {
            QCoro::Task<void> load = controller->load();
            co_await std::move(load);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The page may have gone during the awaits; its failure is then dropped, since there is
    // nothing left to show it.
    if (failure && binding->page) {
        showPageError(binding, failureListText(failure));
    }
}

DesktopListFilterSpec filtersOf(const Bound &binding)
{
    // The callbacks below capture this guarded pointer by value, so they may outlive the
    // controller and then answer with no options, unavailable, or no action.
    QPointer<Controller> controller = binding->inputs.controller;
    DesktopListFilterSpec filters;
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::withDrafts;
    filters.resetTo = DesktopListFilterSpec::ResetTo::openingRange;
    filters.resetKeepsPageSize = true;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("结算日期");
    scope.customLabel = QStringLiteral("自定义范围");
    scope.objectName = QStringLiteral("performance-date-filter");
    scope.focusKey = DesktopPersonalPerformancePage::dateFocusKey;
    filters.timeScope = scope;

    DesktopListFilterSpec::Select project;
    project.key = projectKey;
    project.label = QStringLiteral("项目");
    project.objectName = QStringLiteral("performance-project-filter");
    project.inputWidth = 288;
    project.labelWidth = 68;
    project.placeholder = QStringLiteral("请选择项目");
    project.focusKey = DesktopPersonalPerformancePage::projectFocusKey;
    project.keptLabelKey = projectLabelKey;
    // Options are computed from the controller's current projects on each call, so a reload needs
    // no rebuilt filter. A project whose name is blank still gets an entry, labelled "未命名项目", and
    // stays selectable by its id.
    project.draftOptions = [controller](const DesktopListPage &page) {
        QList<Option> options;
        if (!controller) {
            return options;
        }
        for (const DesktopPersonalPerformanceProject &option : controller->projects()) {
            options.append({option.projectId, option.projectName.trimmed().isEmpty()
                                                  ? QStringLiteral("未命名项目")
                                                  : option.projectName});
        }
        // The chosen project is passed along with the label kept for it, because a restored choice
        // may not be among the loaded options. Without a kept label the generic "已选项目" stands in,
        // so the raw id is not used as text.
        const QString kept = page.selectDraftLabel(projectKey);
        return DesktopListFilterSpec::keepingChosen(options, page.selectDraft(projectKey),
                                                    kept.isEmpty() ? QStringLiteral("已选项目") : kept);
    };
    project.available = [controller] { return controller && !controller->isProjectsLoading(); };
    filters.selects = {project};
    // The options that failed to load keep the ones before; the failure offers a new load.
    DesktopListFilterSpec::Note projectsFailed;
    projectsFailed.objectName = QStringLiteral("performance-project-failure");
    projectsFailed.shown = [controller] { return controller && controller->projectsError().has_value(); };
    projectsFailed.errorText = [controller] {
        return controller ? controller->projectsError().value_or(QString()) : QString();
    };
    projectsFailed.retryLabel = QStringLiteral("重新加载项目");
    projectsFailed.action = [controller] {
        if (controller) {
            ignoringFailure(controller->loadProjects());
        }
    };
    filters.notes = {projectsFailed};
    return filters;
}

QWidget *detailContent(QPointer<Controller> controller, const DesktopListApproval &approval,
                       DesktopListPage &page)
{
    // The row is read from the controller when the content is built; with no selection, or no
    // controller, a hint panel is returned instead of the fields.
    const std::optional<Row> row = controller ? controller->selectedRow() : std::nullopt;
    if (!row) {
        auto *state = new DesktopStateView;
        state->setObjectName(QStringLiteral("personal-performance-detail-empty"));
        state->setMessage(QStringLiteral("单击绩效记录查看详情"));
        return new DesktopPanel(state);
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("personal-performance-detail-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QList<DesktopDetailField *> fields;
    for (const auto &[label, value] : Columns::detailFields(*row)) {
        fields.append(new DesktopDetailField(label, value, true));
    }
    auto *grid = new DesktopDetailFields(fields);
    grid->setObjectName(QStringLiteral("personal-performance-detail-fields"));
    layout->addWidget(grid);
    // The section is given row ids, which are bonus item ids, and this callback turns them into
    // approval ids. For row B7 paid under P3 it returns P3; a row the controller can't find any
    // more leaves the id as it came.
    layout->addWidget(buildDesktopListApprovalSection(page, approval.controller, approval.businessKey,
                                                      approval.heading, {}, [controller](const QString &id) {
                                                          const std::optional<Row> shown =
                                                              controller ? controller->rowWithId(id)
                                                                         : std::nullopt;
                                                          return shown ? approvalIdOf(*shown) : id;
                                                      }));
    layout->addStretch(1);
    return content;
}

DesktopListPageDefinition personalPerformanceDefinition(const Bound &binding)
{
    const DesktopPersonalPerformancePageInputs &inputs = binding->inputs;
    QPointer<Controller> controller = inputs.controller;
    const DesktopListApproval approval{inputs.approvalDetail, DesktopPersonalPerformancePage::businessKey,
                                       QStringLiteral("审批流程")};

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("personal-performance");
    definition.listTitle = QStringLiteral("个人绩效");
    definition.refreshLabel = QStringLiteral("刷新个人绩效");
    definition.loadingMaskLabel = QStringLiteral("正在加载个人绩效");
    definition.emptyLabel = QStringLiteral("暂无个人绩效");
    definition.noColumnsText = QStringLiteral("请选择要显示的列");
    definition.summaryBeforeFilters = true;
    definition.kept = keptContext();
    definition.findTextKey = projectKey;
    definition.actionsColumn = DesktopListPageDefinition::ActionsColumn::none;
    definition.summary = [binding](DesktopListPage &) -> QWidget * {
        // The retry holds the binding weakly, so the panel does not keep it alive, and a click
        // after the binding has gone does nothing. A retry runs the whole opening again, profile
        // included.
        std::weak_ptr<Page::Binding> weak = binding;
        auto *summary = new DesktopPersonalPerformanceSummaryPanel(binding->inputs.controller, [weak] {
            if (const Bound bound = weak.lock()) {
                QCoro::connect(openPage(bound), bound->page.data(), [] {});
            }
        });
        binding->state.summary = summary;
        // Replays a failure recorded before this panel existed; it has to follow the construction,
        // as the panel starts with the notice hidden.
        summary->setPageError(binding->state.pageError);
        return summary;
    };
    definition.openingLoad = [weak = std::weak_ptr<Page::Binding>(binding)]() -> QCoro::Task<void> {
        const Bound bound = weak.lock();
        return bound ? openPage(bound) : QCoro::Task<void>(openPage(nullptr));
    };
    definition.filters = filtersOf(binding);

    // The bonus item id becomes the row id here, and the detail callbacks below receive that same
    // id when they look a row up.
    Columns::columnTable().define(
        definition, [binding] { return binding->rows(); }, &Row::bonusItemId,
        [](const Row &row) { return Columns::rowLabel(row); });

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("绩效详情");
    detail.objectName = QStringLiteral("personal-performance-detail-dialog");
    detail.width = 1000;
    detail.height = 720;
    // Bonuses are read-only in this dialog: deletion is off and no row reports itself changeable.
    detail.deletes = false;
    detail.changeable = [](const QString &) { return false; };
    detail.content = [controller, approval](DesktopListPage &page) -> QWidget * {
        return detailContent(controller, approval, page);
    };
    detail.shownName = [controller] {
        const std::optional<Row> row = controller ? controller->selectedRow() : std::nullopt;
        return row ? row->projectName : QString();
    };
    // The approval is loaded under the same id that the detail section's callback resolves to.
    // Both go through approvalIdOf and must keep doing so, or the section would ask for a
    // different approval than the one loaded.
    detail.loaded = [controller, approval](const QString &id) {
        const std::optional<Row> row = controller ? controller->rowWithId(id) : std::nullopt;
        if (row) {
            loadDesktopListRowApproval(approval.controller, approval.businessKey, approvalIdOf(*row));
        }
    };

    definition.runExport = DesktopListPageDefinition::exportWith(
        controller, [](Controller &list, QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                       DesktopSaveLocationChooser chooser) {
            return list.runExport(std::move(run), std::move(mayExport), std::move(chooser));
        });
    definition.exportName = DesktopPersonalPerformanceExport::listName;
    return definition;
}

// One static unit serves every instance of the page and lives until the program ends, so it must
// hold nothing of a single page; what differs arrives through the binding or the page argument.
const Page::Unit &personalPerformanceUnit()
{
    static const Page::Unit unit{
        .define = &personalPerformanceDefinition,
        .built = [](Page &page) { page.watch(page.inputs().approvalDetail); },
    };
    return unit;
}

} // namespace

DesktopPersonalPerformancePage::DesktopPersonalPerformancePage(DesktopPersonalPerformancePageInputs inputs,
                                                               QWidget *parent)
    : DesktopPersonalPerformancePageBase(personalPerformanceUnit(), std::move(inputs), parent)
{}

DesktopPersonalPerformancePage::~DesktopPersonalPerformancePage() = default;
