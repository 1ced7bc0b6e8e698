/*
 * Sets up the kit's value picker for projects and returns the chosen one, or none. Keywords go to
 * the controller's searchProjects, and each project becomes an entry of its id, name and client
 * name.
 */
#include "features/payments/pages/project_picker_dialog.h"

#include "kit/dialogs/desktop_value_picker.h"

#include <QtCore/QPointer>

QCoro::Task<std::optional<DesktopProjectPaymentProject>>
showProjectPickerDialog(QWidget *context, DesktopProjectPaymentController *controller)
{
    QPointer<DesktopProjectPaymentController> guarded(controller);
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
    // The specification is moved into the picker, so every setting has to be made before this
    // call.
    return DesktopValuePicker<DesktopProjectPaymentProject>::show(
        context, std::move(spec), controller,
        [guarded](QString keyword) { return guarded->searchProjects(std::move(keyword)); },
        [](const DesktopProjectPaymentProject &project) {
            return DesktopPickerEntry{project.projectId, project.projectName, project.clientName};
        });
}
