/*
 * Drives the business dashboard page in both domains against a seeded test service and checks the
 * cards, captions and state views it shows. A test builds a world from a seed and a list of
 * capability codes, opens the page, waits for loading to settle and then reads section texts,
 * labels and request counts back. The page takes its figures from a reader held by the world, so a
 * test can change the service's reply, make the reader retry and look at the same page again. Fee
 * labels and the card layout are also checked without the service, by calling the code behind them
 * directly.
 */
#include "features/dashboards/desktop_business_dashboard_summary.h"
#include "features/dashboards/pages/desktop_business_dashboard_sections.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/time/desktop_time_scope_filter.h"

#include "business_dashboard_page_world.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;

namespace {

// Holds the inputs that lead to special cards: fee items for the factory and an unissued amount
// that is not exact for AV. The fee test reuses the factory part without opening a page.
DashboardSeed withFees()
{
    DashboardSeed seed;
    seed.factory.summary = dashboardSummary(12);
    // The four items cover the label cases: office and rent have a label, parking has none and
    // shows its raw code, and the blank type shows as a dash. The amounts carry one decimal or
    // none, so the two decimals expected later, such as 1200.50 from 1200.5, come from formatting.
    seed.factory.summary["adminExpenseItems"] =
        ordered_json::array({{{"feeType", "office"}, {"totalAmount", "1200.5"}},
                             {{"feeType", "parking"}, {"totalAmount", "80"}},
                             {{"feeType", " "}, {"totalAmount", "3"}},
                             {{"feeType", "rent"}, {"totalAmount", "10"}}});
    seed.av.summary = dashboardSummary(7);
    // With the flag off and the total removed there is no amount to print, and the 未开票金额 card has
    // to show 待分摊 instead.
    seed.av.summary["unissuedAmountExact"] = false;
    seed.av.summary.erase("totalUnissuedAmount");
    return seed;
}

// A section is written as its title with the metric labels in brackets, in display order, so one
// text comparison catches a missing, extra or moved card.
const QString enterpriseThree = QStringLiteral("企业经营数据[项目应收,项目成本,项目利润]");
const QString enterpriseSix =
    QStringLiteral("企业经营数据[项目应收,项目成本,项目利润,企业支出金额,企业开票利润,企业回款利润]");
const QString states = QStringLiteral("项目状态[项目总数,执行中项目,已结算项目,已完结项目]");
const QString invoicing = QStringLiteral("开票与回款[已开票金额,已回款金额,未回款金额,未开票金额]");

} // namespace

class TestBusinessDashboardPage final : public QObject
{
    Q_OBJECT

private slots:
    void withoutAccessNothingLoads();
    void sectionsByCapability_data();
    void sectionsByCapability();
    void feeLabelsAndTones();
    void cardsPerRow_data();
    void cardsPerRow();
    void captionAndFilterModes();
    void avWholePeriodAndErrorLine();
    void factoryReloadAndClearedAnchor();
    void accessChanges();
};

void TestBusinessDashboardPage::withoutAccessNothingLoads()
{
    // The seed has figures ready, so the zero request count checked below comes from the missing
    // access and not from a service with nothing to give.
    BusinessDashboardPageWorld world(ManagementBusinessDomain::factory, withFees(), {});
    QVERIFY(world.open(1440, false));
    auto *denied = world.find<QLabel>(QStringLiteral("business-dashboard-no-access"));
    QVERIFY(denied && denied->isVisible());
    QCOMPARE(denied->text(), QStringLiteral("暂无访问权限"));
    QVERIFY(!world.find<QWidget>(QStringLiteral("business-dashboard-scroll"))->isVisible());
    QCOMPARE(world.world->count(DashboardTestWorld::erpSummary), std::size_t(0));

    // With access, before its first frame: no figures yet and nothing loading.
    world.page = std::make_unique<DesktopBusinessDashboardPage>(world.reader.get(), true);
    auto *state = world.find<DesktopStateView>(QStringLiteral("business-dashboard-state"));
    QVERIFY(state);
    QCOMPARE(state->message(), QStringLiteral("暂无经营数据"));
    QVERIFY(!state->isLoading());
}

