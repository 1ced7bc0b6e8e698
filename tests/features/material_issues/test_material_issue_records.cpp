/*
 * Checks the records behind the warehouse pages: how they read service JSON, what they write back,
 * how an edit keeps the identity of the stored application, and which labels the desktop rows
 * show. Most tests are tables that feed JSON text through fromJson() and compare the result, or
 * the failure, as text. Reading follows two policies: amounts are lenient and fall back to 0,
 * whereas texts, flags and indexes of the wrong type are refused. The edit tests build their
 * records in memory and merge a fresh form into a stored one.
 */
#include "core/errors.h"
#include "features/material_issues/desktop_warehouse_records.h"
#include "features/material_issues/material_issue_bo.h"
#include "features/material_issues/material_issue_item.h"
#include "features/material_issues/material_option_vo.h"
#include "features/material_issues/material_returnable_item_vo.h"
#include "features/material_issues/material_stock_preview_item_vo.h"

#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// Parses the literal as the JSON text it is, so the way a number is written, such as 3.0 or -0.0,
// is part of the test.
Json parsed(const QString &text)
{
    return JsonText::parse(text.toUtf8());
}

// Gives compact JSON without spaces. The expected texts are compared character by character, so
// they also fix the order of the keys.
QString dumped(const Json &value)
{
    return QString::fromStdString(value.dump());
}

Decimal decimal(const char *text)
{
    return Decimal::fromText(QString::fromLatin1(text));
}

// The unit price is always 2 and the total is derived from it, so a quantity of 3 gives 6. The
// item id is absent unless a test passes one.
MaterialIssueItemBo line(const QString &materialId, const char *quantity,
                         std::optional<QString> issueItemId = std::nullopt)
{
    MaterialIssueItemBo item;
    item.issueItemId = std::move(issueItemId);
    item.materialId = materialId;
    item.materialName = QStringLiteral("物料") + materialId;
    item.unitName = QStringLiteral("个");
    item.quantity = decimal(quantity);
    item.unitPrice = decimal("2");
    item.totalAmount = item.quantity * item.unitPrice;
    return item;
}

} // namespace

class TestMaterialIssueRecords final : public QObject
{
    Q_OBJECT

private slots:
    void lineToJson_data();
    void lineToJson();
    void bodyToJson_data();
    void bodyToJson();
    void readsTheStoredApplication();
    void preserveEditIdentity_data();
    void preserveEditIdentity();
    void preserveApplicant_data();
    void preserveApplicant();
    void numbersReadLeniently_data();
    void numbersReadLeniently();
    void optionTexts_data();
    void optionTexts();
    void previewRow_data();
    void previewRow();
    void issueItemTexts_data();
    void issueItemTexts();
    void typeLabels_data();
    void typeLabels();
    void projectPickerDetails();
};

// The request body carries amounts as text without trailing zeros, whether they came as a JSON
// number or as text: 3.0 becomes 3 and 2.50 becomes 2.5.
void TestMaterialIssueRecords::lineToJson_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("json");
    QTest::newRow("amounts as canonical text, no empty id or type")
        << R"({"issueItemId":"","materialId":"7","materialName":"钢管","unitName":"根","materialType":"",)"
           R"("quantity":3.0,"unitPrice":"2.50","totalAmount":7.5})"
        << R"({"materialId":"7","materialName":"钢管","unitName":"根","quantity":"3","unitPrice":"2.5",)"
           R"("totalAmount":"7.5"})";
    // The total is not recalculated: it stays 1200.1 although quantity and price are both 0. The
    // returnable quantity is read but not written, and negative zero loses its sign.
    QTest::newRow("id, type and an empty remark kept")
        << R"({"issueItemId":91,"materialId":7,"materialName":"钢管","unitName":"根","materialType":"reusable",)"
           R"("quantity":"0.000","unitPrice":-0.0,"totalAmount":"1200.10","remark":"","availableReturnQuantity":4})"
        << R"({"issueItemId":"91","materialId":"7","materialName":"钢管","unitName":"根","materialType":"reusable",)"
           R"("quantity":"0","unitPrice":"0","totalAmount":"1200.1","remark":""})";
    // Material, unit and amounts are written even when nothing was given, as empty text or 0. A
    // null remark is left out, unlike the empty remark of the row above, which is kept.
    QTest::newRow("missing texts and numbers")
        << R"({"remark":null,"quantity":"abc","unitPrice":true,"totalAmount":"NaN"})"
        << R"({"materialId":"","materialName":"","unitName":"","quantity":"0","unitPrice":"0","totalAmount":"0"})";
}

