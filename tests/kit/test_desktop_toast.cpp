#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_toast.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "support/test_main.h"
#include "support/test_support.h"

namespace {

QList<QWidget *> toasts(QWidget *window)
{
    QList<QWidget *> found = window->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"));
    std::sort(found.begin(), found.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return found;
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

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

private:
    std::unique_ptr<QWidget> m_window;
};

void TestDesktopToast::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1180, 720);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDesktopToast::cleanup()
{
    m_window.reset();
    flushDeletes();
    QCOMPARE(DesktopToast::stackCount(), 0);
}

void TestDesktopToast::blankMessagesShowNothing()
{
    DesktopToast::showSuccess(m_window.get(), QStringLiteral("   "));
    DesktopToast::showError(m_window.get(), QString());
    DesktopToast::showInfo(nullptr, QStringLiteral("保存成功"));
    QCOMPARE(DesktopToast::stackCount(), 0);
    QVERIFY(toasts(m_window.get()).isEmpty());
}

void TestDesktopToast::announcesTypeAndMessage_data()
{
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
    QCOMPARE(shown.at(1)->y() - shown.at(0)->geometry().bottom() - 1, 16);
    // Each is centred horizontally.
    for (QWidget *toast : shown) {
        QVERIFY(qAbs(toast->geometry().center().x() - m_window->width() / 2) <= 1);
    }
    QCOMPARE(DesktopToast::stackCount(), 1);
}

void TestDesktopToast::toastLeavesAfterItsTime()
{
    QElapsedTimer clock;
    clock.start();
    DesktopToast::showInfo(m_window.get(), QStringLiteral("已复制"));
    QVERIFY(waitUntil([&] { return toasts(m_window.get()).isEmpty(); }, std::chrono::seconds(6)));
    QVERIFY2(clock.elapsed() >= DesktopToast::shownMs + DesktopToast::leavingMs - 50,
             qPrintable(QString::number(clock.elapsed())));
    flushDeletes();
    QCOMPARE(DesktopToast::stackCount(), 0);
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
    button->setGeometry(toast->geometry().adjusted(10, 2, -10, -2));
    button->show();
    toast->raise();
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    QCOMPARE(clicks, 1);
}

void TestDesktopToast::toastOutlivesTheDialogThatRaisedIt()
{
    QPointer<DesktopModalRoute> route;
    QPointer<QWidget> dialogContent;
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto task = recordOutcome(showDesktopModalDialog<bool>(m_window.get(),
                                                           [&](DesktopModalRoute *opened) {
                                                               route = opened;
                                                               auto *content = new QWidget;
                                                               content->resize(300, 200);
                                                               dialogContent = content;
                                                               return content;
                                                           }),
                              outcome);
    DesktopToast::showSuccess(dialogContent, QStringLiteral("保存成功"));
    route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    flushDeletes();
    QVERIFY(!dialogContent);
    QCOMPARE(toasts(m_window.get()).size(), 1);
    QVERIFY(toasts(m_window.get()).first()->isVisible());
}

// A window that names a band (a top bar above a tab strip) gets its first toast in the band's middle,
// the next below it; without the band shown the toasts keep their place from the top.
void TestDesktopToast::toastsStartInTheMiddleOfTheWindowsBand()
{
    auto *bar = new QWidget(m_window.get());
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
    QCOMPARE(shown.at(1)->y() - first.bottom() - 1, 16);
    bar->hide();
    DesktopToast::showInfo(m_window.get(), QStringLiteral("第三条"));
    QTest::qWait(500);
    QCOMPARE(toasts(m_window.get()).at(0)->y(), 24);
}

APP_TEST_MAIN(TestDesktopToast)
#include "test_desktop_toast.moc"
