#pragma once

#include "features/system_config/directory/desktop_system_directory_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>

class ChangeNotifier;
class DesktopModalRoute;
class QWidget;

// What one opening of a directory form is given: the kind's controller, the record (none for a new one)
// and a new one's parent (the selected dictionary type of dictionary data), whether the dialog may act
// now (the page shown, the read right and the opening's own), the page's access revision and where the
// page hears the dialog's route.
struct DesktopSystemDirectoryFormInputs
{
    QPointer<DesktopSystemDirectoryController> controller;
    QString id;
    QString parent;
    std::function<bool()> canAct;
    QPointer<ChangeNotifier> revision;
    std::function<void(DesktopModalRoute *route)> opened;
};

// The form dialog of a directory record: "新增" or "修改" and the kind's label, 600 wide for departments,
// 780 for notices, 500 otherwise; "加载中" while the controller prepares its editor, the failure with a
// retry, else the kind's fields (the department and post tree selects with their indented options, the
// leader select keeping a raw id, the notices' dictionary selects and content editor), a failed save in
// red under them. Dirty while the values differ from those it opened with; the discard question
// "放弃未保存修改？" / "有未保存的修改，确定放弃吗？" stands in its place, 480 wide. Completes once closed;
// the controller's form is left to the caller to close.
QCoro::Task<void> showDesktopSystemDirectoryForm(QWidget *page, DesktopSystemDirectoryFormInputs inputs);

// The fields of a kind over the form, with the editor's choices; `changed` hears every change.
QWidget *desktopSystemDirectoryFields(SystemDirectoryForm &form, const SystemDirectoryEditor &editor,
                                      std::function<void()> changed);
