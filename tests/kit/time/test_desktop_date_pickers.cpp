/*
 * Drives the single-date picker and the date-range picker the way a user does and checks where
 * they open, what they show and what they return. The placement tests call the geometry functions
 * directly and need no window. The others build a Window, start a picker coroutine, reach its
 * widgets by object name, click or press keys, and then hand the task to awaitOutcome. Awaiting
 * comes last because a picker ends when a date is chosen or it is dismissed. The clock is pinned
 * before each test, so expected dates can be written out as constants.
 */
#include "core/time/app_clock.h"
#include "kit/forms/desktop_button.h"
#include "kit/time/desktop_calendar_cell.h"
#include "kit/time/desktop_date_picker.h"
#include "kit/time/desktop_date_range_filter.h"
#include "kit/time/desktop_date_range_picker.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// A Saturday in a leap year. The cursor starts here when no initial date is given, so the expected
// cursors, bounds and decades below are worked out from this date.
const QDate today(2024, 6, 15);

// Host window with one line edit, which serves both as the anchor and as the widget that focus
// must return to. Declare it before the task in a test: locals are destroyed in reverse order, so
// the window and its child widgets go last.
struct Window
{
    QWidget window;
    // Owned by window through Qt's parent link, so it needs no delete. It has to stay declared
    // after window, since members are initialised in declaration order and the parent must exist
    // first.
    QLineEdit *field;

    explicit Window(QSize size = QSize(1200, 800))
        : field(new QLineEdit(&window))
    {
        window.resize(size);
        field->setGeometry(40, 40, 200, 32);
        window.show();
        // A widget gets keyboard focus while its window is active, so activation comes before
        // setFocus. The events are then run so that a test starts with the field really focused.
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QApplication::processEvents();
    }
};

// Searches the whole tree below the window by type and object name. The result is null when
// nothing matches, which tests use both to reach a widget and to show that one is absent.
template <typename T>
T *find(QWidget &window, const QString &name)
{
    return window.findChild<T *>(name);
}

// A failed check returns from this helper alone: the test is marked as failed, but the caller
// carries on with its next line.
void click(QWidget *widget)
{
    QVERIFY2(widget, "missing widget");
    QTest::mouseClick(widget, Qt::LeftButton);
    // Runs what the click has queued, so callers can read the new state straight away.
    QApplication::processEvents();
}

// The default bounds lie decades away from today and limit nothing unless a test passes its own.
// Precision and initial date keep their defaults, which gives a day view with the cursor on today.
DesktopDatePickerOptions dayOptions(QDate first = QDate(2000, 1, 1), QDate last = QDate(2100, 12, 31))
{
    DesktopDatePickerOptions options;
    options.firstDate = first;
    options.lastDate = last;
    return options;
}

} // namespace

// Qt Test runs the private slots as tests and pairs a test with the slot of the same name ending
// in _data, so the two must be renamed together. init and cleanup run around each data row as
// well.
class TestDesktopDatePickers final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void singlePlacement_data();
    void singlePlacement();
    void rangePlacement_data();
    void rangePlacement();
    void dayViewIsASundayFirstGridOfFortyTwoDays();
    void boundsDisableArrowsAndDays();
    void monthPrecisionPicksTheFirstOfAMonth();
    void yearPrecisionPicksTheFirstOfJanuary();
    void leapFebruaryAndMovingFromTheThirtyFirst();
    void keyboardMovesTheCursor_data();
    void keyboardMovesTheCursor();
    void dismissingGivesNothingAndTheFocusBack_data();
    void dismissingGivesNothingAndTheFocusBack();
    void pickerOpensAboveAnAnchorAtTheBottom();
    void rangeClicksInEitherOrder();
    void rangeDismissedByEscape();
    void rangeFilterAnchorsThePickerUnderItself();
};

void TestDesktopDatePickers::init()
{
    // The lambda needs no capture because today has static storage.
    AppClock::setSource([] { return QDateTime(today, QTime(9, 0)); });
}

