/*
 * Builds the clock-in site page on the shared list page: a unit of hooks supplies the list state,
 * the page definition, the start-up wiring and the extra settings load. Controller data becomes
 * table rows through one column table. The create button, the row's edit action and openSite all
 * end in openClockSite, which checks rights and state before it starts the dialog coroutine. The
 * bound object passed between these functions carries the inputs, the page and the shared state,
 * including the flag that keeps a second dialog from opening.
 */
#include "features/workers/pages/desktop_worker_clock_site_page.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "features/workers/desktop_worker_clock_site_controller.h"
#include "features/workers/pages/desktop_worker_clock_site_dialog.h"
#include "features/workers/pages/desktop_worker_clock_site_list_state.h"
#include "features/workers/pages/desktop_worker_clock_site_project_select.h"
#include "features/workers/pages/desktop_worker_clock_site_settings_section.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/style/desktop_palette.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// Tests whether a value is present, not whether it is zero: 31.5 gives "31.500000", 0 gives
// "0.000000" and only a missing coordinate gives the dash.
QString clockSiteCoordinateCell(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'f', 6) : QStringLiteral("-");
}

// A code other than these two is shown as it came, and an empty one stays empty, which the status
// cell builder then treats as no tag.
QString clockSiteStatusLabel(const QString &status)
{
    if (status == QLatin1String("0")) {
        return QStringLiteral("正常");
    }
    if (status == QLatin1String("1")) {
        return QStringLiteral("停用");
    }
    return status;
}

