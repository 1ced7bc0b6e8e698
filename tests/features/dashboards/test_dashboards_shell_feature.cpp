/*
 * Builds a main shell for the factory or the av domain and checks that it hands out dashboard
 * controllers of that domain and opens the two pages under the domain's own codes. The fixture
 * passes a wildcard permission and a list of menu codes to FeatureShell, then looks the feature up
 * by type in the shell's state. The desktop features are registered once in initTestCase, before a
 * shell is built. The last test needs no shell and asks the static destination table directly.
 */
#include "features/dashboards/av_business_dashboard_controller.h"
#include "features/dashboards/desktop_business_dashboard_controller.h"
#include "features/dashboards/desktop_customer_ranking_controller.h"
#include "features/dashboards/pages/desktop_business_dashboard_page.h"
#include "features/dashboards/pages/desktop_customer_ranking_page.h"
#include "features/dashboards/shell/desktop_dashboards_shell_feature.h"
#include "features/desktop_features.h"
#include "shell/main/desktop_destination_pages.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Codes of the av domain carry a prefix: code(true, "customer_ranking") gives av_customer_ranking,
// code(false, "customer_ranking") gives customer_ranking.
QString code(bool av, const char *name)
{
    return (av ? QStringLiteral("av_") : QString()) + QLatin1String(name);
}

struct DashboardShell : FeatureShell
{
    // Both domains get the same wildcard permission, so the tests differ in the domain and the
    // menu codes they pass.
    explicit DashboardShell(bool av, QStringList menu)
        : FeatureShell(av, {QStringLiteral("*:*:*")}, menu)
    {}

    DesktopDashboardsShellFeature *feature() const
    {
        return w.state()->feature<DesktopDashboardsShellFeature>();
    }
};

} // namespace

// The business dashboard and customer ranking destinations in a main screen of either domain.
class TestDashboardsShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readersOfTheDomain_data();
    void readersOfTheDomain();
    void destinationsShowTheirPages_data();
    void destinationsShowTheirPages();
    void otherDomainShowsTheFallback();
};

void TestDashboardsShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDashboardsShellFeature::readersOfTheDomain_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDashboardsShellFeature::readersOfTheDomain()
{
    QFETCH(bool, av);
    DashboardShell s(av, {code(av, "business_dashboard"), code(av, "customer_ranking")});
    DesktopDashboardsShellFeature *feature = s.feature();
    // QVERIFY returns from the test on a null feature, so the calls below need no check of their
    // own.
    QVERIFY(feature);
    QCOMPARE(feature->businessDashboard()->isAv(), av);
    // Comparing the cast's result with av tests both directions: the av shell must hold the av
    // subclass and the factory shell must not.
    QCOMPARE(qobject_cast<AvBusinessDashboardController *>(feature->businessDashboard()) != nullptr, av);
    QVERIFY(feature->customerRanking());
    QVERIFY(feature->customerRankingContext());
    QVERIFY(feature->canEnterBusinessDashboard());
    QVERIFY(feature->canEnterCustomerRanking());
}

void TestDashboardsShellFeature::destinationsShowTheirPages_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDashboardsShellFeature::destinationsShowTheirPages()
{
    QFETCH(bool, av);
    const QString dashboard = code(av, "business_dashboard");
    const QString ranking = code(av, "customer_ranking");
    DashboardShell s(av, {dashboard, ranking});
    s.openTab(dashboard);
    auto *dashboardPage = s.pageAt<DesktopBusinessDashboardPage>(dashboard);
    QVERIFY(dashboardPage);
    QVERIFY(dashboardPage->canAccess());
    s.openTab(ranking);
    auto *rankingPage = s.pageAt<DesktopCustomerRankingPage>(ranking);
    QVERIFY(rankingPage);
    QVERIFY(rankingPage->canAccess());
    QVERIFY(!DesktopDestinationPages::isUnpadded(DesktopDestination::businessDashboard));
    QVERIFY(!DesktopDestinationPages::isUnpadded(DesktopDestination::customerRanking));
}

void TestDashboardsShellFeature::otherDomainShowsTheFallback()
{
    // Plays a user whose enterable features are those of the av domain.
    const auto avEnterable = [](const QString &feature) { return feature.startsWith(QStringLiteral("av_")); };
    for (DesktopDestination destination :
         {DesktopDestination::businessDashboard, DesktopDestination::customerRanking}) {
        // In a factory shell the plain code is refused while its av_ counterpart can be entered,
        // which counts as a mismatch. In an av shell the same user is at home.
        QVERIFY(DesktopDestinationPages::isDomainMismatch(destination, false, avEnterable));
        QVERIFY(!DesktopDestinationPages::isDomainMismatch(destination, true, avEnterable));
        // Someone who can enter neither domain's code has no mismatch either.
        QVERIFY(!DesktopDestinationPages::isDomainMismatch(destination, false,
                                                           [](const QString &) { return false; }));
        // The destination keeps a page factory even where its domain does not match.
        QVERIFY(DesktopDestinationPages::find(destination)->create);
    }
}

APP_TEST_MAIN(TestDashboardsShellFeature)
#include "test_dashboards_shell_feature.moc"