// Runs after a failed test too, so the fixed clock does not stay in place behind it.
void TestDesktopDatePickers::cleanup()
{
    AppClock::resetSource();
}

void TestDesktopDatePickers::singlePlacement_data()
{
    QTest::addColumn<QSize>("overlay");
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QRect>("expected");
    // The anchor's bottom edge, 40 + 32 = 72, plus a gap of 4 gives y 76, and the left edges line
    // up.
    QTest::newRow("below the anchor")
        << QSize(1200, 800) << QRect(40, 40, 200, 32) << 0 << QRect(40, 76, 322, 342);
    // Below the anchor the popup would run from 696 to 1038, past the overlay's height of 700. It
    // goes above instead: 660 - 4 - 342 = 314.
    QTest::newRow("above at the bottom")
        << QSize(1200, 700) << QRect(40, 660, 200, 32) << 0 << QRect(40, 314, 322, 342);
    // Precision 1 is the month panel, 260 high instead of 342, so its top sits lower: 660 - 4 -
    // 260 = 396.
    QTest::newRow("month panel is lower")
        << QSize(1200, 700) << QRect(40, 660, 200, 32) << 1 << QRect(40, 396, 322, 260);
    // Starting at the anchor's x of 1100 would overflow the width of 1200. The popup slides left
    // until a margin of 8 remains: 1200 - 8 - 322 = 870.
    QTest::newRow("kept inside on the right")
        << QSize(1200, 800) << QRect(1100, 40, 80, 32) << 0 << QRect(870, 76, 322, 342);
    // Centred on both axes: (1200 - 322) / 2 = 439 and (800 - 342) / 2 = 229.
    QTest::newRow("no anchor is centred") << QSize(1200, 800) << QRect() << 0 << QRect(439, 229, 322, 342);
    // When the popup is larger than the overlay, the margin wins and the popup shrinks: 200 - 2 *
    // 8 = 184 in both directions.
    QTest::newRow("tiny window") << QSize(200, 200) << QRect(10, 10, 50, 20) << 0 << QRect(8, 8, 184, 184);
}

void TestDesktopDatePickers::singlePlacement()
{
    QFETCH(QSize, overlay);
    QFETCH(QRect, anchor);
    QFETCH(int, precision);
    QFETCH(QRect, expected);
    // A null rectangle, zero wide and zero high, stands in the table for having no anchor.
    const std::optional<QRect> anchorRect = anchor.isNull() ? std::nullopt : std::optional(anchor);
    QCOMPARE(desktopSingleDatePopupGeometry(overlay, anchorRect, DesktopDatePickerPrecision(precision)),
             expected);
}

void TestDesktopDatePickers::rangePlacement_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("below") << QSize(1200, 800) << QRect(40, 40, 270, 32) << QRect(40, 76, 648, 331);
    // Below would end at 600 + 32 + 4 + 331 = 967, beyond 700, so the top becomes 600 - 4 - 331 =
    // 265.
    QTest::newRow("above") << QSize(1200, 700) << QRect(40, 600, 270, 32) << QRect(40, 265, 648, 331);
    // Neither side fits: below would end at 567 and above would start at -135. The popup keeps its
    // full height and covers the anchor, with its top at 400 - 8 - 331 = 61.
    QTest::newRow("no room above is clamped")
        << QSize(1200, 400) << QRect(40, 200, 270, 32) << QRect(40, 61, 648, 331);
    // The width drops from 648 to 500 - 2 * 8 = 484, and the left edge moves from the anchor's 100
    // to the margin at 8.
    QTest::newRow("narrow window") << QSize(500, 800) << QRect(100, 40, 270, 32) << QRect(8, 76, 484, 331);
    // (800 - 331) / 2 is 234.5, and the expected top is rounded down.
    QTest::newRow("no anchor") << QSize(1200, 800) << QRect() << QRect(276, 234, 648, 331);
}

