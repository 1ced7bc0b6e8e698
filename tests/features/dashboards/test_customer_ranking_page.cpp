/*
 * Opens the customer ranking page on seeded data and checks what it shows, which request goes out
 * and what is kept in the page state. Each test builds its own CustomerRankingPageWorld, which
 * ties together the page, its controller, the saved context and a service whose replies can be
 * replaced. Saved filters go in before open(), since the page takes them up as it comes up.
 * Actions that load are followed by idle() or waitUntil() before rows, labels or the request log
 * are read.
 */
#include "core/async/ignoring_failure.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/select/desktop_multi_option_select.h"

#include "customer_ranking_page_world.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using ordered_json = nlohmann::ordered_json;
using M = CustomerRankMetric;

using Filters = QMap<QString, QString>;

namespace {

QString labelText(const CustomerRankingPageWorld &world, const QString &name)
{
    auto *label = world.page->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestCustomerRankingPage final : public QObject
{
    Q_OBJECT

private slots:
    void unavailableWithoutAccess();
    void restoresAnAppliedQuery();
    void restoresTheFocusedControl();
    void invalidSavedPeriodLoadsTheOwnQuery();
    // The _data suffix makes QtTest call this slot first, then run chartChoicesFromTheMap once for
    // each row it adds.
    void chartChoicesFromTheMap_data();
    void chartChoicesFromTheMap();
    void rankingMetricIsHighlightedAndLocked();
    void timeModesAndInterval();
    void tableHeightsAndMedals();
    void failedReloadKeepsRows();
    void topCountCutsTheChart();
    void resetAndAccess();
};

void TestCustomerRankingPage::unavailableWithoutAccess()
{
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    QVERIFY(world.open(1440, 1000, false));
    auto *view = world.page->findChild<DesktopStateView *>(QStringLiteral("customer-ranking-unavailable"));
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->message(), QStringLiteral("当前不可读取客户排名"));
    // The count of zero shows that the page sends no ranking request at all, rather than loading
    // and hiding the result.
    QCOMPARE(world.world->count(world.path()), std::size_t(0));
}

void TestCustomerRankingPage::restoresAnAppliedQuery()
{
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    // "applied" is what makes the saved period, metric and direction count; chart, top and metrics
    // are restored without it. Both a month and a quarter are saved, and the mode decides that the
    // quarter is used. The last two arguments are scroll positions, of which the 300 is checked at
    // the end.
    world.saved({{"applied", "true"},
                 {"mode", "quarter"},
                 {"year", "2026"},
                 {"month", "4"},
                 {"quarter", "2"},
                 {"metric", "receivedAmount"},
                 {"ascending", "true"},
                 {"chart", "horizontalBar"},
                 {"top", "5"},
                 {"metrics", "profitAmount"}},
                120, 300);
    QVERIFY(world.open(1440, 700));
    QCOMPARE(world.controller->query().mode, CustomerRankTimeMode::quarter);
    QCOMPARE(world.controller->query().metric, M::receivedAmount);
    QVERIFY(world.controller->query().ascending);
    // Joining the parameters checks their order along with their values. Quarter 2 of 2026 runs
    // from April to June, so the period ends on the last second of 30 June.
    QCOMPARE(
        world.world->lastQuery(world.path()).join(QLatin1Char('&')),
        QStringLiteral("beginDate=2026-04-01 00:00:00&endDate=2026-06-30 23:59:59&sortField=receivedAmount&"
                       "sortOrder=ascending"));
    QCOMPARE(world.page->chartType(), CustomerRankChartType::horizontalBar);
    // Only profitAmount was saved; the ranking metric receivedAmount is put in front of it. The
    // outer parentheses are needed because braces do not keep the preprocessor from splitting
    // macro arguments at a comma.
    QCOMPARE(world.page->chartMetrics(), (QList<M>{M::receivedAmount, M::profitAmount}));
    QCOMPARE(world.page->topCount(), 5);
    QCOMPARE(labelText(world, QStringLiteral("customer-ranking-interval")),
             QStringLiteral("当前立项时间区间：2026-04-01 00:00:00 至 2026-06-30 23:59:59"));
    // The scroll positions come back once the rows are in.
    auto *scroll = world.page->findChild<QScrollArea *>(QStringLiteral("customer-ranking-workspace-scroll"));
    // A scroll bar clamps its value to its range, so 300 can be reached only once the content is
    // taller than the 700 high window by at least that much. Hence the wait instead of a direct
    // comparison.
    QVERIFY(waitUntil([&] { return scroll->verticalScrollBar()->value() == 300; }));
}

void TestCustomerRankingPage::restoresTheFocusedControl()
{
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    DesktopWorkspaceContextSnapshot::Changes changes;
    // The key is the control's object name without its "customer-ranking-" prefix, here and in the
    // check at the end.
    changes.focusedElementKey = std::optional<QString>(QStringLiteral("direction"));
    world.context->update(world.context->snapshot().copyWith(changes));
    QVERIFY(world.open());
    world.page->activateWindow();
    // A widget reports focus only while its window is active, so the check on the direction
    // control has to come after this.
    QVERIFY(QTest::qWaitForWindowActive(world.page.get()));
    auto *direction = world.page->findChild<QWidget *>(QStringLiteral("customer-ranking-direction"));
    QVERIFY(waitUntil([&] { return direction->hasFocus(); }));
    // Moving the focus is kept under the control's key.
    world.page->findChild<QWidget *>(QStringLiteral("customer-ranking-top"))->setFocus(Qt::TabFocusReason);
    // Nothing waits before this read, so the key has to be stored during the focus change itself.
    QCOMPARE(world.context->snapshot().focusedElementKey(), std::optional<QString>(QStringLiteral("top")));
}

void TestCustomerRankingPage::invalidSavedPeriodLoadsTheOwnQuery()
{
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    // Month 13 does not exist, and that drops the whole saved query, not just the period: the
    // valid profitAmount is given up as well, and the page ranks by projectAmount for the year.
    world.saved({{"applied", "true"}, {"mode", "month"}, {"month", "13"}, {"metric", "profitAmount"}});
    QVERIFY(world.open());
    QCOMPARE(world.controller->query().mode, CustomerRankTimeMode::year);
    QCOMPARE(world.controller->query().metric, M::projectAmount);
    // One request means the broken query was never sent before the page's own one. The empty toast
    // stack means the fallback happens without a message.
    QCOMPARE(world.world->count(world.path()), std::size_t(1));
    QCOMPARE(DesktopToast::stackCount(), 0);
}

void TestCustomerRankingPage::chartChoicesFromTheMap_data()
{
    // The column names and types must match those used by QFETCH and QTEST in the test below.
    QTest::addColumn<Filters>("filters");
    QTest::addColumn<int>("chart");
    QTest::addColumn<int>("top");
    QTest::addColumn<QList<M>>("metrics");

    // No metrics are saved here, so the default three are expected, with the ranking metric
    // projectAmount first.
    QTest::newRow("line of twenty") << Filters{{"chart", "line"}, {"top", "20"}}
                                    << int(CustomerRankChartType::line) << 20
                                    << QList<M>{M::projectAmount, M::profitAmount, M::receivedAmount};
    // 15 is not an accepted count and falls back to 10. The unknown name "sales" is skipped while
    // its valid neighbour profitAmount stays, and projectAmount is added in front as the ranking
    // metric.
    QTest::newRow("unknown top and metric")
        << Filters{{"top", "15"}, {"metrics", "profitAmount,sales"}} << int(CustomerRankChartType::bar) << 10
        << QList<M>{M::projectAmount, M::profitAmount};
    // 0 is a valid count that stands for all customers, so it must not fall back to 10. The
    // capitalised "Bar" ends as bar, which is also what the row above gets with no chart saved.
    QTest::newRow("all customers") << Filters{{"top", "0"}, {"chart", "Bar"}}
                                   << int(CustomerRankChartType::bar) << 0
                                   << QList<M>{M::projectAmount, M::profitAmount, M::receivedAmount};
}

void TestCustomerRankingPage::chartChoicesFromTheMap()
{
    // The Filters alias is needed in this macro: the comma in QMap<QString, QString> would split
    // it into an extra argument.
    QFETCH(Filters, filters);
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    world.saved(filters);
    QVERIFY(world.open());
    QTEST(int(world.page->chartType()), "chart");
    QTEST(world.page->topCount(), "top");
    QTEST(world.page->chartMetrics(), "metrics");
    // Without "applied" the controller's own query is read.
    QCOMPARE(world.controller->query(), DesktopCustomerRankingQuery::current(CustomerRankingPageWorld::now));
    const int top = world.page->topCount();
    // With twelve customers, a top of 20 gives 12 categories, 10 gives 10, and 0 gives all 12.
    QCOMPARE(world.page->chart()->data().categories.size(), top == 0 ? 12 : qMin(top, 12));
}

void TestCustomerRankingPage::rankingMetricIsHighlightedAndLocked()
{
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    QVERIFY(world.open());
    // The ranking metric cannot be deselected: asking for receivedAmount alone still leaves
    // projectAmount in front.
    world.page->setChartMetrics({M::receivedAmount});
    QCOMPARE(world.page->chartMetrics(), (QList<M>{M::projectAmount, M::receivedAmount}));
    world.page->applyQuery(world.controller->query().withMetric(M::profitAmount));
    QVERIFY(world.idle());
    // The new ranking metric moves to the front, and the former one stays as an ordinary choice.
    QCOMPARE(world.page->chartMetrics(), (QList<M>{M::profitAmount, M::projectAmount, M::receivedAmount}));
    // Customers without profit are not ranked for it.
    QCOMPARE(world.controller->rows().size(), 11);
    const QList<DesktopTableColumn> &columns = world.page->table()->columns();
    // Checking the unranked columns too proves that the highlight has left projectAmount, the
    // metric ranked before.
    for (const DesktopTableColumn &column : columns) {
        const bool ranked = column.key == QLatin1String("profitAmount");
        QCOMPARE(column.color.has_value(), ranked);
        QCOMPARE(column.headerGradient.has_value(), ranked);
    }
    auto *select =
        world.page->findChild<DesktopMultiOptionSelect<M> *>(QStringLiteral("customer-ranking-metrics"));
    QVERIFY(select);
    // An empty choice shrinks to the ranking metric alone, and the select control must show the
    // same list as the page.
    world.page->setChartMetrics({});
    QCOMPARE(world.page->chartMetrics(), (QList<M>{M::profitAmount}));
    QCOMPARE(select->selected(), (QList<M>{M::profitAmount}));
    // The page state holds the choices and the query.
    const auto filters = world.context->snapshot().filters();
    QCOMPARE(filters.value("applied"), QStringLiteral("true"));
    QCOMPARE(filters.value("metric"), QStringLiteral("profitAmount"));
    QCOMPARE(filters.value("metrics"), QStringLiteral("profitAmount"));
    // Chart type and top count were never touched in this test, so the kept state includes
    // defaults as well as changed choices.
    QCOMPARE(filters.value("chart"), QStringLiteral("bar"));
    QCOMPARE(filters.value("top"), QStringLiteral("10"));
}

void TestCustomerRankingPage::timeModesAndInterval()
{
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    QVERIFY(world.open());
    world.page->changeTime(DesktopTimeScope(DesktopTimeScope::modeQuarter, CustomerRankingPageWorld::now));
    QVERIFY(world.idle());
    // Another mode starts at the first quarter of this year, whatever today's date.
    QCOMPARE(world.controller->query().quarter, 1);
    QCOMPARE(labelText(world, QStringLiteral("customer-ranking-interval")),
             QStringLiteral("当前立项时间区间：2026-01-01 00:00:00 至 2026-03-31 23:59:59"));
    world.page->changeTime(DesktopTimeScope(DesktopTimeScope::modeAll));
    QVERIFY(world.idle());
    QCOMPARE(labelText(world, QStringLiteral("customer-ranking-interval")),
             QStringLiteral("当前立项时间区间：全部时间"));
    // Custom mode is first entered without dates and has to settle that way; the range follows in
    // a second call within the same mode.
    world.page->changeTime(DesktopTimeScope(DesktopTimeScope::modeCustom));
    QVERIFY(world.idle());
    world.page->changeTime(DesktopTimeScope(DesktopTimeScope::modeCustom, std::nullopt,
                                            DesktopDateRange{QDate(2026, 2, 1), QDate(2026, 3, 15)}));
    QVERIFY(world.idle());
    // Only the first two parameters are compared, leaving out the sort. The end date is sent as
    // 23:59:59, so 15 March itself is included.
    QCOMPARE(world.world->lastQuery(world.path()).mid(0, 2).join(QLatin1Char('&')),
             QStringLiteral("beginDate=2026-02-01 00:00:00&endDate=2026-03-15 23:59:59"));
    // The service left out customers established outside the period.
    QCOMPARE(world.controller->rows().size(), 4);
}

void TestCustomerRankingPage::tableHeightsAndMedals()
{
    // An empty table gets a fixed 240. Otherwise it is 49 plus 57 per row, capped at eight rows: 3
    // rows give 49 + 171 = 220, and 20 rows give 49 + 456 = 505.
    QCOMPARE(DesktopCustomerRankingPage::tableAreaHeight(0), 240);
    QCOMPARE(DesktopCustomerRankingPage::tableAreaHeight(3), 220);
    QCOMPARE(DesktopCustomerRankingPage::tableAreaHeight(20), 505);
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    QVERIFY(world.open());
    DesktopDataTable *table = world.page->table();
    QCOMPARE(table->rows().size(), 12);
    // Row ids count from zero while the displayed rank counts from one, so "rank-0" carries the
    // tooltip for first place.
    QCOMPARE(table->rows().at(0).id, QStringLiteral("rank-0"));
    QCOMPARE(table->rows().at(2).cells.at(4), QStringLiteral("待分摊"));
    const DesktopTableColumn &rank = table->columns().at(0);
    QCOMPARE(rank.cellBuilder(table->rows().at(0), 0)->toolTip, QStringLiteral("第1名"));
    // Index 3 is fourth place, which gets a plain text cell instead of a medal.
    QCOMPARE(rank.cellBuilder(table->rows().at(3), 0)->kind, DesktopTableCell::Kind::Text);
    // Twelve rows exceed the cap, so the area is as high as for eight.
    QCOMPARE(world.page->findChild<QWidget *>(QStringLiteral("customer-ranking-table-area"))->height(),
             49 + 57 * 8);
}

void TestCustomerRankingPage::failedReloadKeepsRows()
{
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    QVERIFY(world.open());
    // The failure is in the reply's body, not in the HTTP status, which is why the expected text
    // below has a null statusCode next to code 500.
    world.world->reply(world.path(), ordered_json{{"code", 500}, {"msg", "排名服务维护中"}});
    // This load is meant to fail; what matters is how the page shows it. The query is unchanged,
    // so the old rows still answer it and stay beside the error line.
    ignoringFailure(world.controller->load());
    QVERIFY(world.idle());
    auto *line = world.page->findChild<QWidget *>(QStringLiteral("customer-ranking-error-line"));
    QVERIFY(line->isVisible());
    QCOMPARE(labelText(world, QStringLiteral("customer-ranking-error-text")),
             QStringLiteral("刷新失败：ApiException: 排名服务维护中 (statusCode: null, code: 500)"));
    QCOMPARE(world.page->table()->rows().size(), 12);
    // A query of its own empties the rows first: the error view instead of the table.
    world.page->applyQuery(world.controller->query().withAscending(true));
    QVERIFY(world.idle());
    // The error line belongs to kept rows, so it goes away once the rows are emptied.
    QVERIFY(!line->isVisible());
    auto *state = world.page->findChild<DesktopStateView *>();
    QVERIFY(state);
}

void TestCustomerRankingPage::topCountCutsTheChart()
{
    DashboardSeed seed;
    // Falling amounts of 3, 2 and 1 fix the order, so A is certain to be first in the description
    // below.
    seed.factory.customers = {customerRankRow("A", {"3"}), customerRankRow("B", {"2"}),
                              customerRankRow("C", {"1"})};
    CustomerRankingPageWorld world(seed);
    QVERIFY(world.open());
    world.page->setTopCount(5);
    // A top count above the number of rows adds no empty categories. No wait is needed, as the
    // chart is cut from rows already loaded.
    QCOMPARE(world.page->chart()->data().categories.size(), 3);
    // The description has rank and name, then one line for each chart metric in chart order.
    // Amounts not given in the seed appear as 0.00.
    QCOMPARE(world.page->chart()->data().descriptions.at(0),
             QStringLiteral("第1名 A\n项目金额：3.00\n利润：0.00\n已回款金额：0.00"));
    world.page->setTopCount(0);
    QCOMPARE(world.page->chart()->data().categories.size(), 3);
    // No rows: the chart's empty view.
    world.world->routes->change([](DashboardSeed &next) { next.factory.customers.clear(); });
    world.page->applyQuery(world.controller->query().withAscending(true));
    QVERIFY(world.idle());
    QCOMPARE(world.page->chart()->data().emptyText, QStringLiteral("当前条件下暂无图表数据"));
    QVERIFY(world.page->chart()->hitAreas().isEmpty());
}

void TestCustomerRankingPage::resetAndAccess()
{
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    QVERIFY(world.open());
    world.page->setChartType(CustomerRankChartType::line);
    world.page->setTopCount(20);
    // The query is moved away from its default in both metric and period, so that resetView() has
    // something to undo besides the chart choices.
    world.page->applyQuery(
        world.controller->query().withMetric(M::issuedAmount).withMode(CustomerRankTimeMode::all));
    QVERIFY(world.idle());
    world.page->resetView();
    QVERIFY(world.idle());
    QCOMPARE(world.page->chartType(), CustomerRankChartType::bar);
    QCOMPARE(world.page->topCount(), 10);
    // The expected query is built from the world's own time, not from the date of the test run.
    QCOMPARE(world.controller->query(), DesktopCustomerRankingQuery::current(CustomerRankingPageWorld::now));

    world.page->setCanAccess(false);
    // Losing access also drops the rows already loaded, besides showing the unavailable view.
    QVERIFY(waitUntil([&] { return world.controller->rows().isEmpty(); }));
    QVERIFY(world.page->findChild<QWidget *>(QStringLiteral("customer-ranking-unavailable"))->isVisible());
    // Counted while access is withdrawn. Changing the chart type must add no request, and
    // regaining access must load exactly once, which gives before + 1.
    const std::size_t before = world.world->count(world.path());
    world.page->setChartType(CustomerRankChartType::line);
    world.page->setCanAccess(true);
    QVERIFY(waitUntil([&] { return world.controller->rows().size() == 12; }));
    QCOMPARE(world.world->count(world.path()), before + 1);
}

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it.
APP_TEST_MAIN(TestCustomerRankingPage)
#include "test_customer_ranking_page.moc"
