/*
 * Exercises a dialog that loads a value, lets it be edited and submits it, with a save that is
 * refused each time. A small world object opens the dialog over the text "HQ" and records its
 * editor, its route and whether it has closed. Opening and saving run as coroutines, so the tests
 * act and then wait for a visible effect. The tests cover the discard question, a failed submit, a
 * withdrawn right and a form too tall for its window.
 */
#include "core/change_notifier.h"
#include "core/errors.h"
#include "kit/dialogs/desktop_action_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <memory>

namespace {

QCoro::Task<std::any> loadedText(QString text)
{
    co_return std::any(text);
}

QCoro::Task<void> refusedSave(std::any)
{
    throw ArgumentError(QStringLiteral("name"), QStringLiteral("请填写名称"));
    // Not reached, yet it makes the function a coroutine, so the exception travels in the task and
    // not out of the call itself.
    co_return;
}

// One opened dialog over a text value: its editor, what it was told and where it stands.
struct ActionDialogWorld
{
    // Declared first because rights is built with its address, and destroyed last for the same
    // reason.
    QWidget host;
    // The dialog's callbacks share this holder, and the QPointer inside turns null when the editor
    // is deleted, so a test can ask for it before and after its life.
    std::shared_ptr<QPointer<QLineEdit>> editor = std::make_shared<QPointer<QLineEdit>>();
    std::shared_ptr<QPointer<DesktopModalRoute>> route = std::make_shared<QPointer<DesktopModalRoute>>();
    OwnedNotifier *rights = new OwnedNotifier(&host);
    // Read again whenever the dialog asks, so a test can withdraw the right while the dialog is
    // open.
    bool allowed = true;
    // Set once the awaited dialog has finished, whichever way it was closed.
    bool closed = false;

    ActionDialogWorld()
    {
        host.resize(1000, 700);
        host.show();
    }

    void open(DesktopActionDialogSpec spec, int bodyHeight = 0)
    {
        // "HQ" is the starting value that the dirty checks below compare with.
        spec.loader = [] { return loadedText(QStringLiteral("HQ")); };
        spec.allowed = [this] { return allowed; };
        auto editor = this->editor;
        spec.body = [editor, bodyHeight](std::any &value, std::function<void()> changed) -> QWidget * {
            auto *line = new QLineEdit(std::any_cast<QString>(value));
            line->setObjectName(QStringLiteral("action-dialog-editor"));
            line->setMinimumHeight(bodyHeight);
            // textEdited fires for user input but not for setText. The value is written before
            // changed() is called, so whoever reacts finds the new text.
            QObject::connect(line, &QLineEdit::textEdited, line, [&value, changed](const QString &text) {
                value = text;
                changed();
            });
            *editor = line;
            return line;
        };
        auto route = this->route;
        spec.opened = [route](DesktopModalRoute *opened) { *route = opened; };
        spec.refresh = rights;
        // The task is not kept: a QCoro task starts at once and carries on without its handle. The
        // world must therefore outlive the dialog.
        run(this, std::move(spec));
    }

    static QCoro::Task<void> run(ActionDialogWorld *world, DesktopActionDialogSpec spec)
    {
        co_await showDesktopActionDialog(&world->host, std::move(spec));
        world->closed = true;
    }

    DesktopModalDialog *dialog() const
    {
        return host.findChild<DesktopModalDialog *>(QStringLiteral("unit-form"));
    }
    void type(const QString &text) const
    {
        (*editor)->setText(QString());
        // The clearing setText sends no textEdited, so the value follows the keystrokes: typing
        // "HQ" over "Branch" passes through "H" and ends at "HQ".
        QTest::keyClicks(*editor, text);
    }
};

// Without a dirty function; a test that needs one adds it. The object name is also the stem of the
// error and discard labels looked up later.
DesktopActionDialogSpec unitSpec()
{
    DesktopActionDialogSpec spec;
    spec.title = QStringLiteral("修改部门管理");
    spec.objectName = QStringLiteral("unit-form");
    spec.discardTitle = QStringLiteral("放弃未保存修改？");
    spec.discardMessage = QStringLiteral("有未保存的修改，确定放弃吗？");
    spec.discardWidth = 480;
    spec.submit = &refusedSave;
    return spec;
}

} // namespace

// The kit's load-edit-submit dialog: the discard question in place with each use's texts, a dirty
// state asked of the value, the failure's text form and the rights asked again when told.
class TestDesktopActionDialog final : public QObject
{
    Q_OBJECT

private slots:
    void typingBackIsCleanAndDiscardAsksInPlace();
    void failuresKeepTheInputAndRightsAreAskedAgain();
    void aTallFormScrollsToItsFailure();
};

