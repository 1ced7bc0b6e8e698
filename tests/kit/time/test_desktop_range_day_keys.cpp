#include "core/time/app_clock.h"
#include "kit/time/desktop_calendar_cell.h"
#include "kit/time/desktop_date_range_picker.h"
#include "support/test_main.h"

#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

// Every day of the two month panels has an element key, and no key names two cells: the panel showing
// a day's own month keys it "desktop-date-" and the date, a neighbouring month's day shown muted in the
// other panel adds "-adjacent".
class TestDesktopRangeDayKeys final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyDayIsKeyedOnce_data();
    void everyDayIsKeyedOnce();
};

void TestDesktopRangeDayKeys::initTestCase()
{
    AppClock::setSource([] { return QDateTime(QDate(2024, 6, 15), QTime(9, 0)); });
}

void TestDesktopRangeDayKeys::everyDayIsKeyedOnce_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("ownKey");
    QTest::addColumn<QString>("adjacentKey");
    // May 2000 on the left: 30 April leads it, June follows on the right.
    QTest::newRow("leading day of the left panel")
        << QDate(2000, 5, 10) << QString() << QStringLiteral("desktop-date-2000-04-30-adjacent");
    QTest::newRow("day of the right month shown on the left")
        << QDate(2000, 5, 10) << QStringLiteral("desktop-date-2000-06-01")
        << QStringLiteral("desktop-date-2000-06-01-adjacent");
    QTest::newRow("day of the left month shown on the right")
        << QDate(2000, 5, 10) << QStringLiteral("desktop-date-2000-05-31")
        << QStringLiteral("desktop-date-2000-05-31-adjacent");
    QTest::newRow("trailing day of the right panel")
        << QDate(2000, 5, 10) << QString() << QStringLiteral("desktop-date-2000-07-01-adjacent");
}

void TestDesktopRangeDayKeys::everyDayIsKeyedOnce()
{
    QFETCH(QDate, start);
    QFETCH(QString, ownKey);
    QFETCH(QString, adjacentKey);
    DesktopDateRangePanel panel(QDate(2000, 1, 1), QDate(2100, 12, 31), DesktopDateRange{start, start},
                                QStringLiteral("选择日期范围"));
    const QList<DesktopCalendarCell *> cells = panel.findChildren<DesktopCalendarCell *>();
    QCOMPARE(cells.size(), 84);
    QSet<QString> keys;
    for (DesktopCalendarCell *cell : cells) {
        QVERIFY2(!cell->objectName().isEmpty(), qPrintable(cell->accessibleName()));
        QVERIFY2(!keys.contains(cell->objectName()), qPrintable(cell->objectName()));
        keys.insert(cell->objectName());
    }
    if (!ownKey.isEmpty()) {
        auto *own = panel.findChild<DesktopCalendarCell *>(ownKey);
        QVERIFY(own);
        QVERIFY(own->isEnabled());
        QVERIFY(!own->look().muted);
    }
    auto *adjacent = panel.findChild<DesktopCalendarCell *>(adjacentKey);
    QVERIFY2(adjacent, qPrintable(adjacentKey));
    QVERIFY(adjacent->look().muted);
    QVERIFY(!adjacent->isEnabled());
    QCOMPARE(adjacent->accessibleName(), adjacentKey.mid(13, 10));
}

APP_TEST_MAIN(TestDesktopRangeDayKeys)
#include "test_desktop_range_day_keys.moc"
