/*
 * Checks how settlement records are written to and read from JSON, with no service involved. One
 * group of tests starts from a shared example settlement, changes a field or two and compares the
 * JSON keys, their order and the exact value texts. A second group parses small JSON texts and
 * sums up the result in one line, which shows where a reader falls back to a default and where it
 * throws. The last test carries stored records over into the desktop page's own types.
 * Table-driven tests pair a data function with a test function of the same name, and Qt Test runs
 * the test once for each row.
 */
#include "core/errors.h"
#include "features/settlements/desktop_settlement_records.h"
#include "features/settlements/settlement_records.h"
#include "features/settlements/settlement_submit_bo.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <type_traits>

namespace {

// Test amounts go in as text so that a value such as 26.67 reaches Decimal exactly, with no double
// in between. The Latin-1 conversion is enough because the amounts are plain digits, signs and
// points.
Decimal amount(const char *text)
{
    return Decimal::fromText(QString::fromLatin1(text));
}

// The dump keeps JSON's own quoting, so a text value compares as "888.88" with its quotes and a
// number would compare without them. The expected texts use this to pin the kind of a value as
// well as its content.
QString dumpOf(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// Without a department the id stays unset while the name is an empty text. The two differ in the
// payload: user 8's line has no deptId key but still carries "deptName":"".
SettlementBonusItemBo bonusLine(const char *userId, const char *amountText, bool department = true)
{
    SettlementBonusItemBo item;
    if (department) {
        item.deptId = QStringLiteral("103");
    }
    item.deptName = department ? QStringLiteral("工程部") : QString();
    item.userId = QString::fromLatin1(userId);
    item.userName = QStringLiteral("用户") + item.userId;
    item.bonusAmount = amount(amountText);
    return item;
}

// The worked example of a new settlement with typed other costs and the bonus in use.
SettlementSubmitBo example()
{
    // Labour and material costs, attachments, remark and settlementId stay unset here. Tests that
    // expect a key to be absent, or expect exactly seven keys, rely on that, so a field added here
    // changes their expected values.
    SettlementSubmitBo bo;
    bo.projectId = QStringLiteral("1001");
    bo.finalReceivableAmount = amount("888.88");
    bo.settlementDate = QDate(2025, 6, 30);
    bo.otherCost = amount("10");
    bo.allocatedCost = amount("26.67");
    bo.bonusRate = amount("0.05");
    // One line has a department and one has none, so a single example covers both shapes of a
    // bonus line.
    bo.bonusItems = {bonusLine("7", "5.18"), bonusLine("8", "1", false)};
    return bo;
}

// The keys come in the order the JSON object iterates them. The expected lists are not
// alphabetical, so these checks hold only while Json keeps its keys in the order they were
// inserted.
QStringList keysOf(const Json &map)
{
    QStringList keys;
    for (const auto &[key, value] : map.items()) {
        keys.append(QString::fromStdString(key));
    }
    return keys;
}

} // namespace

// Each private slot is a test, except those ending in _data, which fill the table for the slot of
// the same name. Renaming one of a pair without the other would leave the test without its rows.
class TestSettlementRecords final : public QObject
{
    Q_OBJECT

private slots:
    void payloadKeysInOrder();
    void payloadWrittenWhen_data();
    void payloadWrittenWhen();
    void moneyRoundsTheExactValue_data();
    void moneyRoundsTheExactValue();
    void ratioText_data();
    void ratioText();
    void copyWithClearsAnAttachmentKey();
    void storedSettlementReads_data();
    void storedSettlementReads();
    void recordReadersAreLenientWithNumbers_data();
    void recordReadersAreLenientWithNumbers();
    void textFieldOfAnotherKindFails_data();
    void textFieldOfAnotherKindFails();
    void costDetailDates();
    void desktopMirrors();
};

void TestSettlementRecords::payloadKeysInOrder()
{
    const Json json = example().toJson();
    // Unset costs, id, remark and attachments leave no key at all instead of a null, so only the
    // seven fields filled by the example appear. allocatedCost comes last, after the bonus lines.
    QCOMPARE(keysOf(json), (QStringList{"projectId", "settlementDate", "finalReceivableAmount", "otherCost",
                                        "bonusRate", "bonusItems", "allocatedCost"}));
    // The full text also pins the formats: the cost typed as 10 is written as "10.00", the date
    // gains a midnight time, and the rate stays "0.05" because it is written as a ratio and not as
    // money.
    QCOMPARE(dumpOf(json),
             QStringLiteral(
                 R"({"projectId":"1001","settlementDate":"2025-06-30 00:00:00","finalReceivableAmount":)"
                 R"("888.88","otherCost":"10.00","bonusRate":"0.05","bonusItems":[{"deptId":"103",)"
                 R"("deptName":"工程部","userId":"7","userName":"用户7","bonusAmount":"5.18"},)"
                 R"({"deptName":"","userId":"8","userName":"用户8","bonusAmount":"1.00"}],)"
                 R"("allocatedCost":"26.67"})"));

    // A stored settlement edited by hand: its id and snapshot follow the amounts in the service's order.
    SettlementSubmitBo stored = example();
    // The spaces around the id, the attachment list and the remark are there to be trimmed; the
    // last three checks of this test expect "12", "11,12" and the bare remark.
    stored.settlementId = QStringLiteral(" 12 ");
    stored.laborCost = amount("1");
    stored.materialCost = amount("2");
    stored.laborAttachmentUrl = QStringLiteral(" 11,12 ");
    stored.remark = QStringLiteral("  备注  ");
    stored.projectNo = QStringLiteral("XM1");
    stored.projectNameSnapshot = QStringLiteral("项目");
    stored.clientNameSnapshot = QStringLiteral("客户");
    stored.clientPrincipalSnapshot = QStringLiteral("负责人");
    stored.projectManagerId = QStringLiteral("5");
    stored.projectManagerNameSnapshot = QStringLiteral("经理");
    stored.status = QStringLiteral("submitted");
    stored.approveStatus = QStringLiteral("rejected");
    const Json edited = stored.toJson();
    // The optional keys slot in between the seven of the plain example instead of being appended.
    // For instance laborCost and materialCost come before otherCost, and remark comes between
    // bonusItems and allocatedCost.
    QCOMPARE(keysOf(edited), (QStringList{"settlementId",
                                          "projectId",
                                          "settlementDate",
                                          "finalReceivableAmount",
                                          "laborCost",
                                          "materialCost",
                                          "otherCost",
                                          "laborAttachmentUrl",
                                          "bonusRate",
                                          "bonusItems",
                                          "remark",
                                          "allocatedCost",
                                          "projectNo",
                                          "projectNameSnapshot",
                                          "clientNameSnapshot",
                                          "clientPrincipalSnapshot",
                                          "projectManagerId",
                                          "projectManagerNameSnapshot",
                                          "status",
                                          "approveStatus"}));
    QCOMPARE(dumpOf(edited["settlementId"]), QStringLiteral(R"("12")"));
    QCOMPARE(dumpOf(edited["laborAttachmentUrl"]), QStringLiteral(R"("11,12")"));
    QCOMPARE(dumpOf(edited["remark"]), QStringLiteral(R"("备注")"));
}

void TestSettlementRecords::payloadWrittenWhen_data()
{
    // The change column names a branch in the test function. A name with no branch, such as
    // "none", leaves the example untouched, so a mistyped name would quietly test the unchanged
    // settlement.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Without bonus lines the key is still sent, with an empty list, whereas a blank remark,
    // attachment list or id drops its key altogether.
    QTest::newRow("no bonus: an empty list") << "no bonus"
                                             << "bonusItems"
                                             << "[]";
    QTest::newRow("blank remark left out") << "blank remark"
                                           << "remark"
                                           << "<absent>";
    QTest::newRow("blank attachments left out") << "blank attachments"
                                                << "materialAttachmentUrl"
                                                << "<absent>";
    QTest::newRow("blank id left out") << "blank id"
                                       << "settlementId"
                                       << "<absent>";
    QTest::newRow("negative amount") << "negative"
                                     << "otherCost"
                                     << R"("-3.50")";
    // A cost set to zero counts as a value and is written as "0.00". Only an unset cost loses its
    // key, so zero must not be treated as empty.
    QTest::newRow("zero allocated") << "zero allocated"
                                    << "allocatedCost"
                                    << R"("0.00")";
    QTest::newRow("amounts are texts") << "none"
                                       << "finalReceivableAmount"
                                       << R"("888.88")";
}

void TestSettlementRecords::payloadWrittenWhen()
{
    QFETCH(QString, change);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    SettlementSubmitBo bo = example();
    if (change == QLatin1String("no bonus")) {
        bo.bonusItems.clear();
        bo.bonusRate.reset();
    } else if (change == QLatin1String("blank remark")) {
        bo.remark = QStringLiteral("   ");
    } else if (change == QLatin1String("blank attachments")) {
        bo.materialAttachmentUrl = QStringLiteral("  ");
    } else if (change == QLatin1String("blank id")) {
        bo.settlementId = QStringLiteral(" ");
    } else if (change == QLatin1String("negative")) {
        bo.otherCost = amount("-3.5");
    } else if (change == QLatin1String("zero allocated")) {
        bo.allocatedCost = Decimal();
    }
    const Json json = bo.toJson();
    const auto found = json.find(key.toStdString());
    // The key is looked up with find, so a missing key turns into the marker "<absent>" and can be
    // compared like any other expected text.
    QCOMPARE(found == json.end() ? QStringLiteral("<absent>") : dumpOf(*found), expected);
}

void TestSettlementRecords::moneyRoundsTheExactValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // The exact value is rounded, so a half cent goes up where a double would round it down.
    QTest::newRow("half cent up") << "2.675"
                                  << "2.68";
    // An eighth is exact in binary too, so this row tells apart the two ways of treating a half:
    // going up gives 0.13, while rounding to the even digit would give 0.12.
    QTest::newRow("eighth") << "0.125"
                            << "0.13";
    QTest::newRow("padded") << "20000.5"
                            << "20000.50";
    QTest::newRow("zero") << "0"
                          << "0.00";
    QTest::newRow("negative") << "-3.5"
                              << "-3.50";
    // Negative halves move away from zero: -0.125 becomes -0.13. Rounding towards the larger
    // number would give -0.12 instead, so a refund and a charge of the same size keep the same
    // digits.
    QTest::newRow("negative half") << "-0.125"
                                   << "-0.13";
}

