/*
 * Drives the workbench page against a local calendar service and checks the month grid, the kind
 * filter, month navigation and the day dialog. A page test builds a WorkbenchPageWorld with a
 * fixed current time, calls open(), acts on widgets found by object name, and waits with idle() or
 * dialogShows() where a request is under way. The helpers flatten cells, tables and recorded
 * requests into strings, so that one comparison covers content and order. Faults are set right
 * before the request they should hit, since open() already loads the month and the selected day.
 * The last test shows the day details widget alone, without a service.
 */
#include "features/dashboards/pages/desktop_workbench_day_details.h"
#include "features/dashboards/pages/desktop_workbench_day_dialog.h"
#include "features/dashboards/pages/desktop_workbench_legend_chip.h"
#include "features/dashboards/pages/desktop_workbench_month_grid.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_items_table.h"
#include "kit/detail/desktop_detail_section.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_summary_card.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_editable_table.h"
#include "workbench_page_world.h"

#include "service/fault.h"
#include "support/test_main.h"

#include <QtGui/QAccessible>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

const std::string calendarPath = CalendarTestWorld::erpCalendar;
const std::string detailPath = CalendarTestWorld::erpDetail;

QDateTime atHalfPastTen(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(10, 30));
}

// "<date>:<badge texts>" of every cell with badges, in grid order.
QStringList badgeCells(const DesktopWorkbenchMonthGrid *grid)
{
    QStringList cells;
    for (const DesktopWorkbenchCell &cell : grid->view().cells) {
        QStringList badges;
        for (const DesktopWorkbenchBadge &badge : cell.badges) {
            // Cuts the common prefix off by its length: the key calendar-badge-entry with the text
            // 进场 2 项 becomes "entry=进场 2 项".
            badges.append(badge.key.mid(QStringLiteral("calendar-badge-").size()) + QLatin1Char('=') +
                          badge.text);
        }
        // Days without badges are left out, so a month without entries gives an empty list.
        if (!badges.isEmpty()) {
            cells.append(cell.dateKey + QLatin1Char(':') + badges.join(QLatin1Char(',')));
        }
    }
    return cells;
}

// The pointer to member picks the flag, so one helper serves both today and selected. Days of the
// neighbouring months in the grid are searched too.
QStringList marked(const DesktopWorkbenchMonthGrid *grid, bool DesktopWorkbenchCell::*flag)
{
    QStringList dates;
    for (const DesktopWorkbenchCell &cell : grid->view().cells) {
        if (cell.*flag) {
            dates.append(cell.dateKey);
        }
    }
    return dates;
}

// Gives one value per recorded request, in the order of the service's list, so a comparison checks
// the number of requests as well as their parameters. A request without the key still counts, as
// an empty string.
QStringList queries(const WorkbenchPageWorld &world, const std::string &path, const char *key)
{
    QStringList values;
    for (const ServiceRequest &request : world.calendar->fixture.service.requests("GET", path)) {
        QString value;
        for (const auto &[name, text] : request.query) {
            if (name == key) {
                value = QString::fromStdString(text);
            }
        }
        values.append(value);
    }
    return values;
}

