/*
 * Drives the menu, the invoice base-data repositories, the invoice form's repository and the
 * workbook exports against a demo service, signed in as one of two tenants. A test builds its own
 * DemoTenantWorld, where false stands for the factory tenant and true for av, and stops unless the
 * sign-in worked. Requests then go through the world's operations or client, and awaitOutcome
 * turns each into a value or an error to check. Records created by a test go into that test's own
 * world, so the expected totals start from the seeded data.
 */
#include "core/net/api_operations.h"
#include "features/invoices/base/desktop_invoice_issuer_repository.h"
#include "features/invoices/base/desktop_invoice_item_columns.h"
#include "features/invoices/base/desktop_invoice_item_export.h"
#include "features/invoices/base/desktop_invoice_item_repository.h"
#include "features/invoices/base/desktop_invoice_profile_columns.h"
#include "features/invoices/base/desktop_invoice_profile_export.h"
#include "features/invoices/base/desktop_invoice_profile_repository.h"
#include "features/invoices/invoice_apply_repository.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <algorithm>

using namespace invoicebase;

// The demo service gives each tenant its own invoice base data, the same issuers, items and profiles
// its invoice form offers, under the base-data menu.
class TestDemoInvoiceBase final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantsMenuLeadsToTheThreePages_data();
    void eachTenantsMenuLeadsToTheThreePages();
    void eachTenantKeepsItsOwnBaseData_data();
    void eachTenantKeepsItsOwnBaseData();
    void aNewIssuerStaysWithItsTenant();
    void theFormOffersWhatTheBaseDataKeeps();
    void theWorkbookIsTheTable_data();
    void theWorkbookIsTheTable();
};

namespace {

// Gives a test one row per tenant; the flag is what DemoTenantWorld takes.
void addDomains()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// The return type can't be deduced from the argument, so callers name the query type. Only the
// page size is set; the page number and the filters keep the query's defaults.
template <typename Query>
Query firstPage(int pageSize)
{
    Query query;
    query.pageSize = pageSize;
    return query;
}

} // namespace

void TestDemoInvoiceBase::eachTenantsMenuLeadsToTheThreePages_data()
{
    addDomains();
}

// Follows the path from the service's router reply through the parsed routes to the resolved
// feature codes, so a page is found only if both the menu data and the resolver know it.
void TestDemoInvoiceBase::eachTenantsMenuLeadsToTheThreePages()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    // The code doubles as the failure message, so a failed run names the page that is missing from
    // the menu.
    for (const char *code : {"base_invoice_profile", "base_invoice_item", "base_invoice_issuer"}) {
        QVERIFY2(features.contains(QString::fromLatin1(code)), code);
    }
}

// The item totals differ between the rows, 7 against 6, and only av expects peer companies, so a
// service that gave both tenants the same data would fail one of the rows.
void TestDemoInvoiceBase::eachTenantKeepsItsOwnBaseData_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("defaultIssuer");
    QTest::addColumn<qint64>("items");
    QTest::addColumn<bool>("peers");
    QTest::newRow("factory") << false << QStringLiteral("上海筑衡建设工程有限公司") << qint64(7) << false;
    QTest::newRow("av") << true << QStringLiteral("深圳声域文化传播有限公司") << qint64(6) << true;
}

void TestDemoInvoiceBase::eachTenantKeepsItsOwnBaseData()
{
    QFETCH(bool, av);
    QFETCH(QString, defaultIssuer);
    QFETCH(qint64, items);
    QFETCH(bool, peers);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);

    const auto issuers = awaitOutcome(DesktopInvoiceIssuerRepository(world.operations())
                                          .list(firstPage<invoicebase::DesktopInvoiceIssuerQuery>(10)));
    QVERIFY2(issuers.value, qPrintable(failureMessage(issuers.error)));
    // Four issuers fit in the page of ten, so the row checks below see the whole list and not just
    // a part of it.
    QCOMPARE(issuers.value->total, qint64(4));
    const auto isDefault = [](const DesktopInvoiceIssuer &issuer) { return issuer.defaultFlag; };
    // This must come before the lookup that follows: QCOMPARE leaves the test on failure, so
    // find_if is dereferenced only when a default issuer exists.
    QCOMPARE(std::count_if(issuers.value->rows.cbegin(), issuers.value->rows.cend(), isDefault), 1);
    QCOMPARE(std::find_if(issuers.value->rows.cbegin(), issuers.value->rows.cend(), isDefault)->issuerName,
             defaultIssuer);
    // The retired issuer is kept, disabled.
    QCOMPARE(issuers.value->rows.last().status, QStringLiteral("disabled"));

    const auto itemPage = awaitOutcome(DesktopInvoiceItemRepository(world.operations())
                                           .list(firstPage<invoicebase::DesktopInvoiceItemQuery>(10)));
    QVERIFY2(itemPage.value, qPrintable(failureMessage(itemPage.error)));
    QCOMPARE(itemPage.value->total, items);

    const auto profiles = awaitOutcome(DesktopInvoiceProfileRepository(world.operations())
                                           .list(firstPage<invoicebase::DesktopInvoiceProfileQuery>(100)));
    QVERIFY2(profiles.value, qPrintable(failureMessage(profiles.error)));
    // The page holds up to 100 rows, so with a total between 30 and 100 the peer search and the
    // loop below cover each profile.
    QVERIFY(profiles.value->total >= 30);
    const bool anyPeer =
        std::any_of(profiles.value->rows.cbegin(), profiles.value->rows.cend(),
                    [](const DesktopInvoiceProfile &profile) { return profile.companyType == "peer"; });
    QCOMPARE(anyPeer, peers);
    for (const DesktopInvoiceProfile &profile : profiles.value->rows) {
        QVERIFY(!profile.address.isEmpty());
        QVERIFY(!profile.taxNo.isEmpty());
    }
}

