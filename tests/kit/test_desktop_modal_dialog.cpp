/*
 * Drives modal dialogs in a real, active window and checks how they close, take focus, size
 * themselves and keep their place. A builder passed to showDesktopModalDialog makes the dialog on
 * a route; a shared DialogProbe hands both back to the test, while recordOutcome notes how the
 * awaited result ended. Closing the route, from a button, Escape or the test itself, is what
 * completes that result, so the tests close their dialog and wait for the outcome before they
 * return. Positions are read only after waits or processed events, because layouts settle later
 * than the calls that change them.
 */
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_shortcut_scope.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_style.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"
#include "support/test_support.h"
#include "support/widget_geometry.h"

namespace {

// What the builder leaves behind for the test. Both pointers are QPointers, so they turn null when
// the dialog or route is deleted and can be checked after closing.
struct DialogProbe
{
    QPointer<DesktopModalDialog> dialog;
    QPointer<DesktopModalRoute> route;
    int cancels = 0;
};

// A dialog whose cancel closes the route without a result and whose confirm closes it with true.
DesktopModalStack::Builder confirmDialog(std::shared_ptr<DialogProbe> probe,
                                         DesktopModalPresentation presentation, QWidget *content = nullptr)
{
    // The probe is captured by value as a shared pointer, so the handlers can still count into it
    // however long the dialog lives.
    return [probe, presentation, content](DesktopModalRoute *route) {
        auto *dialog = new DesktopModalDialog(QStringLiteral("删除供应商"), presentation);
        if (content) {
            dialog->setContent(content);
        } else {
            dialog->setMessage(QStringLiteral("确定删除该供应商吗？"));
        }
        dialog->setConfirmLabel(QStringLiteral("删除"));
        // The handlers outlive this call and may run when the route is already gone; the guard
        // then makes them do nothing instead of using a dead pointer.
        QPointer<DesktopModalRoute> guard(route);
        dialog->setOnCancel([probe, guard] {
            // Counted before the guard is checked, so each cancel shows up in the count whether or
            // not there was still a route to close.
            ++probe->cancels;
            if (guard) {
                guard->close();
            }
        });
        dialog->setOnConfirm([guard] {
            if (guard) {
                guard->closeWith(true);
            }
        });
        probe->dialog = dialog;
        probe->route = route;
        return dialog;
    };
}

// Sends the key to the widget that has the focus, as a keyboard would, so callers first wait until
// the focus is where they want it. A failed QVERIFY here returns from this helper only; the
// calling test is marked failed but goes on.
void pressEscape()
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key_Escape);
}

// One dialog opened through the stack, with how its awaited result ended.
struct OpenedDialog
{
    std::shared_ptr<DialogProbe> probe = std::make_shared<DialogProbe>();
    // The outer value is set when the task ends; the inner optional is the dialog's answer,
    // holding true after a confirm and empty after a plain close.
    std::shared_ptr<Outcome<std::optional<bool>>> outcome = std::make_shared<Outcome<std::optional<bool>>>();
    QCoro::Task<void> task;

    // Null once the dialog has been deleted, so a test that reads it after closing must check it
    // first.
    DesktopModalDialog *dialog() const { return probe->dialog; }
    bool finished() const
    {
        return waitUntil([this] { return outcome->done; });
    }
    // Closes the route from outside the dialog and waits for the awaited result.
    bool closeAndFinish() const
    {
        // With the route already gone there is nothing to close, and the caller's QVERIFY reports
        // that.
        if (!probe->route) {
            return false;
        }
        probe->route->close();
        return finished();
    }
};

// Starts the task and returns while the dialog is still open. The tests use dialog() straight
// away, so they rely on the builder having run by then. The task is kept in the returned object,
// which the caller holds until the result is in. The parent may be the window or another dialog,
// which is how one is stacked on another.
std::unique_ptr<OpenedDialog> openConfirmDialog(QWidget *parent, DesktopModalPresentation presentation,
                                                QWidget *content = nullptr)
{
    auto opened = std::make_unique<OpenedDialog>();
    opened->task = recordOutcome(
        showDesktopModalDialog<bool>(parent, confirmDialog(opened->probe, presentation, content)),
        opened->outcome);
    return opened;
}

} // namespace