void TestDesktopDatePickers::rangePlacement()
{
    QFETCH(QSize, window);
    QFETCH(QRect, anchor);
    QFETCH(QRect, expected);
    const std::optional<QRect> anchorRect = anchor.isNull() ? std::nullopt : std::optional(anchor);
    QCOMPARE(desktopDateRangePopupGeometry(window, anchorRect), expected);
}

void TestDesktopDatePickers::dayViewIsASundayFirstGridOfFortyTwoDays()
{
    Window w;
    // The coroutine runs up to its first suspension inside this call, so the panel can be looked
    // up at once while the task is still open.
    auto task = showDesktopDatePicker(w.field, dayOptions());
    auto *panel = find<DesktopSingleDatePanel>(w.window, QStringLiteral("desktop-single-date-panel"));
    QVERIFY(panel);
    QCOMPARE(panel->view(), DesktopSingleDatePanel::View::Day);
    QCOMPARE(panel->cursor(), today);
    QVERIFY(panel->hasFocus());
    QStringList headings;
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        // One-character labels are taken to be the weekday headings. Hidden labels are skipped, so
        // a label of another view does not count.
        if (label->isVisible() && label->text().size() == 1) {
            headings.append(label->text());
        }
    }
    QCOMPARE(headings, QStringList({"日", "一", "二", "三", "四", "五", "六"}));
    QList<DesktopCalendarCell *> days;
    for (DesktopCalendarCell *cell : panel->findChildren<DesktopCalendarCell *>()) {
        // The name prefix leaves out month and year cells, whose names start with
        // "desktop-date-period-".
        if (cell->isVisible() && cell->objectName().startsWith(QLatin1String("desktop-single-date-"))) {
            days.append(cell);
        }
    }
    // Six full weeks: 6 days of May, 30 of June and 6 of July. The checks on the first and last
    // cell also need findChildren to give the cells in date order.
    QCOMPARE(days.size(), 42);
    // June 2024 starts on a Saturday: the grid opens on Sunday 26 May and ends on 6 July.
    QCOMPARE(days.first()->objectName(), QStringLiteral("desktop-single-date-2024-5-26"));
    QCOMPARE(days.last()->objectName(), QStringLiteral("desktop-single-date-2024-7-6"));
    QCOMPARE(days.first()->accessibleName(), QStringLiteral("2024年5月26日"));
    // A neighbouring month's day is muted but can still be picked here when it is within bounds.
    // In the range panel such days are disabled.
    QVERIFY(days.first()->look().muted);
    QVERIFY(days.first()->isEnabled());
    auto *todayCell = find<DesktopCalendarCell>(w.window, QStringLiteral("desktop-single-date-2024-6-15"));
    QVERIFY(todayCell->look().bold && todayCell->look().accent && todayCell->look().ring);
    QCOMPARE(find<QAbstractButton>(w.window, QStringLiteral("desktop-single-date-year-heading"))->text(),
             QStringLiteral("2024 年"));
    QCOMPARE(find<QAbstractButton>(w.window, QStringLiteral("desktop-single-date-month-heading"))->text(),
             QStringLiteral("6 月"));
    click(find<QWidget>(w.window, QStringLiteral("desktop-single-date-2024-6-3")));
    const Outcome<std::optional<QDate>> outcome = awaitOutcome(std::move(task));
    QVERIFY(outcome.done);
    QCOMPARE(*outcome.value, std::optional<QDate>(QDate(2024, 6, 3)));
    // Polled instead of checked once, so focus may come back slightly after the result.
    QTRY_VERIFY(w.field->hasFocus());
}

