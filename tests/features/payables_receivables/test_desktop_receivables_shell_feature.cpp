/*
 * Checks how the receivable board is wired into the main screen, in a factory shell and in an av
 * shell. The features are registered once, then the tests look up the board's destination and
 * build shells with chosen permissions. From a shell they take the feature and compare the inputs
 * it would give the page with its own controller and context. The rights in those inputs are
 * turned into a short text, so each permission set can be compared with one expected string.
 */
#include "features/desktop_features.h"
#include "features/payables_receivables/av_finance_dashboard_repositories.h"
#include "features/payables_receivables/desktop_receivable_controller.h"
#include "features/payables_receivables/pages/desktop_receivable_page.h"
#include "features/payables_receivables/shell/desktop_payables_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_workspace_host.h"
#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The shell is given only the board's own entry, under the code of its domain, so the code and the
// inAv flag must change together.
struct ReceivablesShell : FeatureShell
{
    explicit ReceivablesShell(const QStringList &permissions = {QStringLiteral("*:*:*")}, bool inAv = false)
        : FeatureShell(
              inAv, permissions,
              {inAv ? QStringLiteral("av_receivable_dashboard") : QStringLiteral("receivable_dashboard")})
    {}

    DesktopPayablesShellFeature *feature() const { return w.state()->feature<DesktopPayablesShellFeature>(); }
};

// The order is fixed as detail, export, receipt, so expected strings must be written in that
// order. Holding only the last two gives "export receipt"; holding none gives an empty string.
QString rightsOf(const DesktopReceivablePageInputs &inputs)
{
    QStringList held;
    if (inputs.canViewDetail) {
        held.append(QStringLiteral("detail"));
    }
    if (inputs.mayExport) {
        held.append(QStringLiteral("export"));
    }
    if (inputs.canMarkReceipt) {
        held.append(QStringLiteral("receipt"));
    }
    return held.join(QLatin1Char(' '));
}

} // namespace

// The receivable board in a main screen: its destination (no longer a planned
// one), its controller and page context, the page's rights of the domain's
// "receivable_dashboard" and, in an av shell, the finance adapters' members.
class TestDesktopReceivablesShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theDestinationIsTheFeatures();
    void rightsFollowTheCatalog_data();
    void rightsFollowTheCatalog();
    void avShellHandsTheAdapters();
};

// Qt Test calls this once before the other slots. The destination lookup and the shells rely on
// the registration.
void TestDesktopReceivablesShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopReceivablesShellFeature::theDestinationIsTheFeatures()
{
    const DesktopDestinationPageFactory *factory =
        DesktopDestinationPages::find(DesktopDestination::receivableDashboard);
    QVERIFY(factory && factory->create);
    QVERIFY(DesktopDestinationPages::isUnpadded(DesktopDestination::receivableDashboard));
    // The predicate grants only the av code while the flag passed is false. That pair must count
    // as the wrong domain, not as a board that is merely not permitted.
    QVERIFY(DesktopDestinationPages::isDomainMismatch(
        DesktopDestination::receivableDashboard, false,
        [](const QString &code) { return code == QStringLiteral("av_receivable_dashboard"); }));
}

// Qt Test runs rightsFollowTheCatalog once for each row here. The list permission alone brings
// neither detail nor export; each of those needs a permission of its own.
void TestDesktopReceivablesShellFeature::rightsFollowTheCatalog_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QString>("rights");
    QTest::newRow("all") << QStringList{"*:*:*"} << QStringLiteral("detail export receipt");
    // The factory board always offers the receipt.
    QTest::newRow("list only") << QStringList{"erp:receivableDetail:list"} << QStringLiteral("receipt");
    QTest::newRow("detail") << QStringList{"erp:receivableDetail:list", "erp:receivableDetail:query"}
                            << QStringLiteral("detail receipt");
    QTest::newRow("export") << QStringList{"erp:receivableDetail:list", "erp:receivableDetail:export"}
                            << QStringLiteral("export receipt");
}

void TestDesktopReceivablesShellFeature::rightsFollowTheCatalog()
{
    QFETCH(QStringList, permissions);
    QFETCH(QString, rights);
    ReceivablesShell s(permissions);
    QVERIFY(s.feature());
    QVERIFY(!s.feature()->avFinance());
    const DesktopReceivablePageInputs inputs = s.feature()->receivablePageInputs();
    QCOMPARE(rightsOf(inputs), rights);
    // Pointer comparisons: the page must get the very controller and context the feature keeps,
    // not copies of its own.
    QCOMPARE(inputs.controller, s.feature()->receivables());
    QCOMPARE(inputs.context, s.feature()->receivablesContext());
    // Outside an av shell there is no separate export adapter, so lists and exports go through one
    // repository.
    QCOMPARE(s.feature()->receivables()->exportRepository(), s.feature()->receivables()->repository());
}

void TestDesktopReceivablesShellFeature::avShellHandsTheAdapters()
{
    ReceivablesShell s({QStringLiteral("*:*:*")}, true);
    QVERIFY(s.feature());
    AvFinanceDashboardRepositories *av = s.feature()->avFinance();
    QVERIFY(av);
    // In an av shell the two differ: the list comes from one finance adapter member and the export
    // from another. Both must be the members the feature itself holds.
    QCOMPARE(s.feature()->receivables()->repository(), av->receivable());
    QCOMPARE(s.feature()->receivables()->exportRepository(), av->receivableExport());
    QCOMPARE(rightsOf(s.feature()->receivablePageInputs()), QStringLiteral("detail export receipt"));
    s.openTab(QStringLiteral("av_receivable_dashboard"));
    // The page is accepted under either code, so the test does not settle which of the two keys
    // the shell files the opened tab under.
    QVERIFY(s.pageAt<DesktopReceivablePage>(QStringLiteral("av_receivable_dashboard")) ||
            s.pageAt<DesktopReceivablePage>(QStringLiteral("receivable_dashboard")));
}

APP_TEST_MAIN(TestDesktopReceivablesShellFeature)
#include "test_desktop_receivables_shell_feature.moc"
