/*
 * Checks how a time scope, made of a mode, an optional anchor and an optional custom range,
 * becomes a range of days, a pair of text bounds and a map of stored filters. Period modes work
 * out their days from the anchor, while custom mode uses the range it was given. The clock is
 * replaced before each test, so results that depend on the current time are the same on every run.
 * Storing and restoring are tested as a pair, followed by the fallbacks for missing or unreadable
 * entries.
 */
#include "core/time/app_clock.h"
#include "core/time/desktop_time_scope.h"
#include "support/test_main.h"

#include <QtTest/QTest>

namespace {
// Inside the second quarter and in a month of 30 days, which gives the month test below its end on
// 30 June.
const QDateTime fixedNow(QDate(2024, 6, 15), QTime(10, 0), Qt::LocalTime);
}

class TestDesktopTimeScope final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ranges_data();
    void ranges();
    void currentAnchorsNow();
    void toFiltersWritesTheAnchor_data();
    void toFiltersWritesTheAnchor();
    void restoreRoundTrips();
    void restoreFallbacks_data();
    void restoreFallbacks();
    void wireBounds_data();
    void wireBounds();
};

// Qt Test runs this before each test function and each data row, so every row starts with the
// fixed clock.
void TestDesktopTimeScope::init()
{
    AppClock::setSource([] { return fixedNow; });
}

// Runs after a failed test as well, so the fixed clock doesn't outlive the test that needed it.
void TestDesktopTimeScope::cleanup()
{
    AppClock::resetSource();
}

// Both ends belong to the range. An anchor of 15 May lies in the quarter of months 4 to 6, giving
// 1 April to 30 June; the next two rows put the anchor on the last and first day of a quarter,
// where an error of one month would show.
void TestDesktopTimeScope::ranges_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QDate>("anchor");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::newRow("quarter") << "quarter" << QDate(2000, 5, 15) << QDate(2000, 4, 1) << QDate(2000, 6, 30);
    QTest::newRow("first quarter") << "quarter" << QDate(2000, 3, 31) << QDate(2000, 1, 1)
                                   << QDate(2000, 3, 31);
    QTest::newRow("last quarter") << "quarter" << QDate(2000, 10, 1) << QDate(2000, 10, 1)
                                  << QDate(2000, 12, 31);
    QTest::newRow("month of 31 days")
        << "month" << QDate(2000, 1, 31) << QDate(2000, 1, 1) << QDate(2000, 1, 31);
    // 2000 is divisible by 400 and so a leap year, which puts the end on the 29th.
    QTest::newRow("leap february") << "month" << QDate(2000, 2, 10) << QDate(2000, 2, 1)
                                   << QDate(2000, 2, 29);
    QTest::newRow("year") << "year" << QDate(2000, 7, 4) << QDate(2000, 1, 1) << QDate(2000, 12, 31);
    // Invalid dates stand for "no range expected"; the test reads that from `start.isValid()`.
    QTest::newRow("all") << "all" << QDate(2000, 7, 4) << QDate() << QDate();
}

void TestDesktopTimeScope::ranges()
{
    QFETCH(QString, mode);
    QFETCH(QDate, anchor);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    // The time of day is arbitrary: the expected days depend on the anchor's date alone.
    const DesktopTimeScope scope(mode, QDateTime(anchor, QTime(13, 45), Qt::LocalTime));
    const std::optional<DesktopDateRange> range = scope.range();
    QCOMPARE(range.has_value(), start.isValid());
    if (range) {
        QCOMPARE(range->start, start);
        QCOMPARE(range->end, end);
    }
    // Without anchor no period mode has a range.
    QVERIFY(!DesktopTimeScope(mode).range());
}

