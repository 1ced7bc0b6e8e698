/*
 * Runs the shared warehouse form rules on plain row values, with no page or service involved. Rows
 * and picks are built by two small helpers and handed to the static functions of
 * DesktopWarehouseFormRules; their return values are then compared with literal texts. Most cases
 * are tables, so a new input is a new table row. The cases also tie the rules together: a text
 * such as a lone point passes the input rule, counts as 0 in an amount and is then refused by the
 * outbound check.
 */
#include "features/material_issues/desktop_warehouse_form_rows.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// The material name is set to the id, and the key keeps its default, so a test that depends on
// keys sets them itself. Left out, available leaves availableReturnQuantity as the row type
// initialises it. Id and price are read as Latin-1, quantity and remark as UTF-8, so those two may
// hold non-ASCII text.
DesktopWarehouseFormRow warehouseTestRow(const char *materialId, const char *quantity,
                                         const char *price = "1",
                                         std::optional<const char *> available = std::nullopt,
                                         const char *remark = "")
{
    DesktopWarehouseFormRow row;
    row.materialId = QString::fromLatin1(materialId);
    row.materialName = row.materialId;
    row.quantity = QString::fromUtf8(quantity);
    row.unitPrice = Decimal::fromText(QString::fromLatin1(price));
    if (available) {
        row.availableReturnQuantity = Decimal::fromText(QString::fromLatin1(*available));
    }
    row.remark = QString::fromUtf8(remark);
    return row;
}

// The picked quantity travels in made.quantity, apart from the fresh row. With std::nullopt it
// stays untouched, which is how a pick says that an existing row should keep the quantity it has.
DesktopWarehouseFormPick warehouseTestPick(const char *materialId, std::optional<const char *> quantity)
{
    DesktopWarehouseFormPick made;
    made.fresh = warehouseTestRow(materialId, "");
    if (quantity) {
        made.quantity = QString::fromLatin1(*quantity);
    }
    return made;
}

} // namespace

// The quantities, amounts, picks and checks both material issue forms share.
class TestDesktopWarehouseFormRows final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the slot with the suffix _data first to fill the table, then runs the slot of
    // the same name once per table row. Rename the two together, or QFETCH finds no columns.
    void quantityInputRule_data();
    void quantityInputRule();
    void amountsAreExactWithTwoPlaces_data();
    void amountsAreExactWithTwoPlaces();
    void picksKeepRowsPerMaterialInPickOrder();
    void outboundChecksInOrder_data();
    void outboundChecksInOrder();
    void inboundChecksInOrder_data();
    void inboundChecksInOrder();
};

void TestDesktopWarehouseFormRows::quantityInputRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("whole") << "12" << true;
    // The rule judges text while it is being typed, so a point with no digits yet has to pass. It
    // is not a number: subtotals count it as 0 and the outbound check refuses it.
    QTest::newRow("point only") << "." << true;
    QTest::newRow("two places") << "1.23" << true;
    QTest::newRow("third place") << "1.234" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("sign") << "-1" << false;
    QTest::newRow("letters") << "1a" << false;
    // Full-width and Arabic-Indic digits are decimal digits to Unicode, so a rule built on
    // QChar::isDigit would let both rows through. The rule has to compare with ASCII 0 to 9.
    QTest::newRow("full-width digit") << QStringLiteral("１") << false;
    QTest::newRow("arabic-indic digit") << QStringLiteral("\u0661") << false;
    QTest::newRow("blank") << " 1" << false;
}

void TestDesktopWarehouseFormRows::quantityInputRule()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(DesktopWarehouseFormRules::acceptsQuantityText(text), accepted);
}