// Each test gets its own window from init(), so the routes and focus of one cannot reach the next.
// Tests that need only a yes or no dialog use openConfirmDialog; those that watch the geometry use
// openFormDialog, whose content they resize themselves.
class TestDesktopModalDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void confirmCompletesTheAwaitedResult();
    void cancelCompletesWithNothing();
    void barrierClickDoesNothing();
    void escapeReachesOnlyTheTopDialog();
    void escapeWhileBusyDoesNothing();
    void controlStates_data();
    void controlStates();
    void sizeIsClampedIntoTheWindow_data();
    void sizeIsClampedIntoTheWindow();
    void closeSitsInTheCorner_data();
    void closeSitsInTheCorner();
    void contentThatGrowsGrowsTheDialog_data();
    void contentThatGrowsGrowsTheDialog();
    void aNoticeComingAndGoingKeepsTheDialogStill_data();
    void aNoticeComingAndGoingKeepsTheDialogStill();
    void linesAddedOneByOneNeverRecentreTheDialog();
    void buttonOrder_data();
    void buttonOrder();
    void actionsKeepTheirPadding_data();
    void actionsKeepTheirPadding();
    void focusReturnsOnClose();
    void serviceTextsStayPlain();
    void findShortcutRunsOnCtrlF();

private:
    std::unique_ptr<QWidget> m_window;
};

void TestDesktopModalDialog::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1180, 720);
    m_window->show();
    m_window->activateWindow();
    // Being shown is not enough: focus and key tests need the active window, because
    // QApplication::focusWidget() returns a widget only while the application has keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDesktopModalDialog::cleanup()
{
    // Deleting the window deletes its child widgets as well, so the inputs that tests parent to it
    // need no cleanup of their own.
    m_window.reset();
}

void TestDesktopModalDialog::confirmCompletesTheAwaitedResult()
{
    const auto opened = openConfirmDialog(m_window.get(), DesktopModalPresentation::Form);
    QVERIFY(opened->dialog());
    // The result must still be pending before the click, otherwise the click would prove nothing.
    QVERIFY(!opened->outcome->done);
    QTest::mouseClick(opened->dialog()->confirmButton(), Qt::LeftButton);
    QVERIFY(opened->finished());
    QVERIFY(!opened->outcome->error);
    // The first star opens the recorded value, and what is compared is the optional answer inside
    // it.
    QCOMPARE(*opened->outcome->value, std::optional<bool>(true));
    // An object passed to deleteLater() goes only when its deferred delete event is handled.
    // Sending those events now lets the next line see the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!opened->dialog());
    QVERIFY(DesktopModalStack::existingFor(m_window.get())->routes().isEmpty());
}

void TestDesktopModalDialog::cancelCompletesWithNothing()
{
    const auto opened = openConfirmDialog(m_window.get(), DesktopModalPresentation::Confirmation);
    // The corner's close button is clicked here, not the cancel button; the count of one below
    // shows that it runs the same cancel handler.
    QTest::mouseClick(opened->dialog()->closeButton(), Qt::LeftButton);
    QVERIFY(opened->finished());
    QCOMPARE(opened->probe->cancels, 1);
    QCOMPARE(*opened->outcome->value, std::optional<bool>());
    // The dialog may already be deleted at this point, so the tooltip is read only while it still
    // exists.
    QCOMPARE(opened->dialog() ? opened->dialog()->closeButton()->toolTipText() : QStringLiteral("关闭"),
             QStringLiteral("关闭"));
}

void TestDesktopModalDialog::barrierClickDoesNothing()
{
    // Made before the dialog opens, so that the barrier comes to lie above it. Its rectangle
    // covers the point (10, 10) clicked below.
    auto *below = new QLineEdit(m_window.get());
    below->setGeometry(2, 2, 100, 30);
    below->show();
    const auto opened = openConfirmDialog(m_window.get(), DesktopModalPresentation::Form);
    // Clicking through the window lands on the barrier, not on the input under it.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    // Nothing is expected to happen, so there is no condition to wait for; a short pause gives an
    // unwanted focus change or close the time to show.
    QTest::qWait(20);
    QVERIFY(!below->hasFocus());
    QCOMPARE(opened->probe->cancels, 0);
    QVERIFY(opened->probe->route && opened->probe->route->isOpen());
    QCOMPARE(m_window->childAt(QPoint(10, 10))->objectName(), QStringLiteral("desktop-modal-barrier"));
    QVERIFY(opened->closeAndFinish());
}