void TestDesktopTimeScope::currentAnchorsNow()
{
    const DesktopTimeScope scope = DesktopTimeScope::current();
    // Called without a mode, `current()` uses the year.
    QCOMPARE(scope.mode(), QStringLiteral("year"));
    QCOMPARE(scope.anchor(), std::optional<QDateTime>(fixedNow));
    QCOMPARE(DesktopTimeScope::current(QStringLiteral("month")).range()->end, QDate(2024, 6, 30));
    const DesktopDateRange custom{QDate(2000, 1, 2), QDate(2000, 3, 4)};
    // Custom mode needs no anchor and returns the given range unchanged; without one, as checked
    // next, it has no range.
    QCOMPARE(DesktopTimeScope(QStringLiteral("custom"), std::nullopt, custom).range(), std::optional(custom));
    QVERIFY(!DesktopTimeScope(QStringLiteral("custom")).range());
}

void TestDesktopTimeScope::toFiltersWritesTheAnchor_data()
{
    QTest::addColumn<QDateTime>("anchor");
    QTest::addColumn<QString>("text");
    QTest::newRow("local midnight") << QDateTime(QDate(2000, 5, 1), QTime(0, 0), Qt::LocalTime)
                                    << "2000-05-01T00:00:00.000";
    QTest::newRow("milliseconds") << QDateTime(QDate(2000, 5, 1), QTime(8, 7, 6, 5), Qt::LocalTime)
                                  << "2000-05-01T08:07:06.005";
    // A UTC anchor is marked with a trailing Z, whereas the local ones above carry no zone at all.
    QTest::newRow("utc") << QDateTime(QDate(2000, 5, 1), QTime(8, 7, 6), Qt::UTC)
                         << "2000-05-01T08:07:06.000Z";
    QTest::newRow("none") << QDateTime() << "";
}

void TestDesktopTimeScope::toFiltersWritesTheAnchor()
{
    QFETCH(QDateTime, anchor);
    QFETCH(QString, text);
    // An invalid date from the table becomes a missing anchor, not an anchor holding an invalid
    // date.
    const DesktopTimeScope scope(QStringLiteral("month"),
                                 anchor.isValid() ? std::optional(anchor) : std::optional<QDateTime>());
    const DesktopTimeScope::Filters filters = scope.toFilters();
    // Both keys are written even without an anchor; its text is then empty.
    QCOMPARE(filters.size(), 2);
    QCOMPARE(filters.value(QStringLiteral("timeScope.mode")), QStringLiteral("month"));
    QCOMPARE(filters.value(QStringLiteral("timeScope.anchor")), text);
}

void TestDesktopTimeScope::restoreRoundTrips()
{
    const DesktopTimeScope saved(QStringLiteral("quarter"), QDateTime(QDate(2000, 5, 1), QTime(0, 0)));
    const DesktopTimeScope restored = DesktopTimeScope::restore(saved.toFilters(), std::nullopt);
    QCOMPARE(restored.mode(), QStringLiteral("quarter"));
    QVERIFY(restored.anchor());
    // The stored text has no zone and must be read back as local time. Taken as UTC, local
    // midnight could land on the neighbouring day and, at the edge of a period, change the range.
    QCOMPARE(restored.anchor()->timeSpec(), Qt::LocalTime);
    QCOMPARE(restored.anchor()->date(), QDate(2000, 5, 1));
    QCOMPARE(restored.range()->start, QDate(2000, 4, 1));
}

void TestDesktopTimeScope::restoreFallbacks_data()
{
    // `entries` holds the mode text and then the anchor text; an empty list means that neither key
    // is stored.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("withRange");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QDate>("anchorDay");
    QTest::addColumn<bool>("hasRange");
    const QDate stored(2000, 5, 1);
    // An unknown mode falls back to the year but keeps its readable anchor.
    QTest::newRow("unknown mode") << QStringList{"week", "2000-05-01T00:00:00.000"} << false << "year"
                                  << stored << true;
    // With nothing stored the scope starts from the current time, here the fixed clock, unless a
    // range is handed in, which makes it custom as in the next row.
    QTest::newRow("empty map") << QStringList{} << false << "year" << fixedNow.date() << true;
    QTest::newRow("empty map with range") << QStringList{} << true << "custom" << QDate() << true;
    QTest::newRow("unreadable anchor")
        << QStringList{"month", "soon"} << false << "month" << QDate() << false;
    // A stored but empty anchor stays missing and is not replaced by the current time, unlike the
    // empty map above.
    QTest::newRow("empty anchor") << QStringList{"year", ""} << false << "year" << QDate() << false;
    QTest::newRow("custom without range")
        << QStringList{"custom", ""} << false << "custom" << QDate() << false;
    QTest::newRow("custom with range") << QStringList{"custom", ""} << true << "custom" << QDate() << true;
}