void TestDesktopWarehouseFormRows::amountsAreExactWithTwoPlaces_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("subtotal");
    // 2.5 × 3.333 = 8.3325, which becomes 8.33 at two places.
    QTest::newRow("rounded half away from zero") << "2.5"
                                                 << "3.333"
                                                 << "8.33";
    // 0.125 lies exactly between 0.12 and 0.13. Rounding half to even would give 0.12, so this row
    // pins the tie to going up.
    QTest::newRow("half up") << "1"
                             << "0.125"
                             << "0.13";
    QTest::newRow("no number counts 0") << "."
                                        << "9"
                                        << "0.00";
    QTest::newRow("blank counts 0") << ""
                                    << "9"
                                    << "0.00";
    // The blanks are cut before parsing, 2 × 1.5 = 3.00, although the input rule above refuses a
    // typed blank.
    QTest::newRow("trimmed") << " 2 "
                             << "1.5"
                             << "3.00";
}

void TestDesktopWarehouseFormRows::amountsAreExactWithTwoPlaces()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, subtotal);
    // The quantity and price given here are placeholders; both are overwritten below with the
    // fetched texts, which are QStrings already.
    DesktopWarehouseFormRow row = warehouseTestRow("7", "", "0");
    row.quantity = quantity;
    row.unitPrice = Decimal::fromText(price);
    QCOMPARE(DesktopWarehouseFormRules::moneyText(DesktopWarehouseFormRules::subtotalOf(row)), subtotal);
    // Nothing is rounded before the sum: three thirds of a cent add up to a cent.
    const QList<DesktopWarehouseFormRow> thirds{warehouseTestRow("1", "1", "0.003333"),
                                                warehouseTestRow("2", "1", "0.003333"),
                                                warehouseTestRow("3", "1", "0.003334")};
    // Rounding each subtotal first would turn all three into 0.00 and the total into 0.00. The
    // exact sum is 0.003333 + 0.003333 + 0.003334 = 0.01. This check does not use the table, so it
    // repeats with each of its rows.
    QCOMPARE(DesktopWarehouseFormRules::totalLine(thirds), QStringLiteral("合计： 0.01"));
}

void TestDesktopWarehouseFormRows::picksKeepRowsPerMaterialInPickOrder()
{
    // Two rows of material 7 and one of 9; 8 picked anew.
    QList<DesktopWarehouseFormRow> current{warehouseTestRow("7", "1", "1", std::nullopt, "first"),
                                           warehouseTestRow("9", "2", "1", std::nullopt, "gone"),
                                           warehouseTestRow("7", "3", "1", std::nullopt, "second")};
    // The keys tell the two rows of material 7 apart in the result, where the material id alone
    // could not.
    current[0].key = 1;
    current[1].key = 2;
    current[2].key = 3;
    // The counter holds the last key handed out, not the next free one: it goes in as 3, the new
    // row for material 8 gets 4, and it comes back as 4. Reused rows do not advance it.
    int nextKey = 3;
    const QList<DesktopWarehouseFormRow> rows = DesktopWarehouseFormRules::replaceRows(
        current,
        {warehouseTestPick("8", "5"), warehouseTestPick("7", std::nullopt), warehouseTestPick("7", "4")},
        nextKey);
    // One result row per pick, in pick order. Material 9 was not picked, so its row is dropped.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).materialId, QStringLiteral("8"));
    QCOMPARE(rows.at(0).key, 4);
    QCOMPARE(rows.at(0).quantity, QStringLiteral("5"));
    QCOMPARE(rows.at(0).remark, QString());
    // Each row of 7 is taken once, in order, keeping its remark; without a picked quantity its own.
    QCOMPARE(rows.at(1).key, 1);
    QCOMPARE(rows.at(1).quantity, QStringLiteral("1"));
    QCOMPARE(rows.at(1).remark, QStringLiteral("first"));
    QCOMPARE(rows.at(2).key, 3);
    QCOMPARE(rows.at(2).quantity, QStringLiteral("4"));
    QCOMPARE(rows.at(2).remark, QStringLiteral("second"));
    QCOMPARE(nextKey, 4);
}

