/*
 * Checks the demo service's materials and suppliers for both of its tenants, named factory and av
 * in the data rows. Each data row builds its own signed-in world, so no state passes from one row
 * to the next. One test follows the menu from the router reply to resolved features and then reads
 * both lists through their repositories. The other hands the listed rows to the page's columns and
 * to its export and compares the two outputs.
 */
#include "core/net/api_operations.h"
#include "features/materials/desktop_material_standard_columns.h"
#include "features/materials/desktop_material_standard_export.h"
#include "features/materials/desktop_material_standard_repository.h"
#include "features/materials/desktop_supplier_columns.h"
#include "features/materials/desktop_supplier_export.h"
#include "features/materials/desktop_supplier_repository.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// The demo service gives each tenant its own material standards and suppliers under the base-data
// menu, beside the invoice base data.
class TestDemoMaterials final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantKeepsItsOwnMaterialsAndSuppliers_data();
    void eachTenantKeepsItsOwnMaterialsAndSuppliers();
    void theWorkbookIsTheTable_data();
    void theWorkbookIsTheTable();
};

// Qt Test runs this before the test of the same name and then calls that test once for each row.
// The counts are qint64 so that their type matches the column type QTEST looks up.
void TestDemoMaterials::eachTenantKeepsItsOwnMaterialsAndSuppliers_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<qint64>("materials");
    QTest::addColumn<qint64>("suppliers");
    QTest::addColumn<QString>("firstMaterial");
    QTest::newRow("factory") << false << qint64(11) << qint64(5) << QStringLiteral("镀锌钢管 DN50");
    QTest::newRow("av") << true << qint64(6) << qint64(3) << QStringLiteral("音频信号线 XLR");
}

void TestDemoMaterials::eachTenantKeepsItsOwnMaterialsAndSuppliers()
{
    QFETCH(bool, av);
    QFETCH(QString, firstMaterial);
    DemoTenantWorld world(av);
    // Without a signed-in session the requests below would fail for a reason that has nothing to
    // do with materials.
    QVERIFY(world.signedIn);
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    // The reply's value is dereferenced further down, so a failed request has to end the test
    // here, with its error text.
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    // The invoice feature is checked with the two material ones: adding them must not push it out
    // of the menu.
    for (const char *code : {"base_material_standard", "base_supplier", "base_invoice_item"}) {
        QVERIFY2(features.contains(QString::fromLatin1(code)), code);
    }

    const auto materials = awaitOutcome(DesktopMaterialStandardRepository(world.operations()).list({}));
    QVERIFY2(materials.value, qPrintable(failureMessage(materials.error)));
    // QTEST reads the expected number from the named data column, which is why the counts are not
    // fetched above. It compares the reported total, not the number of rows returned.
    QTEST(materials.value->total, "materials");
    // The first name differs between the tenants, so a service that gave both the same list would
    // fail here even if the counts agreed.
    QCOMPARE(materials.value->rows.front().materialName, firstMaterial);
    const auto suppliers = awaitOutcome(DesktopSupplierRepository(world.operations()).list({}));
    QVERIFY2(suppliers.value, qPrintable(failureMessage(suppliers.error)));
    QTEST(suppliers.value->total, "suppliers");
}

void TestDemoMaterials::theWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("suppliers");
    // The workbook's own cells: a blank type or status written blank, not "未设置" (the suppliers'
    // workbook also leaves out the tax number, which is therefore no cell of its own).
    QTest::addColumn<QStringList>("ownCells");
    const QStringList materials{QStringLiteral("materialType"), QStringLiteral("status")};
    const QStringList suppliers{QStringLiteral("status")};
    QTest::newRow("factory materials") << false << false << materials;
    QTest::newRow("av materials") << true << false << materials;
    QTest::newRow("factory suppliers") << false << true << suppliers;
    QTest::newRow("av suppliers") << true << true << suppliers;
}

void TestDemoMaterials::theWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(bool, suppliers);
    QFETCH(QStringList, ownCells);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    // The two branches run the same steps but cannot share variables: the repositories, columns
    // and exports are different types. The return below ends the supplier case.
    if (suppliers) {
        const auto rows = awaitOutcome(DesktopSupplierRepository(world.operations()).list({}));
        QVERIFY2(rows.value, qPrintable(failureMessage(rows.error)));
        // An empty list would let the comparison pass without looking at a single cell.
        QVERIFY(!rows.value->rows.isEmpty());
        compareExportWithTable(supplierColumns(), DesktopSupplierExport(), rows.value->rows, ownCells);
        return;
    }
    const auto rows = awaitOutcome(DesktopMaterialStandardRepository(world.operations()).list({}));
    QVERIFY2(rows.value, qPrintable(failureMessage(rows.error)));
    QVERIFY(!rows.value->rows.isEmpty());
    compareExportWithTable(materialStandardColumns(), DesktopMaterialStandardExport(), rows.value->rows,
                           ownCells);
}

APP_TEST_GUILESS_MAIN(TestDemoMaterials)
#include "test_demo_materials.moc"
