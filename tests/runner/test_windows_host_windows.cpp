// Windows only: the runner's Windows layer against the system itself (the registry's app mode, the
// console program over the layer).
#include "windows/windows_process.h"
#include "windows/windows_rules.h"

#include "support/test_main.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <windows.h>

namespace {

// Under HKEY_CURRENT_USER, so the tests change the real setting of the account that runs them;
// that is why the value is saved first and put back at the end.
const wchar_t *const personalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// -1 removes the value.
void setAppsUseLightTheme(int value)
{
    if (value < 0) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme");
        return;
    }
    const DWORD data = DWORD(value);
    RegSetKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", REG_DWORD, &data, sizeof data);
}

} // namespace

class TestWindowsHost final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titleBarFollowsAppsUseLightTheme_data();
    void titleBarFollowsAppsUseLightTheme();
    void consoleProgramSeesArgumentsAndAppMode();
    void cleanupTestCase();

private:
    // The value found before the tests ran; empty means there was none, which cleanup restores by
    // deleting it.
    std::optional<std::uint32_t> m_before;
};

void TestWindowsHost::initTestCase()
{
    m_before = runner_windows::readAppsUseLightTheme();
}

void TestWindowsHost::titleBarFollowsAppsUseLightTheme_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("dark"); // 1 dark, 0 light, -1 left as it is
    QTest::newRow("light apps") << 1 << 0;
    QTest::newRow("dark apps") << 0 << 1;
    QTest::newRow("no value") << -1 << -1;
}

void TestWindowsHost::titleBarFollowsAppsUseLightTheme()
{
    QFETCH(int, value);
    QFETCH(int, dark);
    setAppsUseLightTheme(value);
    const std::optional<std::uint32_t> read = runner_windows::readAppsUseLightTheme();
    // A deleted value must read as absent, not as 0, because 0 means dark apps.
    QCOMPARE(read.has_value(), value >= 0);
    if (read) {
        QCOMPARE(int(*read), value);
    }
    const std::optional<bool> decided = runner_windows::darkTitleBarFor(read);
    // Folds the optional into the column's three states: true gives 1, false gives 0, no decision
    // gives -1.
    QCOMPARE(decided ? int(*decided) : -1, dark);
}

void TestWindowsHost::consoleProgramSeesArgumentsAndAppMode()
{
    // Set before the program starts, so that the last line expected below is known whatever the
    // account had.
    setAppsUseLightTheme(0);
    QProcess driver;
    // The arguments cover a space, non-ASCII text, an empty argument and embedded quotes, which
    // are the cases a Windows command line has to quote or escape.
    driver.start(
        QStringLiteral(WINDOWS_DRIVER_PROGRAM),
        {QStringLiteral("two words"), QStringLiteral("中文参数"), QString(), QStringLiteral("--x=\"q\"")});
    QVERIFY(driver.waitForFinished(30000));
    QCOMPARE(driver.exitCode(), 0);
    // Dropping carriage returns lets one comparison serve both line endings.
    const QStringList lines =
        QString::fromUtf8(driver.readAllStandardOutput()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // Only the first six lines are compared; output after them is ignored.
    QCOMPARE(lines.mid(0, 6),
             (QStringList{QStringLiteral("arguments: 4"), QStringLiteral("argument: two words"),
                          QStringLiteral("argument: 中文参数"), QStringLiteral("argument: "),
                          QStringLiteral("argument: --x=\"q\""), QStringLiteral("AppsUseLightTheme: 0")}));
}

void TestWindowsHost::cleanupTestCase()
{
    setAppsUseLightTheme(m_before ? int(*m_before) : -1);
}

APP_TEST_GUILESS_MAIN(TestWindowsHost)
#include "test_windows_host_windows.moc"