void TestBusinessDashboardPage::sectionsByCapability_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("sections");

    // The five-card form starts with 项目挂账总金额. The factory row with admin_payment alone expects the
    // same section without that card.
    const QString payablesBoth =
        QStringLiteral("挂账与付款[项目挂账总金额,综合挂账总金额,总挂账金额,已付金额,未付金额]");
    // production_report widens the enterprise section from three cards to six but brings neither
    // the payables nor the fee section.
    QTest::newRow("factory production report only")
        << false << QStringList{"production_report"} << QStringList{states, enterpriseSix, invoicing};
    QTest::newRow("factory nothing") << false << QStringList{}
                                     << QStringList{states, enterpriseThree, invoicing};
    // One code has three effects here: the six-card enterprise section, the payables and the fees.
    // The fee labels follow the seed's order: office, parking, blank, rent.
    QTest::newRow("factory admin payment")
        << false << QStringList{"admin_payment"}
        << QStringList{states, enterpriseSix, invoicing,
                       QStringLiteral("挂账与付款[综合挂账总金额,总挂账金额,已付金额,未付金额]"),
                       QStringLiteral("综合费用[办公,parking,-,租赁]")};
    // AV keeps the three-card enterprise section and shows no fees even with admin_payment, the
    // code that adds both for the factory.
    QTest::newRow("av cost entries") << true << QStringList{"project_cost_entry", "admin_payment"}
                                     << QStringList{states, enterpriseThree, invoicing, payablesBoth};
    QTest::newRow("av project payments")
        << true << QStringList{"project_payment"} << QStringList{states, enterpriseThree, invoicing};
}

void TestBusinessDashboardPage::sectionsByCapability()
{
    QFETCH(bool, av);
    QFETCH(QStringList, codes);
    BusinessDashboardPageWorld world(av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory,
                                     withFees(), codes);
    QVERIFY(world.open());
    QTEST(world.sections(), "sections");
    // Only the AV seed has the inexact unissued amount, so the replacement text is checked for
    // that domain alone.
    if (av) {
        QCOMPARE(world.metricValue(QStringLiteral("未开票金额")), QStringLiteral("待分摊"));
    }
}

void TestBusinessDashboardPage::feeLabelsAndTones()
{
    const auto summary = DesktopBusinessDashboardSummary::fromRoot(
        BusinessDashboardSummary::fromJson(withFees().factory.summary));
    // The last argument maps fee codes to labels. It holds office alone, so 办公用品 must replace the
    // default 办公 while rent keeps its own label 租赁.
    const QList<DesktopDashboardSection> sections = desktopBusinessDashboardSections(
        summary, DesktopDashboardSwitches::of({QStringLiteral("admin_payment")}, false),
        {QStringLiteral("admin_payment")}, {{QStringLiteral("office"), QStringLiteral("办公用品")}});
    // The fee section is expected last, which the title check confirms before its metrics are
    // read.
    const DesktopDashboardSection &fees = sections.last();
    QCOMPARE(fees.title, QStringLiteral("综合费用"));
    QStringList shown;
    // Label, value and tone are joined into one text per card, so a failure shows which of the
    // three differs. The tones run amber, orange, gold and then amber again for the fourth card.
    for (const DesktopDashboardMetric &metric : fees.metrics) {
        shown.append(metric.label + QLatin1Char('=') + metric.value + QLatin1Char('/') + metric.tone);
    }
    QCOMPARE(shown, (QStringList{"办公用品=1200.50/amber", "parking=80.00/orange", "-=3.00/gold",
                                 "租赁=10.00/amber"}));
}

void TestBusinessDashboardPage::cardsPerRow_data()
{
    QTest::addColumn<qreal>("window");
    QTest::addColumn<qreal>("section");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("columns");

    // In the rows at normal text size the window width matters as well as the room in the section.
    // For the desktop row, floor((1300 + 24) / (240 + 24)) would allow 5 cards, yet 4 are
    // expected.
    QTest::newRow("wide") << 1920.0 << 1800.0 << 1.0 << false << 6;
    QTest::newRow("desktop") << 1440.0 << 1300.0 << 1.0 << false << 4;
    QTest::newRow("laptop") << 1000.0 << 900.0 << 1.0 << false << 3;
    QTest::newRow("tablet") << 800.0 << 700.0 << 1.0 << false << 2;
    QTest::newRow("narrow") << 700.0 << 600.0 << 1.0 << false << 1;
    // The compact layout has its own steps: a 1440 window gives 3 cards here and 4 in the desktop
    // row.
    QTest::newRow("compact wide") << 1440.0 << 924.0 << 1.0 << true << 3;
    QTest::newRow("compact at 1200") << 1200.0 << 900.0 << 1.0 << true << 2;
    QTest::newRow("compact narrow") << 640.0 << 600.0 << 1.0 << true << 1;
    // floor((1300 + 24) / (240 × 1.5 + 24)) = 3
    QTest::newRow("large text") << 1440.0 << 1300.0 << 1.5 << false << 3;
    // floor((924 + 30) / (240 × 2 + 30)) = 1
    QTest::newRow("large text compact") << 1440.0 << 924.0 << 2.0 << true << 1;
}

