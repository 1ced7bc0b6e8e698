#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>

class QWidget;

// What a business form dialog needs of its form: the page it shows, whether a save runs, and the
// title of the question asked before unsaved changes are dropped.
struct DesktopBusinessFormDialogSpec
{
    // "放弃新增项目？", "放弃修改项目？" and the like.
    QString discardTitle;
    std::function<bool()> isSubmitting;
    // Whether the form holds unsaved changes, for a form that compares its values with those it opened
    // with; without it any change its edit scope heard counts, even one typed back.
    std::function<bool()> hasChanges = {};
    // Builds the form page inside the host: the page calls onCancel for a close request and
    // onSubmitted once it has saved. The host carries the dialog's own edit scope.
    std::function<QWidget *(QWidget *host, std::function<void()> onCancel, std::function<void()> onSubmitted)>
        buildPage;
    // The success toast once the form saved and the dialog closed, asked then; without it the form's
    // own success notice as it stood when the form saved (the closing dialog no longer shows it). None
    // when empty, or when the form has no success text.
    std::function<QString()> savedToast = {};
};

// Shows a form in a modal dialog with an edit scope of its own and completes with true when the form
// saved, or when it closed after a save whose outcome is unknown (the caller reloads what it shows, as
// after a save), false when it was closed without saving. A close request is ignored while a save
// runs or a discard question is open, and asks before unsaved changes are dropped (saying, after a
// save whose outcome is unknown, that the record may be stored).
QCoro::Task<bool> showDesktopBusinessFormDialog(QWidget *context, DesktopBusinessFormDialogSpec spec);

// The texts of the discard question.
namespace DesktopBusinessFormDialogTexts {
inline const QString discardMessage = QStringLiteral("存在未保存修改，关闭后将丢失这些内容。");
inline const QString discardConfirm = QStringLiteral("放弃修改并关闭");
inline const QString maybeSavedMessage =
    QStringLiteral("上次提交的结果未能确认，记录可能已经保存。关闭后请在列表中核对，如未保存需重新填写。");
inline const QString maybeSavedConfirm = QStringLiteral("关闭");
} // namespace DesktopBusinessFormDialogTexts
