/*
 * Checks the time scope filter, which combines mode segments, a month or year input, a quarter
 * menu and a custom date range. The filter reports a new scope through a callback, and the test's
 * page hands that scope back with setScope, so a user action travels from widget to callback and
 * back into the displayed text. Most tests build a Page, act on one control and compare the last
 * reported scope with what the controls then show. The clock is pinned before each test, because
 * choosing a period without an anchor takes its date from it.
 */
#include "core/time/app_clock.h"
#include "core/time/desktop_time_scope.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_choice_input.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/time/desktop_date_input.h"
#include "kit/time/desktop_date_picker.h"
#include "kit/time/desktop_date_range_filter.h"
#include "kit/time/desktop_date_range_picker.h"
#include "kit/time/desktop_time_scope_filter.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// Makes the current period June, the second quarter and 2024 for tests that fall back on today.
const QDateTime fixedNow(QDate(2024, 6, 15), QTime(9, 0));

// A page that stores each reported scope and rebuilds the filter with it, as pages do.
struct Page
{
    // Owns the filter through the layout's parent link, so the filter pointer below must not be
    // deleted.
    QWidget window;
    // The full history of reports. Tests compare its size to show that one action gave one report,
    // or none.
    QList<DesktopTimeScope> reported;
    // Null until the constructor has built the filter. The callback reads it through this, so it
    // depends on the filter not reporting during its own construction.
    DesktopTimeScopeFilter *filter = nullptr;

    explicit Page(const DesktopTimeScope &scope, DesktopTimeScopeFilterOptions options = {})
    {
        window.resize(1200, 800);
        auto *layout = new QVBoxLayout(&window);
        filter = new DesktopTimeScopeFilter(
            scope,
            [this](const DesktopTimeScope &next) {
                reported.append(next);
                // Closes the loop: the controls are brought up to date from the reported scope, so
                // later text checks cover setScope too.
                filter->setScope(next);
            },
            std::move(options), &window);
        layout->addWidget(filter);
        layout->addStretch(1);
        window.show();
        // Some tests give the period input focus and press keys in it, which needs an active
        // window.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }
};

// Builds a scope at midnight of the given day, which is why the saved anchor later reads
// "T00:00:00.000".
DesktopTimeScope anchored(const QString &mode, QDate day)
{
    return DesktopTimeScope(mode, QDateTime(day, QTime(0, 0)));
}

} // namespace

class TestDesktopTimeScopeFilter final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlsFollowTheMode_data();
    void controlsFollowTheMode();
    void followingControlsStayAsTheModeChanges_data();
    void followingControlsStayAsTheModeChanges();
    void pressingASegmentReanchorsOnToday();
    void modesLimitTheSegments();
    void quarterWithoutAnchorUsesTheCurrentYear();
    void clearingTheMonthLeavesNoAnchor();
    void periodPickerOffersTheListBounds_data();
    void periodPickerOffersTheListBounds();
    void customRangeIsPickedAndCleared();
    void disabledFilterReactsToNothing();
    void scopeSurvivesThePageState();
};

void TestDesktopTimeScopeFilter::init()
{
    // Read afresh on each call, but the same moment every time, so a test that runs across
    // midnight keeps its dates.
    AppClock::setSource([] { return fixedNow; });
}

void TestDesktopTimeScopeFilter::cleanup()
{
    AppClock::resetSource();
}

void TestDesktopTimeScopeFilter::followingControlsStayAsTheModeChanges_data()
{
    QTest::addColumn<QStringList>("modes");
    // The rows differ in which control would be the widest and in which mode comes first, since
    // the first mode is the starting scope.
    QTest::newRow("all five") << DesktopTimeScope::modes();
    QTest::newRow("a board without all") << QStringList{"month", "quarter", "year", "custom"};
    QTest::newRow("no quarter") << QStringList{"all", "month", "year", "custom"};
}

