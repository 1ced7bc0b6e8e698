/*
 * Runs the invoice base data inside a whole main screen instead of testing a page by itself. Each
 * test builds an InvoiceBaseShell with a domain and a permission list, takes the feature from the
 * shell's state and checks what it hands to its pages. Permissions go in as strings such as
 * "erp:invoiceItem:list" and are read back as short flag strings, from stored values and from live
 * checks. The features have to be registered before the first shell is built, which initTestCase
 * sees to.
 */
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
#include "support/base_data_access_flags.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using Feature = DesktopInvoiceBaseShellFeature;

// A shown main screen of the domain whose menu holds the three base-data pages.
struct InvoiceBaseShell : FeatureShell
{
    // The default wildcard stands for every right, so a test passes its own list just when rights
    // are what it is about.
    explicit InvoiceBaseShell(bool av, const QStringList &permissions = {QStringLiteral("*:*:*")})
        : FeatureShell(av, permissions, {Feature::profileCode, Feature::issuerCode, Feature::itemCode})
    {}

    Feature *feature() const { return w.state()->feature<Feature>(); }
};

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
    // Qt Test calls this slot once ahead of the others, so the features are known before a shell
    // asks for one by type.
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

    // All three tabs are opened before the first page is looked up, so a page also has to survive
    // the opening of the tabs after it.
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
    // Each expected string has five places, read, create, edit, delete and export, with a dash for
    // a missing right: list and edit on the item give "r-e--".
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("issuer");
    QTest::addColumn<QString>("item");

    QTest::newRow("every right, the issuer without export")
        << QStringList{QStringLiteral("*:*:*")} << QStringLiteral("rcedx") << QStringLiteral("rced-")
        << QStringLiteral("rcedx");
    // The issuer is given remove alone and still expects "r--d-", so its read flag does not depend
    // on an invoiceIssuer:list permission.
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

    QCOMPARE(baseDataFlagsOf(feature->profilePageInputs().access), profile);
    QCOMPARE(baseDataFlagsOf(feature->issuerPageInputs().access), issuer);
    QCOMPARE(baseDataFlagsOf(feature->itemPageInputs().access), item);
    // The live flags ask the checks again instead of reading stored values; while the permissions
    // stay the same, both ways have to agree.
    QCOMPARE(baseDataLiveFlagsOf(feature->profilePageInputs().access), profile);
    QCOMPARE(baseDataLiveFlagsOf(feature->issuerPageInputs().access), issuer);
    QCOMPARE(baseDataLiveFlagsOf(feature->itemPageInputs().access), item);
}

void TestDesktopInvoiceBaseShellFeature::aChangeOfRightsReachesTheOpenPages()
{
    InvoiceBaseShell s(false);
    s.openTab(Feature::itemCode);
    auto *page = s.pageAt<DesktopInvoiceItemPage>(Feature::itemCode);
    QVERIFY(page);
    QCOMPARE(baseDataFlagsOf(page->access()), QStringLiteral("rcedx"));
    // Taken by value before the change, so that the same object can be asked again once the
    // permissions are different.
    const DesktopBaseDataAccess held = s.feature()->itemPageInputs().access;

    // The new list replaces the wildcard: list leaves r, add leaves c, and edit, delete and export
    // drop out, turning "rcedx" into "rc---".
    s.w.world.loadPermissions(
        s.w.scope, {QStringLiteral("erp:invoiceItem:list"), QStringLiteral("erp:invoiceItem:add")});
    // The checks answer anew before the page hears of the change.
    QCOMPARE(baseDataLiveFlagsOf(held), QStringLiteral("rc---"));
    ShellPageWorld::settle();

    // The pointer must equal the one from before: the open page takes the new rights in place and
    // is not swapped for another.
    QCOMPARE(s.pageAt<DesktopInvoiceItemPage>(Feature::itemCode), page);
    QCOMPARE(baseDataFlagsOf(page->access()), QStringLiteral("rc---"));
}

APP_TEST_MAIN(TestDesktopInvoiceBaseShellFeature)
#include "test_desktop_invoice_base_shell_feature.moc"
