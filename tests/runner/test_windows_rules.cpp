// The rules of the runner's Windows layer, which run on any platform.
#include "support/test_main.h"
#include "windows/windows_rules.h"

#include <QtTest/QtTest>

#include <optional>
#include <string>
#include <vector>

// QtTest's addColumn and QFETCH carry values through QVariant, which needs the standard string
// types declared as metatypes.
Q_DECLARE_METATYPE(std::u16string)
Q_DECLARE_METATYPE(std::string)

class TestWindowsRules final : public QObject
{
    Q_OBJECT

private slots:
    void convertsUtf16ToUtf8_data()
    {
        QTest::addColumn<std::u16string>("text");
        QTest::addColumn<std::string>("expected");
        QTest::newRow("empty") << std::u16string() << std::string();
        QTest::newRow("ASCII") << std::u16string(u"a b") << std::string("a b");
        QTest::newRow("two and three bytes")
            << std::u16string(u"é名称") << std::string("\xC3\xA9\xE5\x90\x8D\xE7\xA7\xB0");
        QTest::newRow("surrogate pair") << std::u16string(u"x\U0001F600") << std::string("x\xF0\x9F\x98\x80");
        // One unpaired surrogate makes the whole result empty; the valid "a" and "b" around it are
        // not kept.
        QTest::newRow("unpaired high surrogate")
            << std::u16string{u'a', char16_t(0xD83D), u'b'} << std::string();
        QTest::newRow("high surrogate at the end") << std::u16string{u'a', char16_t(0xD83D)} << std::string();
        QTest::newRow("lone low surrogate") << std::u16string{char16_t(0xDE00), u'a'} << std::string();
        // The limit counts UTF-16 units, not bytes: 40000 units go in and the first 32767 come
        // out.
        QTest::newRow("cut at 32767 characters") << std::u16string(40000, u'a') << std::string(32767, 'a');
        // 32765 units plus the two of the pair make exactly 32767, so the pair is still whole. The
        // result is longer in bytes, 32765 + 4 = 32769, which shows that the limit does not apply
        // to the output.
        QTest::newRow("a pair ending at the cut stays")
            << std::u16string(32765, u'a') + u"\U0001F600" << std::string(32765, 'a') + "\xF0\x9F\x98\x80";
        // Here the pair takes units 32767 and 32768. The cut keeps only its first half, which then
        // counts as unpaired, so the result is empty rather than 32766 letters.
        QTest::newRow("a pair split by the cut fails")
            << std::u16string(32766, u'a') + u"\U0001F600" << std::string();
    }

    void convertsUtf16ToUtf8()
    {
        QFETCH(std::u16string, text);
        QFETCH(std::string, expected);
        // Passed as a null-terminated pointer, so the function has to find the length itself.
        QCOMPARE(runner_windows::utf8FromUtf16(text.c_str()), expected);
    }

    void absentTextIsEmpty() { QCOMPARE(runner_windows::utf8FromUtf16(nullptr), std::string()); }

    void argumentsKeepTheirPositions()
    {
        // A low surrogate with no high one before it, which cannot be converted.
        const std::u16string unpaired{u'x', char16_t(0xDC00)};
        const char16_t *split[] = {u"C:\\corvane_erp_desktop.exe", u"a", unpaired.c_str(), u"b c"};
        // The program's own path is left out, and the argument that cannot be converted stays as
        // an empty string, so "b c" keeps its position.
        const std::vector<std::string> expected{"a", "", "b c"};
        QCOMPARE(runner_windows::argumentsFromSplit(split, 4), expected);
        // A count of 1 means the program path alone, which leaves no arguments.
        QCOMPARE(runner_windows::argumentsFromSplit(split, 1), std::vector<std::string>());
        QCOMPARE(runner_windows::argumentsFromSplit(nullptr, 0), std::vector<std::string>());
    }