// A filter bar: the time scope, then a select and the search button. Whichever kind of period is
// chosen, what follows the filter stays where the pointer left it.
void TestDesktopTimeScopeFilter::followingControlsStayAsTheModeChanges()
{
    QFETCH(QStringList, modes);
    QWidget window;
    window.resize(1500, 200);
    auto *row = new QHBoxLayout(&window);
    DesktopTimeScopeFilterOptions options;
    options.modes = modes;
    // Declared before it is assigned so that the lambda can capture the variable by reference and
    // find the finished filter when a segment is clicked.
    DesktopTimeScopeFilter *filter = nullptr;
    filter = new DesktopTimeScopeFilter(
        DesktopTimeScope(modes.constFirst()),
        [&filter](const DesktopTimeScope &next) { filter->setScope(next); }, options, &window);
    row->addWidget(filter);
    auto *search = new QPushButton(QStringLiteral("搜索"), &window);
    row->addWidget(search);
    // The stretch takes the spare width, so the button's position depends on the filter's width
    // and not on how wide the window is.
    row->addStretch(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    // Measured after the window is exposed and its events have run; an earlier reading could catch
    // the row before its first layout.
    const QRect first = search->geometry();
    // The loop keeps pointers to the segments while each click leads to setScope, so setScope has
    // to keep the segment widgets alive.
    for (DesktopTimeScopeSegment *segment : filter->segments()) {
        segment->click();
        QApplication::processEvents();
        QCOMPARE(filter->scope().mode(), segment->mode());
        // Leaves time for a layout pass that is posted late; a shift that came after processEvents
        // would be missed without it.
        QTest::qWait(20);
        QVERIFY2(search->geometry() == first, qPrintable(QStringLiteral("%1: %2 → %3")
                                                             .arg(segment->mode())
                                                             .arg(first.left())
                                                             .arg(search->geometry().left())));
    }
}

// An invalid QDate means a scope without an anchor. The text columns are compared when their
// control should be visible and stay empty otherwise.
void TestDesktopTimeScopeFilter::controlsFollowTheMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QDate>("anchor");
    QTest::addColumn<bool>("period");
    QTest::addColumn<QString>("periodText");
    QTest::addColumn<bool>("quarter");
    QTest::addColumn<QString>("quarterText");
    QTest::addColumn<bool>("range");
    QTest::newRow("all") << "all" << QDate() << false << "" << false << "" << false;
    QTest::newRow("month") << "month" << QDate(2000, 3, 9) << true << "2000-03" << false << "" << false;
    QTest::newRow("month without anchor")
        << "month" << QDate() << true << "请选择月份" << false << "" << false;
    // The period input shows the year and the quarter menu the rest: May belongs to April to June,
    // so 15 May 2000 reads as 2000 and the second quarter.
    QTest::newRow("quarter") << "quarter" << QDate(2000, 5, 15) << true << "2000" << true << "第2季度"
                             << false;
    // Both controls stay visible without an anchor and show a prompt, so a user can start with
    // either one.
    QTest::newRow("quarter without anchor")
        << "quarter" << QDate() << true << "请选择年份" << true << "选择季度" << false;
    QTest::newRow("year") << "year" << QDate(2000, 5, 15) << true << "2000" << false << "" << false;
    QTest::newRow("custom") << "custom" << QDate() << false << "" << false << "" << true;
}

