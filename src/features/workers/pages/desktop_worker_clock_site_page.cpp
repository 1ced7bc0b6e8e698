#include "features/workers/pages/desktop_worker_clock_site_page.h"

#include "core/async/ignoring_failure.h"
#include "features/workers/desktop_worker_clock_site_controller.h"
#include "features/workers/pages/desktop_worker_clock_site_dialog.h"
#include "features/workers/pages/desktop_worker_clock_site_list_state.h"
#include "features/workers/pages/desktop_worker_clock_site_project_select.h"
#include "features/workers/pages/desktop_worker_clock_site_settings_section.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/style/desktop_palette.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

QString clockSiteCoordinateCell(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'f', 6) : QStringLiteral("-");
}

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
    const auto column = [](QString key, QString title, qreal width, int flex,
                           Qt::Alignment align = Qt::AlignCenter) {
        DesktopListColumnSpec spec;
        spec.key = std::move(key);
        spec.title = std::move(title);
        spec.width = width;
        spec.flex = flex;
        spec.sortable = false;
        spec.textAlign = align;
        return spec;
    };
    DesktopListColumnSpec status = column(QStringLiteral("status"), QStringLiteral("状态"), 90, 0);
    QPointer<DesktopWorkerClockSiteController> held = controller;
    status.cellBuilder = [](const DesktopTableRowData &row,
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
    return DesktopListColumnTable<DesktopWorkerClockSite>({
        {column(QStringLiteral("project"), QStringLiteral("项目"), 180, 4),
         [held](const DesktopWorkerClockSite &site) {
             return held && held->projectNames().contains(site.projectId)
                        ? held->projectNames().value(site.projectId)
                        : QStringLiteral("项目名称暂不可用");
         }},
        {column(QStringLiteral("siteName"), QStringLiteral("打卡点"), 140, 3),
         [](const DesktopWorkerClockSite &site) { return site.siteName; }},
        {column(QStringLiteral("address"), QStringLiteral("地址"), 180, 4),
         [](const DesktopWorkerClockSite &site) { return site.address; }},
        {column(QStringLiteral("latitude"), QStringLiteral("纬度"), 110, 0,
                Qt::AlignRight | Qt::AlignVCenter),
         [](const DesktopWorkerClockSite &site) { return clockSiteCoordinateCell(site.latitude); }},
        {column(QStringLiteral("longitude"), QStringLiteral("经度"), 110, 0,
                Qt::AlignRight | Qt::AlignVCenter),
         [](const DesktopWorkerClockSite &site) { return clockSiteCoordinateCell(site.longitude); }},
        {column(QStringLiteral("radiusMeter"), QStringLiteral("半径(米)"), 100, 0,
                Qt::AlignRight | Qt::AlignVCenter),
         [](const DesktopWorkerClockSite &site) {
             return site.radiusMeter ? QString::number(*site.radiusMeter) : QStringLiteral("-");
         }},
        {status, [](const DesktopWorkerClockSite &site) { return clockSiteStatusLabel(site.status); }},
    });
}

} // namespace