DesktopListColumnTable<DesktopWorkerClockSite>
clockSiteColumns(QPointer<DesktopWorkerClockSiteController> controller)
{
    using Column = DesktopListColumnOf<DesktopWorkerClockSite>;
    const auto column = [](QString key, QString title, qreal width, int flex, Column::Cell cell,
                           Qt::Alignment align = Qt::AlignCenter) {
        return Column::text(std::move(key), std::move(title), width, std::move(cell))
            .flexed(flex)
            .unsorted()
            .aligned(align);
    };
    Column status =
        column(QStringLiteral("status"), QStringLiteral("状态"), 90, 0,
               [](const DesktopWorkerClockSite &site) { return clockSiteStatusLabel(site.status); });
    QPointer<DesktopWorkerClockSiteController> held = controller;
    // The builder sees only the row's text, not the site, so it picks the tone from the label that
    // clockSiteStatusLabel produced. The two literals must stay the same: if only one changed,
    // active sites would fall back to the Info tone.
    status.spec.cellBuilder = [](const DesktopTableRowData &row,
                                 int cellIndex) -> std::optional<DesktopTableCell> {
        const QString label = row.cells.value(cellIndex);
        if (label.isEmpty()) {
            return std::nullopt;
        }
        const DesktopTagTone tone =
            label == QStringLiteral("正常") ? DesktopTagTone::Success : DesktopTagTone::Info;
        DesktopTableCell cell = DesktopTableCell::tagList({DesktopTableCellTag::tone(label, tone)});
        cell.toolTip = label;
        return cell;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return DesktopListColumnTable<DesktopWorkerClockSite>({
        column(QStringLiteral("project"), QStringLiteral("项目"), 180, 4,
               [held](const DesktopWorkerClockSite &site) {
                   // The name is looked up when the cell text is made, so names that arrive after
                   // the columns were built are still found. The contains check lets an unknown
                   // project show the fallback text instead of an empty cell.
                   return held && held->projectNames().contains(site.projectId)
                              ? held->projectNames().value(site.projectId)
                              : QStringLiteral("项目名称暂不可用");
               }),
        column(QStringLiteral("siteName"), QStringLiteral("打卡点"), 140, 3,
               &DesktopWorkerClockSite::siteName),
        column(QStringLiteral("address"), QStringLiteral("地址"), 180, 4, &DesktopWorkerClockSite::address),
        column(
            QStringLiteral("latitude"), QStringLiteral("纬度"), 110, 0,
            [](const DesktopWorkerClockSite &site) { return clockSiteCoordinateCell(site.latitude); }, right),
        column(
            QStringLiteral("longitude"), QStringLiteral("经度"), 110, 0,
            [](const DesktopWorkerClockSite &site) { return clockSiteCoordinateCell(site.longitude); },
            right),
        column(
            QStringLiteral("radiusMeter"), QStringLiteral("半径(米)"), 100, 0,
            [](const DesktopWorkerClockSite &site) {
                return site.radiusMeter ? QString::number(*site.radiusMeter) : QStringLiteral("-");
            },
            right),
        status,
    });
}

using ClockSitePage = DesktopWorkerClockSitePage;

// The bound object and the site are taken by value because the caller returns while the dialog is
// still open. The flag is set before the first await, so a second open request finds it already
// raised, and it drops again once the dialog has ended, saved or not.
QCoro::Task<void> runClockSiteOpen(ClockSitePage::Bound bound, std::optional<DesktopWorkerClockSite> site)
{
    QPointer<DesktopListPage> page = bound->page;
    bound->state.dialogOpen = true;
    DesktopWorkerClockSiteDialog::Busy busy;
    // With no edit scope around the page, busy stays an empty function.
    if (DesktopWorkspaceEditScope *scope = DesktopWorkspaceEditScope::maybeOf(page)) {
        busy = scope->onBusy();
    }
    QCoro::Task<bool> dialog =
        showDesktopWorkerClockSiteDialog(page, bound->inputs.sites, std::move(site), std::move(busy));
    co_await dialog;
    bound->state.dialogOpen = false;
}

// The single gate for opening the dialog. It does nothing without a page or controller, while a
// dialog is open or a save runs, after the controller is disposed or when attendance is off.
void openClockSite(const ClockSitePage::Bound &bound, std::optional<DesktopWorkerClockSite> site)
{
    DesktopWorkerClockSiteController *sites = bound->inputs.sites;
    if (!bound->page || !sites || bound->state.dialogOpen || sites->isSaving() || sites->isDisposed() ||
        !sites->attendanceEnabled()) {
        return;
    }
    // An edit needs the right to edit and a new site the right to add; having one does not grant
    // the other.
    if (site ? !sites->canEdit() : !sites->canAdd()) {
        return;
    }
    // Leftovers of an earlier attempt, in the settings section and in the controller's action
    // error, are cleared before the dialog opens. The section pointer can be null, so it is tested
    // first.
    if (bound->state.settings) {
        bound->state.settings->clearSaveAttempt();
    }
    sites->clearActionError();
    ignoringFailure(runClockSiteOpen(bound, std::move(site)));
}

// "新增打卡点" is offered while the right to add holds.
void followClockSiteAccess(const ClockSitePage::Bound &bound)
{
    const bool mayAdd = bound->inputs.sites && bound->inputs.sites->canAdd();
    auto *page = ClockSitePage::pageOf(bound);
    // The stored value starts out empty, and an empty optional equals neither true nor false, so
    // the first call with a page always sets the actions. Later calls act only when the right
    // flips, which keeps unrelated controller changes from resetting them.
    if (!page || bound->state.mayAdd == mayAdd) {
        return;
    }
    bound->state.mayAdd = mayAdd;
    DesktopListPageActions actions;
    if (mayAdd) {
        actions.create = [bound] { openClockSite(bound, std::nullopt); };
    }
    page->setActions(std::move(actions));
}

DesktopListPageDefinition clockSiteDefinition(const ClockSitePage::Bound &bound)
{
    QPointer<DesktopWorkerClockSiteController> controller = bound->inputs.sites;
    // Both the column specs and the row cells come from copies of this one table, which keeps
    // headers and cells in the same order.
    const DesktopListColumnTable<DesktopWorkerClockSite> columns = clockSiteColumns(controller);
    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("clock-site-list");
    definition.listTitle = QStringLiteral("打卡点");
    definition.refreshLabel = QStringLiteral("刷新打卡点");
    definition.rowHeight = 42;
    definition.minimumBodyHeight = 320;
    definition.createLabel = QStringLiteral("新增打卡点");
    // Separate from the right to add: followClockSiteAccess decides whether the action exists,
    // this decides whether it can be used.
    definition.createEnabled = [controller] { return controller && controller->attendanceEnabled(); };
    definition.locked = [controller] { return controller && controller->isSaving(); };
    definition.exportProgress = false;
    definition.opensDetail = false;
    definition.actionsWidth = 80;
    definition.overview = [controller, bound](DesktopListPage &) -> QWidget * {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("clock-site-overview"));
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto *title = new QLabel(QStringLiteral("打卡规则 / 打卡点"));
        title->setObjectName(QStringLiteral("clock-site-title"));
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setPixelSize(18);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        layout->addWidget(title);
        auto *settings = new DesktopWorkerClockSiteSettingsSection(controller);
        // Kept in the shared state so that openClockSite and settings() can reach the section;
        // being a QPointer, it turns null when the section is destroyed.
        bound->state.settings = settings;
        layout->addWidget(settings);
        return box;
    };

    DesktopListFilterSpec::PagedSelect project;
    project.key = DesktopWorkerClockSiteListState::projectKey;
    project.label = QStringLiteral("项目");
    project.objectName = QStringLiteral("clock-site-filter-project");
    project.make = [controller] { return createDesktopWorkerClockSiteProjectSelect(controller, {}, {}); };
    definition.filters.pagedSelects.append(project);
    DesktopListFilterSpec::Text name;
    name.key = DesktopWorkerClockSiteListState::nameKey;
    name.label = QStringLiteral("打卡点");
    name.objectName = QStringLiteral("clock-site-filter-name");
    name.focusKey = QStringLiteral("clock-site-filter-name");
    name.inputWidth = 200;
    definition.filters.texts.append(name);
    // The option codes and labels repeat the mapping in clockSiteStatusLabel, so a new status has
    // to be added in both places.
    DesktopListFilterSpec::Select status = DesktopListFilterSpec::Select::of(
        DesktopWorkerClockSiteListState::statusKey, QStringLiteral("状态"),
        QStringLiteral("clock-site-filter-status"),
        {{QStringLiteral("0"), QStringLiteral("正常")}, {QStringLiteral("1"), QStringLiteral("停用")}}, 140);
    status.placeholder = QStringLiteral("请选择");
    definition.filters.selects.append(status);
    // The filters sit in separate lists by kind, so their sequence across kinds is named here by
    // key.
    definition.filters.order = {DesktopWorkerClockSiteListState::projectKey,
                                DesktopWorkerClockSiteListState::nameKey,
                                DesktopWorkerClockSiteListState::statusKey};

    definition.columns = [columns] { return columns.specs(); };
    definition.rows = [controller, columns] {
        if (!controller) {
            return QList<DesktopTableRowData>();
        }
        // The site id becomes the row id, which the edit action later hands to rowWithId to find
        // the site again.
        return columns.rowsOf(
            controller->sites(), [](const DesktopWorkerClockSite &site) { return site.siteId; },
            [](const DesktopWorkerClockSite &site) { return site.siteName; });
    };

    DesktopListPageDefinition::RowAction edit;
    edit.icon = QStringLiteral("edit");
    edit.label = QStringLiteral("修改");
    // The right decides whether the edit action is shown; the passing conditions below, such as a
    // save, a load or a failed list, decide whether it is enabled.
    edit.shownFor = [controller](const QString &) { return controller && controller->canEdit(); };
    edit.enabledFor = [controller](const QString &) {
        return controller && !controller->isSaving() && !controller->isListLoading() &&
               !controller->listError() && !controller->isDisposed() && controller->attendanceEnabled();
    };
    // The site is looked up at the moment of the click, and an id with no row does nothing. The
    // returned task is already complete, so the action does not wait for the dialog to close.
    edit.run = [bound](const QString &id) {
        if (const std::optional<DesktopWorkerClockSite> site = bound->rowWithId(id)) {
            openClockSite(bound, *site);
        }
        return completedTask();
    };
    definition.rowActions.append(edit);
    return definition;
}

} // namespace