void TestDesktopDatePickers::boundsDisableArrowsAndDays()
{
    Window w;
    // Today is the last allowed day. July 2024 and June 2025 lie wholly after it, so both forward
    // arrows are off, while June 2023 can still be reached.
    auto task = showDesktopDatePicker(w.field, dayOptions(QDate(2000, 1, 1), today));
    auto *nextYear = find<DesktopIconButton>(w.window, QStringLiteral("desktop-single-date-next-year"));
    auto *nextMonth = find<DesktopIconButton>(w.window, QStringLiteral("desktop-single-date-next-month"));
    auto *previousYear =
        find<DesktopIconButton>(w.window, QStringLiteral("desktop-single-date-previous-year"));
    QVERIFY(!nextYear->isEnabled());
    QVERIFY(!nextMonth->isEnabled());
    QVERIFY(previousYear->isEnabled());
    QCOMPARE(nextYear->toolTip(), QStringLiteral("后一年"));
    auto *after = find<DesktopCalendarCell>(w.window, QStringLiteral("desktop-single-date-2024-6-16"));
    QVERIFY(after->isVisible());
    QVERIFY(!after->isEnabled());
    click(after);
    // A short wait that must run out: a result within it would mean the click on the disabled day
    // had been accepted.
    QVERIFY(!awaitOutcome(std::move(task), std::chrono::milliseconds(100)).done);
    QTest::keyClick(find<QWidget>(w.window, QStringLiteral("desktop-single-date-panel")), Qt::Key_Escape);
}

void TestDesktopDatePickers::monthPrecisionPicksTheFirstOfAMonth()
{
    Window w;
    DesktopDatePickerOptions options = dayOptions();
    options.precision = DesktopDatePickerPrecision::Month;
    // Day 20 must not show up in the result, since picking a month gives its first day.
    options.initialDate = QDate(2023, 8, 20);
    auto task = showDesktopDatePicker(w.field, options);
    auto *panel = find<DesktopSingleDatePanel>(w.window, QStringLiteral("desktop-single-date-panel"));
    QCOMPARE(panel->view(), DesktopSingleDatePanel::View::Month);
    QCOMPARE(panel->frameGeometry().height(), 260);
    auto *march = find<DesktopCalendarCell>(w.window, QStringLiteral("desktop-date-period-month-3"));
    QCOMPARE(march->text(), QStringLiteral("三月"));
    QVERIFY(
        find<DesktopCalendarCell>(w.window, QStringLiteral("desktop-date-period-month-8"))->look().filled);
    // The year heading leads to the decade; a year there returns to that year's months.
    click(find<QWidget>(w.window, QStringLiteral("desktop-single-date-year-heading")));
    QCOMPARE(panel->view(), DesktopSingleDatePanel::View::Year);
    QCOMPARE(find<QAbstractButton>(w.window, QStringLiteral("desktop-single-date-decade-heading"))->text(),
             QStringLiteral("2020 年 - 2029 年"));
    click(find<QWidget>(w.window, QStringLiteral("desktop-date-period-year-2021")));
    QCOMPARE(panel->view(), DesktopSingleDatePanel::View::Month);
    QCOMPARE(panel->displayedMonth().year(), 2021);
    click(find<QWidget>(w.window, QStringLiteral("desktop-date-period-month-3")));
    const Outcome<std::optional<QDate>> outcome = awaitOutcome(std::move(task));
    QCOMPARE(*outcome.value, std::optional<QDate>(QDate(2021, 3, 1)));
}

