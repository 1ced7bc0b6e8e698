#include "features/desktop_features.h"
#include "features/invoices/base/desktop_invoice_issuer_controller.h"
#include "features/invoices/base/desktop_invoice_item_controller.h"
#include "features/invoices/base/desktop_invoice_profile_controller.h"
#include "features/invoices/base/pages/desktop_invoice_issuer_page.h"
#include "features/invoices/base/pages/desktop_invoice_item_page.h"
#include "features/invoices/base/pages/desktop_invoice_profile_page.h"
#include "features/invoices/shell/desktop_invoice_base_shell_feature.h"
#include "shell/main/desktop_workspace_host.h"

#include "shell/main/feature_shell.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using Feature = DesktopInvoiceBaseShellFeature;

// A shown main screen of the domain whose menu holds the three base-data pages.
struct InvoiceBaseShell : FeatureShell
{
    explicit InvoiceBaseShell(bool av, const QStringList &permissions = {QStringLiteral("*:*:*")})
        : FeatureShell(av, permissions, {Feature::profileCode, Feature::issuerCode, Feature::itemCode})
    {}

    Feature *feature() const { return w.state()->feature<Feature>(); }
};

// The five flags a page was built with, as "rcedx" letters (read, create, edit, delete, export).
QString flagsOf(const DesktopBaseDataAccess &access)
{
    QString flags;
    flags += access.read ? QLatin1Char('r') : QLatin1Char('-');
    flags += access.create ? QLatin1Char('c') : QLatin1Char('-');
    flags += access.edit ? QLatin1Char('e') : QLatin1Char('-');
    flags += access.remove ? QLatin1Char('d') : QLatin1Char('-');
    flags += access.exportList ? QLatin1Char('x') : QLatin1Char('-');
    return flags;
}

// The same five, asked at the moment of use.
QString liveFlagsOf(const DesktopBaseDataAccess &access)
{
    QString flags;
    flags += access.canReadNow() ? QLatin1Char('r') : QLatin1Char('-');
    flags += access.canCreateNow() ? QLatin1Char('c') : QLatin1Char('-');
    flags += access.canEditNow() ? QLatin1Char('e') : QLatin1Char('-');
    flags += access.canDeleteNow() ? QLatin1Char('d') : QLatin1Char('-');
    flags += access.canExportNow() ? QLatin1Char('x') : QLatin1Char('-');
    return flags;
}

} // namespace

// The invoice base data in a main screen of either domain: the three pages in place of their
// placeholders, with the rights of their features, rebuilt when the rights change.
class TestDesktopInvoiceBaseShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void destinationsBuildTheirPages_data();
    void destinationsBuildTheirPages();
    void pagesGetTheRightsOfTheirFeature_data();
    void pagesGetTheRightsOfTheirFeature();
    void aChangeOfRightsReachesTheOpenPages();
};

void TestDesktopInvoiceBaseShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopInvoiceBaseShellFeature::destinationsBuildTheirPages_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopInvoiceBaseShellFeature::destinationsBuildTheirPages()
{
    QFETCH(bool, av);
    InvoiceBaseShell s(av);
    Feature *feature = s.feature();
    QVERIFY(feature);

    s.openTab(Feature::profileCode);
    s.openTab(Feature::issuerCode);
    s.openTab(Feature::itemCode);
    QVERIFY(s.pageAt<DesktopInvoiceProfilePage>(Feature::profileCode));
    QVERIFY(s.pageAt<DesktopInvoiceIssuerPage>(Feature::issuerCode));
    QVERIFY(s.pageAt<DesktopInvoiceItemPage>(Feature::itemCode));
    // Each page works on the shell's own controller and context, which outlive the tab.
    QCOMPARE(feature->profilePageInputs().controller, feature->profiles());
    QCOMPARE(feature->profilePageInputs().context, feature->profileContext());
    QCOMPARE(feature->issuerPageInputs().controller, feature->issuers());
    QCOMPARE(feature->issuerPageInputs().context, feature->issuerContext());
    QCOMPARE(feature->itemPageInputs().controller, feature->items());
    QCOMPARE(feature->itemPageInputs().context, feature->itemContext());
    // The pages never mark their tab.
    QVERIFY(!feature->issuerPageInputs().busy);
    QVERIFY(!feature->itemPageInputs().busy);
}

void TestDesktopInvoiceBaseShellFeature::pagesGetTheRightsOfTheirFeature_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("issuer");
    QTest::addColumn<QString>("item");

    QTest::newRow("every right, the issuer without export")
        << QStringList{QStringLiteral("*:*:*")} << QStringLiteral("rcedx") << QStringLiteral("rced-")
        << QStringLiteral("rcedx");
    QTest::newRow("one right each") << QStringList{QStringLiteral("erp:invoiceProfile:list"),
                                                   QStringLiteral("erp:invoiceProfile:export"),
                                                   QStringLiteral("erp:invoiceIssuer:remove"),
                                                   QStringLiteral("erp:invoiceItem:list"),
                                                   QStringLiteral("erp:invoiceItem:edit")}
                                    << QStringLiteral("r---x") << QStringLiteral("r--d-")
                                    << QStringLiteral("r-e--");
}

void TestDesktopInvoiceBaseShellFeature::pagesGetTheRightsOfTheirFeature()
{
    QFETCH(QStringList, permissions);
    QFETCH(QString, profile);
    QFETCH(QString, issuer);
    QFETCH(QString, item);
    InvoiceBaseShell s(false, permissions);
    Feature *feature = s.feature();

    QCOMPARE(flagsOf(feature->profilePageInputs().access), profile);
    QCOMPARE(flagsOf(feature->issuerPageInputs().access), issuer);
    QCOMPARE(flagsOf(feature->itemPageInputs().access), item);
    QCOMPARE(liveFlagsOf(feature->profilePageInputs().access), profile);
    QCOMPARE(liveFlagsOf(feature->issuerPageInputs().access), issuer);
    QCOMPARE(liveFlagsOf(feature->itemPageInputs().access), item);
}

void TestDesktopInvoiceBaseShellFeature::aChangeOfRightsReachesTheOpenPages()
{
    InvoiceBaseShell s(false);
    s.openTab(Feature::itemCode);
    auto *page = s.pageAt<DesktopInvoiceItemPage>(Feature::itemCode);
    QVERIFY(page);
    QCOMPARE(flagsOf(page->access()), QStringLiteral("rcedx"));
    const DesktopBaseDataAccess held = s.feature()->itemPageInputs().access;

    s.w.world.loadPermissions(
        s.w.scope, {QStringLiteral("erp:invoiceItem:list"), QStringLiteral("erp:invoiceItem:add")});
    // The checks answer anew before the page hears of the change.
    QCOMPARE(liveFlagsOf(held), QStringLiteral("rc---"));
    ShellPageWorld::settle();

    QCOMPARE(s.pageAt<DesktopInvoiceItemPage>(Feature::itemCode), page);
    QCOMPARE(flagsOf(page->access()), QStringLiteral("rc---"));
}

QTEST_MAIN(TestDesktopInvoiceBaseShellFeature)
#include "test_desktop_invoice_base_shell_feature.moc"
