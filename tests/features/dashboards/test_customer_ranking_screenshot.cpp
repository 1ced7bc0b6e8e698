#include "customer_ranking_page_world.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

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

APP_TEST_MAIN(TestCustomerRankingScreenshot)
#include "test_customer_ranking_screenshot.moc"
