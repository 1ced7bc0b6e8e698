/*
 * Checks the text rules for material amounts and the JSON reading and writing of material
 * standards and suppliers. The helpers turn a record, or the FormatError it raised, into one
 * string, so good and bad inputs share a data table and a comparison. Qt Test runs each _data slot
 * before the slot of the same name and repeats that slot for every row. Column names tie the two
 * together, so a renamed column must change in both places.
 */
#include "core/errors.h"
#include "features/materials/desktop_material_standard_models.h"
#include "features/materials/desktop_supplier_models.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// What the amount rule gives, or its FormatError's message.
QString normalized(const QString &text)
{
    // Only FormatError is caught here; another exception type leaves the helper and fails the test
    // instead of being compared as text.
    try {
        return normalizeMaterialAmount(text);
    } catch (const FormatError &error) {
        return QStringLiteral("FormatError: ") + error.message();
    }
}

// The fields read, joined by "|", or the FormatError's message.
template <typename Record, typename Fields>
QString readOrFailure(const QByteArray &json, Fields fields)
{
    try {
        // Parsing and fromJson both run inside the try, so a FormatError from either becomes the
        // result. Record can't be deduced from the arguments, so callers name it explicitly.
        return fields(Record::fromJson(JsonText::parse(json)));
    } catch (const FormatError &error) {
        return QStringLiteral("FormatError: ") + error.message();
    }
}

QString materialFields(const DesktopMaterialStandard &material)
{
    // The order here fixes the order of the expected strings. An empty field leaves its bars side
    // by side: "7|甲|||12.345|0||" has no unit, type, status or remark.
    return QStringList{material.materialId,   material.materialName,  material.unitName,
                       material.materialType, material.standardPrice, material.safeStock,
                       material.status,       material.remark}
        .join(QLatin1Char('|'));
}

QString supplierFields(const DesktopSupplier &supplier)
{
    // All nine fields are joined, so a value read into the wrong field shows up as a shifted or
    // swapped part.
    return QStringList{supplier.partnerId,    supplier.partnerName, supplier.principalName,
                       supplier.contactPhone, supplier.bankName,    supplier.bankAccount,
                       supplier.taxNo,        supplier.status,      supplier.remark}
        .join(QLatin1Char('|'));
}

} // namespace

class TestDesktopMaterialsRecords final : public QObject
{
    Q_OBJECT

private slots:
    void amountTexts_data();
    void amountTexts();
    void materialReading_data();
    void materialReading();
    void materialWriting();
    void supplierReading_data();
    void supplierReading();
};