void TestSettlementRecords::moneyRoundsTheExactValue()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);

    QCOMPARE(settlementMoneyText(Decimal::fromText(value)), expected);
}

void TestSettlementRecords::ratioText_data()
{
    // Ratios follow the text form of a double and not that of money. A whole number gains ".0", so
    // 1 becomes 1.0, and no digits are padded to two places, so 0.1 stays 0.1.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fraction") << "0.05"
                              << "0.05";
    QTest::newRow("whole") << "1"
                           << "1.0";
    // This row and the next mark where the exponent form starts: 0.000001 is still written out in
    // full, while the smaller 0.0000001 turns into 1e-7.
    QTest::newRow("below a millionth") << "0.0000001"
                                       << "1e-7";
    QTest::newRow("a millionth") << "0.000001"
                                 << "0.000001";
    // Eighteen typed digits come back as sixteen, which is the shortest text that still names the
    // same double. A ratio is therefore not kept digit for digit, unlike a Decimal.
    QTest::newRow("many digits") << "0.333333333333333333"
                                 << "0.3333333333333333";
    QTest::newRow("tenth") << "0.1"
                           << "0.1";
    QTest::newRow("hundred") << "100"
                             << "100.0";
}

void TestSettlementRecords::ratioText()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);

    QCOMPARE(settlementRatioText(Decimal::fromText(value)), expected);
}

