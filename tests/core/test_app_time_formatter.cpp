/*
 * Checks how date and time text is read and shown: lenient parsing into plain fields, the short
 * business and message forms, and the stricter reading of service timestamps into QDateTime. Most
 * checks are table-driven: a _data slot fills rows, and the slot of the same name fetches them
 * column by column. The message forms depend on the current day, so init() pins AppClock to a
 * fixed local moment before each test and cleanup() gives the source back.
 */
#include "core/time/app_clock.h"
#include "core/time/app_time_formatter.h"
#include "core/time/service_date_time.h"
#include "support/test_main.h"

#include <QtTest/QTest>

class TestAppTimeFormatter final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void parseForms_data();
    void parseForms();
    void businessTexts_data();
    void businessTexts();
    void messageTexts_data();
    void messageTexts();
    void yesterdayIsTwentyFourHoursBack();
    void serviceDateTimes_data();
    void serviceDateTimes();
};

void TestAppTimeFormatter::init()
{
    // QtTest runs init() before every data row as well, so each row of messageTexts_data() counts
    // "today", "yesterday" and "this year" from 15 June 2024, 10:00 local time.
    AppClock::setSource([] { return QDateTime(QDate(2024, 6, 15), QTime(10, 0), Qt::LocalTime); });
}

void TestAppTimeFormatter::cleanup()
{
    // Also drops a source that a test set for itself, as yesterdayIsTwentyFourHoursBack() does.
    AppClock::resetSource();
}

void TestAppTimeFormatter::parseForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("utc");
    // The fraction is accepted, but the compared text stops at whole seconds, so this row says
    // nothing about the 123 milliseconds.
    QTest::newRow("strict with fraction")
        << "2000-01-05T08:30:15.123" << true << "2000-01-05 08:30:15" << false;
    QTest::newRow("loose slashes") << "2000/1/5 8:30" << true << "2000-01-05 08:30:00" << false;
    QTest::newRow("loose date only") << "2000-1-5" << true << "2000-01-05 00:00:00" << false;
    // Fields out of range roll over instead of failing: month 13 of 2000 is January 2001, and in
    // the next row 32 January is 1 February.
    QTest::newRow("month 13 carries") << "2000/13/01" << true << "2001-01-01 00:00:00" << false;
    QTest::newRow("day 32 carries") << "2000-1-32" << true << "2000-02-01 00:00:00" << false;
    QTest::newRow("loose ignores the rest")
        << "2000-01-05 08:30 and more" << true << "2000-01-05 08:30:00" << false;
    // A Z only sets the utc flag and leaves the fields alone. A numeric offset is subtracted:
    // 08:30 at +08:00 becomes 00:30 UTC.
    QTest::newRow("zulu keeps utc fields") << "2000-01-05T08:30:00Z" << true << "2000-01-05 08:30:00" << true;
    QTest::newRow("offset becomes utc")
        << "2000-01-05 08:30:00+08:00" << true << "2000-01-05 00:30:00" << true;
    QTest::newRow("compact strict") << "20000105T0830" << true << "2000-01-05 08:30:00" << false;
    QTest::newRow("padded") << "  2000-01-05 08:30:15  " << true << "2000-01-05 08:30:15" << false;
    // Where parsing must fail, the last two columns are fillers: parseForms() returns before
    // comparing them.
    QTest::newRow("empty") << "" << false << "" << false;
    QTest::newRow("blank") << "   " << false << "" << false;
    QTest::newRow("no date") << "abc" << false << "" << false;
}

void TestAppTimeFormatter::parseForms()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(QString, fields);
    QFETCH(bool, utc);
    const std::optional<AppDateTime> value = AppTimeFormatter::parse(text);
    QCOMPARE(value.has_value(), parses);
    if (!value) {
        return;
    }
    // asprintf trusts its format, so a changed field type in AppDateTime needs a changed specifier
    // here; the year is the one field printed as long long.
    const QString actual = QString::asprintf("%04lld-%02d-%02d %02d:%02d:%02d", value->year, value->month,
                                             value->day, value->hour, value->minute, value->second);
    QCOMPARE(actual, fields);
    QCOMPARE(value->utc, utc);
}

