#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <any>
#include <exception>
#include <functional>

class ChangeNotifier;
class DesktopModalRoute;

namespace DesktopActionDialogTexts {
inline const QString loading = QStringLiteral("加载中");
inline const QString unavailable = QStringLiteral("无法加载");
inline const QString discardTitle = QStringLiteral("放弃未保存修改？");
inline const QString discardMessage = QStringLiteral("关闭后将丢失当前修改。");
inline const QString discardConfirm = QStringLiteral("放弃修改");
} // namespace DesktopActionDialogTexts

// What one load-edit-submit dialog is made of. The dialog owns the sequence (load, show, unsaved
// changes, submit, failure, close) and knows nothing of the records: the value it loads is handed to
// the body and then to the submit as it is.
struct DesktopActionDialogSpec
{
    QString title;
    QString confirmText = QStringLiteral("确定");
    bool danger = false;
    // The confirm button stands before the cancel button.
    bool confirmFirst = false;
    int width = 600;
    QString objectName = QStringLiteral("desktop-action-dialog");
    // Whether the action is still allowed; asked before storing a loaded value and before submitting.
    std::function<bool()> allowed;
    std::function<QCoro::Task<std::any>()> loader;
    // The body over the loaded value; `changed` tells the dialog a value changed. The dialog disables
    // the body while it saves or the right is gone.
    std::function<QWidget *(std::any &value, std::function<void()> changed)> body;
    std::function<QCoro::Task<void>(std::any value)> submit;
    // Told the route once shown, so the page can close the dialog.
    std::function<void(DesktopModalRoute *route)> opened;
    // Whether the value differs from what was loaded, asked after each change; without it, any
    // change counts until the next save.
    std::function<bool(const std::any &value)> dirty = {};
    // The discard question asked in place of the body before unsaved changes are dropped; its confirm
    // button is in the danger tone.
    QString discardTitle = DesktopActionDialogTexts::discardTitle;
    QString discardMessage = DesktopActionDialogTexts::discardMessage;
    QString discardConfirm = DesktopActionDialogTexts::discardConfirm;
    // The dialog's width while it asks; the dialog's own without it.
    int discardWidth = 0;
    // The text shown for a failed load or submit; the list text form without it.
    std::function<QString(std::exception_ptr failure)> failureText = {};
    // Told when the rights may have changed: the dialog looks at `allowed` again.
    QPointer<ChangeNotifier> refresh = {};

    // A dialog of steps (a choice, then its confirmation). Confirm runs `advance` first: while it
    // answers true the value moved on a step and nothing is submitted. Cancel runs `back` first: while
    // it answers true the value went back a step and the dialog stays. Each is asked only when given.
    std::function<bool(std::any &value)> advance = {};
    std::function<bool(std::any &value)> back = {};
    // The confirm button's text for the value now, in place of `confirmText`.
    std::function<QString(const std::any &value)> confirmTextOf = {};
    // Whether the value may be confirmed now (something chosen, say), asked after every change.
    std::function<bool(const std::any &value)> confirmable = {};
};

// Shows the dialog in the window's overlay stack and completes when it has closed.
QCoro::Task<void> showDesktopActionDialog(QWidget *context, DesktopActionDialogSpec spec);
