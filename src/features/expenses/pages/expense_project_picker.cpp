#include "features/expenses/pages/expense_project_picker.h"

#include "core/errors.h"
#include "kit/dialogs/desktop_picker_dialog.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <memory>

namespace {

using SeenExpenseProjects = QHash<QString, DesktopExpenseProject>;

QCoro::Task<QList<DesktopPickerEntry>>
searchExpenseProjects(QPointer<DesktopExpenseApplyController> controller,
                      std::shared_ptr<SeenExpenseProjects> seen, QString keyword)
{
    if (!controller) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    const QList<DesktopExpenseProject> found = co_await controller->loadProjectPage(keyword.trimmed());
    QList<DesktopPickerEntry> entries;
    for (const DesktopExpenseProject &project : found) {
        seen->insert(project.projectId, project);
        entries.append({project.projectId, project.projectName,
                        project.clientName + QStringLiteral(" · ") + project.projectManagerName});
    }
    co_return entries;
}

} // namespace

QCoro::Task<std::optional<DesktopExpenseProject>>
showExpenseProjectPicker(QWidget *context, DesktopExpenseApplyController *controller)
{
    QPointer<DesktopExpenseApplyController> guarded(controller);
    auto seen = std::make_shared<SeenExpenseProjects>();
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("expense-project-picker");
    spec.title = QStringLiteral("选择项目");
    spec.width = 620;
    spec.height = 420;
    spec.searchHint = QStringLiteral("按项目名称搜索");
    spec.searchTooltip = QStringLiteral("搜索");
    spec.searchOn = DesktopPickerSpec::SearchOn::submit;
    spec.searchesOnOpen = true;
    spec.searchFailure = QStringLiteral("项目加载失败，请重试");
    spec.search = [guarded, seen](QString keyword) {
        return searchExpenseProjects(guarded, seen, std::move(keyword));
    };
    QCoro::Task<std::optional<DesktopPickerChoice>> picking =
        showDesktopPickerDialog(context, std::move(spec));
    const std::optional<DesktopPickerChoice> chosen = co_await std::move(picking);
    if (!chosen || chosen->keys.isEmpty() || !seen->contains(chosen->keys.first())) {
        co_return std::nullopt;
    }
    co_return seen->value(chosen->keys.first());
}