// The rows of a day dialog table, each "a|b|c|d".
QStringList tableRows(const QWidget *root, const QString &kind)
{
    const auto *table =
        root->findChild<DesktopDetailItemsTable *>(QStringLiteral("workbench-day-table-") + kind);
    // A missing table gives a marker row, so the comparison fails with readable text instead of a
    // null access.
    if (!table) {
        return {QStringLiteral("<no table>")};
    }
    QStringList rows;
    for (const DesktopEditableRow &row : table->table()->rows()) {
        QStringList cells;
        for (QWidget *cell : row.cells) {
            // The cast is unchecked: these tables must hold plain labels in their cells.
            cells.append(static_cast<QLabel *>(cell)->text());
        }
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// Unlike tableRows, a missing table gives an empty list here.
QStringList columnTitles(const QWidget *root, const QString &kind)
{
    const auto *table =
        root->findChild<DesktopDetailItemsTable *>(QStringLiteral("workbench-day-table-") + kind);
    QStringList titles;
    if (table) {
        for (const DesktopEditableColumn &column : table->table()->columns()) {
            titles.append(column.title);
        }
    }
    return titles;
}

QStringList sectionTitles(const QWidget *root)
{
    QStringList titles;
    for (const auto *section : root->findChildren<DesktopDetailSection *>()) {
        titles.append(section->title());
    }
    return titles;
}

// Looks up the card first and then the amount inside it, because the amount label has the same
// object name in each card. Either one missing gives the marker text.
QString cardAmount(const QWidget *root, const QString &kind)
{
    const auto *card = root->findChild<DesktopSummaryCard *>(QStringLiteral("workbench-day-card-") + kind);
    const auto *amount =
        card ? card->findChild<QLabel *>(QStringLiteral("desktop-summary-card-amount")) : nullptr;
    return amount ? amount->text() : QStringLiteral("<no card>");
}

// Press and release are delivered before this returns, so the click's handler has run, while a
// service reply may still be on its way.
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Fetches the dialog anew on each poll, since the page has none before opening and after closing.
// The caller has to check the result: false means the state was not reached in time.
bool dialogShows(WorkbenchPageWorld &world, DesktopDetailDialogState state)
{
    return waitUntil([&] { return world.page->dayDialog() && world.page->dayDialog()->state() == state; });
}

// The retry of the dialog's failed state, once it is on screen.
DesktopButton *shownRetry(DesktopDetailDialog *dialog)
{
    // The button may not exist yet when the wait begins, so it is looked up on each poll.
    DesktopButton *retry = nullptr;
    waitUntil([&] {
        retry = dialog->stateView()->findChild<DesktopButton *>(QStringLiteral("desktop-error-notice-retry"));
        return retry && retry->isVisible();
    });
    // The outcome of the wait is not used, so visibility is tested once more. After a timeout the
    // result is null, which callers must check before clicking.
    return retry && retry->isVisible() ? retry : nullptr;
}

} // namespace

class TestWorkbenchPage final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void weeksStartOnSunday_data();
    void weeksStartOnSunday();
    void cellsShowTheMonthsCounts();
    void kindFilterZeroesTheOthers();
    void todoButton_data();
    void todoButton();
    void navigationAcrossTheYearEnd();
    void navigationDisabledWhileLoading();
    void failedMonthOffersRetry();
    void headerRule_data();
    void headerRule();
    void rowHeightsAndWidthFollowTheTextScale_data();
    void rowHeightsAndWidthFollowTheTextScale();
    void gridLinesAreDashed();
    void dayCellsAreFocusableAndAccessible();

    void dayDialogListsTheDay();
    void dayDialogOfAnEmptyDay();
    void dayDialogLoadingAndRetry();
    void dayDialogKeepsTheFilterItOpenedWith();
    void summaryCardsPerRow_data();
    void summaryCardsPerRow();
};

// Runs after each data row, also a failed one. The text scale is shared by the whole process, so a
// scale of 1.5 left behind would change the row heights of later tests.
void TestWorkbenchPage::cleanup()
{
    DesktopThemeFonts::setTextScaleFactor(1.0);
}

void TestWorkbenchPage::weeksStartOnSunday_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("firstCell");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastCell");
    // February 2026 starts on a Sunday and has 28 days.
    QTest::newRow("four weeks") << atHalfPastTen(2026, 2, 14) << "2026-02-01" << 4 << "2026-02-28";
    // 1 January 2026 is a Thursday, so four December days lead the grid: 4 + 31 = 35 cells,
    // exactly five weeks with none left for February.
    QTest::newRow("thursday start") << atHalfPastTen(2026, 1, 5) << "2025-12-28" << 5 << "2026-01-31";
    // 1 August 2026 is a Saturday: 6 leading days + 31 = 37 cells need six weeks, or 42 cells, and
    // the last five run to 5 September.
    QTest::newRow("six weeks") << atHalfPastTen(2026, 8, 3) << "2026-07-26" << 6 << "2026-09-05";
    // 1 February 2028 is a Tuesday: 2 + 29 = 31 cells fill up to 35, which adds four days of
    // March.
    QTest::newRow("leap february") << atHalfPastTen(2028, 2, 29) << "2028-01-30" << 5 << "2028-03-04";
}

void TestWorkbenchPage::weeksStartOnSunday()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, firstCell);
    QFETCH(int, rows);
    QFETCH(QString, lastCell);
    WorkbenchPageWorld world(now);
    QVERIFY(world.open());
    const DesktopWorkbenchMonthView &view = world.page->grid()->view();
    QCOMPARE(view.rowCount, rows);
    // The view's cells are data, the day cells are widgets; there must be one widget for each day
    // of the full weeks.
    QCOMPARE(world.page->grid()->dayCells().size(), rows * 7);
    QCOMPARE(view.cells.front().dateKey, firstCell);
    QCOMPARE(view.cells.back().dateKey, lastCell);
    QCOMPARE(world.page->grid()->rowHeights().size(), rows);
    // Days of the neighbouring months are drawn faded.
    for (const DesktopWorkbenchCell &cell : view.cells) {
        // Comparing month numbers is enough, because a grid of at most six weeks cannot reach the
        // same month of another year.
        QCOMPARE(cell.inMonth, cell.date.month() == now.date().month());
    }
    // The month has no leading zero, as in 2026年2月.
    QCOMPARE(world.find<QLabel>(QStringLiteral("home-month-title"))->text(),
             QStringLiteral("%1年%2月").arg(now.date().year()).arg(now.date().month()));
}

