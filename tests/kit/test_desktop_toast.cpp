/*
 * Shows toasts in a real window and checks their text, stacking, timing and position, and that
 * clicks reach what lies below them. Each test gets a fresh window from init, and cleanup destroys
 * it and requires that no toast stack is left, so that one test cannot disturb the next. Toasts
 * are looked up by object name and ordered from top to bottom. The dialog tests hold an open modal
 * dialog whose coroutine reports its end through a shared outcome. Positions are read after a wait
 * of half a second, so the toasts must have settled by then.
 */
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_toast.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// findChildren returns widgets in object tree order, so sorting by y makes index 0 the topmost
// toast, whatever the tree looks like.
QList<QWidget *> toasts(QWidget *window)
{
    QList<QWidget *> found = window->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"));
    std::sort(found.begin(), found.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return found;
}

// Objects released with deleteLater wait for a DeferredDelete event. Sending these events at once,
// with a null receiver meaning every object, lets a test check directly afterwards that something
// is gone.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A dialog open in the window, its content at least `least` large, until its route is closed.
struct OpenDialog
{
    // Both pointers turn null by themselves when their object is deleted, which lets a test see
    // that a closed dialog's content is gone.
    QPointer<DesktopModalRoute> route;
    QPointer<QWidget> content;
    // Declared before the task because members are initialised in this order and the task's
    // initialiser passes it on.
    std::shared_ptr<Outcome<std::optional<bool>>> outcome = std::make_shared<Outcome<std::optional<bool>>>();
    // Must stay the last member: starting the task can run the builder, which writes route and
    // content. If those were declared later, their own initialisation would wipe the values again.
    QCoro::Task<void> task;

    // The builder captures this, so the object must stay where it was created while the dialog is
    // being built.
    OpenDialog(QWidget *window, const QSize &least)
        : task(recordOutcome(showDesktopModalDialog<bool>(window,
                                                          [this, least](DesktopModalRoute *opened) {
                                                              route = opened;
                                                              auto *made = new QWidget;
                                                              auto *layout = new QVBoxLayout(made);
                                                              auto *body = new QWidget;
                                                              // The minimum sits on an inner widget, and the
                                                              // layout passes it up to the content that is
                                                              // returned.
                                                              body->setMinimumSize(least);
                                                              layout->addWidget(body);
                                                              content = made;
                                                              return made;
                                                          }),
                             outcome))
    {}
};

} // namespace

class TestDesktopToast final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void blankMessagesShowNothing();
    void announcesTypeAndMessage_data();
    void announcesTypeAndMessage();
    void toastsStackOldestOnTop();
    void toastLeavesAfterItsTime();
    void clicksPassThrough();
    void toastOutlivesTheDialogThatRaisedIt();
    void toastsStartInTheMiddleOfTheWindowsBand();
    void toastsKeepOffTheOpenDialog_data();
    void toastsKeepOffTheOpenDialog();

private:
    std::unique_ptr<QWidget> m_window;
};

void TestDesktopToast::init()
{
    // The window has no parent, so the unique_ptr is its only owner.
    m_window = std::make_unique<QWidget>();
    // The positions expected below follow from this size: the horizontal centre is at 590 and the
    // height is 720.
    m_window->resize(1180, 720);
    m_window->show();
    // Toasts are measured and clicked on screen, so the test waits until the window is really
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDesktopToast::cleanup()
{
    // The order counts: destroying the window takes its child widgets along, the flush removes
    // what was only marked for deletion, and then the count can be checked.
    m_window.reset();
    flushDeletes();
    QCOMPARE(DesktopToast::stackCount(), 0);
}

void TestDesktopToast::blankMessagesShowNothing()
{
    // Three cases must show nothing: a message of spaces only, a null string, and a proper message
    // without a window.
    DesktopToast::showSuccess(m_window.get(), QStringLiteral("   "));
    DesktopToast::showError(m_window.get(), QString());
    DesktopToast::showInfo(nullptr, QStringLiteral("保存成功"));
    QCOMPARE(DesktopToast::stackCount(), 0);
    QVERIFY(toasts(m_window.get()).isEmpty());
}

void TestDesktopToast::announcesTypeAndMessage_data()
{
    // The type travels through the table as an int and is cast back to DesktopToastType in the
    // test.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("foreground");
    QTest::newRow("success") << int(DesktopToastType::Success) << QStringLiteral("成功")
                             << QStringLiteral("check_circle") << QColor(0x67, 0xC2, 0x3A);
    QTest::newRow("error") << int(DesktopToastType::Error) << QStringLiteral("错误")
                           << QStringLiteral("cancel") << QColor(0xF5, 0x6C, 0x6C);
    QTest::newRow("info") << int(DesktopToastType::Info) << QStringLiteral("提示") << QStringLiteral("info")
                          << QColor(0x90, 0x93, 0x99);
    QTest::newRow("warning") << int(DesktopToastType::Warning) << QStringLiteral("警告")
                             << QStringLiteral("error") << QColor(0xE6, 0xA2, 0x3C);
}

void TestDesktopToast::announcesTypeAndMessage()
{
    QFETCH(int, type);
    QFETCH(QString, label);
    QFETCH(QString, icon);
    QFETCH(QColor, foreground);
    // The spaces around the message must be trimmed: the success row expects exactly "成功：保存成功" as
    // the accessible name.
    DesktopToast::show(m_window.get(), QStringLiteral("  保存成功  "), DesktopToastType(type));
    const QList<QWidget *> shown = toasts(m_window.get());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->accessibleName(), label + QStringLiteral("：保存成功"));
    QVERIFY(shown.first()->findChild<QWidget *>(QStringLiteral("desktop-toast")));
    const DesktopToastTone tone = desktopToastTone(DesktopToastType(type));
    QCOMPARE(tone.icon, icon);
    QCOMPARE(tone.foreground, foreground);
    QCOMPARE(DesktopToast::stackCount(), 1);
}