void TestDesktopActionDialog::typingBackIsCleanAndDiscardAsksInPlace()
{
    ActionDialogWorld world;
    DesktopActionDialogSpec spec = unitSpec();
    // Dirty is judged from the value and not from the fact that something was typed, so text typed
    // back to "HQ" counts as unchanged.
    spec.dirty = [](const std::any &value) { return std::any_cast<QString>(value) != QStringLiteral("HQ"); };
    world.open(std::move(spec));
    QVERIFY(waitUntil([&] { return *world.editor && (*world.editor)->isVisible(); }));
    DesktopModalDialog *dialog = world.dialog();
    QVERIFY(dialog);

    // Typed and typed back: clean, so cancel closes at once.
    world.type(QStringLiteral("Branch"));
    world.type(QStringLiteral("HQ"));
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return world.closed; }));

    ActionDialogWorld second;
    DesktopActionDialogSpec again = unitSpec();
    again.dirty = [](const std::any &value) { return std::any_cast<QString>(value) != QStringLiteral("HQ"); };
    second.open(std::move(again));
    QVERIFY(waitUntil([&] { return *second.editor && (*second.editor)->isVisible(); }));
    dialog = second.dialog();
    second.type(QStringLiteral("Branch"));
    dialog->cancelButton()->click();
    // The question stands in the dialog's place with this use's texts, the input kept behind it.
    QVERIFY(waitUntil([&] { return dialog->title() == QStringLiteral("放弃未保存修改？"); }));
    // The dialog stays the same object while the question is up; its title, label and buttons
    // change, and the editor is merely hidden.
    const auto *discard = dialog->findChild<QLabel *>(QStringLiteral("unit-form-discard"));
    QVERIFY(discard && discard->isVisible());
    QCOMPARE(discard->text(), QStringLiteral("有未保存的修改，确定放弃吗？"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("放弃修改"));
    QVERIFY(!(*second.editor)->isVisible());
    // Cancelling the question returns to the form as it was.
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return dialog->title() == QStringLiteral("修改部门管理"); }));
    QCOMPARE((*second.editor)->text(), QStringLiteral("Branch"));
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return dialog->title() == QStringLiteral("放弃未保存修改？"); }));
    // The same button that submits the form now confirms the loss of the input, so the dialog
    // closes without a save.
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return second.closed; }));
}

void TestDesktopActionDialog::failuresKeepTheInputAndRightsAreAskedAgain()
{
    ActionDialogWorld world;
    world.open(unitSpec());
    QVERIFY(waitUntil([&] { return *world.editor && (*world.editor)->isVisible(); }));
    DesktopModalDialog *dialog = world.dialog();
    world.type(QStringLiteral("Branch"));
    QVERIFY(dialog->confirmButton()->isEnabled());
    dialog->confirmButton()->click();
    // The label is looked up once, before the wait, so it must exist when click() returns; its
    // visibility may come later.
    const auto *error = dialog->findChild<QLabel *>(QStringLiteral("unit-form-error"));
    QVERIFY(waitUntil([&] { return error && error->isVisible(); }));
    // The text is the error's prefix and message; the argument's name is not part of it.
    QCOMPARE(error->text(), QStringLiteral("Invalid argument(s): 请填写名称"));
    QCOMPARE((*world.editor)->text(), QStringLiteral("Branch"));
    QVERIFY(!world.closed);

    // A right withdrawn is seen once the dialog is told.
    world.allowed = false;
    // Changing the flag reaches nobody by itself. The notification makes the dialog ask again,
    // after which both the button and the editor are disabled.
    world.rights->notify();
    QVERIFY(waitUntil([&] { return !dialog->confirmButton()->isEnabled(); }));
    QVERIFY(!(*world.editor)->isEnabled());
}

// A form taller than the window: the refused submit's reason, under the form, is scrolled into view.
void TestDesktopActionDialog::aTallFormScrollsToItsFailure()
{
    if (runningUnderWine()) {
        QSKIP("the 1400 px form never finishes laying out on wine's offscreen platform");
    }
    ActionDialogWorld world;
    // A 1400 px editor in a 700 px host leaves the body no choice but to scroll.
    world.open(unitSpec(), 1400);
    QVERIFY(waitUntil([&] { return *world.editor && (*world.editor)->isVisible(); }));
    DesktopModalDialog *dialog = world.dialog();
    QScrollArea *body = dialog->body();
    QVERIFY(body->verticalScrollBar()->maximum() > 0);
    // Starting at the top puts the place under the form out of view, so the later check can pass
    // only if the dialog scrolls.
    QCOMPARE(body->verticalScrollBar()->value(), 0);
    dialog->confirmButton()->click();
    const auto *error = dialog->findChild<QLabel *>(QStringLiteral("unit-form-error"));
    QVERIFY(waitUntil([&] { return error && error->isVisible(); }));
    // isVisible is also true for a label scrolled out of sight, so its rectangle is mapped into
    // the viewport and has to fit there whole.
    const auto shown = [&] {
        const QRect place(error->mapTo(body->viewport(), QPoint(0, 0)), error->size());
        return body->viewport()->rect().contains(place);
    };
    QVERIFY(waitUntil(shown));
    QVERIFY(saveScreenArtifact(&world.host, QStringLiteral("action-dialog-tall-form-failure.png")));
}

APP_TEST_MAIN(TestDesktopActionDialog)
#include "test_desktop_action_dialog.moc"