void TestMaterialIssueRecords::lineToJson()
{
    QFETCH(QString, line);
    // QTEST compares with the named column of the current data row, so the expected text needs no
    // fetch of its own.
    QTEST(dumped(MaterialIssueItemBo::fromJson(parsed(line)).toJson()), "json");
}

void TestMaterialIssueRecords::bodyToJson_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("json");
    // Empty id, bill number, department and status are dropped, but an empty project number is
    // kept because the key was present. Lines that are not an array become an empty array.
    QTest::newRow("new: empty keys left out, present snapshots kept even when empty")
        << R"({"issueId":"","billNo":"","projectId":12,"projectNo":"","projectNameSnapshot":"展厅",)"
           R"("operationType":"outbound","deptName":"","createByName":"张三","status":"","remark":null,)"
           R"("items":"none"})"
        << R"({"projectId":"12","projectNo":"","projectNameSnapshot":"展厅","operationType":"outbound",)"
           R"("createByName":"张三","items":[]})";
    // A null snapshot is left out while an empty one stays. Of the three entries in the array only
    // the object survives, and its missing fields are filled in with empty text and 0.
    QTest::newRow("stored: identity, states, remark and object lines only")
        << R"({"issueId":5,"billNo":"CK5","projectId":"12","clientNameSnapshot":null,"projectManagerId":"",)"
           R"("operationType":"inbound","deptName":"仓储部","status":"draft","approveStatus":"rejected",)"
           R"("remark":"","items":[{"materialId":"7","quantity":1},3,"x"]})"
        << R"({"issueId":"5","billNo":"CK5","projectId":"12","projectManagerId":"","operationType":"inbound",)"
           R"("deptName":"仓储部","status":"draft","approveStatus":"rejected","remark":"","items":[{"materialId":"7",)"
           R"("materialName":"","unitName":"","quantity":"1","unitPrice":"0","totalAmount":"0"}]})";
}

void TestMaterialIssueRecords::bodyToJson()
{
    QFETCH(QString, body);
    QTEST(dumped(MaterialIssueBo::fromJson(parsed(body)).toJson()), "json");
}

// Null is read in two ways: project and operation type become empty text, whereas the applicant
// becomes absent. The writing side relies on that difference to leave a key out.
void TestMaterialIssueRecords::readsTheStoredApplication()
{
    const MaterialIssueBo bo = MaterialIssueBo::fromJson(parsed(
        R"({"issueId":"5","projectId":null,"operationType":null,"createByName":null,"items":[{"issueItemId":"91",)"
        R"("materialId":"7","quantity":"2.5","unitPrice":"4","totalAmount":"10","availableReturnQuantity":null},)"
        R"({"materialId":"8","availableReturnQuantity":"3.5"}]})"));
    QCOMPARE(bo.issueId, std::optional<QString>(QStringLiteral("5")));
    QCOMPARE(bo.projectId, QString());
    QCOMPARE(bo.operationType, QString());
    QCOMPARE(bo.createByName, std::nullopt);
    QCOMPARE(bo.items.size(), 2);
    QCOMPARE(bo.items.at(0).quantity, decimal("2.5"));
    // Null stays absent instead of becoming 0, so an unknown returnable quantity cannot be
    // mistaken for nothing left to return.
    QCOMPARE(bo.items.at(0).availableReturnQuantity, std::nullopt);
    QCOMPARE(bo.items.at(1).availableReturnQuantity, std::optional<Decimal>(decimal("3.5")));
    QCOMPARE(bo.items.at(1).issueItemId, std::nullopt);
}

// Rows are matched to stored lines by material, and each stored id is handed out at most once. Two
// rows with the same id would otherwise claim the same stored line.
void TestMaterialIssueRecords::preserveEditIdentity_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("ids");
    // Stored lines "material:id", new rows their materials; the ids handed out in row order.
    QTest::newRow("a material twice: the stored id goes to its first row")
        << QStringList{"7:91"} << QStringList{"7", "7"} << QStringList{"91", "-"};
    // The first row takes 91, the second skips 92, which belongs to material 8, and takes 93, and
    // the third finds no line left and counts as new.
    QTest::newRow("stored twice: each row its own line, in order")
        << QStringList{"7:91", "8:92", "7:93"} << QStringList{"7", "7", "7"} << QStringList{"91", "93", "-"};
    QTest::newRow("new and dropped materials")
        << QStringList{"7:91", "8:92"} << QStringList{"9", "8"} << QStringList{"-", "92"};
}

