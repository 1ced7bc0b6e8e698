/*
 * Opens the workbench over a seeded January 2026 and saves two pictures of its window: the bare
 * month, and the month with the dialog of one day open over it. Each test builds its own world
 * with a fixed clock, waits for the page to load, brings it to its final size and only then saves.
 * The checks here cover loading and saving; none of them compares the picture with an expected
 * one.
 */
#include "features/dashboards/pages/desktop_workbench_month_grid.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "workbench_page_world.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveWorkbenchScreen(QWidget *widget, const QString &name)
{
    // Keeps the event loop running for 80 ms, so that layout and paint events left by the last
    // resize or by a dialog are handled before the picture is taken.
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

// A month of January 2026 with entries, exits and to-dos on several days.
CalendarSeed busyJanuary()
{
    using Json = nlohmann::ordered_json;
    // The base seed fills the 5th, 6th and 20th and 31 December. The dates and ids added below (21
    // to 27, t9 to t11) repeat none of its own, so no base day is replaced.
    CalendarSeed seed = WorkbenchSeeds::january();
    auto &days = seed.factory.days;
    days["2026-01-09"] = calendarDay(
        "2026-01-09",
        Json::array(
            {calendarProject("21", "P-021", "高新区数据中心机电安装", "云启科技", "processing", "2026-01-09"),
             calendarProject("22", "P-022", "南湖公园景观提升", "园林局", "processing", "2026-01-09"),
             calendarProject("23", "P-023", "港区冷链仓库", "港务集团", "processing", "2026-01-09")}),
        Json::array(), Json::array({calendarTodo("t9", "整理竣工资料", "", "done")}));
    days["2026-01-15"] = calendarDay("2026-01-15", Json::array(),
                                     Json::array({calendarProject("24", "P-024", "老城区管网改造", "市政公司",
                                                                  "closed", "2025-09-01", "2026-01-15"),
                                                  calendarProject("25", "P-025", "体育馆照明", "体育中心",
                                                                  "settled", "2025-10-12", "2026-01-15")}),
                                     Json::array());
    days["2026-01-28"] =
        calendarDay("2026-01-28",
                    Json::array({calendarProject("26", "P-026", "机场航站楼幕墙", "机场集团", "processing",
                                                 "2026-01-28")}),
                    Json::array({calendarProject("27", "P-027", "会展中心二层装修", "会展公司", "settled",
                                                 "2025-12-01", "2026-01-28")}),
                    Json::array({calendarTodo("t10", "年终结算对账", "与财务核对所有未结算项目"),
                                 calendarTodo("t11", "安排春节值班")}));
    return seed;
}

} // namespace

// The workbench as users meet it, for a look before a change lands.
class TestWorkbenchScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void month();
    void dayDialog();
};

void TestWorkbenchScreenshot::month()
{
    WorkbenchPageWorld world(QDateTime(QDate(2026, 1, 14), QTime(9, 0)), busyJanuary());
    QVERIFY(world.open(1360, world.inputs(true, 12)));
    // Has to follow open(), which sets a height of 1000 itself.
    world.page->resize(1360, 1040);
    QVERIFY(saveWorkbenchScreen(world.page.get(), QStringLiteral("workbench")));
}

void TestWorkbenchScreenshot::dayDialog()
{
    WorkbenchPageWorld world(QDateTime(QDate(2026, 1, 14), QTime(9, 0)), busyJanuary());
    QVERIFY(world.open(1360, world.inputs(true, 12)));
    world.page->resize(1360, 900);
    // The 5th comes from the base seed and fills every part of the dialog: two entries, one exit
    // and two to-dos.
    world.page->openDay(QDate(2026, 1, 5));
    // A round in which no dialog exists yet counts as not ready; waiting for Content keeps a
    // dialog that is still loading out of the picture.
    QVERIFY(waitUntil([&] {
        return world.page->dayDialog() &&
               world.page->dayDialog()->state() == DesktopDetailDialogState::Content;
    }));
    QVERIFY(saveWorkbenchScreen(world.page.get(), QStringLiteral("workbench-day-dialog")));
}

APP_TEST_MAIN(TestWorkbenchScreenshot)
#include "test_workbench_screenshot.moc"
