#pragma once

#include "features/system_config/tools/desktop_system_tools_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>

class ChangeNotifier;
class DesktopModalRoute;
class QWidget;

// What one opening of the client editor is given: the clients' controller, the row edited (none for a
// new client), whether the dialog may save now (the page shown and its right), the page's access
// revision and where the page hears the dialog's route.
struct DesktopSystemClientEditorInputs
{
    QPointer<DesktopSystemToolsController> controller;
    SystemToolsRecordPtr record;
    std::function<bool()> canSave;
    QPointer<ChangeNotifier> revision;
    std::function<void(DesktopModalRoute *route)> opened;
};

// The client editor, 500 wide: "新增客户端" or "修改客户端", "加载中" while the controller fetches the
// client, its failure with a retry, else the key and secret (both fixed for an existing client), the
// grant types as chips (a code the dictionary lacks as a removable "未知授权类型" chip), the device type,
// the two time-outs and the status; a refused save in red under them with everything typed kept. Dirty
// while the values differ from those it was filled with; the discard question "放弃未保存修改？" /
// "关闭后将丢失当前修改。" stands in its place, 480 wide. Completes once closed; the controller's form is
// the caller's to close.
QCoro::Task<void> showDesktopSystemClientEditor(QWidget *page, DesktopSystemClientEditorInputs inputs);

// The editor's fields over the form with the clients' dictionaries; `changed` hears every change.
QWidget *desktopSystemClientFields(SystemClientForm &form, const SystemToolsChoices &choices, bool existing,
                                   std::function<void()> changed);