void TestDesktopTimeScopeFilter::controlsFollowTheMode()
{
    QFETCH(QString, mode);
    QFETCH(QDate, anchor);
    QFETCH(bool, period);
    QFETCH(QString, periodText);
    QFETCH(bool, quarter);
    QFETCH(QString, quarterText);
    QFETCH(bool, range);
    Page page(anchor.isValid() ? anchored(mode, anchor) : DesktopTimeScope(mode));
    QVERIFY(page.find<QWidget>(QStringLiteral("desktop-time-scope-segments"))->isVisible());
    for (DesktopTimeScopeSegment *segment : page.filter->segments()) {
        // Compares in both directions: the segment of the mode must be selected and the others
        // must not be.
        QCOMPARE(segment->isSelected(), segment->mode() == mode);
    }
    // isVisible also needs the parents to be shown, which the Page constructor has taken care of.
    QCOMPARE(page.filter->periodInput()->isVisible(), period);
    if (period) {
        QCOMPARE(page.filter->periodInput()->displayText(), periodText);
    }
    QCOMPARE(page.filter->quarterMenu()->isVisible(), quarter);
    if (quarter) {
        QCOMPARE(page.filter->quarterInput()->displayText(), quarterText);
    }
    QCOMPARE(page.filter->rangeFilter()->isVisible(), range);
    if (range) {
        QCOMPARE(page.filter->rangeFilter()->label(), QStringLiteral("开始日期 至 结束日期"));
    }
}

void TestDesktopTimeScopeFilter::pressingASegmentReanchorsOnToday()
{
    Page page(anchored(DesktopTimeScope::modeMonth, QDate(2000, 3, 1)));
    QStringList labels;
    for (DesktopTimeScopeSegment *segment : page.filter->segments()) {
        labels.append(segment->text());
    }
    QCOMPARE(labels, QStringList({"全部时间", "月度", "季度", "年度", "自定义范围"}));
    // Month is already the selected mode, yet pressing it still reports: the scope jumps from
    // March 2000 to the month of the pinned clock.
    QTest::mouseClick(page.find<QWidget>(QStringLiteral("desktop-time-scope-segment-month")), Qt::LeftButton);
    QCOMPARE(page.reported.size(), 1);
    QCOMPARE(page.reported.last().mode(), QStringLiteral("month"));
    QCOMPARE(page.reported.last().range()->start, QDate(2024, 6, 1));
    QTest::mouseClick(page.find<QWidget>(QStringLiteral("desktop-time-scope-segment-custom")),
                      Qt::LeftButton);
    QCOMPARE(page.reported.last().mode(), QStringLiteral("custom"));
    // Custom has no period to take from today, so its range stays empty until one is picked.
    QVERIFY(!page.reported.last().range());
}

void TestDesktopTimeScopeFilter::modesLimitTheSegments()
{
    DesktopTimeScopeFilterOptions options;
    // Listed out of order on purpose, with year before month.
    options.modes = {QStringLiteral("year"), QStringLiteral("month"), QStringLiteral("custom")};
    options.customLabel = QStringLiteral("自定义时间");
    options.label = QStringLiteral("提交时间");
    Page page(DesktopTimeScope::current(), options);
    QStringList modes;
    for (DesktopTimeScopeSegment *segment : page.filter->segments()) {
        modes.append(segment->mode());
    }
    // The order is fixed whatever order the page lists them in.
    QCOMPARE(modes, QStringList({"month", "year", "custom"}));
    QCOMPARE(page.filter->segments().last()->text(), QStringLiteral("自定义时间"));
    QVERIFY(page.find<QWidget>(QStringLiteral("desktop-time-scope-label"))->isVisible());
}

void TestDesktopTimeScopeFilter::quarterWithoutAnchorUsesTheCurrentYear()
{
    // The inner parentheses make the argument an expression, so the line cannot be read as a
    // function declaration.
    Page page((DesktopTimeScope(DesktopTimeScope::modeQuarter)));
    QTest::mouseClick(page.filter->quarterInput(), Qt::LeftButton);
    // Polled, since the menu may open after the click has returned. Its items are looked up once
    // it is open.
    QTRY_VERIFY(page.filter->quarterMenu()->isOpen());
    auto *third = page.filter->quarterMenu()->panel()->findChild<DesktopMenuItemButton *>(
        QStringLiteral("desktop-time-scope-quarter-3"));
    QCOMPARE(third->text(), QStringLiteral("第3季度"));
    QTest::mouseClick(third, Qt::LeftButton);
    QCOMPARE(page.reported.size(), 1);
    QCOMPARE(page.reported.last().mode(), QStringLiteral("quarter"));
    // The year comes from the pinned clock and the month is the first of the quarter: (3 - 1) * 3
    // + 1 = 7.
    QCOMPARE(page.reported.last().anchor()->date(), QDate(2024, 7, 1));
    QCOMPARE(page.filter->quarterInput()->displayText(), QStringLiteral("第3季度"));
}