DesktopWorkerClockSitePage::Unit DesktopWorkerClockSitePage::unit()
{
    Unit unit;
    unit.list = [](const Bound &bound) { return new DesktopWorkerClockSiteListState(bound->inputs.sites); };
    unit.context = [](const Bound &bound) { return bound->inputs.context; };
    unit.define = &clockSiteDefinition;
    unit.built = [](DesktopQueryListPageOf &page) {
        const Bound bound = page.binding();
        if (bound->inputs.sites) {
            // The page is the context object, so Qt drops the connection when the page is
            // destroyed.
            connect(bound->inputs.sites, &ChangeNotifier::changed, &page,
                    [bound] { followClockSiteAccess(bound); });
        }
        // Called once directly, since the create action must be set even if the controller never
        // signals a change.
        followClockSiteAccess(bound);
    };
    // The settings load after the first frame, beside the list the shared page loads.
    unit.loadsBeside = [](Bound bound) -> QCoro::Task<void> {
        // A plain lambda that passes on the controller's task; without a controller it returns a
        // finished one.
        return bound->inputs.sites ? bound->inputs.sites->loadConfig() : completedTask();
    };
    return unit;
}

DesktopWorkerClockSitePage::DesktopWorkerClockSitePage(DesktopWorkerClockSiteController *controller,
                                                       DesktopWorkspaceContextController *context,
                                                       QWidget *parent)
    : DesktopQueryListPageOf(unit(), {controller, context}, parent)
{}

DesktopWorkerClockSitePage::~DesktopWorkerClockSitePage() = default;

// Null until the definition's overview builder has run.
DesktopWorkerClockSiteSettingsSection *DesktopWorkerClockSitePage::settings() const
{
    return state().settings;
}

// Takes the same gate as the buttons, so a refused request is silently dropped.
void DesktopWorkerClockSitePage::openSite(std::optional<DesktopWorkerClockSite> site)
{
    openClockSite(binding(), std::move(site));
}
