#pragma once

#include "core/files/desktop_file_choosers.h"
#include "features/system_config/tools/desktop_system_tools_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>

class ChangeNotifier;
class DesktopModalRoute;
class QWidget;

// What one opening of the upload dialog is given: the files' controller, the mode, whether the dialog
// may upload now (the page shown and its right), the page's access revision, the open dialog (the
// system's without one) and where the page hears the dialog's route.
struct DesktopSystemToolsUploadInputs
{
    QPointer<DesktopSystemToolsController> controller;
    bool images = false;
    std::function<bool()> canUpload;
    QPointer<ChangeNotifier> revision;
    DesktopFileChooser chooser;
    std::function<void(DesktopModalRoute *route)> opened;
};

// The upload of up to five files to the stored files, 500 wide: the mode's title and hint, the picked
// files ("待上传", then "上传成功" as each is stored) in the attachment queue with "选择文件", a failure in
// red under them. "上传" sends the pending files one after the other; a failure keeps what was uploaded,
// so confirming again sends only the rest. Closing with pending files asks "放弃待上传文件？" in place,
// 480 wide. Completes once closed.
QCoro::Task<void> showDesktopSystemToolsUploadDialog(QWidget *page, DesktopSystemToolsUploadInputs inputs);
