/*
 * Builds feature shells with chosen permission codes and checks what the payables feature hands
 * its page in each. The features are registered once, before the first test; after that the tests
 * share no objects, as each one that needs a shell builds its own. The permission codes go in
 * through the shell's constructor and come out as the rights and repositories in the page inputs,
 * which are compared with the feature's own members. The destination test needs no shell and asks
 * the page registry directly.
 */
#include "features/desktop_features.h"
#include "features/payables_receivables/av_project_payable_repositories.h"
#include "features/payables_receivables/pages/desktop_project_payable_page.h"
#include "features/payables_receivables/shell/desktop_payables_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_workspace_host.h"
#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The domain flag picks both the kind of shell and the one ledger code passed with it, so the two
// cannot disagree. By default the shell is not av and holds the wildcard permission.
struct PayablesShell : FeatureShell
{
    explicit PayablesShell(const QStringList &permissions = {QStringLiteral("*:*:*")}, bool inAv = false)
        : FeatureShell(inAv, permissions,
                       {inAv ? QStringLiteral("av_project_payable") : QStringLiteral("project_payable")})
    {}

    // Looked up in the shell's state at each call; the tests check it for null before they use it.
    DesktopPayablesShellFeature *feature() const { return w.state()->feature<DesktopPayablesShellFeature>(); }
};

} // namespace

// The payable ledger in a main screen: its destination, its controller and page context, the page's
// rights of the domain's "project_payable" and, in an av shell, the av adapters' members.
class TestDesktopPayablesShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theDestinationIsTheFeatures();
    void rightsFollowTheCatalog_data();
    void rightsFollowTheCatalog();
    void avShellHandsTheAdapters();
};

void TestDesktopPayablesShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopPayablesShellFeature::theDestinationIsTheFeatures()
{
    const DesktopDestinationPageFactory *factory =
        DesktopDestinationPages::find(DesktopDestination::projectPayable);
    QVERIFY(factory && factory->create);
    QVERIFY(DesktopDestinationPages::isUnpadded(DesktopDestination::projectPayable));
    // A factory shell whose user may enter the av ledger shows the fallback view.
    QVERIFY(DesktopDestinationPages::isDomainMismatch(
        DesktopDestination::projectPayable, false,
        [](const QString &code) { return code == QStringLiteral("av_project_payable"); }));
    // In an av shell the same destination is no mismatch, even for a user who holds every code.
    QVERIFY(!DesktopDestinationPages::isDomainMismatch(DesktopDestination::projectPayable, true,
                                                       [](const QString &) { return true; }));
}

void TestDesktopPayablesShellFeature::rightsFollowTheCatalog_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QString>("rights");
    QTest::newRow("all") << QStringList{"*:*:*"} << QStringLiteral("edit export pay");
    QTest::newRow("pay only") << QStringList{"erp:supplierPayable:pay"} << QStringLiteral("pay");
    QTest::newRow("edit and export") << QStringList{"erp:supplierPayable:edit", "erp:supplierPayable:export"}
                                     << QStringLiteral("edit export");
}

void TestDesktopPayablesShellFeature::rightsFollowTheCatalog()
{
    QFETCH(QStringList, permissions);
    QFETCH(QString, rights);
    PayablesShell s(permissions);
    QVERIFY(s.feature());
    QVERIFY(!s.feature()->avPayables());
    const DesktopProjectPayablePageInputs inputs = s.feature()->payablePageInputs();
    // The rights are gathered in the fixed order edit, export, pay, so the expected text of a data
    // row must keep that order: "edit export" passes, "export edit" would fail.
    QStringList held;
    if (inputs.mayEdit) {
        held.append(QStringLiteral("edit"));
    }
    if (inputs.mayExport) {
        held.append(QStringLiteral("export"));
    }
    if (inputs.mayPay) {
        held.append(QStringLiteral("pay"));
    }
    QCOMPARE(held.join(QLatin1Char(' ')), rights);
    QCOMPARE(inputs.controller, s.feature()->payables());
    QCOMPARE(inputs.context, s.feature()->payablesContext());
    // Outside an av shell the page still gets invoice and payment repositories, while the exporter
    // and the eligibility rule stay unset.
    QVERIFY(inputs.invoices && inputs.payments && !inputs.exporter && !inputs.paymentEligible);
}

void TestDesktopPayablesShellFeature::avShellHandsTheAdapters()
{
    PayablesShell s({QStringLiteral("*:*:*")}, true);
    QVERIFY(s.feature());
    AvProjectPayableRepositories *av = s.feature()->avPayables();
    QVERIFY(av);
    const DesktopProjectPayablePageInputs inputs = s.feature()->payablePageInputs();
    // These compare the handed members with the adapters' own, so an equal but separately built
    // repository would not pass.
    QCOMPARE(inputs.invoices, av->invoices());
    QCOMPARE(inputs.payments, av->payments());
    QCOMPARE(inputs.exporter, av->exporter());
    QVERIFY(inputs.paymentEligible);
    QCOMPARE(s.feature()->payables()->repository(), av->repository());
    s.openTab(QStringLiteral("av_project_payable"));
    // The page may stand under either destination key, so the test does not fix which of the two
    // the av shell files it under.
    QVERIFY(s.pageAt<DesktopProjectPayablePage>(QStringLiteral("av_project_payable")) ||
            s.pageAt<DesktopProjectPayablePage>(QStringLiteral("project_payable")));
}

APP_TEST_MAIN(TestDesktopPayablesShellFeature)
#include "test_desktop_payables_shell_feature.moc"