void TestWorkbenchPage::cellsShowTheMonthsCounts()
{
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5), WorkbenchSeeds::january());
    QVERIFY(world.open());
    const DesktopWorkbenchMonthGrid *grid = world.page->grid();
    QCOMPARE(badgeCells(grid),
             QStringList({QStringLiteral("2026-01-05:entry=进场 2 项,exit=撤场 1 项,personal=待办 2 项"),
                          QStringLiteral("2026-01-06:exit=撤场 1 项"),
                          QStringLiteral("2026-01-20:personal=待办 2 项")}));
    // After opening, today is also the selected day, without a click.
    QCOMPARE(marked(grid, &DesktopWorkbenchCell::today), QStringList{QStringLiteral("2026-01-05")});
    QCOMPARE(marked(grid, &DesktopWorkbenchCell::selected), QStringList{QStringLiteral("2026-01-05")});
    // The tint goes with having entries: the 6th has one, the 7th none.
    QVERIFY(grid->view().cellOf(QDate(2026, 1, 6))->tinted());
    QVERIFY(!grid->view().cellOf(QDate(2026, 1, 7))->tinted());
    // Adds up the badges above: 2 + 1 + 2 on the 5th, 1 on the 6th and 2 on the 20th make 8 items
    // on 3 days.
    QCOMPARE(grid->view().summaryText(),
             QStringLiteral("当前月共有 3 天有事项，事项总数 8 项 / 进场 2项 撤场 2项 待办 4项"));
    // The notice is part of the page even without a failure, so its visibility is tested and not
    // its existence.
    QVERIFY(!world.find<DesktopErrorNotice>(QStringLiteral("home-month-error"))->isVisible());
}

void TestWorkbenchPage::kindFilterZeroesTheOthers()
{
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5), WorkbenchSeeds::january());
    QVERIFY(world.open());
    auto *entry = world.find<DesktopWorkbenchLegendChip>(QStringLiteral("calendar-filter-entry"));
    auto *exit = world.find<DesktopWorkbenchLegendChip>(QStringLiteral("calendar-filter-exit"));
    auto *personal = world.find<DesktopWorkbenchLegendChip>(QStringLiteral("calendar-filter-personal"));
    QVERIFY(entry && exit && personal);
    const QList<int> allHeights = world.page->grid()->rowHeights();
    // Index 1 is the week of 4 to 10 January. Its height comes from its fullest day, the 5th with
    // three badges.
    QCOMPARE(allHeights.at(1), DesktopWorkbenchMonthView::rowHeight(3, 1.0));

    click(exit);
    // The kinds are numbered, and exit is 1. The filter is an optional, so no filter is different
    // from kind 0.
    QCOMPARE(world.page->kindFilter(), std::optional<int>(1));
    QCOMPARE(entry->opacity(), 0.45);
    QCOMPARE(exit->opacity(), 1.0);
    QCOMPARE(personal->opacity(), 0.45);
    const DesktopWorkbenchMonthGrid *grid = world.page->grid();
    QCOMPARE(badgeCells(grid), QStringList({QStringLiteral("2026-01-05:exit=撤场 1 项"),
                                            QStringLiteral("2026-01-06:exit=撤场 1 项")}));
    // With exit alone the 20th drops out of the days, and the totals shrink from 8 items to one
    // each on the 5th and the 6th.
    QCOMPARE(grid->view().summaryText(), QStringLiteral("当前月共有 2 天有事项，事项总数 2 项 / 撤场 2项"));
    // Hidden badges take no room: the second week is measured for one badge and the week of the
    // 20th for none.
    QCOMPARE(grid->rowHeights().at(1), DesktopWorkbenchMonthView::rowHeight(1, 1.0));
    QCOMPARE(grid->rowHeights().at(3), DesktopWorkbenchMonthView::rowHeight(0, 1.0));
    QVERIFY(!grid->view().cellOf(QDate(2026, 1, 20))->tinted());

    // A second click on the active chip clears the filter, and the heights and badges return as
    // they were.
    click(exit);
    QCOMPARE(world.page->kindFilter(), std::nullopt);
    QCOMPARE(entry->opacity(), 1.0);
    QCOMPARE(personal->opacity(), 1.0);
    QCOMPARE(grid->rowHeights(), allHeights);
    QCOMPARE(badgeCells(grid).size(), 3);
}

void TestWorkbenchPage::todoButton_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("count");
    QTest::newRow("shown") << true << 7;
    QTest::newRow("hidden with waiting tasks") << false << 7;
    QTest::newRow("shown without waiting tasks") << true << 0;
}

void TestWorkbenchPage::todoButton()
{
    QFETCH(bool, visible);
    QFETCH(int, count);
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5));
    // The to-do button depends on the inputs handed to the page and not on the calendar seeds.
    QVERIFY(world.open(1280, world.inputs(visible, count)));
    auto *button = world.find<DesktopButton>(QStringLiteral("workbench-todo-button"));
    QVERIFY(button);
    QCOMPARE(button->isVisible(), visible);
    // The text is kept up to date on a hidden button too.
    QCOMPARE(button->text(), QStringLiteral("待办任务 %1").arg(count));
    if (visible) {
        // Clicking asks for a tab, which the world records as code, title and destination number
        // joined by bars.
        click(button);
        QCOMPARE(
            world.opened,
            QStringList{QStringLiteral("todo_wait|我的待办|%1").arg(int(DesktopDestination::approvalInbox))});
    }
    // The shell's refresh replaces the count and the visibility.
    world.page->setInputs(world.inputs(!visible, count + 1));
    // Both values are turned around: the row that began shown with 7 ends hidden with 8.
    QCOMPARE(button->isVisible(), !visible);
    QCOMPARE(button->text(), QStringLiteral("待办任务 %1").arg(count + 1));
}