void TestDesktopMaterialsRecords::amountTexts_data()
{
    QTest::addColumn<QString>("text");
    // Whether the text reads as a decimal at all (untrimmed), and its canonical text.
    QTest::addColumn<QString>("canonical");
    // The amount rule: trimmed, rounded to two places halves away from zero, canonical.
    QTest::addColumn<QString>("normalized");
    // What a table and a workbook show: exactly two decimals.
    QTest::addColumn<QString>("shown");
    // Text that is no decimal is refused by the amount rule alone; the "shown" column of the same
    // rows expects the text back unchanged.
    const QString refused = QStringLiteral("FormatError: 请输入有效数值");
    // The canonical form drops the zero and the shown form puts it back, so neither can stand in
    // for the other.
    QTest::newRow("trailing zeros dropped") << "12.50"
                                            << "12.5"
                                            << "12.5"
                                            << "12.50";
    QTest::newRow("leading zeros dropped") << "0012"
                                           << "12"
                                           << "12"
                                           << "12.00";
    QTest::newRow("exponent written out") << "1e3"
                                          << "1000"
                                          << "1000"
                                          << "1000.00";
    // A capital E counts as an exponent too: 25 times 10 to the power of -1 is 2.5.
    QTest::newRow("negative exponent") << "25E-1"
                                       << "2.5"
                                       << "2.5"
                                       << "2.50";
    // Zero has no sign in any of the three forms.
    QTest::newRow("minus zero") << "-0.0"
                                << "0"
                                << "0"
                                << "0.00";
    QTest::newRow("plus sign") << "+7"
                               << "7"
                               << "7"
                               << "7.00";
    QTest::newRow("fraction only") << ".5"
                                   << "0.5"
                                   << "0.5"
                                   << "0.50";
    QTest::newRow("point at the end") << "5."
                                      << "5"
                                      << "5"
                                      << "5.00";
    // Reading keeps all three decimals; only the amount rule and the shown text round, 12.345 to
    // 12.35.
    QTest::newRow("half up") << "12.345"
                             << "12.345"
                             << "12.35"
                             << "12.35";
    QTest::newRow("negative half away from zero") << "-12.345"
                                                  << "-12.345"
                                                  << "-12.35"
                                                  << "-12.35";
    QTest::newRow("below a cent rounds to zero") << "0.004"
                                                 << "0.004"
                                                 << "0"
                                                 << "0.00";
    QTest::newRow("half a cent rounds up") << "0.005"
                                           << "0.005"
                                           << "0.01"
                                           << "0.01";
    // The canonical text keeps the minus because nothing is rounded yet. Once rounding gives zero
    // the sign must go as well, or a table would show "-0.00".
    QTest::newRow("tiny negative never -0") << "-0.001"
                                            << "-0.001"
                                            << "0"
                                            << "0.00";
    // Showing does not trim: no decimal can be read from " 7 ", so the text comes back with its
    // blanks.
    QTest::newRow("blanks around: no decimal, but the rule trims") << " 7 "
                                                                   << "-"
                                                                   << "7"
                                                                   << " 7 ";
    QTest::newRow("empty") << ""
                           << "-" << refused << "";
    // The two "-" differ in meaning: in the canonical column it marks that nothing was read, in
    // the last one it is the input itself.
    QTest::newRow("lone minus") << "-"
                                << "-" << refused << "-";
    QTest::newRow("grouping comma") << "1,000"
                                    << "-" << refused << "1,000";
    QTest::newRow("inner blank") << "1 000"
                                 << "-" << refused << "1 000";
    QTest::newRow("letters") << "abc"
                             << "-" << refused << "abc";
    QTest::newRow("nan") << "nan"
                         << "-" << refused << "nan";
    QTest::newRow("exponent without digits") << "1e"
                                             << "-" << refused << "1e";
    // Written out as 1e3 is, this value would need about a billion digits, so it has to be refused
    // before any expansion.
    QTest::newRow("huge exponent refused at once") << "1e999999999"
                                                   << "-" << refused << "1e999999999";
}

void TestDesktopMaterialsRecords::amountTexts()
{
    QFETCH(QString, text);
    const std::optional<Decimal> read = readMaterialDecimal(text);
    // "-" stands for an empty optional; it can't be mistaken for a number because a canonical
    // decimal has at least one digit.
    QTEST(read ? canonicalMaterialDecimal(*read) : QStringLiteral("-"), "canonical");
    QTEST(normalized(text), "normalized");
    QTEST(materialAmountText(text), "shown");
}

void TestDesktopMaterialsRecords::materialReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("read");
    // Numbers and texts are both accepted: 41 becomes "41", 12.50 becomes "12.5" and "1e2" becomes
    // "100". The blanks in name, unit and remark survive, as trimming belongs to writing.
    QTest::newRow("numbers become texts")
        << QByteArray(
               R"({"materialId":41,"materialName":" 钢管 ","unitName":" 米","materialType":"reusable",)"
               R"("standardPrice":12.50,"safeStock":"1e2","status":"enabled","remark":" r "})")
        << "41|钢管| 米|reusable|12.5|100|enabled| r ";
    // Absent unit, type, status and remark read as empty texts. The price keeps its third decimal
    // here and is rounded only when the record is written.
    QTest::newRow("price text kept canonical, not rounded")
        << QByteArray(R"({"materialId":"7","materialName":"甲","standardPrice":"12.345","safeStock":"0"})")
        << "7|甲|||12.345|0||";
    // The id, the name and the price are all bad, so the message proves that the id is checked
    // first.
    QTest::newRow("missing id first")
        << QByteArray(R"({"materialName":"","standardPrice":"x"})") << "FormatError: 物料标准缺少 materialId";
    // The name is tested for blanks although reading doesn't trim the stored value.
    QTest::newRow("blank name")
        << QByteArray(R"({"materialId":"7","materialName":"  ","standardPrice":"1","safeStock":"1"})")
        << "FormatError: 物料标准缺少名称";
    QTest::newRow("missing price") << QByteArray(R"({"materialId":"7","materialName":"甲","safeStock":"1"})")
                                   << "FormatError: 物料标准 standardPrice 格式异常";
    // Both amounts are bad; the price has to be the one reported.
    QTest::newRow("price abc before a bad stock")
        << QByteArray(R"({"materialId":"7","materialName":"甲","standardPrice":"abc","safeStock":"x"})")
        << "FormatError: 物料标准 standardPrice 格式异常";
    // Reading is stricter than the amount rule, which would trim " 5" and accept it.
    QTest::newRow("untrimmed stock text")
        << QByteArray(R"({"materialId":"7","materialName":"甲","standardPrice":"1","safeStock":" 5"})")
        << "FormatError: 物料标准 safeStock 格式异常";
    // A null stock is an error and isn't taken as zero.
    QTest::newRow("null stock")
        << QByteArray(R"({"materialId":"7","materialName":"甲","standardPrice":"1","safeStock":null})")
        << "FormatError: 物料标准 safeStock 格式异常";
}

