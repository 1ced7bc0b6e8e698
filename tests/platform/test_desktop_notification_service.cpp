/*
 * Drives the notification service through a scripted client, so no real notification appears, and
 * checks the window set-up at the end. Each test builds a FakeClient, keeps a raw pointer to it,
 * moves it into the service and initialises the service. From then on notices go in through
 * showNewMessage and come out in the test's list of Shown records, while clicks go the other way
 * through the callback the client stored. A payload that arrives with no handler set is held until
 * one is registered, and several tests depend on that order.
 */
#include "platform/desktop_notification_service.h"
#include "platform/desktop_window_service.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QWidget>

namespace {

// One show call as the client received it, after the service has trimmed texts, filled in defaults
// and worked out the id.
struct Shown
{
    qint64 id;
    QString title;
    QString body;
    QString payload;
};

// A client whose answers are set in advance. The test must set the fields before initialize runs,
// since that is when answer and failInitialize are read.
class FakeClient final : public NativeNotificationClient
{
public:
    // True accepts, false refuses, and an empty optional means the platform gave no answer, which
    // the service still counts as available.
    std::optional<bool> answer = true;
    bool failInitialize = false;
    std::optional<QString> launch;
    std::function<void(QString)> clicked;
    // Points to a list owned by the test. It has to be set before anything is shown, because show
    // dereferences it without a check. Tests declare the list before the service, so it is
    // destroyed after the service and the client in it.
    std::vector<Shown> *shown = nullptr;
    Identity registered;

    // Being a coroutine, it does not throw at the caller: the exception is stored in the task and
    // comes out when the task is awaited.
    QCoro::Task<std::optional<bool>> initialize(Identity identity,
                                                std::function<void(QString)> onClicked) override
    {
        // Identity and callback are kept before the possible failure, so they are recorded even
        // for a client that then throws.
        registered = identity;
        clicked = onClicked;
        if (failInitialize) {
            throw std::runtime_error("no notification library");
        }
        std::optional<bool> result = answer;
        co_return result;
    }
    std::optional<QString> launchPayload() override { return launch; }
    void show(qint64 id, const QString &title, const QString &body, const QString &payload) override
    {
        shown->push_back({id, title, body, payload});
    }
};

} // namespace

class TestDesktopNotificationService final : public QObject
{
    Q_OBJECT

private slots:
    void notificationId_data();
    void notificationId();
    void launchPayloadWaitsForHandler();
    void clicksAreTrimmedAndDeliveredOnce();
    void clearWithAnotherOwnerKeepsHandler();
    void blankTextsGetDefaults();
    void failedInitializationShowsNothing();
    void fallbackStandsInWhenPrimaryRefuses_data();
    void fallbackStandsInWhenPrimaryRefuses();
    void windowGeometry();
};

void TestDesktopNotificationService::notificationId_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<qint64>("id");
    // The same value is expected as the id of the notice for payload "a" in blankTextsGetDefaults,
    // so the two must change together.
    QTest::newRow("a") << "a" << qint64(1678518572);
    // An empty payload has an id too. This one is above 2147483647, the largest signed 32-bit
    // number, hence the 64-bit column.
    QTest::newRow("empty") << "" << qint64(2166136261LL);
}

// Besides the fixed values, a long numeric payload is put through twice: equal payloads must give
// equal ids, or a repeated notice could not be matched to the earlier one.
void TestDesktopNotificationService::notificationId()
{
    QFETCH(QString, payload);
    QTEST(DesktopNotificationService::notificationId(payload), "id");
    QCOMPARE(DesktopNotificationService::notificationId(QStringLiteral("1790000000000000001")),
             DesktopNotificationService::notificationId(QStringLiteral("1790000000000000001")));
}

void TestDesktopNotificationService::launchPayloadWaitsForHandler()
{
    std::vector<Shown> shown;
    auto client = std::make_unique<FakeClient>();
    client->shown = &shown;
    client->launch = QStringLiteral(" 42 ");
    // Taken before the move, because the unique_ptr is empty afterwards. It is valid as long as
    // the service that now owns the client.
    FakeClient *raw = client.get();
    DesktopNotificationService service(std::move(client));
    QVERIFY(!awaitOutcome(service.initialize()).error);
    QCOMPARE(raw->registered.applicationId, QStringLiteral("CorvaneSuite.ERP.Desktop"));
    QCOMPARE(raw->registered.activatorId, QStringLiteral("d4c41e3e-7b0e-4d4c-9c9f-0c4e2f8f3a2d"));
    QStringList received;
    QObject shell;
    // The payload " 42 " was there before any handler. Registering one hands it over inside this
    // call, so the check below needs no waiting.
    service.setOnNoticeSelected(&shell, [&](const QString &payload) { received << payload; });
    // The launch payload comes from outside: it is checked and trimmed like a click.
    QCOMPARE(received, QStringList{QStringLiteral("42")});
    // Registering again must not replay the launch payload: it was used up by the first delivery,
    // and the count stays at 1.
    service.setOnNoticeSelected(&shell, [&](const QString &payload) { received << payload; });
    QCOMPARE(received.size(), 1);
}