void TestDesktopToast::toastsStackOldestOnTop()
{
    DesktopToast::showSuccess(m_window.get(), QStringLiteral("第一条"));
    DesktopToast::showError(m_window.get(), QStringLiteral("第二条"));
    DesktopToast::showWarning(m_window.get(), QStringLiteral("第三条"));
    QTest::qWait(500);
    const QList<QWidget *> shown = toasts(m_window.get());
    QCOMPARE(shown.size(), 3);
    QVERIFY(shown.at(0)->accessibleName().endsWith(QStringLiteral("第一条")));
    QVERIFY(shown.at(2)->accessibleName().endsWith(QStringLiteral("第三条")));
    // QRect::bottom() is the last row inside the rectangle, hence the extra -1. A toast at y 24
    // that is 40 high has bottom 63, and with a gap of 16 the next starts at 80.
    QCOMPARE(shown.at(1)->y() - shown.at(0)->geometry().bottom() - 1, 16);
    // Each is centred horizontally.
    for (QWidget *toast : shown) {
        // One pixel of tolerance absorbs the rounding of integer centres.
        QVERIFY(qAbs(toast->geometry().center().x() - m_window->width() / 2) <= 1);
    }
    // Three toasts still give 1, since the count is of stacks and not of toasts.
    QCOMPARE(DesktopToast::stackCount(), 1);
}

void TestDesktopToast::toastLeavesAfterItsTime()
{
    QElapsedTimer clock;
    // The clock starts before the toast is raised, so the measured time cannot come out shorter
    // than the toast's life.
    clock.start();
    DesktopToast::showInfo(m_window.get(), QStringLiteral("已复制"));
    QVERIFY(waitUntil([&] { return toasts(m_window.get()).isEmpty(); }, std::chrono::seconds(6)));
    // The 50 ms of slack allow for timers that fire slightly early.
    QVERIFY2(clock.elapsed() >= DesktopToast::shownMs + DesktopToast::leavingMs - 50,
             qPrintable(QString::number(clock.elapsed())));
    flushDeletes();
    QCOMPARE(DesktopToast::stackCount(), 0);
    // The stack widget must go too once its last toast has left.
    QVERIFY(!m_window->findChild<QWidget *>(QStringLiteral("desktop-toast-stack")));
}

void TestDesktopToast::clicksPassThrough()
{
    auto *button = new QPushButton(QStringLiteral("下面的按钮"), m_window.get());
    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
    DesktopToast::showWarning(m_window.get(), QStringLiteral("一条很长的警告消息，覆盖在按钮的上方"));
    QTest::qWait(500);
    QWidget *toast = toasts(m_window.get()).first();
    // The button is inset on every side and keeps the toast's centre, so a click on its centre
    // lands where the toast covers it.
    button->setGeometry(toast->geometry().adjusted(10, 2, -10, -2));
    button->show();
    toast->raise();
    // The click goes to the window and not to the button, so Qt has to find the receiver itself;
    // sent straight to the button it would arrive even if the toast blocked it.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    QCOMPARE(clicks, 1);
}

void TestDesktopToast::toastOutlivesTheDialogThatRaisedIt()
{
    OpenDialog dialog(m_window.get(), QSize(300, 200));
    // The toast is raised from inside the dialog but looked up below under the window, where it
    // must remain after the dialog's content is deleted.
    DesktopToast::showSuccess(dialog.content, QStringLiteral("保存成功"));
    dialog.route->close();
    // The coroutine has to finish first; the flush then carries out pending deletions before the
    // content is checked.
    QVERIFY(waitUntil([&] { return dialog.outcome->done; }));
    flushDeletes();
    QVERIFY(!dialog.content);
    QCOMPARE(toasts(m_window.get()).size(), 1);
    QVERIFY(toasts(m_window.get()).first()->isVisible());
}

