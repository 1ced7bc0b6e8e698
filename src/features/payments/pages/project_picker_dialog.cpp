#include "features/payments/pages/project_picker_dialog.h"

#include "core/errors.h"
#include "kit/dialogs/desktop_picker_dialog.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <memory>

namespace {

using SeenPaymentProjects = QHash<QString, DesktopProjectPaymentProject>;

QCoro::Task<QList<DesktopPickerEntry>>
searchPaymentProjects(QPointer<DesktopProjectPaymentController> controller,
                      std::shared_ptr<SeenPaymentProjects> seen, QString keyword)
{
    if (!controller) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    const QList<DesktopProjectPaymentProject> found = co_await controller->searchProjects(std::move(keyword));
    QList<DesktopPickerEntry> entries;
    for (const DesktopProjectPaymentProject &project : found) {
        seen->insert(project.projectId, project);
        entries.append({project.projectId, project.projectName, project.clientName});
    }
    co_return entries;
}

} // namespace

QCoro::Task<std::optional<DesktopProjectPaymentProject>>
showProjectPickerDialog(QWidget *context, DesktopProjectPaymentController *controller)
{
    QPointer<DesktopProjectPaymentController> guarded(controller);
    auto seen = std::make_shared<SeenPaymentProjects>();
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("project-picker");
    spec.title = QStringLiteral("选择项目");
    spec.width = 620;
    spec.height = 420;
    spec.searchHint = QStringLiteral("按项目名称或客户名称搜索");
    spec.searchTooltip = QStringLiteral("搜索");
    spec.searchOn = DesktopPickerSpec::SearchOn::submit;
    spec.searchesOnOpen = true;
    spec.searchFailure = QStringLiteral("项目加载失败，请重试");
    spec.search = [guarded, seen](QString keyword) {
        return searchPaymentProjects(guarded, seen, std::move(keyword));
    };
    QCoro::Task<std::optional<DesktopPickerChoice>> picking =
        showDesktopPickerDialog(context, std::move(spec));
    const std::optional<DesktopPickerChoice> chosen = co_await std::move(picking);
    if (!chosen || chosen->keys.isEmpty() || !seen->contains(chosen->keys.first())) {
        co_return std::nullopt;
    }
    co_return seen->value(chosen->keys.first());
}