void TestSettlementRecords::copyWithClearsAnAttachmentKey()
{
    SettlementSubmitBo bo = example();
    bo.laborAttachmentUrl = QStringLiteral("1");
    bo.materialAttachmentUrl = QStringLiteral("2");
    // The arguments are the labour, material and other attachments, in that order. An empty
    // optional clears the field instead of meaning "keep the old value", so a caller must pass all
    // three each time.
    const SettlementSubmitBo copy = bo.copyWith(std::nullopt, QStringLiteral("3,4"), QStringLiteral("5"));
    const Json json = copy.toJson();
    QVERIFY(!json.contains("laborAttachmentUrl"));
    QCOMPARE(dumpOf(json["materialAttachmentUrl"]), QStringLiteral(R"("3,4")"));
    QCOMPARE(dumpOf(json["otherAttachmentUrl"]), QStringLiteral(R"("5")"));
    // Everything else is copied unchanged.
    SettlementSubmitBo back =
        copy.copyWith(bo.laborAttachmentUrl, bo.materialAttachmentUrl, bo.otherAttachmentUrl);
    // Putting the three original attachment values back must give an equal record. This catches a
    // field that copyWith forgets, as long as the example or this test gives that field a value.
    QCOMPARE(back, bo);
}

void TestSettlementRecords::storedSettlementReads_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");

    // The numeric id 1 is read as the text "1". The missing receivable reads as 0, while the
    // missing date and labour cost stay unset, which the summary shows as none.
    QTest::newRow("no date reads none") << R"({"settlementId":1})"
                                        << "id=1 date=none receivable=0 labor=none";
    QTest::newRow("date with a space") << R"({"settlementId":"5","settlementDate":"2024-05-06 00:00:00"})"
                                       << "id=5 date=2024-05-06 receivable=0 labor=none";
    QTest::newRow("plain date") << R"({"settlementDate":"2024-05-06"})"
                                << "id=none date=2024-05-06 receivable=0 labor=none";
    QTest::newRow("unreadable date reads none") << R"({"settlementDate":"明天"})"
                                                << "id=none date=none receivable=0 labor=none";
    // The same unreadable text gives two results: the receivable amount is a plain Decimal and
    // falls back to 0, while the labour cost is optional and stays unset.
    QTest::newRow("receivable no number reads 0") << R"({"finalReceivableAmount":"abc","laborCost":"abc"})"
                                                  << "id=none date=none receivable=0 labor=none";
    QTest::newRow("amounts as numbers and texts") << R"({"finalReceivableAmount":12000.5,"laborCost":"1201"})"
                                                  << "id=none date=none receivable=12000.5 labor=1201";
}

