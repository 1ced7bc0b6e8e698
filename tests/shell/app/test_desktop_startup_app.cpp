/*
 * Drives the startup screen through its pending, failed and succeeded phases with a bootstrap that
 * finishes only when a test says so. Showing the app calls the bootstrap operation, which appends
 * a SharedResult to a list; the test then sets a value or an exception on that entry and waits for
 * the app to change phase. Copies of a SharedResult share one state, so completing the entry in
 * the list wakes the coroutine that awaits its copy.
 */
#include "core/async/shared_result.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "platform/desktop_notification_service.h"
#include "shell/app/desktop_startup_app.h"

#include "shell_test_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

namespace {

// A bootstrap whose attempts the test completes by hand.
struct ScriptedBootstrap
{
    QList<SharedResult<DesktopNotificationService *>> attempts;

    // The result is taken by value, so the coroutine frame keeps its own copy after the calling
    // lambda has returned.
    static QCoro::Task<DesktopNotificationService *>
    awaitAttempt(SharedResult<DesktopNotificationService *> result)
    {
        co_return co_await result;
    }

    DesktopStartupApp::Bootstrap operation()
    {
        // The lambda keeps a pointer to this object, so the bootstrap must outlive the app. The
        // tests declare it first, which destroys it last.
        return [this] {
            SharedResult<DesktopNotificationService *> result;
            attempts.append(result);
            return awaitAttempt(result);
        };
    }
};

bool isShown(const QWidget *widget)
{
    // Asks whether the widget would be visible within its window, apart from the window's own
    // state. A null widget counts as not shown, so a notice that was never created passes the
    // negative check.
    return widget && widget->isVisibleTo(widget->window());
}

} // namespace

class TestDesktopStartupApp final : public QObject
{
    Q_OBJECT

private slots:
    void pendingAttemptShowsTheSpinner();
    void failureShowsTheNoticeAndRetryStartsOneAttempt();
    void successReplacesTheScreenWithTheRoot();
};

void TestDesktopStartupApp::pendingAttemptShowsTheSpinner()
{
    ScriptedBootstrap bootstrap;
    DesktopStartupApp app(bootstrap.operation(), [](DesktopNotificationService *) { return new QWidget; });
    // Creating the app starts nothing; the first attempt begins with show().
    QCOMPARE(bootstrap.attempts.size(), 0);
    app.resize(800, 600);
    app.show();
    QCOMPARE(bootstrap.attempts.size(), 1);
    QVERIFY(app.isRunning());
    auto *spinner = app.findChild<DesktopLoadingSpinner *>(QStringLiteral("desktop-loading-spinner"));
    QVERIFY(isShown(spinner));
    QCOMPARE(spinner->label(), QStringLiteral("正在恢复登录状态"));
    QVERIFY(!isShown(app.findChild<DesktopErrorNotice *>(QStringLiteral("desktop-error-notice"))));
}

void TestDesktopStartupApp::failureShowsTheNoticeAndRetryStartsOneAttempt()
{
    ScriptedBootstrap bootstrap;
    DesktopStartupApp app(bootstrap.operation(), [](DesktopNotificationService *) { return new QWidget; });
    app.resize(800, 600);
    app.show();
    // The exception's own text must not reach the user: the notice below shows a fixed message
    // without "storage locked".
    bootstrap.attempts[0].setException(std::make_exception_ptr(StateError(QStringLiteral("storage locked"))));
    QVERIFY(waitUntil([&] { return app.phase() == DesktopStartupApp::Phase::failed; }));
    QVERIFY(!app.isRunning());

    auto *notice = app.findChild<DesktopErrorNotice *>(QStringLiteral("desktop-error-notice"));
    QVERIFY(isShown(notice));
    QCOMPARE(notice->message(), QStringLiteral("启动失败，暂时无法恢复本地登录状态，请重试"));
    auto *retry = notice->findChild<QAbstractButton *>(QStringLiteral("desktop-error-notice-retry"));
    QVERIFY(retry);

    retry->click();
    // The click has already started the second attempt, so this direct call must be ignored: 1 + 1
    // gives 2 attempts, not 3.
    app.retry();
    QCOMPARE(bootstrap.attempts.size(), 2);
    QVERIFY(app.isRunning());
    QVERIFY(isShown(app.findChild<DesktopLoadingSpinner *>(QStringLiteral("desktop-loading-spinner"))));
}

void TestDesktopStartupApp::successReplacesTheScreenWithTheRoot()
{
    ScriptedBootstrap bootstrap;
    BootstrapWorld world;
    DesktopNotificationService *received = nullptr;
    DesktopStartupApp app(bootstrap.operation(), [&](DesktopNotificationService *notifications) {
        received = notifications;
        auto *root = new QWidget;
        root->setObjectName(QStringLiteral("test-root"));
        return root;
    });
    app.resize(800, 600);
    app.show();
    bootstrap.attempts[0].setValue(world.notifications.get());
    QVERIFY(waitUntil([&] { return app.phase() == DesktopStartupApp::Phase::succeeded; }));
    QCOMPARE(received, world.notifications.get());
    QVERIFY(isShown(app.root()));
    QCOMPARE(app.root()->objectName(), QStringLiteral("test-root"));
    // After success a retry does nothing, so the count stays at 1.
    app.retry();
    QCOMPARE(bootstrap.attempts.size(), 1);
    QVERIFY(waitUntil([&] {
        // Ordinary event processing does not deliver deferred deletes, so they are sent by hand; a
        // spinner dropped with deleteLater() would otherwise still be found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !app.findChild<DesktopLoadingSpinner *>();
    }));
}

APP_TEST_MAIN(TestDesktopStartupApp)
#include "test_desktop_startup_app.moc"