void TestDesktopNotificationService::clicksAreTrimmedAndDeliveredOnce()
{
    std::vector<Shown> shown;
    auto client = std::make_unique<FakeClient>();
    client->shown = &shown;
    FakeClient *raw = client.get();
    DesktopNotificationService service(std::move(client));
    awaitOutcome(service.initialize());
    // Both clicks come before a handler exists. The blank one is dropped and the other is kept
    // without its outer spaces, so the handler set below receives exactly one entry.
    raw->clicked(QStringLiteral("   "));
    raw->clicked(QStringLiteral(" desktop-message-channel:warning "));
    QStringList received;
    QObject shell;
    service.setOnNoticeSelected(&shell, [&](const QString &payload) { received << payload; });
    QCOMPARE(received, QStringList{QStringLiteral("desktop-message-channel:warning")});
    // With a handler in place the click is delivered at once, inside the call, which makes two
    // entries.
    raw->clicked(QStringLiteral("7"));
    QCOMPARE(received.size(), 2);
    // A failing handler is caught.
    service.setOnNoticeSelected(&shell, [](const QString &) { throw std::runtime_error("boom"); });
    // This slot has no try block, so an exception that got out of the service here would fail the
    // test.
    raw->clicked(QStringLiteral("8"));
}

// A handler belongs to the object it was registered with, and only that object can clear it. This
// lets an old shell clean up late without removing the handler of a newer one.
void TestDesktopNotificationService::clearWithAnotherOwnerKeepsHandler()
{
    std::vector<Shown> shown;
    auto client = std::make_unique<FakeClient>();
    client->shown = &shown;
    FakeClient *raw = client.get();
    DesktopNotificationService service(std::move(client));
    awaitOutcome(service.initialize());
    QStringList received;
    QObject shell;
    QObject other;
    service.setOnNoticeSelected(&shell, [&](const QString &payload) { received << payload; });
    // The owner does not match, so this changes nothing and click "1" still arrives.
    service.clearOnNoticeSelected(&other);
    raw->clicked(QStringLiteral("1"));
    QCOMPARE(received.size(), 1);
    service.clearOnNoticeSelected(&shell);
    // After the real owner has cleared the handler, click "2" reaches nobody and the count stays
    // at 1, but the payload is held.
    raw->clicked(QStringLiteral("2"));
    QCOMPARE(received.size(), 1);
    // It waits for the next shell.
    QObject next;
    service.setOnNoticeSelected(&next, [&](const QString &payload) { received << payload; });
    QCOMPARE(received.last(), QStringLiteral("2"));
}

void TestDesktopNotificationService::blankTextsGetDefaults()
{
    std::vector<Shown> shown;
    auto client = std::make_unique<FakeClient>();
    client->shown = &shown;
    // No answer at all, which must leave the service available.
    client->answer = std::nullopt;
    DesktopNotificationService service(std::move(client));
    awaitOutcome(service.initialize());
    QVERIFY(service.isAvailable());
    // Whitespace and a null string both count as blank, so the default title and the default body
    // are used. The second notice has real texts and only loses its outer spaces.
    service.showNewMessage(QStringLiteral("  "), QString(), QStringLiteral("a"));
    service.showNewMessage(QStringLiteral(" 审批提醒 "), QStringLiteral(" 有新的待办 "), QStringLiteral("9"));
    QCOMPARE(shown.size(), std::size_t(2));
    QCOMPARE(shown[0].title, QStringLiteral("收到新消息"));
    QCOMPARE(shown[0].body, QStringLiteral("消息中心有一条新消息"));
    QCOMPARE(shown[0].id, qint64(1678518572));
    QCOMPARE(shown[1].title, QStringLiteral("审批提醒"));
    QCOMPARE(shown[1].body, QStringLiteral("有新的待办"));
}