void TestDesktopMaterialsRecords::materialReading()
{
    QFETCH(QByteArray, json);
    QTEST(readOrFailure<DesktopMaterialStandard>(json, &materialFields), "read");
}

void TestDesktopMaterialsRecords::materialWriting()
{
    DesktopMaterialStandard material;
    material.materialName = QStringLiteral(" 钢管 ");
    material.unitName = QStringLiteral(" 米 ");
    material.materialType = QStringLiteral(" reusable");
    material.standardPrice = QStringLiteral(" 12.345 ");
    material.safeStock = QStringLiteral("5.00");
    material.status = QStringLiteral("enabled ");
    material.remark = QStringLiteral(" 备注 ");
    // Name, unit and remark are trimmed while type and status go out as they are. Amounts pass the
    // amount rule: " 12.345 " gives "12.35" and "5.00" gives "5". With an empty id there is no
    // materialId key, and comparing the dump as text also pins the key order.
    QCOMPARE(
        QString::fromStdString(material.toJson().dump()),
        QStringLiteral(R"({"materialName":"钢管","unitName":"米","materialType":" reusable",)"
                       R"("standardPrice":"12.35","safeStock":"5","status":"enabled ","remark":"备注"})"));
    // Once set, the id is written first and untrimmed. Each toJson() temporary lives until the end
    // of the full expression, so its iterator is still valid when key() and dump() use it.
    material.materialId = QStringLiteral(" 41");
    QCOMPARE(
        QString::fromStdString(material.toJson().begin().key() + "=" + material.toJson().begin()->dump()),
        QStringLiteral("materialId=\" 41\""));
    // An amount that is no number stops the writing with an exception, so no JSON comes out with
    // "many" in it.
    material.safeStock = QStringLiteral("many");
    QVERIFY_THROWS_EXCEPTION(FormatError, material.toJson());
}

void TestDesktopMaterialsRecords::supplierReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("read");
    // The numeric id and phone become "42" and "138"; the account is a text already and keeps its
    // leading zeros. Contact and remark keep their blanks.
    QTest::newRow("all fields, only id and name trimmed")
        << QByteArray(
               R"({"partnerId":42,"partnerName":" 华联 ","principalName":" 张明","contactPhone":138,)"
               R"("bankName":"工行","bankAccount":"0012","taxNo":"91","status":"paused","remark":" r"})")
        << "42|华联| 张明|138|工行|0012|91|paused| r";
    // The name is valid here, so only the id can cause the failure.
    QTest::newRow("missing id") << QByteArray(R"({"partnerName":"华联"})")
                                << "FormatError: 供应商缺少 partnerId";
    QTest::newRow("blank name") << QByteArray(R"({"partnerId":"1","partnerName":" "})")
                                << "FormatError: 供应商缺少名称";
}

void TestDesktopMaterialsRecords::supplierReading()
{
    QFETCH(QByteArray, json);
    QTEST(readOrFailure<DesktopSupplier>(json, &supplierFields), "read");
}

// A class with Q_OBJECT in a .cpp file needs its moc output included after the class, which the
// line below does.
APP_TEST_GUILESS_MAIN(TestDesktopMaterialsRecords)
#include "test_desktop_materials_records.moc"