// Merges a form into a stored application and checks which side each field comes from. The two
// sides hold different values, so a field taken from the wrong one shows.
void TestMaterialIssueRecords::preserveEditIdentity()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, rows);
    MaterialIssueBo original;
    original.issueId = QStringLiteral("5");
    original.billNo = QStringLiteral("CK5");
    original.status = QStringLiteral("draft");
    original.approveStatus = QStringLiteral("rejected");
    // An entry such as 7:91 stands for material 7 with stored line id 91.
    for (const QString &entry : stored) {
        MaterialIssueItemBo item =
            line(entry.section(QLatin1Char(':'), 0, 0), "1", entry.section(QLatin1Char(':'), 1));
        // Only stored lines have this quantity, so finding it on a merged row shows that it was
        // carried over together with the id.
        item.availableReturnQuantity = decimal("9");
        original.items.append(item);
    }
    MaterialIssueBo fresh;
    fresh.projectId = QStringLiteral("12");
    fresh.operationType = QStringLiteral("inbound");
    fresh.remark = QStringLiteral("新备注");
    for (qsizetype index = 0; index < rows.size(); ++index) {
        // Each form row arrives with the id 999, which must not survive: a matched row takes the
        // stored id and an unmatched row has none.
        fresh.items.append(line(rows.at(index), index == 0 ? "2" : "3", QStringLiteral("999")));
    }
    const MaterialIssueBo kept = fresh.preserveEditIdentity(original, false);
    QStringList ids;
    for (const MaterialIssueItemBo &item : kept.items) {
        ids.append(item.issueItemId.value_or(QStringLiteral("-")));
        // The stored id and the returnable quantity travel together: a merged row has both or
        // neither.
        QCOMPARE(item.availableReturnQuantity.has_value(), item.issueItemId.has_value());
    }
    QTEST(ids, "ids");
    // Id, bill number and both states come from the stored application, because the form left them
    // unset. The remark and the lines' quantities are the user's edit and come from the form.
    QCOMPARE(kept.issueId, original.issueId);
    QCOMPARE(kept.billNo, original.billNo);
    QCOMPARE(kept.status, original.status);
    QCOMPARE(kept.approveStatus, original.approveStatus);
    QCOMPARE(kept.remark, fresh.remark);
    // The form's first row holds 2 and the stored lines hold 1, so matching a line must not bring
    // back its old quantity.
    QCOMPARE(kept.items.first().quantity, decimal("2"));
}

// When no applicant is stored, the flag decides: false takes the applicant of the form, true
// leaves the field absent.
void TestMaterialIssueRecords::preserveApplicant_data()
{
    QTest::addColumn<bool>("storedPresent");
    QTest::addColumn<bool>("preserveEmpty");
    QTest::addColumn<QString>("name");
    QTest::newRow("stored applicant kept") << true << false << "原申请人";
    QTest::newRow("absent stored: the form's applicant") << false << false << "当前用户";
    QTest::newRow("absent stored stays absent when preserved") << false << true << "<absent>";
}

void TestMaterialIssueRecords::preserveApplicant()
{
    QFETCH(bool, storedPresent);
    QFETCH(bool, preserveEmpty);
    MaterialIssueBo original;
    if (storedPresent) {
        original.createByName = QStringLiteral("原申请人");
        original.deptName = QStringLiteral("原部门");
    }
    MaterialIssueBo fresh;
    fresh.createByName = QStringLiteral("当前用户");
    fresh.deptName = QStringLiteral("当前部门");
    const MaterialIssueBo kept = fresh.preserveEditIdentity(original, preserveEmpty);
    QTEST(kept.createByName.value_or(QStringLiteral("<absent>")), "name");
    // The department follows the applicant, so a record cannot combine one person's name with
    // another's department.
    QCOMPARE(kept.deptName.has_value(), kept.createByName.has_value());
}