void TestDesktopModalDialog::escapeReachesOnlyTheTopDialog()
{
    const auto lower = openConfirmDialog(m_window.get(), DesktopModalPresentation::Form);
    // Opened from inside the lower dialog, so the key press has two open dialogs that could take
    // it.
    const auto upper = openConfirmDialog(lower->dialog(), DesktopModalPresentation::Confirmation);
    // The key goes to the focused widget, so the press must wait until the focus has moved into
    // the upper dialog.
    QVERIFY(waitUntil([&] { return upper->dialog()->isAncestorOf(QApplication::focusWidget()); }));
    pressEscape();
    QCOMPARE(upper->probe->cancels, 1);
    QCOMPARE(lower->probe->cancels, 0);
    // The upper dialog has to be finished before the second press, which is meant for the lower
    // one alone.
    QVERIFY(upper->finished());
    // Even with the focus left in the lower dialog's tree, Escape there now closes the lower one only.
    lower->dialog()->setFocus();
    pressEscape();
    QCOMPARE(lower->probe->cancels, 1);
    QVERIFY(lower->finished());
}

void TestDesktopModalDialog::escapeWhileBusyDoesNothing()
{
    const auto opened = openConfirmDialog(m_window.get(), DesktopModalPresentation::Form);
    opened->dialog()->setBusy(true);
    // The focus must land inside the dialog even while its controls are disabled, or the key press
    // would miss it and the zero below would say nothing about being busy.
    QVERIFY(waitUntil([&] { return opened->dialog()->isAncestorOf(QApplication::focusWidget()); }));
    pressEscape();
    QCOMPARE(opened->probe->cancels, 0);
    // The same key on the same dialog now cancels it, which shows that the busy state alone held
    // it back before.
    opened->dialog()->setBusy(false);
    pressEscape();
    QCOMPARE(opened->probe->cancels, 1);
    QVERIFY(opened->finished());
}

void TestDesktopModalDialog::controlStates_data()
{
    // The first two columns are what the test sets, the last three what each button must then
    // show. In the first row confirm is enabled, yet busy still turns it off.
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("confirmEnabled");
    QTest::addColumn<bool>("cancelOn");
    QTest::addColumn<bool>("closeOn");
    QTest::addColumn<bool>("confirmOn");
    QTest::newRow("busy disables every control") << true << true << false << false << false;
    QTest::newRow("confirm disabled keeps cancel") << false << false << true << true << false;
    QTest::newRow("idle and enabled") << false << true << true << true << true;
}

void TestDesktopModalDialog::controlStates()
{
    QFETCH(bool, busy);
    QFETCH(bool, confirmEnabled);
    QFETCH(bool, cancelOn);
    QFETCH(bool, closeOn);
    QFETCH(bool, confirmOn);
    const auto opened = openConfirmDialog(m_window.get(), DesktopModalPresentation::Form);
    DesktopModalDialog *dialog = opened->dialog();
    dialog->setConfirmEnabled(confirmEnabled);
    dialog->setBusy(busy);
    QCOMPARE(dialog->cancelButton()->isEnabled(), cancelOn);
    QCOMPARE(dialog->closeButton()->isEnabled(), closeOn);
    QCOMPARE(dialog->confirmButton()->isEnabled(), confirmOn);
    QCOMPARE(dialog->confirmButton()->isBusy(), busy);
    // A click on a disabled confirm or cancel reaches nobody.
    if (!confirmOn) {
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }
    if (!cancelOn) {
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    }
    // Checked in every row: where a button was clicked, neither its handler nor the route's result
    // may have been reached.
    QCOMPARE(opened->probe->cancels, 0);
    QVERIFY(!opened->outcome->done);
    // Leaving the state gives every control back.
    dialog->setBusy(false);
    dialog->setConfirmEnabled(true);
    QVERIFY(dialog->cancelButton()->isEnabled());
    QVERIFY(dialog->confirmButton()->isEnabled());
    // No row has closed the dialog so far, so it is closed through its route.
    QVERIFY(opened->closeAndFinish());
}