// Creates an issuer as the factory tenant, then signs in to the same service as av. One world is
// used throughout, because a second one would not show whether the tenants are kept apart.
void TestDemoInvoiceBase::aNewIssuerStaysWithItsTenant()
{
    DemoTenantWorld factory(false);
    QVERIFY(factory.signedIn);
    DesktopInvoiceIssuer issuer;
    issuer.issuerName = QStringLiteral("上海筑衡幕墙工程有限公司");
    issuer.status = QStringLiteral("enabled");
    issuer.orderNum = 5;
    const auto created = awaitOutcome(DesktopInvoiceIssuerRepository(factory.operations()).create(issuer));
    // A create is judged by having finished without an error, not by a returned value as the lists
    // are.
    QVERIFY2(created.done && !created.error, qPrintable(failureMessage(created.error)));
    const auto listed = awaitOutcome(DesktopInvoiceIssuerRepository(factory.operations())
                                         .list(firstPage<invoicebase::DesktopInvoiceIssuerQuery>(10)));
    QVERIFY(listed.value);
    // The four seeded issuers plus the new one.
    QCOMPARE(listed.value->total, qint64(5));

    // The av tenant of the same service does not see it.
    AuthRoutesConfig config = factory.demo.auth->config();
    // The configuration is changed in a local copy and handed back, before the new sign-in, so
    // that the av session starts with the matching business type.
    config.businessType = "av";
    factory.demo.auth->configure(config);
    QVERIFY(factory.fixture.signOut());
    QVERIFY(factory.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    const auto av = awaitOutcome(DesktopInvoiceIssuerRepository(factory.operations())
                                     .list(firstPage<invoicebase::DesktopInvoiceIssuerQuery>(10)));
    QVERIFY2(av.value, qPrintable(failureMessage(av.error)));
    // Still the four seeded issuers; a shared list would give five here.
    QCOMPARE(av.value->total, qint64(4));
}

// Writes an item through the base-data repository and reads it back through the form's repository,
// so the test holds only if both look at the same stored items.
void TestDemoInvoiceBase::theFormOffersWhatTheBaseDataKeeps()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    invoicebase::DesktopInvoiceItem item;
    item.itemName = QStringLiteral("幕墙工程服务");
    item.status = QStringLiteral("enabled");
    const auto created = awaitOutcome(DesktopInvoiceItemRepository(world.operations()).create(item));
    QVERIFY2(created.done && !created.error, qPrintable(failureMessage(created.error)));

    // The form's repository is built on the fixture's client, while the item repository above
    // takes the world's operations; both belong to the same world.
    InvoiceApplyRepository form(*world.fixture.client);
    const auto offered = awaitOutcome(form.loadInvoiceItems());
    QVERIFY2(offered.value, qPrintable(failureMessage(offered.error)));
    QStringList names;
    for (const invoiceform::InvoiceItemVo &option : *offered.value) {
        names.append(option.itemName);
    }
    QVERIFY(names.contains(QStringLiteral("幕墙工程服务")));
    // A retired item is kept on its page but not offered.
    QVERIFY(!names.contains(QStringLiteral("劳务分包服务")));
}

// The two flags pick the tenant and the table, which gives four combinations. Only the profile
// rows pass a cell of their own; the item rows pass an empty list.
void TestDemoInvoiceBase::theWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("profiles");
    // The workbook's own cells: the profiles' address, which the table does not show.
    QTest::addColumn<QStringList>("ownCells");
    const QStringList profiles{QStringLiteral("address")};
    QTest::newRow("factory items") << false << false << QStringList();
    QTest::newRow("av items") << true << false << QStringList();
    QTest::newRow("factory profiles") << false << true << profiles;
    QTest::newRow("av profiles") << true << true << profiles;
}

void TestDemoInvoiceBase::theWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(bool, profiles);
    QFETCH(QStringList, ownCells);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    // Columns, export and row type differ between the two tables, so each branch loads its own
    // rows and makes its own comparison.
    if (profiles) {
        const auto rows = awaitOutcome(DesktopInvoiceProfileRepository(world.operations())
                                           .list(firstPage<invoicebase::DesktopInvoiceProfileQuery>(100)));
        QVERIFY2(rows.value, qPrintable(failureMessage(rows.error)));
        // Without rows there would be no cells to hold against the table, so an empty list counts
        // as a failure.
        QVERIFY(!rows.value->rows.isEmpty());
        compareExportWithTable(invoiceProfileColumns(), DesktopInvoiceProfileExport(), rows.value->rows,
                               ownCells);
        return;
    }
    const auto rows = awaitOutcome(DesktopInvoiceItemRepository(world.operations())
                                       .list(firstPage<invoicebase::DesktopInvoiceItemQuery>(100)));
    QVERIFY2(rows.value, qPrintable(failureMessage(rows.error)));
    QVERIFY(!rows.value->rows.isEmpty());
    compareExportWithTable(invoiceItemColumns(), DesktopInvoiceItemExport(), rows.value->rows, ownCells);
}

// The Q_OBJECT class is declared in this .cpp, so its moc output is included at the end, where the
// class is already known.
APP_TEST_GUILESS_MAIN(TestDemoInvoiceBase)
#include "test_demo_invoice_base.moc"
