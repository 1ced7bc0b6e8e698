/*
 * Presses the confirm button of three kinds of dialog and checks that the button keeps its exact
 * place on screen when the press brings in new content. One function opens a dialog of the wanted
 * kind and leaves its pointers in a shared record, since opening may finish later than the call.
 * The test waits for that record, measures the button, clicks it, waits for the layout to change
 * and measures again. The data table crosses the kinds with short, nearly full, overfull and
 * tightly fitting windows.
 */
#include "core/errors.h"
#include "kit/dialogs/desktop_action_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/style/desktop_style.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/widget_geometry.h"

#include <any>
#include <memory>

namespace {

// Travels through the test data as an int and is cast back in the test.
enum class Kind
{
    // A business form in its frame: the refusal stands under the fields.
    formFrame,
    // The kit's load-edit-submit dialog: the service's refusal under the body.
    actionDialog,
    // A form dialog whose first press (a choice) brings rows in above the buttons.
    rowsAfterAChoice,
};

QCoro::Task<std::any> loadedText()
{
    co_return std::any(QStringLiteral("HQ"));
}

QCoro::Task<void> refusedSave(std::any)
{
    throw ArgumentError(QStringLiteral("name"), QStringLiteral("请填写名称"));
    // Makes this a coroutine, so the refusal arrives when the task is awaited.
    co_return;
}

QWidget *formOf(int lines)
{
    // The number of lines sets the height of the form. It has no parent until a dialog takes it
    // in.
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    for (int line = 0; line < lines; ++line) {
        layout->addWidget(new QLineEdit(QStringLiteral("第%1项").arg(line)));
    }
    return form;
}

// Opens a dialog of the kind in `host`; `refuse` makes what the confirm press brings in appear.
struct Opened
{
    // Both pointers clear themselves when their object is deleted, so the test can look at them at
    // any time. The callbacks hold the record by shared pointer, which keeps it alive for as long
    // as they are.
    QPointer<DesktopModalDialog> dialog;
    QPointer<DesktopModalRoute> route;
};

QCoro::Task<void> runAction(QWidget *host, DesktopActionDialogSpec spec)
{
    // The host is passed as a bare pointer and must outlive the dialog; the spec is moved along
    // and lives in the coroutine's frame.
    co_await showDesktopActionDialog(host, std::move(spec));
}

QCoro::Task<void> runModal(QWidget *host, DesktopModalStack::Builder builder)
{
    co_await showDesktopModalDialog<bool>(host, std::move(builder));
}

void open(Kind kind, QWidget *host, int lines, const std::shared_ptr<Opened> &opened)
{
    switch (kind) {
    case Kind::formFrame: {
        runModal(host, [opened, lines](DesktopModalRoute *route) -> QWidget * {
            DesktopFormFrameSpec spec;
            spec.asDialog = true;
            spec.names = DesktopFormFrameNames::of(QStringLiteral("probe"));
            spec.dialogTitle = QStringLiteral("新增部门");
            spec.form = formOf(lines);
            auto *frame = new DesktopFormFrame(std::move(spec));
            frame->showForm();
            // The callback may not keep the frame alive, so it holds a guarded pointer and does
            // nothing once the frame is gone.
            QPointer<DesktopFormFrame> guard(frame);
            frame->dialog()->setOnConfirm([guard] {
                if (guard) {
                    // The press saves nothing; it puts the refusal straight into the frame's
                    // notice.
                    guard->setNotices(QStringLiteral("Invalid argument(s): 请填写部门名称"), std::nullopt);
                }
            });
            opened->dialog = frame->dialog();
            opened->route = route;
            return frame;
        });
        return;
    }
    case Kind::actionDialog: {
        DesktopActionDialogSpec spec;
        spec.title = QStringLiteral("修改岗位");
        spec.objectName = QStringLiteral("probe-action");
        spec.allowed = [] { return true; };
        spec.loader = &loadedText;
        // The loaded value is ignored and the fields are not bound to it, as this test is about
        // height alone.
        spec.body = [lines](std::any &, std::function<void()>) { return formOf(lines); };
        spec.submit = &refusedSave;
        // This hook hands over the route but not the dialog, which the test therefore finds by its
        // object name.
        spec.opened = [opened](DesktopModalRoute *route) { opened->route = route; };
        runAction(host, std::move(spec));
        return;
    }
    case Kind::rowsAfterAChoice: {
        runModal(host, [opened, lines](DesktopModalRoute *route) -> QWidget * {
            auto *dialog = new DesktopModalDialog(QStringLiteral("新增结算"), DesktopModalPresentation::Form);
            QWidget *form = formOf(lines);
            dialog->setContent(form);
            QPointer<QWidget> guard(form);
            // The project chosen: its three figures come in under it, the confirm button is pressed next.
            dialog->setOnConfirm([guard] {
                // Another press would add three more rows; the test presses once. The guard is
                // part of the loop condition, so a deleted form ends the loop.
                for (int row = 0; guard && row < 3; ++row) {
                    guard->layout()->addWidget(new QLabel(QStringLiteral("项目金额 %1").arg(row)));
                }
            });
            dialog->setOnCancel([route] { route->close(); });
            opened->dialog = dialog;
            opened->route = route;
            return dialog;
        });
        return;
    }
    }
}

} // namespace

