/*
 * Tests the freedesktop notification client over a real session bus, with a fake server that owns
 * the notification name. The server has a bus connection of its own, set up once in initTestCase
 * and shared by the tests, while the client under test is created anew in each. Notices travel
 * from the service through the client to the server's Notify, and clicks come back as
 * ActionInvoked signals. All of this is asynchronous, so the tests poll with waitUntil. Without a
 * session bus the server stays null and the bus tests skip themselves, leaving only the payload
 * check.
 */
#include "platform/desktop_notification_client_freedesktop.h"
#include "platform/desktop_notification_service.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtTest/QtTest>

namespace {

// The Notify arguments the tests look at. The icon and the hints are not kept.
struct Received
{
    QString appName;
    uint replacesId = 0;
    QString summary;
    QString body;
    QStringList actions;
    int timeout = 0;
};

// A notification server as the desktop runs one, on a connection of its own so that every call and
// signal travels over the bus.
class FakeNotificationServer final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QList<Received> received;
    // The id for the next new notification. Tests name ids directly, so they rely on this start
    // value or set their own.
    uint nextId = 100;

public slots:
    // QtDBus derives the method's bus signature from these parameter types and their order. The
    // unused ones must therefore stay, or the client's call would no longer match.
    uint Notify(const QString &appName, uint replacesId, const QString &, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &, int timeout)
    {
        received.append({appName, replacesId, summary, body, actions, timeout});
        // A replacement keeps its id and uses up no new one. Starting at 100, two new notices get
        // 100 and 101, and replacing 100 returns 100 again.
        return replacesId != 0 ? replacesId : nextId++;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    // QtDBus treats the non-const references as further output values after the return value, so
    // the caller receives four strings.
    QString GetServerInformation(QString &vendor, QString &version, QString &spec)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        spec = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
    void CloseNotification(uint) {}

signals:
    // Emitting these on the server object sends them over the bus, because the object is
    // registered with its signals exported.
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

} // namespace

class TestNotificationFreedesktop final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void acceptedPayload_data();
    void acceptedPayload();
    void noticeArrivesAndClickComesBack();
    void sameNoticeReplacesAndForeignIdsAreIgnored();
    void noServerMeansUnavailable();

private:
    // Looks the connection up by name. Each copy refers to the same underlying connection, so
    // returning it by value is fine.
    QDBusConnection serverConnection() const { return QDBusConnection(QStringLiteral("fake-notifications")); }
    // Null means that no session bus was found. The bus tests check this first.
    std::unique_ptr<FakeNotificationServer> m_server;
};

void TestNotificationFreedesktop::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        // The bus tests skip themselves; the payload check needs no bus.
        return;
    }
    // A named connection separate from sessionBus(), so the server is a different peer on the bus
    // and not a shortcut within one connection.
    QDBusConnection connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifications"));
    QVERIFY(connection.isConnected());
    m_server = std::make_unique<FakeNotificationServer>();
    // The object is registered before the name, so whoever sees the name appear can already call
    // the object.
    QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), m_server.get(),
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    // Fails if a desktop's own server already has the name. Running under a private bus avoids
    // that.
    QVERIFY2(connection.registerService(QStringLiteral("org.freedesktop.Notifications")),
             "another notification server owns the name");
}

void TestNotificationFreedesktop::cleanupTestCase()
{
    // Taken down in reverse order: the name first so that no new calls arrive, then the object,
    // and only then is the server deleted and the connection closed.
    if (m_server) {
        serverConnection().unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        serverConnection().unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        m_server.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }
}

// An empty second column means that the payload is refused. Accepted ones are trimmed ids of
// letters, digits, hyphen and underscore up to 64 characters, or the one channel name with a
// colon.
void TestNotificationFreedesktop::acceptedPayload_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("accepted");
    QTest::newRow("notice id") << "1790000000000000001"
                               << "1790000000000000001";
    QTest::newRow("trimmed") << "  ab-C_9\n"
                             << "ab-C_9";
    QTest::newRow("warnings channel") << " desktop-message-channel:warning "
                                      << "desktop-message-channel:warning";
    // The limit lies between these two rows: 64 characters pass and 65 are refused as a whole, not
    // cut down.
    QTest::newRow("64 characters") << QString(64, QLatin1Char('x')) << QString(64, QLatin1Char('x'));
    QTest::newRow("65 characters") << QString(65, QLatin1Char('x')) << QString();
    QTest::newRow("blank") << "   " << QString();
    QTest::newRow("other channel") << "desktop-message-channel:other" << QString();
    QTest::newRow("path") << "../../etc/passwd" << QString();
    QTest::newRow("inner space") << "12 34" << QString();
    QTest::newRow("non-ascii letter") << QStringLiteral("消息") << QString();
}

void TestNotificationFreedesktop::acceptedPayload()
{
    QFETCH(QString, payload);
    QFETCH(QString, accepted);
    const std::optional<QString> result = DesktopNotificationService::acceptedPayload(payload);
    QCOMPARE(result.value_or(QString()), accepted);
    // A refused payload must be an empty optional. Without this line an optional holding an empty
    // string would pass too.
    QCOMPARE(result.has_value(), !accepted.isEmpty());
}