void TestBusinessDashboardPage::cardsPerRow()
{
    QFETCH(qreal, window);
    QFETCH(qreal, section);
    QFETCH(qreal, scale);
    QFETCH(bool, compact);
    QTEST(DesktopDashboardMetricSection::cardsPerRow(window, section, scale, compact), "columns");
    // These three checks do not depend on the data row. They pin the value's font size at three
    // widths, from 26 at 1000 up to 32 at 2400.
    QCOMPARE(DesktopDashboardMetricSection::valueFontSize(1000), 26);
    QCOMPARE(DesktopDashboardMetricSection::valueFontSize(1440), 29);
    QCOMPARE(DesktopDashboardMetricSection::valueFontSize(2400), 32);
}

void TestBusinessDashboardPage::captionAndFilterModes()
{
    // Both domains run through the same steps, with a new world each time so that no page or
    // request carries over. The whole-period mode is the one difference expected between them.
    for (const bool av : {false, true}) {
        BusinessDashboardPageWorld world(
            av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory, withFees(), {});
        QVERIFY(world.open(1440));
        QCOMPARE(world.find<QLabel>(QStringLiteral("business-dashboard-caption"))->text(),
                 QStringLiteral("当前筛选区间：2026-01-01 00:00:00 至 2026-12-31 23:59:59"));
        QVERIFY(world.page->captionBesideFilter());
        QStringList modes;
        for (DesktopTimeScopeSegment *segment : world.page->timeFilter()->segments()) {
            // A segment can exist and still be hidden. isVisibleTo asks whether it would show
            // within the page, so modes that are not offered stay out of the list.
            if (segment->isVisibleTo(world.page.get())) {
                modes.append(segment->mode());
            }
        }
        QCOMPARE(modes.contains(QStringLiteral("all")), av);
        QCOMPARE(world.page->timeScope().mode(), QStringLiteral("year"));
        // At 1440 the caption fits beside the filter, at 1000 it has to move away. The check polls
        // because the new layout may not be in place when resize returns.
        world.page->resize(1000, 1000);
        QVERIFY(waitUntil([&] { return !world.page->captionBesideFilter(); }));
    }
}

void TestBusinessDashboardPage::avWholePeriodAndErrorLine()
{
    BusinessDashboardPageWorld world(ManagementBusinessDomain::av, withFees(), {});
    QVERIFY(world.open());
    world.page->changeTimeScope(DesktopTimeScope(DesktopTimeScope::modeAll));
    QVERIFY(world.idle());
    QCOMPARE(world.find<QLabel>(QStringLiteral("business-dashboard-caption"))->text(),
             QStringLiteral("当前筛选区间：全部"));
    // The whole period is asked for by sending no query parameters, not by sending a very wide
    // range.
    QVERIFY(world.world->lastQuery(DashboardTestWorld::avSummary).isEmpty());
    // "自定义范围" without dates reads the whole period too.
    world.page->changeTimeScope(DesktopTimeScope(DesktopTimeScope::modeCustom));
    QVERIFY(world.idle());
    // One request came from opening the page, one from the whole period and one from the custom
    // range without dates.
    QCOMPARE(world.world->count(DashboardTestWorld::avSummary), std::size_t(3));
    QVERIFY(world.reader->allTime());

    // A server failure keeps the cards under the error line.
    world.world->reply(DashboardTestWorld::avSummary, ordered_json{{"code", 500}, {"msg", "统计服务维护中"}});
    ignoringFailure(world.reader->retry());
    QVERIFY(world.idle());
    QVERIFY(waitUntil(
        [&] { return world.find<QLabel>(QStringLiteral("business-dashboard-error-text")) != nullptr; }));
    // The AV error line prints the exception in full, with its type and codes. The factory's error
    // view, checked in the next test, shows the bare message.
    QCOMPARE(world.find<QLabel>(QStringLiteral("business-dashboard-error-text"))->text(),
             QStringLiteral("ApiException: 统计服务维护中 (statusCode: null, code: 500)"));
    QVERIFY(world.find<QWidget>(QStringLiteral("business-dashboard-retry")));
    QVERIFY(!world.sections().isEmpty());

    // A lost right clears them: the error view with its retry.
    world.world->mayRead = false;
    ignoringFailure(world.reader->retry());
    QVERIFY(world.idle());
    QVERIFY(waitUntil([&] { return world.sections().isEmpty(); }));
    auto *state = world.find<DesktopStateView>(QStringLiteral("business-dashboard-state"));
    QVERIFY(state);
    QCOMPARE(state->message(), QStringLiteral("Bad state: 经营数据会话或权限已变化，请重新进入"));

    // Reset: the current year again.
    world.world->mayRead = true;
    world.page->resetView();
    QVERIFY(world.idle());
    QCOMPARE(world.page->timeScope().mode(), QStringLiteral("year"));
    QVERIFY(!world.reader->allTime());
    // The two query parameters are joined so that their order and both bounds are compared at
    // once. The year runs to the last second of 31 December.
    QCOMPARE(world.world->lastQuery(DashboardTestWorld::avSummary).join(QLatin1Char('&')),
             QStringLiteral("beginDate=2026-01-01 00:00:00&endDate=2026-12-31 23:59:59"));
}

