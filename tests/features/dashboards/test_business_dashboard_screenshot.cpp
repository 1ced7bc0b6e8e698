/*
 * Opens the business dashboard in several domains, widths and states, and saves an image of each.
 * The tests check that the page opens, settles and can be saved, but not what the image shows.
 * They share one seed, and a failure is staged by replacing the service's reply before the load
 * that should meet it.
 */
#include "business_dashboard_page_world.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;

namespace {

// Gives both domains fuller figures than a plain check would need, including a negative profit,
// four fee types and an AV amount that is not exact, so these cases appear in the images.
DashboardSeed figures()
{
    DashboardSeed seed;
    seed.factory.summary = dashboardSummary(48, "18650.50");
    seed.factory.summary["totalProfitAmount"] = "-12600.35";
    seed.factory.summary["adminExpenseItems"] =
        ordered_json::array({{{"feeType", "office"}, {"totalAmount", "12860.00"}},
                             {{"feeType", "daily"}, {"totalAmount", "5420.50"}},
                             {{"feeType", "rent"}, {"totalAmount", 36000}},
                             {{"feeType", "travel"}, {"totalAmount", "8735.40"}}});
    seed.av.summary = dashboardSummary(26, "9320.80");
    seed.av.summary["unissuedAmountExact"] = false;
    seed.av.summary.erase("totalUnissuedAmount");
    return seed;
}

bool saveBusinessDashboardScreen(QWidget *widget, const QString &name)
{
    // The short wait lets pending layout and painting finish, since the tests resize the page just
    // before saving.
    QTest::qWait(80);
    // The page's whole window is saved, not the widget alone.
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The business dashboard as users meet it in both domains, for a look before a change lands.
class TestBusinessDashboardScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void factory();
    void av();
    void narrowWithError();
    void statesInPlaceOfTheFigures();
};

void TestBusinessDashboardScreenshot::factory()
{
    BusinessDashboardPageWorld world(ManagementBusinessDomain::factory, figures(),
                                     {"project_payment", "admin_payment", "project_cost_entry"});
    QVERIFY(world.open(1440));
    // The page is made taller after opening so that more of its sections fit into the image.
    world.page->resize(1440, 1500);
    QVERIFY(saveBusinessDashboardScreen(world.page.get(), QStringLiteral("business-dashboard-factory")));
}

void TestBusinessDashboardScreenshot::av()
{
    BusinessDashboardPageWorld world(ManagementBusinessDomain::av, figures(), {"project_cost_entry"});
    QVERIFY(world.open(1280));
    world.page->resize(1280, 1300);
    QVERIFY(saveBusinessDashboardScreen(world.page.get(), QStringLiteral("business-dashboard-av")));
}

void TestBusinessDashboardScreenshot::narrowWithError()
{
    BusinessDashboardPageWorld world(ManagementBusinessDomain::av, figures(), {});
    QVERIFY(world.open(900));
    // The page opened with good figures first, so the failed retry puts an error line above cards
    // that are still there.
    world.world->reply(DashboardTestWorld::avSummary, ordered_json{{"code", 500}, {"msg", "统计服务维护中"}});
    ignoringFailure(world.reader->retry());
    QVERIFY(world.idle());
    world.page->resize(900, 1400);
    QVERIFY(saveBusinessDashboardScreen(world.page.get(), QStringLiteral("business-dashboard-av-error")));
}

// What stands in the figures' place: a first load that failed, and the page without its read right.
void TestBusinessDashboardScreenshot::statesInPlaceOfTheFigures()
{
    {
        BusinessDashboardPageWorld world(ManagementBusinessDomain::av, figures(), {});
        world.world->reply(DashboardTestWorld::avSummary,
                           ordered_json{{"code", 500}, {"msg", "统计服务维护中"}});
        // The failing reply was set before opening, so there are no earlier figures to keep and
        // the error view takes the whole place.
        QVERIFY(world.open(1280));
        world.page->resize(1280, 900);
        QVERIFY(saveBusinessDashboardScreen(world.page.get(), QStringLiteral("business-dashboard-failed")));
    }
    BusinessDashboardPageWorld world(ManagementBusinessDomain::factory, figures(), {});
    // Opened without access, the page shows its refusal text although figures are seeded.
    QVERIFY(world.open(1280, false));
    world.page->resize(1280, 900);
    QVERIFY(saveBusinessDashboardScreen(world.page.get(), QStringLiteral("business-dashboard-no-access")));
}

APP_TEST_MAIN(TestBusinessDashboardScreenshot)
#include "test_business_dashboard_screenshot.moc"