void TestAppTimeFormatter::businessTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    QTest::newRow("padded date-time") << " 2000-01-05 08:30:15 "
                                      << "2000-01-05"
                                      << "2000-01-05 08:30";
    // No shift to local time is made, so the shown 08:30 is the same in every time zone.
    QTest::newRow("utc keeps its fields") << "2000-01-05T08:30:00Z"
                                          << "2000-01-05"
                                          << "2000-01-05 08:30";
    QTest::newRow("loose") << "2000/1/5 8:30"
                           << "2000-01-05"
                           << "2000-01-05 08:30";
    QTest::newRow("null text") << QString() << ""
                               << "";
    QTest::newRow("blank") << "   "
                           << ""
                           << "";
    // Text without a readable date is given back for display, trimmed, while blank text gives an
    // empty string.
    QTest::newRow("no date comes back") << "abc"
                                        << "abc"
                                        << "abc";
    QTest::newRow("unreadable is trimmed") << " abc "
                                           << "abc"
                                           << "abc";
}

void TestAppTimeFormatter::businessTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    QCOMPARE(AppTimeFormatter::businessDate(text), date);
    QCOMPARE(AppTimeFormatter::businessDateTime(text), dateTime);
}

void TestAppTimeFormatter::messageTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("time");
    QTest::newRow("today") << "2024-06-15 08:30:00"
                           << "今天"
                           << "08:30";
    // This is only ten hours and one minute before the pinned clock, so the label goes by calendar
    // date, not by elapsed time.
    QTest::newRow("yesterday") << "2024-06-14 23:59:00"
                               << "昨天"
                               << "昨天 23:59";
    QTest::newRow("this year") << "2024-01-05 08:30:00"
                               << "01-05"
                               << "01-05 08:30";
    QTest::newRow("earlier year") << "2000-01-05 08:30:15"
                                  << "2000-01-05"
                                  << "2000-01-05 08:30";
    QTest::newRow("empty") << ""
                           << "更早"
                           << "";
    QTest::newRow("blank") << "  "
                           << "更早"
                           << "";
    QTest::newRow("no date") << "abc"
                             << "更早"
                             << "abc";
}

void TestAppTimeFormatter::messageTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, group);
    QFETCH(QString, time);
    QCOMPARE(AppTimeFormatter::messageDateGroup(text), group);
    QCOMPARE(AppTimeFormatter::messageTime(text), time);
}

void TestAppTimeFormatter::yesterdayIsTwentyFourHoursBack()
{
    // On 1 March of a leap year, the day before is 29 February.
    AppClock::setSource([] { return QDateTime(QDate(2024, 3, 1), QTime(0, 10), Qt::LocalTime); });
    // 24 hours before 00:10 on 1 March is 00:10 on 29 February, so noon of that day counts as
    // yesterday. 28 February is older and falls back to month and day.
    QCOMPARE(AppTimeFormatter::messageDateGroup(QStringLiteral("2024-02-29 12:00")), QStringLiteral("昨天"));
    QCOMPARE(AppTimeFormatter::messageDateGroup(QStringLiteral("2024-02-28 12:00")), QStringLiteral("02-28"));
}

APP_TEST_GUILESS_MAIN(TestAppTimeFormatter)
void TestAppTimeFormatter::serviceDateTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDate day(2026, 3, 1);
    QTest::newRow("blank for T") << "2026-03-01 08:30:05" << QDateTime(day, QTime(8, 30, 5));
    QTest::newRow("T") << "2026-03-01T08:30:05" << QDateTime(day, QTime(8, 30, 5));
    QTest::newRow("milliseconds") << "2026-03-01 08:30:05.250" << QDateTime(day, QTime(8, 30, 5, 250));
    // The Z row expects a UTC value; the rows without a zone expect local time, the default of the
    // QDateTime constructor.
    QTest::newRow("zone") << "2026-03-01 08:30:05Z" << QDateTime(day, QTime(8, 30, 5), Qt::UTC);
    QTest::newRow("date alone") << "2026-03-01" << QDateTime(day, QTime(0, 0));
    // Nothing rolls over here, unlike in parseForms_data(): 30 February and 25 o'clock give an
    // invalid value.
    QTest::newRow("no such day") << "2026-02-30 08:00:00" << QDateTime();
    QTest::newRow("no such time") << "2026-03-01 25:00:00" << QDateTime();
    QTest::newRow("blank around: the caller trims") << " 2026-03-01 08:30:05" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestAppTimeFormatter::serviceDateTimes()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime read = readServiceDateTime(text);
    QCOMPARE(read.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(read, expected);
        // QDateTime equality compares moments, so on a machine set to UTC a local value would
        // equal a UTC one. The time spec is therefore compared separately.
        QCOMPARE(read.timeSpec(), expected.timeSpec());
    }
}

#include "test_app_time_formatter.moc"
