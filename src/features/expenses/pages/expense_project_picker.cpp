/*
 * Fills a picker specification and hands it to the kit's value picker, with a loader that asks the
 * controller for projects and a mapping from a project to its list entry.
 */
#include "features/expenses/pages/expense_project_picker.h"

#include "kit/dialogs/desktop_value_picker.h"

#include <QtCore/QPointer>

QCoro::Task<std::optional<DesktopExpenseProject>>
showExpenseProjectPicker(QWidget *context, DesktopExpenseApplyController *controller)
{
    QPointer<DesktopExpenseApplyController> guarded(controller);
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
    // The loader trims the keyword, so " A " and "A" run the same search.
    return DesktopValuePicker<DesktopExpenseProject>::show(
        context, std::move(spec), controller,
        [guarded](QString keyword) { return guarded->loadProjectPage(keyword.trimmed()); },
        [](const DesktopExpenseProject &project) {
            // The third text joins client and manager, as in "A · B".
            return DesktopPickerEntry{project.projectId, project.projectName,
                                      project.clientName + QStringLiteral(" · ") +
                                          project.projectManagerName};
        });
}
