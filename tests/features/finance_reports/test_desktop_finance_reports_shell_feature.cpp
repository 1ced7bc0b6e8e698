#include "features/desktop_features.h"
#include "features/expenses/shell/desktop_expenses_shell_feature.h"
#include "features/finance_reports/desktop_financial_performance_controller.h"
#include "features/finance_reports/desktop_financial_wage_controller.h"
#include "features/finance_reports/desktop_personal_performance_controller.h"
#include "features/finance_reports/pages/desktop_financial_detail_pages.h"
#include "features/finance_reports/pages/desktop_personal_performance_page.h"
#include "features/finance_reports/shell/desktop_finance_reports_shell_feature.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_feature.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// The finance reports in a main screen of either domain: made after the features whose av adapters
// they read through, released before them, and ended with the shell.
class TestDesktopFinanceReportsShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void madeAfterTheAdaptersItReads();
    void madeInEachDomain_data();
    void madeInEachDomain();
    void detailPagesInEachDomain_data();
    void detailPagesInEachDomain();
    void personalPerformanceBuildsItsPage_data();
    void personalPerformanceBuildsItsPage();
};

void TestDesktopFinanceReportsShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopFinanceReportsShellFeature::madeAfterTheAdaptersItReads()
{
    QHash<QString, DesktopShellFeatureModule> modules;
    for (const DesktopShellFeatureModule &module : DesktopShellFeatureModules::inCreationOrder()) {
        modules.insert(module.name, module);
    }
    QVERIFY(modules.contains(QStringLiteral("finance_reports")));
    const DesktopShellFeatureModule reports = modules.value(QStringLiteral("finance_reports"));
    for (const QString &read : {QStringLiteral("projects"), QStringLiteral("expenses")}) {
        QVERIFY2(modules.contains(read), qPrintable(read));
        QVERIFY2(modules.value(read).creationRank < reports.creationRank, qPrintable(read));
        QVERIFY2(modules.value(read).releaseRank > reports.releaseRank, qPrintable(read));
    }
}

void TestDesktopFinanceReportsShellFeature::madeInEachDomain_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopFinanceReportsShellFeature::madeInEachDomain()
{
    QFETCH(bool, av);
    QPointer<DesktopFinanceReportsShellFeature> reports;
    {
        FeatureShell s(av, {QStringLiteral("*:*:*")},
                       {DesktopFinanceReportsShellFeature::personalPerformanceCode});
        reports = s.w.state()->feature<DesktopFinanceReportsShellFeature>();
        QVERIFY(reports);
        QVERIFY(s.w.state()->feature<DesktopExpensesShellFeature>());
        QCOMPARE(s.w.state()->feature<DesktopProjectsShellFeature>()->avProjects() != nullptr, av);
    }
    QVERIFY(!reports);
}

void TestDesktopFinanceReportsShellFeature::detailPagesInEachDomain_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("exports");
    QTest::newRow("factory, all") << false << QStringList{QStringLiteral("*:*:*")} << true;
    QTest::newRow("factory, no export")
        << false << QStringList{QStringLiteral("erp:workerPerformance:export")} << false;
    QTest::newRow("av, all") << true << QStringList{QStringLiteral("*:*:*")} << true;
}

// Both destinations show their pages over the feature's controllers and contexts, with the rights of
// the domain's codes; an av page build gets a payment repository of its own.
void TestDesktopFinanceReportsShellFeature::detailPagesInEachDomain()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    QFETCH(bool, exports);
    const QString prefix = av ? QStringLiteral("av_") : QString();
    const QString wage = prefix + DesktopFinanceReportsShellFeature::wageCode;
    const QString performance = prefix + DesktopFinanceReportsShellFeature::performanceCode;
    FeatureShell s(av, permissions, {wage, performance});
    auto *reports = s.w.state()->feature<DesktopFinanceReportsShellFeature>();
    QVERIFY(reports && reports->wages() && reports->performance());
    s.openTab(wage);
    auto *wagePage = s.pageAt<DesktopFinancialWagePage>(wage);
    QVERIFY(wagePage);
    QCOMPARE(wagePage->inputs().controller, reports->wages());
    QCOMPARE(wagePage->inputs().context, reports->wageContext());
    QVERIFY(wagePage->inputs().mayRead);
    QVERIFY(wagePage->inputs().mayPay);
    QCOMPARE(wagePage->inputs().mayExport, exports);
    QCOMPARE(wagePage->inputs().paymentRepository != nullptr, av);
    s.openTab(performance);
    auto *performancePage = s.pageAt<DesktopFinancialPerformancePage>(performance);
    QVERIFY(performancePage);
    QCOMPARE(performancePage->inputs().controller, reports->performance());
    QCOMPARE(performancePage->inputs().paymentRepository != nullptr, av);
    if (av) {
        QVERIFY(performancePage->inputs().paymentRepository !=
                reports->performancePageInputs().paymentRepository);
    }
}

void TestDesktopFinanceReportsShellFeature::personalPerformanceBuildsItsPage_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("code");
    QTest::newRow("factory") << false << "personal_performance";
    QTest::newRow("av") << true << "av_personal_performance";
}

void TestDesktopFinanceReportsShellFeature::personalPerformanceBuildsItsPage()
{
    QFETCH(bool, av);
    QFETCH(QString, code);
    FeatureShell s(av, {QStringLiteral("*:*:*")}, {code});
    // The factory report is a tenant capability's.
    s.w.world.loadAll(s.w.scope, {QStringLiteral("*:*:*")},
                      ShellPageWorld::capabilities() << QStringLiteral("performance_bonus"),
                      AccessWorld::menuGranting({code}));
    ShellPageWorld::settle();
    auto *reports = s.w.state()->feature<DesktopFinanceReportsShellFeature>();
    QVERIFY(reports && reports->personalPerformance());
    s.openTab(code);
    auto *page = s.pageAt<DesktopPersonalPerformancePage>(code);
    QVERIFY(page);
    QVERIFY(DesktopDestinationPages::isUnpadded(DesktopDestination::personalPerformance));
    const DesktopPersonalPerformancePageInputs inputs = reports->personalPerformanceInputs();
    QCOMPARE(inputs.controller, reports->personalPerformance());
    QCOMPARE(inputs.context, reports->personalPerformanceContext());
    QVERIFY(inputs.approvalDetail);
    QVERIFY(inputs.loadProfile);
    // The export needs the user it reads for as well as the right.
    QCOMPARE(inputs.mayExport, reports->personalPerformance()->hasSessionUser());
}

APP_TEST_MAIN(TestDesktopFinanceReportsShellFeature)
#include "test_desktop_finance_reports_shell_feature.moc"