void TestDesktopModalDialog::sizeIsClampedIntoTheWindow_data()
{
    // Every row asks for more than fits, in both directions: a width of 900 in a 700 wide window,
    // for one, where only 652 is left between the margins, and a content height of 2000 that no
    // row's window can hold.
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("requestedWidth");
    QTest::addColumn<int>("contentHeight");
    QTest::newRow("minimum window, wide and long form") << QSize(1180, 720) << 1400 << 2000;
    QTest::newRow("short window") << QSize(1180, 600) << 1400 << 2000;
    QTest::newRow("narrow window") << QSize(700, 720) << 900 << 2000;
}

void TestDesktopModalDialog::sizeIsClampedIntoTheWindow()
{
    QFETCH(QSize, window);
    QFETCH(int, requestedWidth);
    QFETCH(int, contentHeight);
    m_window->resize(window);
    auto *longForm = new QWidget;
    longForm->setMinimumHeight(contentHeight);
    longForm->setMinimumWidth(100);
    const auto opened = openConfirmDialog(m_window.get(), DesktopModalPresentation::Form, longForm);
    opened->dialog()->setDialogWidth(requestedWidth);
    QApplication::processEvents();
    QWidget *layer = opened->dialog()->parentWidget();
    // One pixel taller and back again: the layer ends at its old size but has been resized twice,
    // so the dialog's place is read after the layer had cause to lay it out again.
    layer->resize(layer->size() + QSize(0, 1));
    layer->resize(layer->size() - QSize(0, 1));
    const QRect dialog = opened->dialog()->geometry();
    // 24 px free on every side: 48 less than the window each way.
    const QRect allowed = QRect(QPoint(0, 0), window).adjusted(24, 24, -24, -24);
    QVERIFY2(allowed.contains(dialog), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(dialog.x())
                                                      .arg(dialog.y())
                                                      .arg(dialog.width())
                                                      .arg(dialog.height())));
    QWidget *actions = opened->dialog()->findChild<QWidget *>(QStringLiteral("desktop-modal-actions"));
    QVERIFY(actions);
    const QRect actionsInDialog(actions->mapTo(opened->dialog(), QPoint(0, 0)), actions->size());
    QVERIFY(opened->dialog()->rect().contains(actionsInDialog));
    QVERIFY(actions->isVisible());
    // Content too tall for the window has to scroll inside the body; a range above zero shows that
    // it does, while the action row stays visible inside the dialog.
    QVERIFY(opened->dialog()->body()->verticalScrollBar()->maximum() > 0);
    QVERIFY(opened->closeAndFinish());
}

namespace {

// A form dialog, on its own or inside a page's layout, whose content the test can resize.
std::shared_ptr<Outcome<std::optional<bool>>> openFormDialog(QWidget *window, bool insidePage, int width,
                                                             QWidget *content,
                                                             std::shared_ptr<DialogProbe> probe,
                                                             QCoro::Task<void> &task)
{
    // The task is handed back through the reference so that it lives in the test, next to the
    // outcome. The dialog gets no cancel or confirm handler here, so the test must close it
    // through probe->route.
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    task = recordOutcome(showDesktopModalDialog<bool>(
                             window,
                             [probe, insidePage, width, content](DesktopModalRoute *route) -> QWidget * {
                                 auto *dialog = new DesktopModalDialog(QStringLiteral("新建项目"),
                                                                       DesktopModalPresentation::Form);
                                 dialog->setDialogWidth(width);
                                 dialog->setContent(content);
                                 probe->dialog = dialog;
                                 probe->route = route;
                                 // Either the dialog itself or a page around it becomes the
                                 // route's widget. The two returns have different pointer types,
                                 // which is why the lambda states QWidget * as its result.
                                 if (!insidePage) {
                                     return dialog;
                                 }
                                 auto *page = new QWidget;
                                 auto *layout = new QVBoxLayout(page);
                                 // Without margins the page adds nothing around the dialog, so
                                 // both variants can be held to the same sizes.
                                 layout->setContentsMargins(0, 0, 0, 0);
                                 layout->addWidget(dialog);
                                 return page;
                             }),
                         outcome);
    return outcome;
}

} // namespace

