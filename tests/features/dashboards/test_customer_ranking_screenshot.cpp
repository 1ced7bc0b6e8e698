/*
 * Brings the customer ranking page into a set of typical states and saves a PNG of each. No image
 * is compared here: a test passes once the page has reached its state and the picture is written.
 * Each picture gets its own world, and saveCustomerRankingScreen() is called last, when that state
 * stands.
 */
#include "customer_ranking_page_world.h"

#include "service/fault.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The wait keeps the event loop running, so pending layout and painting can finish before the
// grab. The whole window is saved, and a false result fails the caller's QVERIFY.
bool saveCustomerRankingScreen(QWidget *widget, const QString &name)
{
    QTest::qWait(120);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The customer ranking as users meet it, with a bar and a line chart, for a look before a change lands.
class TestCustomerRankingScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void barChart();
    void lineChartInspected();
    void horizontalBarsNarrow();
    void statesInPlaceOfTheRows();
};

void TestCustomerRankingScreenshot::barChart()
{
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    QVERIFY(world.open(1440, 2000));
    QVERIFY(saveCustomerRankingScreen(world.page.get(), QStringLiteral("customer-ranking-bar")));
}

void TestCustomerRankingScreenshot::lineChartInspected()
{
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve(), ManagementBusinessDomain::av);
    world.saved({{"chart", "line"}, {"metrics", "projectAmount,unissuedAmount,profitAmount"}});
    QVERIFY(world.open(1440, 2000));
    // The selection comes after open(), when the chart has its rows.
    world.page->chart()->select(2, true);
    QVERIFY(saveCustomerRankingScreen(world.page.get(), QStringLiteral("customer-ranking-line")));
}

void TestCustomerRankingScreenshot::horizontalBarsNarrow()
{
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    world.saved({{"chart", "horizontalBar"}, {"top", "5"}});
    QVERIFY(world.open(1000, 2000));
    QVERIFY(saveCustomerRankingScreen(world.page.get(), QStringLiteral("customer-ranking-horizontal")));
}

// What stands in the table's and the chart's place while there are no rows to show, and the page
// without its read right.
void TestCustomerRankingScreenshot::statesInPlaceOfTheRows()
{
    {
        CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
        // The delay is set before the page exists, so that its very first load is held back for
        // 3000 ms.
        world.world->fixture.service.fault("GET", world.path(), Fault::delay(3000));
        // The page is built by hand because open() returns with the rows loaded, too late for this
        // picture.
        world.page =
            std::make_unique<DesktopCustomerRankingPage>(world.controller.get(), world.context.get(), true);
        world.page->resize(1440, 1400);
        world.page->show();
        // The 120 ms pause before the grab fits well within the delay, so the page is still
        // loading when it is saved.
        QVERIFY(waitUntil([&world] { return world.controller->isLoading(); }));
        QVERIFY(saveCustomerRankingScreen(world.page.get(), QStringLiteral("customer-ranking-loading")));
    }
    {
        CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
        QVERIFY(world.open(1440, 1400));
        world.world->reply(world.path(), nlohmann::ordered_json{{"code", 500}, {"msg", "排名服务维护中"}});
        // A changed query empties the rows, so the failure takes their place; a plain reload would
        // keep them and add only an error line.
        world.page->applyQuery(world.controller->query().withAscending(true));
        QVERIFY(world.idle());
        QVERIFY(saveCustomerRankingScreen(world.page.get(), QStringLiteral("customer-ranking-failed")));
    }
    CustomerRankingPageWorld world(CustomerRankingSeeds::twelve());
    QVERIFY(world.open(1440, 900, false));
    QVERIFY(saveCustomerRankingScreen(world.page.get(), QStringLiteral("customer-ranking-unavailable")));
}

APP_TEST_MAIN(TestCustomerRankingScreenshot)
#include "test_customer_ranking_screenshot.moc"