    void titleBarFollowsTheAppMode_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("expected"); // -1 unchanged, 1 dark, 0 light
        QTest::newRow("no value") << false << 0u << -1;
        QTest::newRow("dark") << true << 0u << 1;
        QTest::newRow("light") << true << 1u << 0;
        // Only 0 means dark; a value other than 0 and 1 is treated as light.
        QTest::newRow("other value") << true << 2u << 0;
    }

    void titleBarFollowsTheAppMode()
    {
        QFETCH(bool, present);
        QFETCH(uint, value);
        QFETCH(int, expected);
        const std::optional<bool> dark =
            runner_windows::darkTitleBarFor(present ? std::optional<std::uint32_t>(value) : std::nullopt);
        // The -1 stands for an empty optional, so "leave the title bar alone" cannot be mistaken
        // for light.
        QCOMPARE(dark.has_value() ? int(*dark) : -1, expected);
    }

    void systemMessagesNameTheFile_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("named");
        const QString path = QStringLiteral("C:\\程序\\data\\app.dll");
        QTest::newRow("insert filled")
            << QStringLiteral("Bad EXE format for %1.") << QStringLiteral("Bad EXE format for %1.").arg(path);
        // Without a %1 to fill, the path is appended in parentheses, so the message still names
        // the file.
        QTest::newRow("no insert")
            << QStringLiteral("The specified module could not be found.")
            << QStringLiteral("The specified module could not be found. (%1)").arg(path);
        // The inner line break becomes one space and the last one disappears. %10 has to be read
        // as insert ten, not as %1 followed by a zero, and dropping %2 leaves the two spaces seen
        // in the expected text.
        QTest::newRow("two lines, other inserts dropped")
            << QStringLiteral("%1 is not a valid application.\r\nSee %2 and %10.\r\n")
            << QStringLiteral("%1 is not a valid application. See  and .").arg(path);
        // A percent sign with no digit after it is not an insert and stays.
        QTest::newRow("a percent sign of its own")
            << QStringLiteral("100% of %1") << QStringLiteral("100% of %1").arg(path);
        // With no message the result is the path in parentheses, without a leading space.
        QTest::newRow("empty") << QString() << QStringLiteral("(%1)").arg(path);
    }

    void systemMessagesNameTheFile()
    {
        QFETCH(QString, message);
        QFETCH(QString, named);
        const std::string path = QStringLiteral("C:\\程序\\data\\app.dll").toStdString();
        // Both arguments go in as UTF-8 and the result is read back as UTF-8, so the Chinese
        // folder name checks that the bytes survive.
        QCOMPARE(QString::fromStdString(runner_windows::messageNamingFile(message.toStdString(), path)),
                 named);
    }

    void themeMessages_data()
    {
        QTest::addColumn<uint>("message");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("changes");
        QTest::newRow("colourisation")
            << uint(runner_windows::colorizationColorChangedMessage) << QString() << true;
        QTest::newRow("app mode setting")
            << uint(runner_windows::settingChangeMessage) << QStringLiteral("ImmersiveColorSet") << true;
        // The message number alone is not enough: a setting change counts only when it names the
        // app mode setting.
        QTest::newRow("another setting")
            << uint(runner_windows::settingChangeMessage) << QStringLiteral("Policy") << false;
        QTest::newRow("setting without a name")
            << uint(runner_windows::settingChangeMessage) << QString() << false;
        // The right name with another message must not count either, so both parts are needed.
        QTest::newRow("font change") << 0x001Du << QStringLiteral("ImmersiveColorSet") << false;
    }

    void themeMessages()
    {
        QFETCH(uint, message);
        QFETCH(QString, setting);
        QFETCH(bool, changes);
        const std::u16string name = setting.toStdU16String();
        // A null QString becomes a null pointer, which is how the row without a name differs from
        // one with an empty name.
        QCOMPARE(runner_windows::mayChangeAppTheme(message, setting.isNull() ? nullptr : name.c_str()),
                 changes);
    }
};

APP_TEST_MAIN(TestWindowsRules)
#include "test_windows_rules.moc"