void TestWorkbenchPage::navigationAcrossTheYearEnd()
{
    WorkbenchPageWorld world(atHalfPastTen(2025, 12, 31), WorkbenchSeeds::january());
    QVERIFY(world.open());
    auto *title = world.find<QLabel>(QStringLiteral("home-month-title"));
    QCOMPARE(title->text(), QStringLiteral("2025年12月"));
    // The January seeds also hold one entry on 31 December, which the December grid shows.
    QCOMPARE(badgeCells(world.page->grid()), QStringList{QStringLiteral("2025-12-31:entry=进场 1 项")});

    click(world.find<DesktopIconButton>(QStringLiteral("home-month-next")));
    // The navigation is disabled while a month loads, so each click has to wait for the one before
    // it to settle.
    QVERIFY(world.idle());
    QCOMPARE(title->text(), QStringLiteral("2026年1月"));
    QCOMPARE(queries(world, calendarPath, "month"), QStringList({"2025-12", "2026-01"}));
    // A change of month selects its first day and loads that day's details as well. The lists
    // include the requests made by open().
    QCOMPARE(queries(world, detailPath, "date"), QStringList({"2025-12-31", "2026-01-01"}));
    const DesktopWorkbenchMonthGrid *grid = world.page->grid();
    QCOMPARE(marked(grid, &DesktopWorkbenchCell::selected), QStringList{QStringLiteral("2026-01-01")});
    // Today stays marked, faded in the first week of January.
    QCOMPARE(marked(grid, &DesktopWorkbenchCell::today), QStringList{QStringLiteral("2025-12-31")});
    // The grid of January 2026 begins on 28 December, so today is in view without belonging to the
    // shown month.
    QVERIFY(!grid->view().cellOf(QDate(2025, 12, 31))->inMonth);

    click(world.find<DesktopIconButton>(QStringLiteral("home-month-previous")));
    QVERIFY(world.idle());
    click(world.find<DesktopIconButton>(QStringLiteral("home-month-previous")));
    QVERIFY(world.idle());
    // Two steps back from January lead through December to November. The grid pointer taken
    // earlier stays in use, as the page updates the same grid.
    QCOMPARE(title->text(), QStringLiteral("2025年11月"));
    QCOMPARE(marked(grid, &DesktopWorkbenchCell::selected), QStringList{QStringLiteral("2025-11-01")});

    // The today button goes back to the month of the world's fixed time and selects the 31st
    // itself, not the first of the month.
    click(world.find<DesktopButton>(QStringLiteral("home-month-today")));
    QVERIFY(world.idle());
    QCOMPARE(title->text(), QStringLiteral("2025年12月"));
    QCOMPARE(marked(grid, &DesktopWorkbenchCell::selected), QStringList{QStringLiteral("2025-12-31")});
    // December was loaded before, yet it is requested again on return.
    QCOMPARE(queries(world, calendarPath, "month").last(), QStringLiteral("2025-12"));
}

void TestWorkbenchPage::navigationDisabledWhileLoading()
{
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5), WorkbenchSeeds::january());
    QVERIFY(world.open());
    auto *previous = world.find<DesktopIconButton>(QStringLiteral("home-month-previous"));
    auto *today = world.find<DesktopButton>(QStringLiteral("home-month-today"));
    auto *next = world.find<DesktopIconButton>(QStringLiteral("home-month-next"));
    auto *mask = world.find<DesktopLoadingMask>(QStringLiteral("home-month-mask"));
    QVERIFY(previous->isEnabled() && today->isEnabled() && next->isEnabled());
    QVERIFY(!mask->isLoading());

    // Set after open(), so the first load is not slowed. The 600 ms leave time for the checks made
    // while February loads.
    world.calendar->fixture.service.fault("GET", calendarPath, Fault::delay(600));
    click(next);
    // No waiting here: loading must have begun by the time the click returns, or a quick second
    // click could slip through.
    QVERIFY(world.controller->isLoading());
    QVERIFY(!previous->isEnabled() && !today->isEnabled() && !next->isEnabled());
    QVERIFY(mask->isLoading());
    // The mask object wraps the grid; what appears during loading is this child surface, which
    // must lie over the grid.
    const auto *surface = mask->findChild<DesktopLoadingSurface *>(QStringLiteral("desktop-loading-mask"));
    QVERIFY(surface && surface->isVisible());
    QVERIFY(surface->geometry().contains(world.page->grid()->geometry().center()));
    QCOMPARE(surface->accessibleName(), QStringLiteral("正在加载月历"));
    // A second tap while the month loads goes nowhere.
    click(next);
    QVERIFY(world.idle());
    // January comes from open() and February from the first click. A second click that got through
    // would add a third month.
    QCOMPARE(queries(world, calendarPath, "month"), QStringList({"2026-01", "2026-02"}));
    QVERIFY(previous->isEnabled() && today->isEnabled() && next->isEnabled());
    QVERIFY(!mask->isLoading());
}

