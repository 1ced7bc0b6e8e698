/*
 * Builds a project picker that fetches its options page by page through the controller. The select
 * calls a coroutine that asks the controller for one page and turns each project into an id and
 * name pair. The label of a chosen id takes another path: it is read from the controller's name
 * map, and read again on each change signal. Both paths hold a guarded pointer, so a destroyed
 * controller gives an error or no name.
 */
#include "features/workers/pages/desktop_worker_clock_site_project_select.h"

#include "core/errors.h"
#include "features/workers/desktop_worker_clock_site_controller.h"
#include "kit/select/desktop_paged_option_select.h"

#include <QtCore/QPointer>

namespace {

// Goes to the select alone; `loadProjects` gets only the keyword and the page number.
constexpr int clockSiteProjectPageSize = 50;

// The parameters are taken by value so that they live in the coroutine's frame while the load is
// awaited.
QCoro::Task<QList<DesktopPagedOptionSelect::Option>>
clockSiteProjectPage(QPointer<DesktopWorkerClockSiteController> controller, QString keyword, int page)
{
    if (!controller) {
        throw StateError(QStringLiteral("当前无权读取项目"));
    }
    const QList<WorkerManagementProjectOption> options =
        co_await controller->loadProjects(std::move(keyword), page);
    QList<DesktopPagedOptionSelect::Option> made;
    for (const WorkerManagementProjectOption &option : options) {
        made.append({option.projectId, option.projectName});
    }
    co_return made;
}

} // namespace

DesktopPagedOptionSelect *
createDesktopWorkerClockSiteProjectSelect(DesktopWorkerClockSiteController *controller,
                                          const QString &projectId,
                                          std::function<void(const QString &)> changed, QWidget *parent)
{
    QPointer<DesktopWorkerClockSiteController> held(controller);
    DesktopPagedOptionSelectTexts texts;
    texts.placeholder = QStringLiteral("请选择项目");
    texts.searchHint = QStringLiteral("输入项目关键词，回车搜索");
    texts.searchTooltip = QStringLiteral("搜索项目");
    texts.loading = QStringLiteral("项目加载中…");
    texts.empty = QStringLiteral("暂无项目");
    texts.loadMore = QStringLiteral("继续加载项目");
    texts.failure = QStringLiteral("项目加载失败，请重试");
    texts.retrySuffix = QStringLiteral("，点击重试");
    texts.unknownChosen = QStringLiteral("已选项目（名称暂不可用）");
    auto *select = new DesktopPagedOptionSelect(
        [held](QString keyword, int page) { return clockSiteProjectPage(held, std::move(keyword), page); },
        clockSiteProjectPageSize,
        [held](const QString &id) -> std::optional<QString> {
            // An unknown id gives no name at all, which keeps it apart from a project whose name
            // is empty.
            if (!held || !held->projectNames().contains(id)) {
                return std::nullopt;
            }
            return held->projectNames().value(id);
        },
        std::move(texts), parent);
    select->setObjectName(QStringLiteral("clock-site-project-select"));
    // The first id is set before the callback is installed, so setting it cannot report a change.
    select->setValue(projectId);
    select->setOnChanged(std::move(changed));
    if (controller) {
        // The names the look-ups learn show at once.
        QObject::connect(controller, &ChangeNotifier::changed, select, [select] { select->refreshLabel(); });
    }
    return select;
}