// Every dialog mechanism of the kit: what a press on the confirm button brings in (a refusal, rows)
// never moves that button, so the next press lands where the first did.
class TestDesktopDialogButtonPlace final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyDesktopTheme(*qApp); }
    void confirmStaysUnderThePointer_data();
    void confirmStaysUnderThePointer();
};

void TestDesktopDialogButtonPlace::confirmStaysUnderThePointer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("windowHeight");
    const QList<QPair<QString, Kind>> kinds{{QStringLiteral("form frame"), Kind::formFrame},
                                            {QStringLiteral("action dialog"), Kind::actionDialog},
                                            {QStringLiteral("rows after a choice"), Kind::rowsAfterAChoice}};
    // Three kinds times four window cases give twelve rows.
    for (const auto &[name, kind] : kinds) {
        QTest::newRow(qPrintable(name + QStringLiteral(", short"))) << int(kind) << 10 << 1000;
        QTest::newRow(qPrintable(name + QStringLiteral(", near the window height")))
            << int(kind) << 16 << 720;
        QTest::newRow(qPrintable(name + QStringLiteral(", taller than the window")))
            << int(kind) << 40 << 720;
        // The window leaves less room above the dialog than what comes in needs.
        QTest::newRow(qPrintable(name + QStringLiteral(", a few pixels short of the window")))
            << int(kind) << 10 << 0;
    }
}

void TestDesktopDialogButtonPlace::confirmStaysUnderThePointer()
{
    QFETCH(int, kind);
    QFETCH(int, lines);
    QFETCH(int, windowHeight);
    QWidget host;
    // A height of 0 marks the case where the window is fitted to the dialog, which is possible
    // only after the dialog has been laid out in a window of 1000 px.
    const bool fitted = windowHeight == 0;
    host.resize(1600, fitted ? 1000 : windowHeight);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto opened = std::make_shared<Opened>();
    open(Kind(kind), &host, lines, opened);
    QVERIFY(waitUntil([&] {
        if (!opened->dialog) {
            // Fills the pointer for the action dialog, the one kind whose opening code sets just
            // the route.
            opened->dialog = host.findChild<DesktopModalDialog *>(QStringLiteral("probe-action"));
        }
        // An enabled confirm button is part of the wait because a click on a disabled one would do
        // nothing.
        return opened->dialog && opened->dialog->isVisible() && opened->dialog->confirmButton()->isEnabled();
    }));
    QTest::qWait(100);
    DesktopModalDialog *dialog = opened->dialog;
    if (fitted) {
        // 48 is the 24 px kept free above and below, and 8 is the slack left. A dialog 500 px high
        // gets a window of 556, so new content has almost no room to grow into. The variable is
        // updated too, as the margin check at the end uses it.
        windowHeight = dialog->height() + 48 + 8;
        host.resize(1600, windowHeight);
        QTest::qWait(100);
    }
    // Taken in screen coordinates, since the dialog itself may move or grow while the button
    // should stay.
    const QRect before = globalRect(dialog->confirmButton());
    const int heightBefore = dialog->height();
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // New content either makes the dialog higher or makes its body scroll. A form taller than the
    // window may scroll from the start, so this can pass at once, and the pause after it gives the
    // layout time to settle.
    QVERIFY(waitUntil([&] {
        return dialog->height() != heightBefore || dialog->body()->verticalScrollBar()->maximum() > 0;
    }));
    QTest::qWait(100);
    // Position and size must both match, to the pixel.
    QCOMPARE(globalRect(dialog->confirmButton()), before);
    const QRect shown = globalRect(dialog);
    // The dialog keeps 24 px free at both ends. In a window of 720 its last pixel row may be at
    // 695 at most.
    QVERIFY2(shown.top() >= 24 && shown.bottom() < windowHeight - 24,
             qPrintable(QStringLiteral("%1 to %2").arg(shown.top()).arg(shown.bottom())));
    // Proves that the refusal did appear, so the button did not stay in place merely because
    // nothing happened. The kind that adds rows has no notice to look for.
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("probe-error-notice")) ||
            dialog->findChild<QLabel *>(QStringLiteral("probe-action-error")) ||
            Kind(kind) == Kind::rowsAfterAChoice);
    // The tag becomes part of a file name: "form frame, short" turns into "form-frame-short".
    QString row =
        QString::fromUtf8(QTest::currentDataTag()).replace(QStringLiteral(", "), QStringLiteral("-"));
    QVERIFY(
        saveScreenArtifact(&host, QStringLiteral("dialog-button-place-%1.png").arg(row.replace(' ', '-'))));
    // Closed while the host still exists, with a short pause so that the closing can run before
    // the host is destroyed.
    if (opened->route) {
        opened->route->close();
    }
    QTest::qWait(50);
}

APP_TEST_MAIN(TestDesktopDialogButtonPlace)
#include "test_desktop_dialog_button_place.moc"