// The values are raw JSON fragments put into a row, which is why a numeric text brings its own
// quotes.
void TestMaterialIssueRecords::numbersReadLeniently_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("float from its shortest text") << "12.5"
                                                  << "12.5";
    // This integer is larger than 2 to the power of 53, so a detour through a double would change
    // its last digits.
    QTest::newRow("integer exact") << "1790000000000000001"
                                   << "1790000000000000001";
    // Blanks around the number are ignored.
    QTest::newRow("numeric text") << R"(" 3.50 ")"
                                  << "3.5";
    QTest::newRow("null") << "null"
                          << "0";
    QTest::newRow("boolean") << "true"
                             << "0";
    QTest::newRow("unreadable text") << R"("12元")"
                                     << "0";
    QTest::newRow("non-finite text") << R"("NaN")"
                                     << "0";
    // The text is well formed as a number, but its exponent is out of any useful range, so it is
    // read as 0 like unreadable text.
    QTest::newRow("absurd exponent") << R"("1e999999999")"
                                     << "0";
}

void TestMaterialIssueRecords::numbersReadLeniently()
{
    QFETCH(QString, value);
    // A single arg() call replaces each %1, so the same value lands in three fields. The three
    // record types below each read their own one and have to agree.
    const Json row =
        parsed(QStringLiteral(R"({"materialId":"7","standardPrice":%1,"availableReturnQuantity":%1,)"
                              R"("quantity":%1})")
                   .arg(value));
    QFETCH(QString, text);
    // Trailing zeros are removed before comparing, so the test is about the value and not about
    // the scale the reader happened to keep.
    QCOMPARE(MaterialOptionVo::fromJson(row).standardPrice.stripTrailingZeros().toString(), text);
    QCOMPARE(MaterialReturnableItemVo::fromJson(row).availableReturnQuantity.stripTrailingZeros().toString(),
             text);
    QCOMPARE(MaterialStockPreviewItemVo::fromJson(row).quantity.stripTrailingZeros().toString(), text);
}

void TestMaterialIssueRecords::optionTexts_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("failure");
    // The text none is what failureOf() gives for an empty exception pointer, so this row expects
    // a successful read.
    QTest::newRow("texts, nulls and missing keys")
        << R"({"materialId":7,"materialName":"钢管","unitName":null,"status":"enabled","remark":null})"
        << "none";
    QTest::newRow("a number for a name") << R"({"materialId":7,"materialName":5})"
                                         << "other: 物料选项字段 materialName 格式异常";
    QTest::newRow("an object for the status, not kept but checked") << R"({"materialId":7,"status":{"a":1}})"
                                                                    << "other: 物料选项字段 status 格式异常";
}

// Unlike amounts, a text field of the wrong type fails the whole row, and the failure names the
// field.
void TestMaterialIssueRecords::optionTexts()
{
    QFETCH(QString, row);
    std::exception_ptr failure;
    try {
        const MaterialOptionVo option = MaterialOptionVo::fromJson(parsed(row));
        // The id was sent as the number 7 and is still read as text.
        QCOMPARE(option.materialId, QStringLiteral("7"));
        QCOMPARE(option.unitName, QString());
    } catch (...) {
        failure = std::current_exception();
    }
    QTEST(failureOf(failure), "failure");
    if (failure) {
        // The field name stays in the technical failure, while the user is shown one general
        // message.
        QCOMPARE(AppError::messageOf(failure), QStringLiteral("数据解析失败，请稍后重试"));
    }
}

void TestMaterialIssueRecords::previewRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("enough");
    QTest::addColumn<bool>("below");
    // A missing or null flag reads as false, and a null row index is accepted as well.
    QTest::newRow("missing flags read false") << R"({"materialId":"7","rowIndex":null})"
                                              << "none" << false << false;
    QTest::newRow("null flags read false") << R"({"stockEnough":null,"belowSafeStock":null})"
                                           << "none" << false << false;
    QTest::newRow("booleans") << R"({"rowIndex":2,"stockEnough":true,"belowSafeStock":true})"
                              << "none" << true << true;
    // Text is not converted to a flag, not even the word true: reading it as false would hide a
    // malformed answer.
    QTest::newRow("a flag as text") << R"({"stockEnough":"true"})"
                                    << "other: 库存预检字段 stockEnough 格式异常" << false << false;
    QTest::newRow("row index as text") << R"({"rowIndex":"1"})"
                                       << "other: 库存预检字段 rowIndex 格式异常" << false << false;
}