void TestDesktopTimeScope::restoreFallbacks()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, withRange);
    QFETCH(QString, mode);
    QFETCH(QDate, anchorDay);
    QFETCH(bool, hasRange);
    DesktopTimeScope::Filters filters;
    // The keys are left out altogether for an empty list, because a missing key and an empty value
    // give different results.
    if (!entries.isEmpty()) {
        filters.insert(QStringLiteral("timeScope.mode"), entries.at(0));
        filters.insert(QStringLiteral("timeScope.anchor"), entries.at(1));
    }
    const DesktopDateRange kept{QDate(2001, 2, 3), QDate(2001, 4, 5)};
    const DesktopTimeScope scope = DesktopTimeScope::restore(
        filters, withRange ? std::optional(kept) : std::optional<DesktopDateRange>());
    QCOMPARE(scope.mode(), mode);
    // A missing anchor is mapped to an invalid date, which compares equal to the `QDate()` in the
    // table.
    QCOMPARE(scope.anchor() ? scope.anchor()->date() : QDate(), anchorDay);
    QCOMPARE(scope.range().has_value(), hasRange);
    if (mode == QLatin1String("custom") && hasRange) {
        QCOMPARE(*scope.range(), kept);
    }
}

void TestDesktopTimeScope::wireBounds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QDate>("anchor");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    // The end is the last second of the last day, so the bounds cover the whole of 31 December.
    QTest::newRow("year") << "year" << QDate(2026, 3, 5) << "2026-01-01 00:00:00"
                          << "2026-12-31 23:59:59";
    QTest::newRow("quarter") << "quarter" << QDate(2024, 8, 9) << "2024-07-01 00:00:00"
                             << "2024-09-30 23:59:59";
    QTest::newRow("leap month") << "month" << QDate(2024, 2, 3) << "2024-02-01 00:00:00"
                                << "2024-02-29 23:59:59";
    // Year 987 is written with four digits, which keeps the text at a fixed width.
    QTest::newRow("early year padded") << "year" << QDate(987, 6, 1) << "0987-01-01 00:00:00"
                                       << "0987-12-31 23:59:59";
    // Null strings mark bounds that must be absent. The test checks `isNull()`, so an empty but
    // non-null text would count as an expected value.
    QTest::newRow("all") << "all" << QDate(2024, 8, 9) << QString() << QString();
}

void TestDesktopTimeScope::wireBounds()
{
    QFETCH(QString, mode);
    QFETCH(QDate, anchor);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    // An anchor half an hour before midnight must still count for its own day.
    const DesktopTimeScope scope(mode, QDateTime(anchor, QTime(23, 30), Qt::LocalTime));
    QCOMPARE(scope.beginTime(), begin.isNull() ? std::nullopt : std::optional<QString>(begin));
    QCOMPARE(scope.endTime(), end.isNull() ? std::nullopt : std::optional<QString>(end));

    // Doesn't depend on the data row. The range crosses a year change, so each bound has to take
    // the year from its own date.
    const DesktopTimeScope custom(DesktopTimeScope::modeCustom, std::nullopt,
                                  DesktopDateRange{QDate(2025, 12, 31), QDate(2026, 1, 2)});
    QCOMPARE(custom.beginTime(), std::optional<QString>("2025-12-31 00:00:00"));
    QCOMPARE(custom.endTime(), std::optional<QString>("2026-01-02 23:59:59"));
    QVERIFY(!DesktopTimeScope(DesktopTimeScope::modeCustom).beginTime());
    QVERIFY(!DesktopTimeScope(DesktopTimeScope::modeCustom).endTime());
}

APP_TEST_GUILESS_MAIN(TestDesktopTimeScope)
#include "test_desktop_time_scope.moc"