// Year precision opens on the decade holding today, and picking a year ends the picker without
// asking for a month.
void TestDesktopDatePickers::yearPrecisionPicksTheFirstOfJanuary()
{
    Window w;
    DesktopDatePickerOptions options = dayOptions();
    options.precision = DesktopDatePickerPrecision::Year;
    auto task = showDesktopDatePicker(w.field, options);
    auto *panel = find<DesktopSingleDatePanel>(w.window, QStringLiteral("desktop-single-date-panel"));
    QCOMPARE(panel->view(), DesktopSingleDatePanel::View::Year);
    int years = 0;
    for (DesktopCalendarCell *cell : panel->findChildren<DesktopCalendarCell *>()) {
        years +=
            cell->isVisible() && cell->objectName().startsWith(QLatin1String("desktop-date-period-year-"))
                ? 1
                : 0;
    }
    QCOMPARE(years, 10);
    QVERIFY(find<QWidget>(w.window, QStringLiteral("desktop-date-period-year-2020")));
    // Years outside the decade have no cell at all, unlike the days of neighbouring months, which
    // are shown muted.
    QVERIFY(!find<QWidget>(w.window, QStringLiteral("desktop-date-period-year-2019")));
    click(find<QWidget>(w.window, QStringLiteral("desktop-date-period-year-2026")));
    QCOMPARE(*awaitOutcome(std::move(task)).value, std::optional<QDate>(QDate(2026, 1, 1)));
}

void TestDesktopDatePickers::leapFebruaryAndMovingFromTheThirtyFirst()
{
    Window w;
    DesktopDatePickerOptions options = dayOptions();
    options.initialDate = QDate(2024, 1, 31);
    auto task = showDesktopDatePicker(w.field, options);
    auto *panel = find<DesktopSingleDatePanel>(w.window, QStringLiteral("desktop-single-date-panel"));
    click(find<QWidget>(w.window, QStringLiteral("desktop-single-date-next-month")));
    // February has no 31st, so the cursor is pulled back to the month's last day and does not
    // spill over into March.
    QCOMPARE(panel->cursor(), QDate(2024, 2, 29));
    auto *last = find<DesktopCalendarCell>(w.window, QStringLiteral("desktop-single-date-2024-2-29"));
    QVERIFY(last && !last->look().muted);
    QVERIFY(
        find<DesktopCalendarCell>(w.window, QStringLiteral("desktop-single-date-2024-3-1"))->look().muted);
    // Return accepts the cursor, so the shortened date becomes the result without a click on its
    // cell.
    QTest::keyClick(panel, Qt::Key_Return);
    QCOMPARE(*awaitOutcome(std::move(task)).value, std::optional<QDate>(QDate(2024, 2, 29)));
}

// Each row presses one key with the cursor on 15 June 2024. Precision is 0 for day, 1 for month
// and 2 for year, and the same key takes a larger step as the precision gets coarser.
void TestDesktopDatePickers::keyboardMovesTheCursor_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("key");
    QTest::addColumn<QDate>("cursor");
    QTest::newRow("day right") << 0 << int(Qt::Key_Right) << QDate(2024, 6, 16);
    QTest::newRow("day up") << 0 << int(Qt::Key_Up) << QDate(2024, 6, 8);
    QTest::newRow("day page down") << 0 << int(Qt::Key_PageDown) << QDate(2024, 7, 15);
    // Months stand four in a row, so June plus 4 is October. The arrow also sets the day to 1,
    // while the page keys keep the 15th.
    QTest::newRow("month down is a row") << 1 << int(Qt::Key_Down) << QDate(2024, 10, 1);
    QTest::newRow("month page up is a year") << 1 << int(Qt::Key_PageUp) << QDate(2023, 6, 15);
    QTest::newRow("year left") << 2 << int(Qt::Key_Left) << QDate(2023, 6, 1);
    QTest::newRow("year page down is a decade") << 2 << int(Qt::Key_PageDown) << QDate(2034, 6, 15);
}

void TestDesktopDatePickers::keyboardMovesTheCursor()
{
    QFETCH(int, precision);
    QFETCH(int, key);
    QFETCH(QDate, cursor);
    Window w;
    DesktopDatePickerOptions options = dayOptions();
    options.precision = DesktopDatePickerPrecision(precision);
    auto task = showDesktopDatePicker(w.field, options);
    auto *panel = find<DesktopSingleDatePanel>(w.window, QStringLiteral("desktop-single-date-panel"));
    QTest::keyClick(panel, Qt::Key(key));
    QCOMPARE(panel->cursor(), cursor);
    QTest::keyClick(panel, Qt::Key_Escape);
    // There are two layers here: the outer value says that the task ended, and the inner optional
    // is empty because no date was chosen.
    QVERIFY(!awaitOutcome(std::move(task)).value->has_value());
}