void TestDesktopWarehouseFormRows::outboundChecksInOrder_data()
{
    QTest::addColumn<bool>("hasProject");
    QTest::addColumn<QStringList>("quantities");
    QTest::addColumn<QStringList>("messages");
    // Both messages are expected at once: a missing project does not stop the check of the rows.
    QTest::newRow("nothing") << false << QStringList()
                             << QStringList{QStringLiteral("请选择项目"),
                                            QStringLiteral("请至少选择一项出库物料")};
    // Row numbers in the messages count from 1. Zero, a lone point and plain letters share one
    // message, and 0.01, the smallest amount with two places, passes.
    QTest::newRow("rows") << true << QStringList{"1", "0", ".", "abc", "0.01"}
                          << QStringList{QStringLiteral("第 2 条明细：出库数量必须大于 0"),
                                         QStringLiteral("第 3 条明细：出库数量必须大于 0"),
                                         QStringLiteral("第 4 条明细：出库数量必须大于 0")};
    QTest::newRow("valid") << true << QStringList{"2.5"} << QStringList();
}

void TestDesktopWarehouseFormRows::outboundChecksInOrder()
{
    QFETCH(bool, hasProject);
    QFETCH(QStringList, quantities);
    QFETCH(QStringList, messages);
    QList<DesktopWarehouseFormRow> rows;
    for (const QString &quantity : quantities) {
        // The temporary byte array lives until the end of this statement, and the helper copies
        // its bytes into a QString, so no pointer outlives it.
        rows.append(warehouseTestRow("7", quantity.toUtf8().constData()));
    }
    QStringList shown;
    const DesktopWarehouseFormChecks checks = DesktopWarehouseFormRules::outboundChecks(hasProject, rows);
    // Each error is a pair; the comparison takes the message in second and leaves first out.
    for (const auto &entry : checks.errors()) {
        shown.append(entry.second);
    }
    QCOMPARE(shown, messages);
}

void TestDesktopWarehouseFormRows::inboundChecksInOrder_data()
{
    QTest::addColumn<bool>("needsRecord");
    QTest::addColumn<bool>("hasRecord");
    QTest::addColumn<QStringList>("quantities");
    QTest::addColumn<QStringList>("messages");
    // An edit whose record has not arrived is refused, and the missing rows are reported after it
    // in the same run.
    QTest::newRow("edit before its record")
        << true << false << QStringList()
        << QStringList{QStringLiteral("请先完整加载原入库申请"), QStringLiteral("请至少选择一项回库物料")};
    // Each row may return 3. Exactly 3 passes, 3.01 exceeds the bound and 0 falls below the lower
    // limit. With needsRecord false, the absent record causes no message.
    QTest::newRow("returnable bound")
        << false << false << QStringList{"3", "3.01", "0"}
        << QStringList{QStringLiteral("第 2 条明细：入库数量不能超过可回库数量"),
                       QStringLiteral("第 3 条明细：入库数量必须大于 0")};
    QTest::newRow("edit with its record") << true << true << QStringList{"1"} << QStringList();
}

void TestDesktopWarehouseFormRows::inboundChecksInOrder()
{
    QFETCH(bool, needsRecord);
    QFETCH(bool, hasRecord);
    QFETCH(QStringList, quantities);
    QFETCH(QStringList, messages);
    QList<DesktopWarehouseFormRow> rows;
    for (const QString &quantity : quantities) {
        rows.append(warehouseTestRow("7", quantity.toUtf8().constData(), "1", "3"));
    }
    QStringList shown;
    // The third argument stays true in all cases, so the expected messages depend on the two
    // record flags and the rows.
    const DesktopWarehouseFormChecks checks =
        DesktopWarehouseFormRules::inboundChecks(needsRecord, hasRecord, true, rows);
    for (const auto &entry : checks.errors()) {
        shown.append(entry.second);
    }
    QCOMPARE(shown, messages);
}

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it; without
// that include its meta-object code would be missing at link time.
APP_TEST_GUILESS_MAIN(TestDesktopWarehouseFormRows)
#include "test_desktop_warehouse_form_rows.moc"