void TestDesktopTimeScopeFilter::clearingTheMonthLeavesNoAnchor()
{
    Page page(anchored(DesktopTimeScope::modeMonth, QDate(2000, 3, 1)));
    DesktopDateInput *input = page.filter->periodInput();
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Delete);
    QCOMPARE(page.reported.size(), 1);
    // Clearing removes the anchor but not the mode, so the month input stays and shows its prompt.
    QCOMPARE(page.reported.last().mode(), QStringLiteral("month"));
    QVERIFY(!page.reported.last().anchor());
    QVERIFY(!page.reported.last().range());
    QCOMPARE(input->displayText(), QStringLiteral("请选择月份"));
    // Without an anchor there is nothing left to clear.
    QTest::keyClick(input, Qt::Key_Delete);
    // Still one report, the one from the first press.
    QCOMPARE(page.reported.size(), 1);
}

// The start is 20 May 2024 in every row, and the chosen cell changes one part of it. The day
// always ends up as 1.
void TestDesktopTimeScopeFilter::periodPickerOffersTheListBounds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QDate>("anchor");
    QTest::newRow("month") << "month"
                           << "desktop-date-period-month-3" << QDate(2024, 3, 1);
    // Quarter and year keep the anchor's month in the chosen year.
    QTest::newRow("quarter") << "quarter"
                             << "desktop-date-period-year-2021" << QDate(2021, 5, 1);
    QTest::newRow("year") << "year"
                          << "desktop-date-period-year-2021" << QDate(2021, 5, 1);
}

// A year picked in the date picker comes back as 1 January, so the filter itself has to put May
// back: 2021 becomes 1 May 2021.
void TestDesktopTimeScopeFilter::periodPickerOffersTheListBounds()
{
    QFETCH(QString, mode);
    QFETCH(QString, cell);
    QFETCH(QDate, anchor);
    Page page(anchored(mode, QDate(2024, 5, 20)));
    QTest::mouseClick(page.filter->periodInput(), Qt::LeftButton);
    auto *panel = page.find<DesktopSingleDatePanel>(QStringLiteral("desktop-single-date-panel"));
    QVERIFY(panel);
    QCOMPARE(panel->firstDate(), QDate(2000, 1, 1));
    QCOMPARE(panel->lastDate(), QDate(2100, 12, 31));
    // A quarter is chosen in two steps, so its period input asks for the year alone, just as in
    // year mode.
    QCOMPARE(panel->precision(), mode == QLatin1String("month") ? DesktopDatePickerPrecision::Month
                                                                : DesktopDatePickerPrecision::Year);
    QTest::mouseClick(page.find<QWidget>(cell), Qt::LeftButton);
    // The picker's result reaches the callback through a task, so the report is waited for and not
    // expected as soon as the click returns.
    QVERIFY(waitUntil([&] { return !page.reported.isEmpty(); }));
    QCOMPARE(page.reported.last().mode(), mode);
    QCOMPARE(page.reported.last().anchor()->date(), anchor);
}