void TestDesktopDatePickers::dismissingGivesNothingAndTheFocusBack_data()
{
    QTest::addColumn<bool>("range");
    QTest::addColumn<bool>("escape");
    QTest::newRow("single, escape") << false << true;
    QTest::newRow("single, click outside") << false << false;
    QTest::newRow("range, escape") << true << true;
    QTest::newRow("range, click outside") << true << false;
}

void TestDesktopDatePickers::dismissingGivesNothingAndTheFocusBack()
{
    QFETCH(bool, range);
    QFETCH(bool, escape);
    Window w;
    // The two pickers return different task types. An optional stays empty until its branch
    // emplaces a running task, so one of the two is awaited at the end.
    std::optional<QCoro::Task<std::optional<QDate>>> single;
    std::optional<QCoro::Task<std::optional<DesktopDateRange>>> pair;
    if (range) {
        DesktopDateRangePickerOptions options;
        options.firstDate = QDate(2000, 1, 1);
        options.lastDate = QDate(2100, 12, 31);
        pair.emplace(showDesktopDateRangePicker(w.field, options));
    } else {
        single.emplace(showDesktopDatePicker(w.field, dayOptions()));
    }
    auto *barrier = find<QWidget>(w.window, QStringLiteral("desktop-picker-barrier"));
    QVERIFY(barrier);
    QCOMPARE(barrier->accessibleName(),
             range ? QStringLiteral("关闭日期范围") : QStringLiteral("关闭选择日期"));
    // Without this check the focus test further down would pass even if focus had never left the
    // field.
    QVERIFY(!w.field->hasFocus());
    if (escape) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        // The point lies well clear of both popups, which start at (40, 76) and reach no further
        // than x 688 and y 418.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(1150, 750));
    }
    if (range) {
        const auto outcome = awaitOutcome(std::move(*pair));
        QVERIFY(outcome.done && !outcome.value->has_value());
    } else {
        const auto outcome = awaitOutcome(std::move(*single));
        QVERIFY(outcome.done && !outcome.value->has_value());
    }
    QVERIFY(w.field->hasFocus());
    // The barrier may be deleted once more events have run, so its absence is polled.
    QTRY_VERIFY(!find<QWidget>(w.window, QStringLiteral("desktop-picker-barrier")));
}

// Takes the "above at the bottom" row of the placement table through a real window, to show that
// the picker passes the field's position and the window's size on to the geometry.
void TestDesktopDatePickers::pickerOpensAboveAnAnchorAtTheBottom()
{
    Window w(QSize(1200, 700));
    w.field->setGeometry(40, 660, 200, 32);
    auto task = showDesktopDatePicker(w.field, dayOptions());
    QWidget *frame = find<QWidget>(w.window, QStringLiteral("desktop-picker-frame"));
    // QRect::bottom() is y + height - 1, here 655.
    QVERIFY(frame->geometry().bottom() < 660);
    QCOMPARE(frame->geometry(), QRect(40, 314, 322, 342));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    awaitOutcome(std::move(task));
}