// A window that names a band (a top bar above a tab strip) gets its first toast in the band's middle,
// the next below it; without the band shown the toasts keep their place from the top.
void TestDesktopToast::toastsStartInTheMiddleOfTheWindowsBand()
{
    auto *bar = new QWidget(m_window.get());
    // The bar covers rows 0 to 49, so its middle is at 25, the centre expected of the first toast.
    bar->setGeometry(200, 0, 980, 50);
    auto *tabs = new QPushButton(QStringLiteral("首页"), m_window.get());
    tabs->setGeometry(200, 50, 100, 34);
    bar->show();
    tabs->show();
    DesktopToast::setBand(bar);
    DesktopToast::showSuccess(m_window.get(), QStringLiteral("撤销成功"));
    DesktopToast::showSuccess(m_window.get(), QStringLiteral("项目结算已导出"));
    QTest::qWait(500);
    const QList<QWidget *> shown = toasts(m_window.get());
    QCOMPARE(shown.size(), 2);
    const QRect first = shown.at(0)->geometry();
    QVERIFY2(first.top() >= 0 && first.bottom() < 50,
             qPrintable(QStringLiteral("%1-%2").arg(first.top()).arg(first.bottom())));
    QVERIFY(qAbs(first.center().y() - 25) <= 1);
    // Only the first toast is held to the band; the second follows at the usual gap, even over the
    // tabs.
    QCOMPARE(shown.at(1)->y() - first.bottom() - 1, 16);
    // With the bar hidden, raising another toast must move the topmost one back to 24 from the
    // window's top.
    bar->hide();
    DesktopToast::showInfo(m_window.get(), QStringLiteral("第三条"));
    QTest::qWait(500);
    QCOMPARE(toasts(m_window.get()).at(0)->y(), 24);
}

void TestDesktopToast::toastsKeepOffTheOpenDialog_data()
{
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<bool>("band");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("shownBefore");
    // A height of 2000 cannot fit a window 720 high, so the dialog has to give way and still leave
    // room for the toasts.
    QTest::newRow("tall dialog") << QSize(1100, 2000) << false << 1 << false;
    QTest::newRow("tall dialog under the band") << QSize(1100, 2000) << true << 1 << false;
    QTest::newRow("tall dialog, three toasts") << QSize(1100, 2000) << true << 3 << false;
    QTest::newRow("low dialog, three toasts") << QSize(900, 420) << false << 3 << false;
    // Here the toasts come first, so opening the dialog must arrange both.
    QTest::newRow("toasts shown before the dialog") << QSize(1100, 2000) << true << 2 << true;
}

// A toast raised while a dialog is open, or shown when a dialog opens, covers neither the dialog's
// title nor its edges nor its controls: the first rests above the dialog, in the window.
void TestDesktopToast::toastsKeepOffTheOpenDialog()
{
    QFETCH(QSize, dialog);
    QFETCH(bool, band);
    QFETCH(int, count);
    QFETCH(bool, shownBefore);
    if (band) {
        auto *bar = new QWidget(m_window.get());
        bar->setGeometry(200, 0, 980, 50);
        bar->show();
        DesktopToast::setBand(bar);
    }
    const auto raise = [this, count] {
        for (int index = 0; index < count; ++index) {
            DesktopToast::showError(m_window.get(), QStringLiteral("用工核算生成失败 %1").arg(index + 1));
        }
    };
    if (shownBefore) {
        raise();
    }
    OpenDialog open(m_window.get(), dialog);
    // The builder has already run when the constructor returns, so the content can be used at
    // once.
    QVERIFY(open.content);
    if (!shownBefore) {
        raise();
    }
    QTest::qWait(500);
    // The content's corner is mapped into window coordinates, because its own position is relative
    // to its parent.
    const QRect dialogFrame(open.content->mapTo(m_window.get(), QPoint(0, 0)), open.content->size());
    // The dialog still keeps 24 from the window's sides and bottom.
    QVERIFY(dialogFrame.left() >= 24 && dialogFrame.bottom() < m_window->height() - 23);
    const QList<QWidget *> shown = toasts(m_window.get());
    QCOMPARE(shown.size(), count);
    for (QWidget *toast : shown) {
        QVERIFY2(!toast->geometry().intersects(dialogFrame),
                 qPrintable(QStringLiteral("toast %1,%2 %3x%4 over the dialog at %5,%6 %7x%8")
                                .arg(toast->x())
                                .arg(toast->y())
                                .arg(toast->width())
                                .arg(toast->height())
                                .arg(dialogFrame.x())
                                .arg(dialogFrame.y())
                                .arg(dialogFrame.width())
                                .arg(dialogFrame.height())));
    }
    // All toasts were checked for overlap; the topmost must also lie wholly above the dialog and
    // inside the window.
    const QRect first = shown.first()->geometry();
    QVERIFY(first.top() >= 0 && first.bottom() < dialogFrame.top());
    QVERIFY(qAbs(first.center().x() - m_window->width() / 2) <= 1);
    open.route->close();
    // Waiting lets the coroutine end while the window and the members it uses still exist.
    QVERIFY(waitUntil([&] { return open.outcome->done; }));
}

APP_TEST_MAIN(TestDesktopToast)
#include "test_desktop_toast.moc"