void TestWorkbenchPage::failedMonthOffersRetry()
{
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5), WorkbenchSeeds::january());
    // Set before open(), so it hits the first month request. The retry below succeeds, so the
    // fault does not last beyond that request.
    world.calendar->fixture.service.fault("GET", calendarPath, Fault::envelopeCode(500, "服务暂不可用"));
    QVERIFY(world.open());
    auto *notice = world.find<DesktopErrorNotice>(QStringLiteral("home-month-error"));
    QVERIFY(notice->isVisible());
    // The notice shows the page's own text and not the message sent by the service.
    QCOMPARE(notice->message(), QStringLiteral("月历加载失败"));
    QVERIFY(badgeCells(world.page->grid()).isEmpty());
    // The day is loaded after a failed month too.
    QCOMPARE(queries(world, detailPath, "date"), QStringList{"2026-01-05"});

    click(notice->findChild<DesktopButton *>(QStringLiteral("desktop-error-notice-retry")));
    QVERIFY(world.idle());
    QVERIFY(!notice->isVisible());
    // The retry asks for the same month again and leaves the selected day where it was.
    QCOMPARE(queries(world, calendarPath, "month"), QStringList({"2026-01", "2026-01"}));
    QCOMPARE(badgeCells(world.page->grid()).size(), 3);
    QCOMPARE(marked(world.page->grid(), &DesktopWorkbenchCell::selected), QStringList{"2026-01-05"});
}

void TestWorkbenchPage::headerRule_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("beside");
    // The header is the page less its 24-pixel margins and the panel's 20-pixel padding.
    const int chrome = 2 * 24 + 2 * 20;
    // The page is 760 + 88 = 848 pixels wide here, which leaves the header exactly 760; one pixel
    // less moves the navigation below the title.
    QTest::newRow("at 760") << 1.0 << 760 + chrome << true;
    QTest::newRow("below 760") << 1.0 << 759 + chrome << false;
    // At 1200 pixels the header has 1112, well above the width limit, so these two rows depend on
    // the text scale alone: 14 × 1.4 = 19.6 still fits beside, 14 × 1.5 = 21 does not.
    QTest::newRow("14 px scaled to 19.6") << 1.4 << 1200 << true;
    QTest::newRow("14 px scaled to 21") << 1.5 << 1200 << false;
}

void TestWorkbenchPage::headerRule()
{
    QFETCH(qreal, scale);
    QFETCH(int, width);
    QFETCH(bool, beside);
    // The scale is set before the page is built, so its widgets are created with it.
    DesktopThemeFonts::setTextScaleFactor(scale);
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5));
    QVERIFY(world.open(width));
    QVERIFY(waitUntil([&] { return world.page->navigationBesideTitle() == beside; }));
    const QWidget *title = world.find<QLabel>(QStringLiteral("home-month-title"));
    const QWidget *navigation = world.find<QWidget>(QStringLiteral("home-month-navigation"));
    // Both positions are mapped to the page, because positions relative to different parents could
    // not be compared.
    const QPoint titleAt = title->mapTo(world.page.get(), QPoint(0, 0));
    const QPoint navigationAt = navigation->mapTo(world.page.get(), QPoint(0, 0));
    // Below the title means past its bottom edge, and this must be true exactly when the two are
    // not side by side.
    QCOMPARE(navigationAt.y() > titleAt.y() + title->height(), !beside);
}

void TestWorkbenchPage::rowHeightsAndWidthFollowTheTextScale_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("minimumWidth");
    // 21 + 24 + b × (17 + 14), at least 90; at 1.5: 32 + 24 + b × (26 + 14). The second week's 5th
    // has three kinds, the fourth week's 20th one.
    QTest::newRow("plain") << 1.0 << QList<int>{90, 138, 90, 90, 90} << 560;
    // Three kinds give 56 + 3 × 40 = 176 and one gives 96, while an empty week's 56 is raised to
    // 90. At 1.0 one kind gives 45 + 31 = 76, also raised to 90, so the fourth week differs
    // between the rows.
    QTest::newRow("scaled") << 1.5 << QList<int>{90, 176, 90, 96, 90} << 630;
}

void TestWorkbenchPage::rowHeightsAndWidthFollowTheTextScale()
{
    QFETCH(qreal, scale);
    QFETCH(QList<int>, heights);
    QFETCH(int, minimumWidth);
    DesktopThemeFonts::setTextScaleFactor(scale);
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5), WorkbenchSeeds::january());
    // 480 pixels is less than either minimum width, so the grid cannot fit in both rows.
    QVERIFY(world.open(480));
    QCOMPARE(world.page->grid()->rowHeights(), heights);
    QCOMPARE(world.page->grid()->minimumWidth(), minimumWidth);
    // Narrower than its minimum, the grid scrolls sideways inside the page.
    QVERIFY(waitUntil([&] { return world.page->grid()->width() == minimumWidth; }));
    const auto *strip = world.find<QScrollArea>(QStringLiteral("home-month-grid-scroll"));
    // A maximum above zero means that there is something to scroll to.
    QVERIFY(strip->horizontalScrollBar()->maximum() > 0);
}