void TestSettlementRecords::storedSettlementReads()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);

    const SettlementSubmitBo bo = SettlementSubmitBo::fromJson(JsonText::parse(json.toUtf8()));
    // The four fields are folded into one line so that each row states the whole outcome,
    // including the fields its JSON leaves out.
    const QString summary =
        QStringLiteral("id=%1 date=%2 receivable=%3 labor=%4")
            .arg(bo.settlementId.value_or(QStringLiteral("none")),
                 bo.settlementDate ? bo.settlementDate->toString(Qt::ISODate) : QStringLiteral("none"),
                 bo.finalReceivableAmount.toString(),
                 bo.laborCost ? bo.laborCost->toString() : QStringLiteral("none"));
    QCOMPARE(summary, expected);
}

void TestSettlementRecords::recordReadersAreLenientWithNumbers_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text number") << R"({"projectId":1001,"laborCost":"12.5"})"
                                 << "1001 12.5";
    // A boolean is not taken as 1 or 0 by its truth: true reads as 0, the same fallback as for an
    // object or a missing key.
    QTest::newRow("boolean") << R"({"projectId":"7","laborCost":true})"
                             << "7 0";
    // The expected text starts with a space because the missing projectId reads as an empty text
    // before the separator.
    QTest::newRow("object") << R"({"laborCost":{"a":1}})"
                            << " 0";
    QTest::newRow("missing") << R"({})"
                             << " 0";
    // A JSON float must come out as 0.1 and not as the long binary expansion of the double behind
    // it.
    QTest::newRow("float") << R"({"laborCost":0.1})"
                           << " 0.1";
}

void TestSettlementRecords::recordReadersAreLenientWithNumbers()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);

    const SettlementProjectVo project = SettlementProjectVo::fromJson(JsonText::parse(json.toUtf8()));
    QCOMPARE(project.projectId + QLatin1Char(' ') + project.laborCost.toString(), expected);
}

void TestSettlementRecords::textFieldOfAnotherKindFails_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");

    // The numeric projectId in this row is acceptable, as the lenient rows above show, so the
    // failure comes from projectNo. Ids and amounts accept several kinds of value; descriptive
    // texts accept only text.
    QTest::newRow("project number as a number") << "project"
                                                << R"({"projectId":1,"projectNo":5})";
    QTest::newRow("client as a list") << "project"
                                      << R"({"clientName":["a"]})";
    QTest::newRow("cost detail title as a number") << "cost"
                                                   << R"({"sourceTitle":3})";
    // A date of the wrong kind fails the record, whereas a text that is no date only leaves the
    // date unset, as costDetailDates checks.
    QTest::newRow("cost detail date as a number") << "cost"
                                                  << R"({"sourceDate":20240101})";
    QTest::newRow("ratio name as an object") << "ratio"
                                             << R"({"ratioName":{}})";
}

void TestSettlementRecords::textFieldOfAnotherKindFails()
{
    QFETCH(QString, record);
    QFETCH(QString, json);

    const Json map = JsonText::parse(json.toUtf8());
    bool failed = false;
    // Only FormatError counts as the expected refusal. An exception of another type is not caught
    // here and escapes the test function, and a record that reads without complaint leaves failed
    // at false.
    try {
        if (record == QLatin1String("project")) {
            SettlementProjectVo::fromJson(map);
        } else if (record == QLatin1String("cost")) {
            CostDetailVo::fromJson(map);
        } else {
            RatioVo::fromJson(map);
        }
    } catch (const FormatError &) {
        failed = true;
    }
    QVERIFY(failed);
}