// A client that throws must not make start-up fail. The service swallows the error and reports
// itself started but not available, and showNewMessage then does not reach the client.
void TestDesktopNotificationService::failedInitializationShowsNothing()
{
    std::vector<Shown> shown;
    auto client = std::make_unique<FakeClient>();
    client->shown = &shown;
    client->failInitialize = true;
    DesktopNotificationService service(std::move(client));
    QVERIFY(!awaitOutcome(service.initialize()).error);
    QVERIFY(service.isStarted());
    QVERIFY(!service.isAvailable());
    service.showNewMessage(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("p"));
    QVERIFY(shown.empty());
}

// The fallback takes over when the primary says no or throws, but not when it gives no answer. The
// service is available in all four rows because the fallback keeps its default answer of true.
void TestDesktopNotificationService::fallbackStandsInWhenPrimaryRefuses_data()
{
    QTest::addColumn<int>("primaryAnswer"); // 1 yes, 0 no, -1 no answer, -2 throws
    QTest::addColumn<bool>("fallbackShows");
    QTest::addColumn<bool>("available");
    QTest::newRow("primary answers yes") << 1 << false << true;
    QTest::newRow("primary gives no answer") << -1 << false << true;
    QTest::newRow("primary refuses") << 0 << true << true;
    QTest::newRow("primary fails") << -2 << true << true;
}

void TestDesktopNotificationService::fallbackStandsInWhenPrimaryRefuses()
{
    QFETCH(int, primaryAnswer);
    QFETCH(bool, fallbackShows);
    QFETCH(bool, available);
    std::vector<Shown> primaryShown;
    std::vector<Shown> fallbackShown;
    auto primary = std::make_unique<FakeClient>();
    primary->shown = &primaryShown;
    // Turns the code into an answer: 1 becomes true, 0 becomes false, and negative codes become an
    // empty optional. For -2 that value is not reached, as the client throws first.
    primary->answer = primaryAnswer >= 0 ? std::optional<bool>(primaryAnswer == 1) : std::nullopt;
    primary->failInitialize = primaryAnswer == -2;
    // The launch payload is the platform's, whoever shows later notices.
    primary->launch = QStringLiteral("5");
    auto fallback = std::make_unique<FakeClient>();
    fallback->shown = &fallbackShown;
    FakeClient *rawFallback = fallback.get();
    DesktopNotificationService service(
        DesktopNotificationService::withFallback(std::move(primary), std::move(fallback)));
    QVERIFY(!awaitOutcome(service.initialize()).error);
    QCOMPARE(service.isAvailable(), available);
    QStringList received;
    QObject shell;
    service.setOnNoticeSelected(&shell, [&](const QString &payload) { received << payload; });
    // Holds in each row, also where the primary refused or threw: its launch payload is still
    // read. The fallback has none set, so "5" can only come from the primary.
    QCOMPARE(received, QStringList{QStringLiteral("5")});
    service.showNewMessage(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("p"));
    // Exactly one of the two clients shows the notice, so the two expected counts always add up to
    // 1.
    QCOMPARE(fallbackShown.size(), std::size_t(fallbackShows ? 1 : 0));
    QCOMPARE(primaryShown.size(), std::size_t(fallbackShows ? 0 : 1));
    // The callback is empty until a client is initialised, and calling an empty std::function
    // throws, so the click is made only in rows where the fallback is in use.
    if (fallbackShows) {
        // A click on the stand-in's message reaches the shell like the platform's.
        rawFallback->clicked(QStringLiteral("p"));
        QCOMPARE(received.last(), QStringLiteral("p"));
    }
}

void TestDesktopNotificationService::windowGeometry()
{
    QWidget window;
    // Starts maximised so that the test proves configure returns the window to its normal state as
    // well as sizing it.
    window.setWindowState(Qt::WindowMaximized);
    QVERIFY(!awaitOutcome(DesktopWindowService::configure(&window)).error);
    QCOMPARE(window.size(), QSize(1440, 900));
    QCOMPARE(window.minimumSize(), QSize(1180, 720));
    QCOMPARE(window.windowTitle(), QStringLiteral("Corvane"));
    QVERIFY(window.isVisible());
    QVERIFY(!(window.windowState() & Qt::WindowMaximized));
    // Centred in the visible area of the display: its corner plus half of what the window leaves.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // On an available area of 1920 by 1040 at (0, 0) this gives (240, 70). On an area narrower
    // than 1440 the offset is negative, so the window sticks out equally on both sides.
    QCOMPARE(window.pos(), area.topLeft() + QPoint((area.width() - 1440) / 2, (area.height() - 900) / 2));
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it.
APP_TEST_MAIN(TestDesktopNotificationService)
#include "test_desktop_notification_service.moc"