void TestMaterialIssueRecords::previewRow()
{
    QFETCH(QString, row);
    std::exception_ptr failure;
    // Declared outside the try block so that it can be checked after a failure too. It then still
    // holds its defaults, which is why the failing rows expect both flags to be false.
    MaterialStockPreviewItemVo read;
    try {
        read = MaterialStockPreviewItemVo::fromJson(parsed(row));
    } catch (...) {
        failure = std::current_exception();
    }
    QTEST(failureOf(failure), "failure");
    QTEST(read.stockEnough, "enough");
    QTEST(read.belowSafeStock, "below");
}

void TestMaterialIssueRecords::issueItemTexts_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("label");
    // An empty unit counts as absent here, whereas a missing quantity becomes 0.
    QTest::newRow("empty unit absent, missing quantity 0, no type no label")
        << R"({"materialName":"钢管","unitName":""})"
        << "<absent>"
        << "0"
        << "";
    QTest::newRow("a number keeps its text, an unknown type is its label")
        << R"({"unitName":"根","quantity":12.5,"materialType":"special"})"
        << "根"
        << "12.5"
        << "special";
    QTest::newRow("reusable") << R"({"materialType":"reusable","quantity":null})"
                              << "<absent>"
                              << "0"
                              << "复用品";
}

void TestMaterialIssueRecords::issueItemTexts()
{
    QFETCH(QString, row);
    const MaterialIssueItem item = MaterialIssueItem::fromJson(parsed(row));
    QTEST(item.unitName.value_or(QStringLiteral("<absent>")), "unit");
    // The quantity of this record is text and is compared as such, unlike the decimal quantity of
    // the request lines.
    QTEST(item.quantity, "quantity");
    QTEST(item.materialTypeLabel(), "label");
}

// The same code is worded differently on the two sides: reusable has one label for outbound
// material and another for returnable material. Without a type the outbound side shows a dash and
// the returnable side nothing. An unknown code is its own label on both.
void TestMaterialIssueRecords::typeLabels_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("outbound");
    QTest::addColumn<QString>("returnable");
    QTest::newRow("consumable") << "consumable"
                                << "消耗品"
                                << "消耗品";
    QTest::newRow("reusable") << "reusable"
                              << "可重复使用"
                              << "复用品";
    QTest::newRow("another code") << "rental"
                                  << "rental"
                                  << "rental";
    QTest::newRow("none") << ""
                          << "-"
                          << "";
}

void TestMaterialIssueRecords::typeLabels()
{
    QFETCH(QString, type);
    MaterialOptionVo option;
    option.materialType = type;
    option.standardPrice = decimal("12.5");
    MaterialReturnableItemVo item;
    item.materialType = type;
    QTEST(DesktopOutboundMaterial::fromRoot(option).materialTypeLabel, "outbound");
    QTEST(DesktopReturnableMaterial::fromRoot(item).materialTypeLabel, "returnable");
    // Converting to the desktop row and back must give an equal record, so the label is an
    // addition and the code behind it is not lost.
    QCOMPARE(DesktopOutboundMaterial::fromRoot(option).toRoot(), option);
    QCOMPARE(DesktopReturnableMaterial::fromRoot(item).toRoot(), item);
}

// The details line joins client and manager with a dot, and a part that is empty takes the
// separator with it.
void TestMaterialIssueRecords::projectPickerDetails()
{
    ProjectVo project;
    project.projectId = QStringLiteral("12");
    project.clientName = QStringLiteral("华东建设");
    // A name made only of blanks counts as empty, so the client stands alone without a trailing
    // dot.
    project.projectManagerName = QStringLiteral("  ");
    QCOMPARE(DesktopWarehouseProject::fromRoot(project).pickerDetails(), QStringLiteral("华东建设"));
    project.projectManagerName = QStringLiteral("王经理");
    QCOMPARE(DesktopWarehouseProject::fromRoot(project).pickerDetails(), QStringLiteral("华东建设 · 王经理"));
    project.clientName.clear();
    QCOMPARE(DesktopWarehouseProject::fromRoot(project).pickerDetails(), QStringLiteral("王经理"));
}

APP_TEST_GUILESS_MAIN(TestMaterialIssueRecords)
#include "test_material_issue_records.moc"