void TestSettlementRecords::costDetailDates()
{
    const CostDetailVo dated =
        CostDetailVo::fromJson(JsonText::parse(R"({"sourceDate":"2026-12-01 10:30:00"})"));
    QVERIFY(dated.sourceDate);
    QCOMPARE(dated.sourceDate->date(), QDate(2026, 12, 1));
    const CostDetailVo undated = CostDetailVo::fromJson(JsonText::parse(R"({"sourceDate":"不是日期"})"));
    QVERIFY(!undated.sourceDate);
    // The ratio reader follows the same lenient rule for ids and numbers: the numeric id 3 becomes
    // text, and the rate given as text becomes a Decimal.
    const RatioVo ratio = RatioVo::fromJson(JsonText::parse(R"({"ratioId":3,"ratioValue":"0.05"})"));
    QCOMPARE(ratio.ratioId, QStringLiteral("3"));
    QCOMPARE(ratio.ratioValue.toString(), QStringLiteral("0.05"));
}

void TestSettlementRecords::desktopMirrors()
{
    // The page's attachments are the forms' one row type and status.
    static_assert(std::is_same_v<DesktopSettlementAttachment, AttachmentRow>);
    static_assert(std::is_same_v<DesktopSettlementAttachmentStatus, UploadStatus>);

    // The bonus lines are an object here where a list is expected. That reads as no lines, and the
    // rest of the record is still usable.
    const Json stored =
        JsonText::parse(R"({"settlementId":"9","projectId":12,"bonusItems":{"a":1},"laborCost":"100"})");
    const SettlementSubmitBo bo = SettlementSubmitBo::fromJson(stored);
    QVERIFY(bo.bonusItems.isEmpty());
    // The three lists after the record are its attachment groups; only the labour group is filled
    // further down.
    SettlementResubmitData data{bo, {}, {}, {}};
    UploadResult file;
    file.name = QStringLiteral("a.pdf");
    file.ossId = QStringLiteral("77");
    file.status = UploadStatus::success;
    data.laborAttachments = {file};
    // The page refills its form from the stored record itself: its project from the snapshot, its
    // files as the page's rows.
    const DesktopSettlementProject project = DesktopSettlementProject::fromStored(data.bo);
    QCOMPARE(project.projectId, QStringLiteral("12"));
    // The stored record has no project name snapshot and no payment, so the page's project gets an
    // empty name and a zero payment while its id and labour cost carry over.
    QCOMPARE(project.projectName, QString());
    QCOMPARE(project.laborCost.toString(), QStringLiteral("100"));
    QVERIFY(project.paymentAmount.isZero());
    const QList<DesktopSettlementAttachment> rows = desktopSettlementAttachmentsOf(data.laborAttachments);
    QCOMPARE(rows.size(), 1);
    // The row takes its id from the upload's ossId, here 77, and not from the file name.
    QCOMPARE(rows.front().id, QStringLiteral("77"));

    // The second entry of the list is the number 3 and not an object. It is skipped without
    // failing the record, so one line remains, with its numeric user id as text and its missing
    // name empty.
    const Json lines = JsonText::parse(R"({"bonusItems":[{"userId":5,"bonusAmount":88},3]})");
    const SettlementSubmitBo withLines = SettlementSubmitBo::fromJson(lines);
    QCOMPARE(withLines.bonusItems.size(), 1);
    QCOMPARE(withLines.bonusItems.front().userId, QStringLiteral("5"));
    QCOMPARE(withLines.bonusItems.front().userName, QString());
    QCOMPARE(withLines.bonusItems.front().bonusAmount, Decimal(88));

    // The display name prefers the nickname and falls back to the user name while the nickname is
    // empty, which is why the same user is checked before and after setting it.
    SystemUserVo user;
    user.userId = QStringLiteral("1");
    user.userName = QStringLiteral("zhangsan");
    QCOMPARE(DesktopSettlementUser::fromRoot(user).displayName, QStringLiteral("zhangsan"));
    user.nickName = QStringLiteral("张三");
    QCOMPARE(DesktopSettlementUser::fromRoot(user).displayName, QStringLiteral("张三"));
}

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header. Without that include the class's meta-object code would be missing.
APP_TEST_GUILESS_MAIN(TestSettlementRecords)
#include "test_settlement_records.moc"
