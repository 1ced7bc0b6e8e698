/*
 * Checks where the finance reports module stands among the shell's features and whether it lives
 * and dies with a shell. The first test reads only the registered modules and their ranks; the
 * second builds a whole shell per domain and watches the feature through a guarded pointer. Both
 * depend on initTestCase() having registered the features.
 */
#include "features/desktop_features.h"
#include "features/expenses/shell/desktop_expenses_shell_feature.h"
#include "features/finance_reports/shell/desktop_finance_reports_shell_feature.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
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
};

void TestDesktopFinanceReportsShellFeature::initTestCase()
{
    // Qt Test runs this once before the tests, so the module list is filled when they read it.
    registerDesktopFeatures();
}

void TestDesktopFinanceReportsShellFeature::madeAfterTheAdaptersItReads()
{
    QHash<QString, DesktopShellFeatureModule> modules;
    for (const DesktopShellFeatureModule &module : DesktopShellFeatureModules::inCreationOrder()) {
        modules.insert(module.name, module);
    }
    // Checked first because value() on a missing key gives a default module, whose ranks would
    // mean nothing.
    QVERIFY(modules.contains(QStringLiteral("finance_reports")));
    const DesktopShellFeatureModule reports = modules.value(QStringLiteral("finance_reports"));
    for (const QString &read : {QStringLiteral("projects"), QStringLiteral("expenses")}) {
        QVERIFY2(modules.contains(read), qPrintable(read));
        // A lower creation rank is made earlier, and a higher release rank is released later.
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
    // Becomes null by itself when the feature is destroyed, so it can be tested after the shell is
    // gone.
    QPointer<DesktopFinanceReportsShellFeature> reports;
    {
        // The inner block ends the shell before the last check.
        FeatureShell s(av, {QStringLiteral("*:*:*")},
                       {DesktopFinanceReportsShellFeature::personalPerformanceCode});
        reports = s.w.state()->feature<DesktopFinanceReportsShellFeature>();
        QVERIFY(reports);
        QVERIFY(s.w.state()->feature<DesktopExpensesShellFeature>());
        // The av adapter exists only in the av domain, so this compares its presence with the
        // flag.
        QCOMPARE(s.w.state()->feature<DesktopProjectsShellFeature>()->avProjects() != nullptr, av);
    }
    QVERIFY(!reports);
}

// The class is declared in this source file, so its moc output is included below.
APP_TEST_MAIN(TestDesktopFinanceReportsShellFeature)
#include "test_desktop_finance_reports_shell_feature.moc"