void TestWorkbenchPage::gridLinesAreDashed()
{
    WorkbenchPageWorld world(atHalfPastTen(2026, 2, 14));
    QVERIFY(world.open(1000));
    DesktopWorkbenchMonthGrid *grid = world.page->grid();
    // The coordinates below are used directly as image pixels, which holds at a device pixel ratio
    // of 1.
    const QImage image = grid->grab().toImage();
    // The weekday row and the heights of the weeks add up to the y of the grid's bottom line.
    int y = grid->weekdayRowHeight();
    for (const int row : grid->rowHeights()) {
        y += row;
    }
    // Along the bottom line, against the blank just above it: drawn and blank runs of three pixels.
    QString pattern;
    // Thirty pixels hold five periods of six, so three dashes with their gaps, 15 pixels, fit in
    // wherever the pattern happens to start.
    for (int x = 30; x < 60; ++x) {
        // A pixel that differs from the blank one four rows higher is part of the line, whatever
        // colours the palette uses.
        pattern += image.pixelColor(x, y) == image.pixelColor(x, y - 4) ? QLatin1Char('.') : QLatin1Char('#');
    }
    QVERIFY2(pattern.contains(QStringLiteral("###...###...###")), qPrintable(pattern));
    // Rules out longer runs, which the check above would let pass elsewhere in the sample.
    QVERIFY2(!pattern.contains(QStringLiteral("####")) && !pattern.contains(QStringLiteral("....")),
             qPrintable(pattern));
    QCOMPARE(grid->lineDashes(), QList<qreal>({3, 3}));
}

void TestWorkbenchPage::dayCellsAreFocusableAndAccessible()
{
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5), WorkbenchSeeds::january());
    QVERIFY(world.open());
    DesktopWorkbenchMonthGrid *grid = world.page->grid();
    DesktopWorkbenchDayCell *selected = grid->dayCell(QDate(2026, 1, 5));
    DesktopWorkbenchDayCell *other = grid->dayCell(QDate(2026, 1, 6));
    QVERIFY(selected && other);
    // Strong focus takes both the Tab key and a click.
    QCOMPARE(selected->focusPolicy(), Qt::StrongFocus);
    QAccessibleInterface *selectedAccess = QAccessible::queryAccessibleInterface(selected);
    QAccessibleInterface *otherAccess = QAccessible::queryAccessibleInterface(other);
    QVERIFY(selectedAccess && otherAccess);
    QCOMPARE(selectedAccess->text(QAccessible::Name), QStringLiteral("2026-01-05"));
    QVERIFY(selectedAccess->state().selected);
    QCOMPARE(otherAccess->text(QAccessible::Name), QStringLiteral("2026-01-06"));
    QVERIFY(!otherAccess->state().selected);
    // The badge text is the cell's description, so a screen reader gets the entries along with the
    // date.
    QCOMPARE(otherAccess->text(QAccessible::Description), QStringLiteral("撤场 1 项"));
    // A day without entries has its name only; the other texts stay empty.
    QAccessibleInterface *quietAccess =
        QAccessible::queryAccessibleInterface(grid->dayCell(QDate(2026, 1, 7)));
    QVERIFY(quietAccess);
    QCOMPARE(quietAccess->text(QAccessible::Name), QStringLiteral("2026-01-07"));
    QVERIFY(quietAccess->text(QAccessible::Description).isEmpty());
    for (const QAccessible::Text kind : {QAccessible::Help, QAccessible::Value, QAccessible::Accelerator}) {
        QVERIFY(quietAccess->text(kind).isEmpty());
        QVERIFY(otherAccess->text(kind).isEmpty());
    }

    // The pointer lifts a cell, as focus does; arrows walk the days; Enter opens the focused one.
    QEvent enter(QEvent::Enter);
    // The events are sent straight to the cell, so the test does not depend on where the pointer
    // is.
    QCoreApplication::sendEvent(selected, &enter);
    QVERIFY(selected->isRaised());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(selected, &leave);
    QVERIFY(!selected->isRaised());
    other->setFocus();
    // Focus may arrive only after the window has become active, hence the wait.
    QVERIFY(waitUntil([&] { return other->hasFocus(); }));
    QVERIFY(other->isRaised());
    // Down moves by a week, from the 6th to the 13th, and Left by a day, to the 12th. The key goes
    // to the given widget, so the next one is sent to the newly focused cell.
    QTest::keyClick(other, Qt::Key_Down);
    QVERIFY(grid->dayCell(QDate(2026, 1, 13))->hasFocus());
    QTest::keyClick(grid->dayCell(QDate(2026, 1, 13)), Qt::Key_Left);
    DesktopWorkbenchDayCell *focused = grid->dayCell(QDate(2026, 1, 12));
    QVERIFY(focused->hasFocus());
    QTest::keyClick(focused, Qt::Key_Return);
    QVERIFY(dialogShows(world, DesktopDetailDialogState::Content));
    QCOMPARE(world.page->dayDialog()->title(), QStringLiteral("2026-01-12 日程明细"));
    // Opening the 12th has also moved the selection there from the 5th.
    QVERIFY(QAccessible::queryAccessibleInterface(grid->dayCell(QDate(2026, 1, 12)))->state().selected);
    QVERIFY(!QAccessible::queryAccessibleInterface(grid->dayCell(QDate(2026, 1, 5)))->state().selected);
}

