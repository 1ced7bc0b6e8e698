/*
 * Opens approval dialogs in a test window, brings them into one state after another and saves a
 * picture of each. Both tests follow the same path: fetch a task by tab and id, open its detail
 * dialog, wait until it has settled, picture it, then press a footer button and picture the dialog
 * that button opens. The checks in between hold the state fixed, so a picture is saved after the
 * dialog is known to show what its name says.
 */
#include "features/approvals/pages/desktop_approval_action_dialog.h"
#include "features/approvals/pages/desktop_approval_task_detail_dialog.h"
#include "features/approvals/pages/desktop_approval_urge_dialog.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_text_input.h"

#include "approval_dialog_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveApprovalDialogScreen(QWidget *widget, const QString &name)
{
    // Runs the event loop for 80 ms, so that pending layout and paint events are handled before
    // the window is grabbed.
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The approval dialogs as users meet them, one picture per state, for a look before a change lands.
class TestApprovalDialogScreensScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void waitingProjectTaskAndReject();
    void urgeOwnApplication();
};

void TestApprovalDialogScreensScreenshot::waitingProjectTaskAndReject()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> project =
        world.task(QStringLiteral("wait"), QStringLiteral("1003"));
    QVERIFY(project);
    OpenedTaskDialog opened = world.openTask(world.dialogInputs(*project, true));
    QVERIFY(opened.dialog);
    QVERIFY(world.dialogSettled(opened));
    QCOMPARE(opened.dialog->frame()->title(), QStringLiteral("项目立项 - 审批查看"));
    QCOMPARE(opened.dialog->frame()->state(), DesktopDetailDialogState::Content);
    QVERIFY(saveApprovalDialogScreen(opened.dialog, QStringLiteral("approval-task-detail-waiting-project")));
    QScrollBar *scroll = opened.dialog->scrollArea()->verticalScrollBar();
    // The end of the scrolled content gets its own picture, since the first one shows just what
    // fits from the top.
    scroll->setValue(scroll->maximum());
    QVERIFY(saveApprovalDialogScreen(opened.dialog,
                                     QStringLiteral("approval-task-detail-waiting-project-timeline")));
    // Back to the top, so the pictures that follow do not depend on the scrolling above.
    scroll->setValue(0);

    DesktopPlainButton *reject = opened.dialog->footerActions()->rejectButton();
    QVERIFY(reject->isVisible());
    reject->click();
    QPointer<DesktopApprovalActionDialog> dialog;
    // The assignment inside the condition is meant: its value is the pointer found, so the wait
    // ends with the first non-null result. The QPointer turns null if the dialog is destroyed,
    // instead of dangling.
    QVERIFY(waitUntil([&] { return (dialog = world.window->findChild<DesktopApprovalActionDialog *>()); }));
    // Confirming without a reason must be refused: the dialog stays open and carries the error
    // pictured next.
    dialog->frame()->confirmButton()->click();
    QCOMPARE(dialog->opinionError(), std::optional<QString>(QStringLiteral("请填写驳回原因")));
    QVERIFY(saveApprovalDialogScreen(dialog, QStringLiteral("approval-reject-dialog-reason-missing")));
    // The reason typed after the refusal: the error gone, the tip grey, every character kept.
    dialog->opinionInput()->setFocus();
    // Real key events go to the inner editor, so the text takes the same way as a user's typing.
    QTest::keyClicks(dialog->opinionInput()->editor(), QStringLiteral("amount differs"));
    QCOMPARE(dialog->opinionInput()->text(), QStringLiteral("amount differs"));
    QVERIFY(!dialog->opinionError());
    QVERIFY(saveApprovalDialogScreen(dialog, QStringLiteral("approval-reject-dialog-reason-typed")));
    dialog->frame()->cancelButton()->click();
}

void TestApprovalDialogScreensScreenshot::urgeOwnApplication()
{
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> own = world.task(QStringLiteral("mine"), QStringLiteral("6701"));
    QVERIFY(own);
    OpenedTaskDialog opened = world.openTask(world.dialogInputs(*own, false));
    QVERIFY(opened.dialog);
    QVERIFY(world.dialogSettled(opened));
    QVERIFY(saveApprovalDialogScreen(opened.dialog, QStringLiteral("approval-task-detail-own-application")));

    DesktopPlainButton *urge = opened.dialog->footerActions()->urgeButton();
    QVERIFY(urge->isVisible());
    urge->click();
    QPointer<DesktopApprovalUrgeDialog> dialog;
    // The urge dialog may appear some time after the click, so it is polled for and not looked up
    // once.
    QVERIFY(waitUntil([&] { return (dialog = world.window->findChild<DesktopApprovalUrgeDialog *>()); }));
    QVERIFY(saveApprovalDialogScreen(dialog, QStringLiteral("approval-urge-dialog")));
    dialog->frame()->cancelButton()->click();
}

// The class with Q_OBJECT sits in a .cpp file, so its moc output has to be included below it.
APP_TEST_MAIN(TestApprovalDialogScreensScreenshot)
#include "test_approval_dialog_screens_screenshot.moc"