void TestDesktopTimeScopeFilter::customRangeIsPickedAndCleared()
{
    Page page((DesktopTimeScope(DesktopTimeScope::modeCustom)));
    DesktopDateRangeFilter *range = page.filter->rangeFilter();
    // isHidden asks whether the button itself was hidden, whatever the state of its parents.
    QVERIFY(range->clearButton()->isHidden());
    QTest::mouseClick(range->button(), Qt::LeftButton);
    auto *panel = page.find<DesktopDateRangePanel>(QStringLiteral("desktop-date-range-popper"));
    QVERIFY(panel);
    QCOMPARE(panel->firstDate(), QDate(2000, 1, 1));
    QCOMPARE(panel->lastDate(), QDate(2100, 12, 31));
    // With no range set, the panel opens on the month of the pinned clock, so the cells of June
    // 2024 can be found.
    QTest::mouseClick(page.find<QWidget>(QStringLiteral("desktop-date-2024-06-03")), Qt::LeftButton);
    QTest::mouseClick(page.find<QWidget>(QStringLiteral("desktop-date-2024-06-12")), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !page.reported.isEmpty(); }));
    QCOMPARE(page.reported.last().customRange(),
             std::optional(DesktopDateRange{QDate(2024, 6, 3), QDate(2024, 6, 12)}));
    QCOMPARE(range->label(), QStringLiteral("2024-06-03 至 2024-06-12"));
    QVERIFY(!range->clearButton()->isHidden());
    QCOMPARE(range->clearButton()->toolTipText(), QStringLiteral("清除日期范围"));
    // Clearing needs no picker, so the report is expected at once. The mode stays custom and the
    // range becomes empty.
    QTest::mouseClick(range->clearButton(), Qt::LeftButton);
    QCOMPARE(page.reported.last().mode(), QStringLiteral("custom"));
    QVERIFY(!page.reported.last().range());
}

void TestDesktopTimeScopeFilter::disabledFilterReactsToNothing()
{
    Page page(anchored(DesktopTimeScope::modeQuarter, QDate(2000, 5, 1)));
    // The anchor stays set, so the controls that quarter mode shows are still there to be clicked,
    // and the test covers each kind.
    page.filter->setFilterEnabled(false);
    for (DesktopTimeScopeSegment *segment : page.filter->segments()) {
        QCOMPARE(segment->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(segment, Qt::LeftButton);
    }
    QTest::mouseClick(page.filter->periodInput(), Qt::LeftButton);
    QTest::mouseClick(page.filter->quarterInput(), Qt::LeftButton);
    // Lets anything the clicks may have queued take effect first, so that a popup opening late
    // would still be noticed.
    QApplication::processEvents();
    QVERIFY(!page.find<QWidget>(QStringLiteral("desktop-single-date-panel")));
    QVERIFY(!page.filter->quarterMenu()->isOpen());
    QVERIFY(!page.filter->periodInput()->isActive());
    QVERIFY(page.reported.isEmpty());
}

// Sends a scope through the page state and back: toFilters turns it into key and value pairs, the
// context stores them one by one, and restore rebuilds the scope from a snapshot.
void TestDesktopTimeScopeFilter::scopeSurvivesThePageState()
{
    DesktopWorkspaceContextController context;
    const DesktopTimeScope chosen = anchored(DesktopTimeScope::modeQuarter, QDate(2000, 5, 1));
    const DesktopTimeScope::Filters filters = chosen.toFilters();
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        context.setFilter(it.key(), it.value());
    }
    // The keys and the text format are fixed here because they are what restore reads back;
    // changing either breaks state that was stored before.
    QCOMPARE(context.snapshot().filters().value(QStringLiteral("timeScope.mode")), QStringLiteral("quarter"));
    QCOMPARE(context.snapshot().filters().value(QStringLiteral("timeScope.anchor")),
             QStringLiteral("2000-05-01T00:00:00.000"));
    const DesktopTimeScope restored = DesktopTimeScope::restore(context.snapshot().filters(), std::nullopt);
    Page page(restored);
    QCOMPARE(page.filter->quarterInput()->displayText(), QStringLiteral("第2季度"));
    // The range is derived again from mode and anchor: May 2000 lies in the second quarter, which
    // ends on 30 June.
    QCOMPARE(restored.range()->end, QDate(2000, 6, 30));
}

APP_TEST_MAIN(TestDesktopTimeScopeFilter)
#include "test_desktop_time_scope_filter.moc"