void TestNotificationFreedesktop::noticeArrivesAndClickComesBack()
{
    if (!m_server) {
        QSKIP("no session bus: run under dbus-run-session");
    }
    // The server is shared between tests, so records of an earlier one are removed before
    // counting.
    m_server->received.clear();
    auto client = std::make_unique<FreedesktopNotificationClient>();
    FreedesktopNotificationClient *raw = client.get();
    DesktopNotificationService service(std::move(client));
    QVERIFY(!awaitOutcome(service.initialize()).error);
    QVERIFY(service.isAvailable());

    QStringList selected;
    QObject shell;
    service.setOnNoticeSelected(&shell, [&](const QString &payload) { selected << payload; });
    service.showNewMessage(QStringLiteral("  审批提醒 "), QStringLiteral("<b>合同</b> 待审批"),
                           QStringLiteral("42"));
    // The notice travels over the bus after showNewMessage has returned, so the test waits until
    // the client counts it as open.
    QVERIFY(waitUntil([&] { return raw->openCount() == 1; }));

    QCOMPARE(m_server->received.size(), 1);
    const Received &notice = m_server->received.first();
    QCOMPARE(notice.appName, QStringLiteral("Corvane"));
    QCOMPARE(notice.replacesId, 0u);
    QCOMPARE(notice.summary, QStringLiteral("审批提醒"));
    // The service's text is escaped for servers that read markup; the last line names the destination.
    QCOMPARE(notice.body, QStringLiteral("&lt;b&gt;合同&lt;/b&gt; 待审批\n消息中心"));
    QCOMPARE(notice.actions, (QStringList{QStringLiteral("default"), QStringLiteral("消息中心")}));
    // A positive value is a real duration. In the notification protocol 0 would mean that the
    // notice does not expire and -1 would leave the choice to the server.
    QVERIFY(notice.timeout > 0);

    // 100 is the server's first id, so this relies on no earlier test having shown a notice.
    emit m_server->ActionInvoked(100, QStringLiteral("default"));
    // The signal has to cross the bus and pass through the client and the service before the
    // handler sees the payload.
    QVERIFY(waitUntil([&] { return !selected.isEmpty(); }));
    QCOMPARE(selected, QStringList{QStringLiteral("42")});

    // Once the server reports the notification closed, the client must forget its id, or its list
    // of open ones would keep growing.
    emit m_server->NotificationClosed(100, 2);
    QVERIFY(waitUntil([&] { return raw->openCount() == 0; }));
}

void TestNotificationFreedesktop::sameNoticeReplacesAndForeignIdsAreIgnored()
{
    if (!m_server) {
        QSKIP("no session bus: run under dbus-run-session");
    }
    m_server->received.clear();
    // Fixes the ids for this test whatever ran before: the first notice gets 200 and the next new
    // one 201.
    m_server->nextId = 200;
    auto client = std::make_unique<FreedesktopNotificationClient>();
    FreedesktopNotificationClient *raw = client.get();
    DesktopNotificationService service(std::move(client));
    awaitOutcome(service.initialize());
    QStringList selected;
    QObject shell;
    service.setOnNoticeSelected(&shell, [&](const QString &payload) { selected << payload; });

    service.showNewMessage(QString(), QString(), QStringLiteral("desktop-message-channel:warning"));
    QVERIFY(waitUntil([&] { return raw->openCount() == 1; }));
    // The same payload again, while notice 200 is still open, so the client asks the server to
    // replace that one.
    service.showNewMessage(QStringLiteral("又一条"), QString(),
                           QStringLiteral("desktop-message-channel:warning"));
    // Waits on the server's count, because openCount stays at 1 when a notice is replaced and
    // would tell nothing.
    QVERIFY(waitUntil([&] { return m_server->received.size() == 2; }));
    QCOMPARE(m_server->received.at(0).summary, QStringLiteral("收到新消息"));
    QCOMPARE(m_server->received.at(0).body, QStringLiteral("消息中心有一条新消息\n消息中心"));
    QCOMPARE(m_server->received.at(1).replacesId, 200u);

    // Another application's notification, and a payload that fails the check, reach no handler.
    emit m_server->ActionInvoked(999, QStringLiteral("default"));
    // The payload is not checked when a notice is shown: this one appears as a second open
    // notification, with id 201. Only its click is refused.
    service.showNewMessage(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("not a notice id"));
    QVERIFY(waitUntil([&] { return raw->openCount() == 2; }));
    // The click to be ignored is sent before the valid one. Signals from one sender arrive in
    // order, so once the valid click is in, the earlier ones have been dealt with and their
    // absence means something.
    emit m_server->ActionInvoked(201, QStringLiteral("default"));
    emit m_server->ActionInvoked(200, QStringLiteral("default"));
    QVERIFY(waitUntil([&] { return !selected.isEmpty(); }));
    QCoreApplication::processEvents();
    // Exactly one entry: neither 999 nor 201 got through.
    QCOMPARE(selected, QStringList{QStringLiteral("desktop-message-channel:warning")});
}

void TestNotificationFreedesktop::noServerMeansUnavailable()
{
    if (!m_server) {
        QSKIP("no session bus: run under dbus-run-session");
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only the name is given up. The object and the connection remain, so the name can be taken
    // back at the end.
    serverConnection().unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    // Waits until the bus itself reports the name as gone, so the client created next cannot still
    // find the server.
    QVERIFY(waitUntil([&] {
        return !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
    }));
    DesktopNotificationService service(std::make_unique<FreedesktopNotificationClient>());
    // A missing server is not an error: initialisation completes and the service is just not
    // available.
    QVERIFY(!awaitOutcome(service.initialize()).error);
    QVERIFY(!service.isAvailable());
    service.showNewMessage(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("1"));
    // Takes the name back, so the shared server is reachable again and cleanupTestCase finds the
    // state that initTestCase left.
    QVERIFY(serverConnection().registerService(QStringLiteral("org.freedesktop.Notifications")));
}

APP_TEST_MAIN(TestNotificationFreedesktop)
#include "test_notification_freedesktop.moc"