void TestDesktopModalDialog::contentThatGrowsGrowsTheDialog_data()
{
    QTest::addColumn<bool>("insidePage");
    QTest::newRow("own route") << false;
    QTest::newRow("inside a page") << true;
}

void TestDesktopModalDialog::contentThatGrowsGrowsTheDialog()
{
    QFETCH(bool, insidePage);
    m_window->resize(1280, 900);
    auto probe = std::make_shared<DialogProbe>();
    auto *form = new QWidget;
    form->setMinimumHeight(100);
    QCoro::Task<void> task;
    const auto outcome = openFormDialog(m_window.get(), insidePage, 720, form, probe, task);
    QVERIFY(waitUntil([&] { return probe->dialog && probe->dialog->isVisible(); }));
    QApplication::processEvents();
    const int before = probe->dialog->height();
    // The dialog has to start small, so that the growth of 400 below can come only from the form.
    QVERIFY(before < 400);

    // The form filled in after the dialog was shown: the dialog grows, up to the window less 24 at
    // the bottom and the toasts' clearance at the top.
    form->setMinimumHeight(500);
    QVERIFY(waitUntil([&] { return probe->dialog->height() >= before + 400; }));
    // A scroll range of zero means the whole form is shown: the dialog grew instead of scrolling.
    QCOMPARE(probe->dialog->body()->verticalScrollBar()->maximum(), 0);
    form->setMinimumHeight(2000);
    // With a clearance of 60, for example, the tallest dialog would be 900 - 60 - 24 = 816, far
    // less than the 2000 the form asks for, so the height must stop exactly there.
    const int tallest = 900 - DesktopToast::clearance(m_window.get()) - 24;
    QVERIFY(waitUntil([&] { return probe->dialog->height() == tallest; }));
    probe->route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopModalDialog::aNoticeComingAndGoingKeepsTheDialogStill_data()
{
    // The last row grows less than the loaded form in the row before it, but a click comes first;
    // that is why it is expected to keep its bottom edge.
    QTest::addColumn<int>("growth");
    QTest::addColumn<bool>("touched");
    QTest::addColumn<bool>("keepsBottom");
    // A notice line grows the dialog upwards over its buttons; a form that fills in after a load is
    // centred anew, unless the user already works in the dialog.
    QTest::newRow("a notice") << 48 << false << true;
    QTest::newRow("two notices") << 120 << false << true;
    QTest::newRow("the form after its load") << 400 << false << false;
    QTest::newRow("rows added after a choice") << 200 << true << true;
}

void TestDesktopModalDialog::aNoticeComingAndGoingKeepsTheDialogStill()
{
    QFETCH(int, growth);
    QFETCH(bool, touched);
    QFETCH(bool, keepsBottom);
    m_window->resize(1280, 900);
    auto probe = std::make_shared<DialogProbe>();
    auto *form = new QWidget;
    form->setMinimumHeight(200);
    QCoro::Task<void> task;
    const auto outcome = openFormDialog(m_window.get(), false, 720, form, probe, task);
    QVERIFY(waitUntil([&] { return probe->dialog && probe->dialog->isVisible(); }));
    QApplication::processEvents();
    const QRect before = probe->dialog->geometry();
    // Taken in global coordinates, so the later comparison shows whether the button moved on the
    // screen and not just within the dialog.
    const QRect confirm = globalRect(probe->dialog->confirmButton());
    if (touched) {
        // Stands for the user working in the dialog; it has to come before the growth, since it
        // decides how the dialog places itself afterwards.
        QTest::mouseClick(form, Qt::LeftButton);
    }

    form->setMinimumHeight(200 + growth);
    QVERIFY(waitUntil([&] { return probe->dialog->height() >= before.height() + growth; }));
    QApplication::processEvents();
    const QRect grown = probe->dialog->geometry();
    if (keepsBottom) {
        // With the bottom edge fixed, all the growth goes to the top, and the buttons stay under
        // the pointer.
        QCOMPARE(grown.bottom(), before.bottom());
        QCOMPARE(globalRect(probe->dialog->confirmButton()), confirm);
    } else {
        // Centred, unless that would raise its top into the toasts' clearance.
        QCOMPARE(grown.top(), qMax(DesktopToast::clearance(m_window.get()), (900 - grown.height()) / 2));
    }
    QCOMPARE(grown.center().x(), before.center().x());
    form->setMinimumHeight(200);
    QVERIFY(waitUntil([&] { return probe->dialog->height() == before.height(); }));
    // Back to its first height, the dialog stands where it first stood.
    QCOMPARE(probe->dialog->geometry(), before);
    probe->route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

// A warehouse form gains a line at a time and a notice comes and goes: the dialog grows upward over
// its buttons, moves down only once its top reaches the window's and, at the window's height, stays
// put; its buttons stay where they were.
void TestDesktopModalDialog::linesAddedOneByOneNeverRecentreTheDialog()
{
    m_window->resize(1280, 900);
    auto probe = std::make_shared<DialogProbe>();
    auto *form = new QWidget;
    form->setMinimumHeight(200);
    QCoro::Task<void> task;
    const auto outcome = openFormDialog(m_window.get(), false, 720, form, probe, task);
    QVERIFY(waitUntil([&] { return probe->dialog && probe->dialog->isVisible(); }));
    QApplication::processEvents();
    const QRect first = probe->dialog->geometry();
    // What the dialog needs besides the form: title, actions and padding. It stays the same while
    // the form grows, so any expected height is this plus the form's.
    const int chrome = first.height() - 200;
    const int topInset = DesktopToast::clearance(m_window.get());
    const int tallest = 900 - topInset - 24;
    // Sets the form's height and waits until the dialog has exactly the height that follows,
    // either the form plus the rest or the largest one allowed. False means that it never got
    // there.
    const auto formHeight = [&](int height) {
        form->setMinimumHeight(height);
        return waitUntil([&] { return probe->dialog->height() == qMin(chrome + height, tallest); });
    };
    QRect last = first;
    // The condition looks at the step before, so the last pass is the first one to reach or pass
    // the limit. With 150 besides the form and a limit of 820, a form of 648 gives 798, so 704
    // still runs and is cut to 820; 760 no longer runs.
    for (int height = 256; chrome + height - 56 < tallest; height += 56) {
        QVERIFY2(formHeight(height), qPrintable(QString::number(height)));
        const QRect now = probe->dialog->geometry();
        // Measured against the previous step and not the first one: the bottom may move down along
        // the way but must never come back up.
        QVERIFY2(now.bottom() >= last.bottom(), qPrintable(QString::number(height)));
        // A bottom that moved moved only as far as the window's top needs.
        QVERIFY2(now.bottom() == last.bottom() || now.top() == topInset,
                 qPrintable(QStringLiteral("%1: %2 → %3").arg(height).arg(last.bottom()).arg(now.bottom())));
        QCOMPARE(now.center().x(), first.center().x());
        last = now;
    }
    QCOMPARE(last.height(), tallest);
    QCOMPARE(last.top(), topInset);
    // At its largest height and below it, a notice coming and going moves nothing below it.
    const int full = last.height() - chrome;
    for (const int height : {full + 48, full - 48, full + 48, full - 48}) {
        QVERIFY2(formHeight(height), qPrintable(QString::number(height)));
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: 24 free rows
        // under the dialog in a window 900 high put it at 875.
        QCOMPARE(probe->dialog->geometry().bottom(), 900 - 24 - 1);
    }
    probe->route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopModalDialog::closeSitsInTheCorner_data()
{
    QTest::addColumn<bool>("insidePage");
    QTest::addColumn<int>("width");
    QTest::newRow("own route") << false << 720;
    // A form page that puts the dialog into its own layout, as the business forms do.
    QTest::newRow("inside a page") << true << 720;
    QTest::newRow("inside a page, narrow") << true << 480;
}

void TestDesktopModalDialog::closeSitsInTheCorner()
{
    QFETCH(bool, insidePage);
    QFETCH(int, width);
    m_window->resize(1280, 900);
    auto probe = std::make_shared<DialogProbe>();
    auto *form = new QWidget;
    form->setMinimumHeight(300);
    QCoro::Task<void> task;
    const auto outcome = openFormDialog(m_window.get(), insidePage, width, form, probe, task);
    QVERIFY(waitUntil([&] { return probe->dialog && probe->dialog->isVisible(); }));
    QApplication::processEvents();
    DesktopIconButton *close = probe->dialog->closeButton();
    // The button's geometry is relative to its parent, so the corner is measured there; the next
    // check makes sure that the parent is as wide as the dialog.
    QWidget *surface = close->parentWidget();
    QCOMPARE(surface->width(), probe->dialog->width());
    // QRect::right() is the last column inside: on a surface 720 wide that column is 719, and 4
    // free columns put the button's right edge at 715.
    QCOMPARE(close->geometry().right(), surface->width() - 1 - 4);
    QCOMPARE(close->geometry().top(), 4);
    QVERIFY(close->isVisible());
    probe->route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopModalDialog::buttonOrder_data()
{
    // The presentation travels as an int and is cast back to the enum in the test.
    QTest::addColumn<int>("presentation");
    QTest::addColumn<bool>("confirmFirst");
    QTest::addColumn<bool>("confirmLeft");
    QTest::newRow("form, cancel first") << int(DesktopModalPresentation::Form) << false << false;
    QTest::newRow("form, confirm first") << int(DesktopModalPresentation::Form) << true << true;
    // Asks for confirm first but expects it on the right: a confirmation keeps its own order
    // whatever is set.
    QTest::newRow("confirmation ignores it") << int(DesktopModalPresentation::Confirmation) << true << false;
}

void TestDesktopModalDialog::buttonOrder()
{
    QFETCH(int, presentation);
    QFETCH(bool, confirmFirst);
    QFETCH(bool, confirmLeft);
    const auto opened = openConfirmDialog(m_window.get(), DesktopModalPresentation(presentation));
    opened->dialog()->setConfirmFirst(confirmFirst);
    QApplication::processEvents();
    // Changing the order only marks the layout as needing work; activating it puts the buttons in
    // place before their positions are compared.
    opened->dialog()->findChild<QWidget *>(QStringLiteral("desktop-modal-actions"))->layout()->activate();
    const bool left = opened->dialog()->confirmButton()->x() < opened->dialog()->cancelButton()->x();
    QCOMPARE(left, confirmLeft);
    QVERIFY(opened->closeAndFinish());
}

void TestDesktopModalDialog::actionsKeepTheirPadding_data()
{
    QTest::addColumn<int>("presentation");
    QTest::addColumn<QString>("message");
    QTest::newRow("confirmation") << int(DesktopModalPresentation::Confirmation)
                                  << QStringLiteral("确定删除该供应商吗？");
    // The long message has to wrap, so the dialog's height must follow the wrapped text and not a
    // single line.
    QTest::newRow("confirmation, two lines")
        << int(DesktopModalPresentation::Confirmation)
        << QStringLiteral(
               "确定删除该供应商吗？删除后其物料报价与历史采购记录将一并移除，且无法恢复，请谨慎操作。");
    QTest::newRow("form") << int(DesktopModalPresentation::Form) << QStringLiteral("确定删除该供应商吗？");
}

void TestDesktopModalDialog::actionsKeepTheirPadding()
{
    QFETCH(int, presentation);
    QFETCH(QString, message);
    auto *label = new QLabel(message);
    label->setWordWrap(true);
    const auto opened = openConfirmDialog(m_window.get(), DesktopModalPresentation(presentation), label);
    QVERIFY(opened->dialog());
    DesktopModalDialog *dialog = opened->dialog();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Sends the waiting layout requests first and then handles what they cause, so the rectangles
    // below are the settled ones.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const DesktopButton *confirm = dialog->confirmButton();
    QVERIFY(confirm->isVisible());
    // The buttons stand 20 above the dialog's bottom edge, and the message is shown whole above them.
    const QRect button(confirm->mapTo(dialog, QPoint(0, 0)), confirm->size());
    // bottom() is the last row of the button, hence the 1: in a dialog 200 high, a button ending
    // at row 179 leaves 200 - 179 - 1 = 20 rows.
    QCOMPARE(dialog->height() - button.bottom() - 1, 20);
    const QRect text(label->mapTo(dialog, QPoint(0, 0)), label->size());
    // The label must be at least as high as its text needs at the width it was given, otherwise
    // the last line would be cut.
    QVERIFY2(text.height() >= label->heightForWidth(label->width()),
             qPrintable(QStringLiteral("message %1 high, needs %2")
                            .arg(text.height())
                            .arg(label->heightForWidth(label->width()))));
    // The check from the other side: a dialog that reserved too much height for the message would
    // pass the one above but leave a wide gap here.
    QVERIFY2(
        button.top() - text.bottom() <= 40,
        qPrintable(QStringLiteral("gap %1 between message and buttons").arg(button.top() - text.bottom())));
    QVERIFY(opened->closeAndFinish());
}

void TestDesktopModalDialog::focusReturnsOnClose()
{
    auto *input = new QLineEdit(m_window.get());
    input->setGeometry(10, 10, 200, 30);
    input->show();
    // The input has to hold the focus before the dialog opens, so that there is a place for it to
    // return to.
    input->setFocus();
    QVERIFY(waitUntil([&] { return input->hasFocus(); }));
    const auto opened = openConfirmDialog(m_window.get(), DesktopModalPresentation::Form);
    QVERIFY(waitUntil([&] { return opened->dialog()->isAncestorOf(QApplication::focusWidget()); }));
    QVERIFY(!input->hasFocus());
    pressEscape();
    QVERIFY(opened->finished());
    // There is no wait here: the focus must already be back once the awaited result has arrived.
    QVERIFY(input->hasFocus());
}

void TestDesktopModalDialog::serviceTextsStayPlain()
{
    auto probe = std::make_shared<DialogProbe>();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    // A text that looks like markup. A QLabel left on its automatic format could take it for rich
    // text and render the tag.
    const QString hostile = QStringLiteral("<img src=x>供应商");
    auto task =
        recordOutcome(showDesktopModalDialog<bool>(m_window.get(),
                                                   [probe, hostile](DesktopModalRoute *route) {
                                                       auto *dialog = new DesktopModalDialog(
                                                           hostile, DesktopModalPresentation::Confirmation);
                                                       dialog->setMessage(hostile);
                                                       dialog->setOnCancel([route] { route->close(); });
                                                       probe->dialog = dialog;
                                                       probe->route = route;
                                                       return dialog;
                                                   }),
                      outcome);
    auto *message = probe->dialog->findChild<QLabel *>(QStringLiteral("desktop-modal-message"));
    QVERIFY(message);
    // Both checks are needed: text() returns the string as it was set in either format, so only
    // the format shows that the tag is displayed as written.
    QCOMPARE(message->textFormat(), Qt::PlainText);
    QCOMPARE(message->text(), hostile);
    probe->route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopModalDialog::findShortcutRunsOnCtrlF()
{
    int finds = 0;
    auto *keyword = new QLineEdit;
    auto *scope = new DesktopFindShortcut(
        keyword, [&] { ++finds; }, m_window.get());
    scope->setGeometry(0, 0, 300, 40);
    scope->show();
    // The shortcut is pressed from inside the keyword input, so the input must have the focus
    // first.
    keyword->setFocus();
    QVERIFY(waitUntil([&] { return keyword->hasFocus(); }));
    QTest::keyClick(keyword, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(finds, 1);
    // The same key without Ctrl is ordinary typing: the count stays at one and the letter lands in
    // the input. That the text is then a single "f" also shows that Ctrl+F typed nothing.
    QTest::keyClick(keyword, Qt::Key_F);
    QCOMPARE(finds, 1);
    QCOMPARE(keyword->text(), QStringLiteral("f"));
}

APP_TEST_MAIN(TestDesktopModalDialog)
#include "test_desktop_modal_dialog.moc"
