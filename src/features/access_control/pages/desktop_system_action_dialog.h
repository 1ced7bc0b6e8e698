#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <any>
#include <functional>

class DesktopModalRoute;

// What one load-edit-submit dialog of the users and roles pages is made of. The dialog owns the
// sequence (load, show, unsaved changes, submit, failure, close) and knows nothing of users or
// roles: the value it loads is handed to the body and then to the submit as it is.
struct DesktopSystemActionDialogSpec
{
    QString title;
    QString confirmText = QStringLiteral("确定");
    bool danger = false;
    int width = 600;
    QString objectName = QStringLiteral("system-action-dialog");
    // Whether the action is still allowed; asked before storing a loaded value and before submitting.
    std::function<bool()> allowed;
    std::function<QCoro::Task<std::any>()> loader;
    // The body over the loaded value; `changed` marks the dialog dirty. The dialog disables the body
    // while it saves or the right is gone.
    std::function<QWidget *(std::any &value, std::function<void()> changed)> body;
    std::function<QCoro::Task<void>(std::any value)> submit;
    // Told the route once shown, so the page can close the dialog.
    std::function<void(DesktopModalRoute *route)> opened;
};

namespace DesktopSystemActionDialogTexts {
inline const QString loading = QStringLiteral("加载中");
inline const QString unavailable = QStringLiteral("无法加载");
} // namespace DesktopSystemActionDialogTexts

// Shows the dialog in the window's overlay stack and completes when it has closed.
QCoro::Task<void> showDesktopSystemActionDialog(QWidget *context, DesktopSystemActionDialogSpec spec);
