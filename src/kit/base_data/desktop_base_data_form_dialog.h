#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class ChangeNotifier;
class DesktopBaseDataControllerBase;
class DesktopModalRoute;
class QLabel;

// The fields of one base-data form dialog. They fill themselves once from the controller's prepared
// form, which stays their baseline: the dialog asks them whether a value differs from it and has them
// save what was typed.
class DesktopBaseDataFormEditor : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopBaseDataFormEditor)

public:
    explicit DesktopBaseDataFormEditor(QWidget *parent = nullptr);
    ~DesktopBaseDataFormEditor() override;

    // Takes the prepared form as the baseline and fills the fields, unless they are filled already;
    // false while the controller holds no prepared form.
    virtual bool fill() = 0;
    virtual bool isFilled() const = 0;
    // A value differs from the baseline, compared as typed.
    virtual bool isDirty() const = 0;
    virtual void setEditable(bool editable) = 0;
    // The fields hold what a save needs (a name, for example): "确定" is enabled only then.
    virtual bool canConfirm() const;

signals:
    // A value changed: the dialog looks again at canConfirm and isDirty.
    void edited();

public:
    // Saves the draft of the fields through the controller; a draft that cannot be built fails at
    // once, a refused save when the task ends.
    virtual QCoro::Task<void> save() = 0;
};

// How a form dialog treats a lost right, failures and the discard question.
enum class DesktopBaseDataFormStyle
{
    // A lost right shows its line and disables "确定"; failures show their user message in a red
    // line; the discard question is a danger confirmation 420 wide.
    notice,
    // A lost right is found when "确定" is pressed and fails the save with the state error of
    // noSaveRight; failures show their text form in an error notice; the discard question is a
    // primary form dialog 480 wide.
    failureText,
};

// What the page gives a form dialog.
struct DesktopBaseDataFormDialogSpec
{
    QString title;
    QString objectName;
    QString loadingText;
    int width = 640;
    QPointer<DesktopBaseDataControllerBase> controller;
    // The page is alive and the user may save this form now.
    std::function<bool()> allowed;
    // Notifies when the user's rights may have changed.
    QPointer<ChangeNotifier> permissions;
    // Reads the form again after a failure.
    std::function<void()> retry;
    std::function<DesktopBaseDataFormEditor *()> editor;
    // Told the dialog's route once it is shown, so the page can close it.
    std::function<void(DesktopModalRoute *route)> opened;
    DesktopBaseDataFormStyle style = DesktopBaseDataFormStyle::notice;
    // The notice style's red line shows a failure's text form, not its message alone.
    bool failuresAsText = false;
    // "确定" stands before the cancel button.
    bool confirmFirst = false;
    // The discard question and the lost right; empty keeps DesktopBaseDataFormTexts.
    QString discardTitle;
    QString discardMessage;
    QString noSaveRight;
};

namespace DesktopBaseDataFormTexts {
inline const QString confirm = QStringLiteral("确定");
inline const QString noRight = QStringLiteral("当前没有保存权限");
inline const QString discardTitle = QStringLiteral("放弃未保存修改？");
inline const QString discardMessage = QStringLiteral("关闭后将丢失当前修改。");
inline const QString discardConfirm = QStringLiteral("放弃修改");
} // namespace DesktopBaseDataFormTexts

// Shows the form of the controller's open form in a modal form dialog: a loading view while it is
// read, an error view with the retry after a failed read, else the fields, the "no right" notice and
// the last save failure. "确定" saves and closes on success; cancel, close and Escape ask
// "放弃未保存修改？" when a value was changed, and nothing closes while a save runs. Completes with true
// after a save. A discard question still open when the dialog goes is removed after the frame.
QCoro::Task<bool> showDesktopBaseDataFormDialog(QWidget *context, DesktopBaseDataFormDialogSpec spec);

// The red plain-text line the base-data dialogs show under their content (a failure, a lost right);
// hidden while empty.
QLabel *createDesktopBaseDataErrorLine(const QString &objectName, QWidget *parent = nullptr);
void setDesktopBaseDataErrorLine(QLabel *line, const QString &text);