DesktopListPageDefinition
DesktopWorkerClockSitePage::definitionOf(QPointer<DesktopWorkerClockSiteController> controller,
                                         std::shared_ptr<Shared> shared)
{
    const DesktopListColumnTable<DesktopWorkerClockSite> columns = clockSiteColumns(controller);
    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("clock-site-list");
    definition.listTitle = QStringLiteral("打卡点");
    definition.refreshLabel = QStringLiteral("刷新打卡点");
    definition.rowHeight = 42;
    definition.minimumBodyHeight = 320;
    definition.createLabel = QStringLiteral("新增打卡点");
    definition.createEnabled = [controller] { return controller && controller->attendanceEnabled(); };
    definition.locked = [controller] { return controller && controller->isSaving(); };
    definition.exportProgress = false;
    definition.opensDetail = false;
    definition.actionsWidth = 80;
    definition.overview = [controller, shared](DesktopListPage &) -> QWidget * {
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
        shared->settings = settings;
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
    DesktopListFilterSpec::Select status = DesktopListFilterSpec::Select::of(
        DesktopWorkerClockSiteListState::statusKey, QStringLiteral("状态"),
        QStringLiteral("clock-site-filter-status"),
        {{QStringLiteral("0"), QStringLiteral("正常")}, {QStringLiteral("1"), QStringLiteral("停用")}}, 140);
    status.placeholder = QStringLiteral("请选择");
    definition.filters.selects.append(status);
    definition.filters.order = {DesktopWorkerClockSiteListState::projectKey,
                                DesktopWorkerClockSiteListState::nameKey,
                                DesktopWorkerClockSiteListState::statusKey};

    definition.columns = [columns] { return columns.specs(); };
    definition.rows = [controller, columns] {
        if (!controller) {
            return QList<DesktopTableRowData>();
        }
        return columns.rowsOf(
            controller->sites(), [](const DesktopWorkerClockSite &site) { return site.siteId; },
            [](const DesktopWorkerClockSite &site) { return site.siteName; });
    };

    DesktopListPageDefinition::RowAction edit;
    edit.icon = QStringLiteral("edit");
    edit.label = QStringLiteral("修改");
    edit.shownFor = [controller](const QString &) { return controller && controller->canEdit(); };
    edit.enabledFor = [controller](const QString &) {
        return controller && !controller->isSaving() && !controller->isListLoading() &&
               !controller->listError() && !controller->isDisposed() && controller->attendanceEnabled();
    };
    edit.run = [shared](QString id) { return openRow(shared, std::move(id)); };
    definition.rowActions.append(edit);
    return definition;
}

DesktopWorkerClockSitePage::DesktopWorkerClockSitePage(DesktopWorkerClockSiteController *controller,
                                                       DesktopWorkspaceContextController *context,
                                                       QWidget *parent)
    : DesktopWorkerClockSitePage(controller, context, std::make_shared<Shared>(), parent)
{}

DesktopWorkerClockSitePage::DesktopWorkerClockSitePage(DesktopWorkerClockSiteController *controller,
                                                       DesktopWorkspaceContextController *context,
                                                       std::shared_ptr<Shared> shared, QWidget *parent)
    : DesktopListPage(definitionOf(controller, shared), listOf(controller, shared), context, {}, parent)
    , m_sites(controller)
{
    shared->page = this;
    m_settings = shared->settings;
    // The list state the shared page drives lives with the page.
    m_list = shared->list;
    m_list->setParent(this);
    if (controller) {
        connect(controller, &ChangeNotifier::changed, this, &DesktopWorkerClockSitePage::followAccess);
    }
    followAccess();
    // The settings load after the first frame, beside the list the shared page loads.
    QPointer<DesktopWorkerClockSiteController> held = controller;
    QTimer::singleShot(0, this, [held] {
        if (held) {
            ignoringFailure(held->loadConfig());
        }
    });
}

DesktopWorkerClockSitePage::~DesktopWorkerClockSitePage() = default;

DesktopWorkerClockSiteListState *
DesktopWorkerClockSitePage::listOf(DesktopWorkerClockSiteController *controller,
                                   const std::shared_ptr<Shared> &shared)
{
    shared->list = new DesktopWorkerClockSiteListState(controller);
    return shared->list;
}

void DesktopWorkerClockSitePage::followAccess()
{
    const bool mayAdd = m_sites && m_sites->canAdd();
    if (m_mayAdd == mayAdd) {
        return;
    }
    m_mayAdd = mayAdd;
    DesktopListPageActions actions;
    if (mayAdd) {
        QPointer<DesktopWorkerClockSitePage> self(this);
        actions.create = [self] {
            if (self) {
                self->openSite(std::nullopt);
            }
        };
    }
    setActions(std::move(actions));
}

QCoro::Task<void> DesktopWorkerClockSitePage::openRow(std::shared_ptr<Shared> shared, QString id)
{
    QPointer<DesktopWorkerClockSitePage> page = shared->page;
    if (page && page->m_list) {
        if (const std::optional<DesktopWorkerClockSite> site = page->m_list->rowWithId(id)) {
            page->openSite(*site);
        }
    }
    co_return;
}

void DesktopWorkerClockSitePage::openSite(std::optional<DesktopWorkerClockSite> site)
{
    if (!m_sites || m_dialogOpen || m_sites->isSaving() || m_sites->isDisposed() ||
        !m_sites->attendanceEnabled()) {
        return;
    }
    if (site ? !m_sites->canEdit() : !m_sites->canAdd()) {
        return;
    }
    if (m_settings) {
        m_settings->clearSaveAttempt();
    }
    m_sites->clearActionError();
    ignoringFailure(runOpen(QPointer<DesktopWorkerClockSitePage>(this), std::move(site)));
}

QCoro::Task<void> DesktopWorkerClockSitePage::runOpen(QPointer<DesktopWorkerClockSitePage> self,
                                                      std::optional<DesktopWorkerClockSite> site)
{
    self->m_dialogOpen = true;
    DesktopWorkerClockSiteDialog::Busy busy;
    if (DesktopWorkspaceEditScope *scope = DesktopWorkspaceEditScope::maybeOf(self)) {
        busy = scope->onBusy();
    }
    QCoro::Task<bool> dialog =
        showDesktopWorkerClockSiteDialog(self, self->m_sites, std::move(site), std::move(busy));
    co_await dialog;
    if (self) {
        self->m_dialogOpen = false;
    }
}