void TestDesktopDatePickers::rangeClicksInEitherOrder()
{
    Window w;
    DesktopDateRangePickerOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = QDate(2100, 12, 31);
    options.initialRange = DesktopDateRange{QDate(2024, 5, 1), QDate(2024, 5, 20)};
    auto task = showDesktopDateRangePicker(w.field, options);
    auto *panel = find<DesktopDateRangePanel>(w.window, QStringLiteral("desktop-date-range-popper"));
    QVERIFY(panel);
    QCOMPARE(panel->displayedMonth(), QDate(2024, 5, 1));
    auto *inBand = find<DesktopCalendarCell>(w.window, QStringLiteral("desktop-date-2024-05-10"));
    QVERIFY(inBand->look().band);
    QCOMPARE(inBand->accessibleName(), QStringLiteral("2024-05-10"));
    // A click while a full range shows starts a new one; an earlier day restarts it.
    click(inBand);
    QCOMPARE(panel->start(), std::optional(QDate(2024, 5, 10)));
    QVERIFY(!panel->end());
    // The 3rd comes before the start on the 10th. The two are not swapped into a range: the 3rd
    // replaces the start and the end stays open.
    click(find<QWidget>(w.window, QStringLiteral("desktop-date-2024-05-03")));
    QCOMPARE(panel->start(), std::optional(QDate(2024, 5, 3)));
    QVERIFY(!panel->end());
    // The start day itself is a valid end. It gives a one-day range and ends the picker.
    click(find<QWidget>(w.window, QStringLiteral("desktop-date-2024-05-03")));
    const auto outcome = awaitOutcome(std::move(task));
    QCOMPARE(*outcome.value, std::optional(DesktopDateRange{QDate(2024, 5, 3), QDate(2024, 5, 3)}));
}

// 1 August is looked up by its plain key, which a day carries in the panel of its own month, and
// August has no panel here.
void TestDesktopDatePickers::rangeDismissedByEscape()
{
    Window w;
    DesktopDateRangePickerOptions options;
    options.firstDate = QDate(2024, 6, 1);
    options.lastDate = QDate(2024, 7, 31);
    auto task = showDesktopDateRangePicker(w.field, options);
    auto *panel = find<DesktopDateRangePanel>(w.window, QStringLiteral("desktop-date-range-popper"));
    // Both bounds lie in the two months on display: no arrow can move.
    for (const QString &key : {QStringLiteral("previous-year"), QStringLiteral("previous-month"),
                               QStringLiteral("next-month"), QStringLiteral("next-year")}) {
        QVERIFY(!find<QWidget>(w.window, QStringLiteral("desktop-date-range-") + key)->isEnabled());
    }
    // Days of the neighbouring months carry no key and stay disabled.
    QVERIFY(!find<QWidget>(w.window, QStringLiteral("desktop-date-2024-08-01")));
    QTest::keyClick(panel, Qt::Key_Escape);
    QVERIFY(!awaitOutcome(std::move(task)).value->has_value());
    QVERIFY(w.field->hasFocus());
}

void TestDesktopDatePickers::rangeFilterAnchorsThePickerUnderItself()
{
    Window w;
    auto *filter = new DesktopDateRangeFilter(&w.window);
    filter->setGeometry(300, 200, 270, 32);
    filter->setLabel(QStringLiteral("开始日期 至 结束日期"));
    // A child added to a window that is already on screen stays hidden until it is shown.
    filter->show();
    // Declared outside the callback so that the task outlives the press and can be awaited below.
    std::optional<QCoro::Task<std::optional<DesktopDateRange>>> task;
    filter->setOnPressed([&] {
        DesktopDateRangePickerOptions options;
        options.firstDate = QDate(2000, 1, 1);
        options.lastDate = QDate(2100, 12, 31);
        task.emplace(showDesktopDateRangePicker(filter, options));
    });
    click(filter->button());
    QVERIFY(task);
    // The filter is the anchor: its left edge at 300, and 200 + 32 + 4 = 236 for the top.
    QCOMPARE(find<QWidget>(w.window, QStringLiteral("desktop-picker-frame"))->geometry().topLeft(),
             QPoint(300, 236));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    awaitOutcome(std::move(*task));
    // The picker was anchored to the filter, but focus belongs to the button inside it that was
    // clicked.
    QVERIFY(filter->button()->hasFocus());
}

// The moc include has to follow the class: a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled in that same file.
APP_TEST_MAIN(TestDesktopDatePickers)
#include "test_desktop_date_pickers.moc"