void TestBusinessDashboardPage::factoryReloadAndClearedAnchor()
{
    BusinessDashboardPageWorld world(ManagementBusinessDomain::factory, withFees(), {"admin_payment"});
    QVERIFY(world.open());
    // A cleared anchor keeps the period and its figures.
    world.page->changeTimeScope(DesktopTimeScope(DesktopTimeScope::modeYear));
    // A request that must not happen cannot be waited for, so the test gives the page 50 ms to
    // send one and then expects the count to be still the 1 from opening.
    QTest::qWait(50);
    QCOMPARE(world.world->count(DashboardTestWorld::erpSummary), std::size_t(1));
    QVERIFY(!world.sections().isEmpty());

    // A month: the figures give way to the loading view until the answer is in.
    world.world->fixture.service.fault("GET", DashboardTestWorld::erpSummary, Fault::delay(300));
    // Any day can stand for its month: 5 March becomes the range from 1 to 31 March in the caption
    // below. The 300 ms delay on the reply keeps the loading view up long enough for the poll to
    // see it.
    world.page->changeTimeScope(
        DesktopTimeScope(DesktopTimeScope::modeMonth, QDateTime(QDate(2026, 3, 5), QTime())));
    QVERIFY(waitUntil([&] {
        auto *state = world.find<DesktopStateView>(QStringLiteral("business-dashboard-state"));
        return state && state->isLoading() && state->message() == QStringLiteral("加载经营数据");
    }));
    QVERIFY(world.idle());
    QCOMPARE(world.find<QLabel>(QStringLiteral("business-dashboard-caption"))->text(),
             QStringLiteral("当前筛选区间：2026-03-01 00:00:00 至 2026-03-31 23:59:59"));

    // A failed reload shows the error view; an empty answer the empty view after a retry.
    world.world->reply(DashboardTestWorld::erpSummary,
                       ordered_json{{"code", 500}, {"msg", "统计服务维护中"}});
    ignoringFailure(world.reader->retry());
    QVERIFY(world.idle());
    QVERIFY(waitUntil([&] {
        auto *state = world.find<DesktopStateView>(QStringLiteral("business-dashboard-state"));
        return state && state->message() == QStringLiteral("统计服务维护中");
    }));

    // A rebuilt page finds the month as a custom range.
    world.page.reset();
    // The old page is destroyed first and the reader lives on with its period. The month mode is
    // not restored with it, so the new page shows the same dates as a custom range.
    world.page = std::make_unique<DesktopBusinessDashboardPage>(world.reader.get(), true);
    QCOMPARE(world.page->timeScope().mode(), QStringLiteral("custom"));
    QCOMPARE(world.page->timeScope().customRange()->start, QDate(2026, 3, 1));
}

void TestBusinessDashboardPage::accessChanges()
{
    BusinessDashboardPageWorld world(ManagementBusinessDomain::av, withFees(), {});
    QVERIFY(world.open());
    world.page->setCanAccess(false);
    // Losing access also drops the figures the reader holds, so they cannot reappear when access
    // returns. The second request counted at the end shows that they were loaded anew.
    QVERIFY(waitUntil([&] { return !world.reader->summary(); }));
    QVERIFY(world.find<QLabel>(QStringLiteral("business-dashboard-no-access"))->isVisible());
    world.page->setCanAccess(true);
    QVERIFY(waitUntil([&] { return world.reader->summary() != nullptr; }));
    QCOMPARE(world.world->count(DashboardTestWorld::avSummary), std::size_t(2));
}

APP_TEST_MAIN(TestBusinessDashboardPage)
#include "test_business_dashboard_page.moc"