void TestWorkbenchPage::dayDialogListsTheDay()
{
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5), WorkbenchSeeds::january());
    QVERIFY(world.open());
    // open() has already loaded the 5th once, so the delay is set after it. It holds the dialog in
    // its loading state for the checks below.
    world.calendar->fixture.service.fault("GET", detailPath, Fault::delay(400));
    click(world.page->grid()->dayCell(QDate(2026, 1, 5)));
    // The dialog opens at once and fills in later; it does not wait for the reply.
    QVERIFY(world.page->isDayDialogOpen());
    DesktopDetailDialog *dialog = world.page->dayDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->state(), DesktopDetailDialogState::Loading);
    QCOMPARE(dialog->stateMessage(), QStringLiteral("正在加载当天事项"));
    QVERIFY(dialogShows(world, DesktopDetailDialogState::Content));
    QCOMPARE(dialog->title(), QStringLiteral("2026-01-05 日程明细"));
    QCOMPARE(dialog->sizeHint(), QSize(1080, 720));
    QCOMPARE(dialog->closeAction()->text(), QStringLiteral("关闭"));

    QWidget *content = dialog->content();
    // Projects are counted in 个 and to-dos in 项.
    QCOMPARE(cardAmount(content, "entry"), QStringLiteral("2 个"));
    QCOMPARE(cardAmount(content, "exit"), QStringLiteral("1 个"));
    QCOMPARE(cardAmount(content, "personal"), QStringLiteral("2 项"));
    // The label for an empty day is not created at all when there are entries.
    QVERIFY(!content->findChild<QLabel *>(QStringLiteral("workbench-day-empty")));
    QCOMPARE(sectionTitles(content), QStringList({"进场项目", "撤场项目", "个人待办"}));
    QCOMPARE(columnTitles(content, "entry"), QStringList({"序号", "项目名称", "客户名称", "项目状态"}));
    QCOMPARE(columnTitles(content, "personal"), QStringList({"序号", "待办标题", "待办内容", "状态"}));
    // A blank customer and a missing status show a dash; known and unknown codes their label.
    QCOMPARE(tableRows(content, "entry"),
             QStringList({"1|滨江花园二期|滨江置业|执行中", "2|城南仓储改造|—|—"}));
    // The status paused has no label of its own, so the code itself is shown.
    QCOMPARE(tableRows(content, "exit"), QStringList({"1|北区学校翻新|市教育局|paused"}));
    QCOMPARE(tableRows(content, "personal"),
             QStringList({"1|复核进场材料|钢筋与水泥的检验报告|已完成", "2|约见监理|—|未完成"}));

    // Closing may finish after the click returns. From then on the page has no dialog, so the
    // pointers to it and its content must not be used again.
    click(dialog->closeAction());
    QVERIFY(waitUntil([&] { return !world.page->isDayDialogOpen(); }));
    QVERIFY(!world.page->dayDialog());
}

void TestWorkbenchPage::dayDialogOfAnEmptyDay()
{
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5), WorkbenchSeeds::january());
    QVERIFY(world.open());
    // Opens the day through the page's method, without a cell click.
    world.page->openDay(QDate(2026, 1, 7));
    QVERIFY(dialogShows(world, DesktopDetailDialogState::Content));
    QWidget *content = world.page->dayDialog()->content();
    QCOMPARE(cardAmount(content, "entry"), QStringLiteral("0 个"));
    QCOMPARE(cardAmount(content, "personal"), QStringLiteral("0 项"));
    const auto *empty = content->findChild<QLabel *>(QStringLiteral("workbench-day-empty"));
    QVERIFY(empty);
    QCOMPARE(empty->text(), QStringLiteral("当日暂无事项"));
    QCOMPARE(content->findChild<QLabel *>(QStringLiteral("workbench-day-none-entry"))->text(),
             QStringLiteral("暂无进场项目"));
    QCOMPARE(content->findChild<QLabel *>(QStringLiteral("workbench-day-none-exit"))->text(),
             QStringLiteral("暂无撤场项目"));
    QCOMPARE(content->findChild<QLabel *>(QStringLiteral("workbench-day-none-personal"))->text(),
             QStringLiteral("暂无个人待办"));
    // For an empty day the three sections hold a line of text instead of a table without rows.
    QVERIFY(content->findChildren<DesktopDetailItemsTable *>().isEmpty());
    // The 5th was loaded by open(). The month's counts show nothing on the 7th, but its details
    // are requested all the same.
    QCOMPARE(queries(world, detailPath, "date"), QStringList({"2026-01-05", "2026-01-07"}));
}

