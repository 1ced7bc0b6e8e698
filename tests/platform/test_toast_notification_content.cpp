/*
 * Compares the toast XML built from a title, a body and a payload with whole expected strings, and
 * looks for a payload in lists of command-line arguments. The payload is the launch attribute in
 * the first case and the value behind a flag in the second. Each test takes its inputs and its
 * expected result from the rows of its _data function.
 */
#include "platform/toast_notification_content.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

class TestToastNotificationContent final : public QObject
{
    Q_OBJECT

private slots:
    void xmlKeepsTextsAsText_data();
    void xmlKeepsTextsAsText();
    void launchPayload_data();
    void launchPayload();
};

void TestToastNotificationContent::xmlKeepsTextsAsText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("xml");
    // The third text is in no input column: xml() adds it itself.
    QTest::newRow("plain")
        << "审批提醒"
        << "有新的待办"
        << "42"
        << "<toast launch=\"42\" duration=\"short\"><visual><binding template=\"ToastGeneric\">"
           "<text>审批提醒</text><text>有新的待办</text><text>消息中心</text>"
           "</binding></visual></toast>";
    // Quotes are escaped in the texts as well as in the launch attribute, where a bare one would
    // end the value.
    QTest::newRow("markup and quotes") << "<b>A&B</b>"
                                       << "\"x\" 'y'"
                                       << "a\"b"
                                       << "<toast launch=\"a&quot;b\" duration=\"short\"><visual><binding "
                                          "template=\"ToastGeneric\"><text>&lt;b&gt;A&amp;B&lt;/b&gt;</text>"
                                          "<text>&quot;x&quot; &apos;y&apos;</text><text>消息中心</text>"
                                          "</binding></visual></toast>";
    // XML 1.0 cannot hold U+0001, not even as a character reference, so it is dropped and "ab"
    // remains; a line feed is allowed and stays.
    QTest::newRow("control characters left out")
        << QString(QStringLiteral("a") + QChar(0x1) + QStringLiteral("b")) << "line\nnext"
        << "desktop-message-channel:warning"
        << "<toast launch=\"desktop-message-channel:warning\" duration=\"short\"><visual><binding "
           "template=\"ToastGeneric\"><text>ab</text><text>line\nnext</text><text>消息中心</text>"
           "</binding></visual></toast>";
}

void TestToastNotificationContent::xmlKeepsTextsAsText()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, payload);
    QTEST(ToastNotificationContent::xml(title, body, payload), "xml");
}

void TestToastNotificationContent::launchPayload_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("payload");
    QTest::newRow("none") << QStringList{} << false << QString();
    QTest::newRow("after the flag") << QStringList{"-x", "--notification-payload", "17", "y"} << true << "17";
    // With nothing behind the flag there is no payload, which differs from an empty one.
    QTest::newRow("flag last") << QStringList{"--notification-payload"} << false << QString();
    // The flag has to match whole; its beginning is not enough.
    QTest::newRow("another flag") << QStringList{"--notification", "17"} << false << QString();
}

void TestToastNotificationContent::launchPayload()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, found);
    const std::optional<QString> payload = ToastNotificationContent::launchPayload(arguments);
    QCOMPARE(payload.has_value(), found);
    // An empty optional must not be dereferenced, so rows without a payload end here.
    if (found) {
        QTEST(*payload, "payload");
    }
}

APP_TEST_GUILESS_MAIN(TestToastNotificationContent)
#include "test_toast_notification_content.moc"