void TestWorkbenchPage::dayDialogLoadingAndRetry()
{
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5), WorkbenchSeeds::january());
    QVERIFY(world.open());
    // Set after open(), whose own detail request would otherwise take the failure.
    world.calendar->fixture.service.fault("GET", detailPath, Fault::envelopeCode(500, "服务暂不可用"));
    world.page->openDay(QDate(2026, 1, 6));
    QVERIFY(dialogShows(world, DesktopDetailDialogState::Error));
    DesktopDetailDialog *dialog = world.page->dayDialog();
    QCOMPARE(dialog->stateMessage(), QStringLiteral("事项加载失败"));
    // A second open while the dialog stands is ignored.
    world.page->openDay(QDate(2026, 1, 20));
    // The title still names the 6th, and the request list below has no entry for the 20th.
    QCOMPARE(dialog->title(), QStringLiteral("2026-01-06 日程明细"));

    DesktopButton *retry = shownRetry(dialog);
    QVERIFY(retry);
    click(retry);
    QVERIFY(dialogShows(world, DesktopDetailDialogState::Content));
    // The 5th comes from open(), then the 6th twice: the failed request and its retry.
    QCOMPARE(queries(world, detailPath, "date"), QStringList({"2026-01-05", "2026-01-06", "2026-01-06"}));
    QCOMPARE(tableRows(dialog->content(), "exit"), QStringList({"1|东湖公寓|东湖物业|已结算"}));
}

void TestWorkbenchPage::dayDialogKeepsTheFilterItOpenedWith()
{
    WorkbenchPageWorld world(atHalfPastTen(2026, 1, 5), WorkbenchSeeds::january());
    QVERIFY(world.open());
    // Kind 2 is personal, whose section is the one left in the dialog at the end.
    world.page->tapKind(2);
    // The failure keeps the dialog without content until the retry, so its sections are built
    // after the page's filter has changed.
    world.calendar->fixture.service.fault("GET", detailPath, Fault::envelopeCode(500, "服务暂不可用"));
    world.page->openDay(QDate(2026, 1, 5));
    QVERIFY(dialogShows(world, DesktopDetailDialogState::Error));
    // The page's filter changes; the open dialog keeps its own.
    world.page->tapKind(0);
    DesktopDetailDialog *dialog = world.page->dayDialog();
    DesktopButton *retry = shownRetry(dialog);
    QVERIFY(retry);
    click(retry);
    QVERIFY(dialogShows(world, DesktopDetailDialogState::Content));
    QWidget *content = dialog->content();
    QCOMPARE(sectionTitles(content), QStringList{"个人待办"});
    // The cards count every kind whatever the filter.
    QCOMPARE(cardAmount(content, "entry"), QStringLiteral("2 个"));
    QCOMPARE(tableRows(content, "personal").size(), 2);
}

void TestWorkbenchPage::summaryCardsPerRow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    // Both limits belong to the wider layout: 760 still gives three columns and 500 still two.
    QTest::newRow("three from 760") << 760 << 3;
    QTest::newRow("two below 760") << 759 << 2;
    QTest::newRow("two from 500") << 500 << 2;
    QTest::newRow("one below 500") << 499 << 1;
}

void TestWorkbenchPage::summaryCardsPerRow()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    // No entries and no filter are enough here, since the cards are shown for an empty day too.
    DesktopWorkbenchDayDetails details({}, std::nullopt);
    // heightForWidth can be negative when a widget's height does not depend on its width; 800 is
    // used in that case.
    details.resize(width, details.heightForWidth(width) > 0 ? details.heightForWidth(width) : 800);
    // The arrangement is worked out once the widget is shown and laid out, so the test waits for
    // the column count.
    details.show();
    QVERIFY(waitUntil([&] { return details.cardLayout()->columns() == columns; }));
    const auto *entry = details.findChild<DesktopSummaryCard *>(QStringLiteral("workbench-day-card-entry"));
    const auto *exit = details.findChild<DesktopSummaryCard *>(QStringLiteral("workbench-day-card-exit"));
    // Exit is the second card, so it shares the first row with entry at two or three columns and
    // moves below it at one.
    QCOMPARE(exit->geometry().top() == entry->geometry().top(), columns > 1);
    if (columns > 1) {
        // QRect::right() is the last pixel inside, hence the extra 1: a card from 0 to 199 and the
        // next at 220 give 220 - 199 - 1 = 20.
        QCOMPARE(exit->geometry().left() - entry->geometry().right() - 1, 20);
    } else {
        // The same count applied downwards: rows of cards are as far apart as columns.
        QCOMPARE(exit->geometry().top() - entry->geometry().bottom() - 1, 20);
    }
}

APP_TEST_MAIN(TestWorkbenchPage)
#include "test_workbench_page.moc"
