/*
 * Checks the JSON form of a labour report in both directions: which keys are written and in what
 * order, and how each value is read back. Most tests turn JSON text into a Json, pass it through
 * fromJson of the rule, the line or the report, and compare fields, key lists or the dumped text.
 * Reading differs by type: a rule snapshot throws when a part is unusable, while reports and lines
 * fall back to empty or zero values. The expected key lists and dumps need a Json that keeps the
 * order in which keys were written.
 */
#include "core/json.h"
#include "features/labor/labor_calculation_rule.h"
#include "features/labor/labor_report_item_bo.h"
#include "features/labor/labor_report_submit_bo.h"
#include "features/labor/labor_scene_vocabulary.h"
#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

Json payloadJson(const QString &text)
{
    return JsonText::parse(text.toUtf8());
}

// The dump is compact, so the expected literals hold no blanks between tokens. It also keeps the
// number kind visible, as 2 and 2.0 dump differently.
QString payloadDump(const Json &json)
{
    return QString::fromStdString(json.dump());
}

// Lists the top-level keys in iteration order, which is what lets the tests compare key order and
// not just presence.
QStringList payloadKeys(const Json &json)
{
    QStringList keys;
    for (auto field = json.begin(); field != json.end(); ++field) {
        keys.append(QString::fromStdString(field.key()));
    }
    return keys;
}

// A line with itemId, userId and remark left unset. The normal shift figures and overtime hours
// are texts such as "3.00", while overtimeShiftCount and overtimeUnitPrice are numbers, so a dump
// shows both kinds.
LaborReportItemBo payloadLine()
{
    LaborReportItemBo item;
    item.userName = QStringLiteral("刘强");
    item.workType = QStringLiteral("welder");
    item.employmentType = QStringLiteral("daily");
    item.skillLevel = QStringLiteral("senior");
    item.normalShiftCount = QStringLiteral("3.00");
    item.normalUnitPrice = QStringLiteral("150.00");
    item.overtimeHours = QStringLiteral("2.50");
    item.overtimeShiftCount = 0.42;
    item.overtimeUnitPrice = 150.0;
    return item;
}

// These six keys are written even when their values are empty, directly after the items. Both key
// order rows share them.
const QStringList snapshotKeys = {"projectNo",          "projectNameSnapshot",
                                  "clientNameSnapshot", "clientPrincipalSnapshot",
                                  "projectManagerId",   "projectManagerNameSnapshot"};

} // namespace

// The labour report as it travels, its calculation rule snapshot and the scene the client names.
class TestLaborReportPayload final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the slot with the _data suffix first, then runs the slot of the same name once
    // per row, so the two names must stay paired.
    void ruleReading_data();
    void ruleReading();
    void ruleWritesTheSnapshotKeys();
    void reportKeyOrder_data();
    void reportKeyOrder();
    void newFactoryReportAsWritten();
    void lineWithoutItemIdOmitsIt_data();
    void lineWithoutItemIdOmitsIt();
    void readingIsLenient();
    void lineNumbers_data();
    void lineNumbers();
    void snapshotReadOnlyWhenAsked();
    void knownSceneLabel_data();
    void knownSceneLabel();
};

// The `current` column is passed on as the second argument of fromJson. Rows that fail expect an
// empty `rule`. An unusable id gives the "missing" message, while a bad version or bad minutes
// beside a good id gives "incomplete".
void TestLaborReportPayload::ruleReading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("rule");
    const QString missing = QStringLiteral("state: 计算规则快照缺失，请核实原单规则后重试");
    const QString incomplete = QStringLiteral("state: 计算规则快照不完整，请核实原单规则后重试");
    // The arguments are raw JSON fragments, so the caller decides the type: "\"12\"" becomes a
    // text and 12 a number. The arg call with four values fills the markers in one pass.
    const auto snapshot = [](const QString &id, const QString &version, const QString &normal,
                             const QString &overtime) {
        return QStringLiteral(
                   R"({"calculationRuleId":%1,"calculationRuleVersion":%2,"normalShiftMinutes":%3,)"
                   R"("overtimeShiftMinutes":%4})")
            .arg(id, version, normal, overtime);
    };
    QTest::newRow("text id") << snapshot("\"12\"", "3", "480", "360") << false << "none"
                             << "12/3/480/360";
    // Blanks and a plus sign around a whole number are accepted, so " +7 " reads as 7. The minutes
    // 1440 and 1 are the two ends of the accepted range.
    QTest::newRow("number id and text numbers with blanks and a sign")
        << snapshot("12", "\" +7 \"", "\"1440\"", "\" 1 \"") << false << "none"
        << "12/7/1440/1";
    // The id is not read as a number: "012" is refused and does not become 12.
    QTest::newRow("id with a leading zero")
        << snapshot("\"012\"", "1", "480", "360") << false << missing << "";
    QTest::newRow("id the number 0") << snapshot("0", "1", "480", "360") << false << missing << "";
    QTest::newRow("id missing")
        << R"({"calculationRuleVersion":1,"normalShiftMinutes":480,"overtimeShiftMinutes":360})" << false
        << missing << "";
    QTest::newRow("id null") << snapshot("null", "1", "480", "360") << false << missing << "";
    QTest::newRow("id negative") << snapshot("-3", "1", "480", "360") << false << missing << "";
    QTest::newRow("version 0") << snapshot("1", "0", "480", "360") << false << incomplete << "";
    // A floating-point 7.0 is refused although its value is whole, and the same holds for 480.0
    // minutes below.
    QTest::newRow("version a floating-point number")
        << snapshot("1", "7.0", "480", "360") << false << incomplete << "";
    QTest::newRow("version a fraction text")
        << snapshot("1", "\"7.5\"", "480", "360") << false << incomplete << "";
    QTest::newRow("version letters") << snapshot("1", "\"seven\"", "480", "360") << false << incomplete << "";
    QTest::newRow("version null") << snapshot("1", "null", "480", "360") << false << incomplete << "";
    // A day has 1440 minutes, so 1441 is the first value above the range.
    QTest::newRow("normal minutes 1441") << snapshot("1", "1", "1441", "360") << false << incomplete << "";
    QTest::newRow("normal minutes 0") << snapshot("1", "1", "0", "360") << false << incomplete << "";
    QTest::newRow("normal minutes 480.0") << snapshot("1", "1", "480.0", "360") << false << incomplete << "";
    QTest::newRow("normal minutes text 480.5")
        << snapshot("1", "1", "\"480.5\"", "360") << false << incomplete << "";
    QTest::newRow("overtime minutes missing") << R"({"calculationRuleId":1,"calculationRuleVersion":1,)"
                                                 R"("normalShiftMinutes":480})"
                                              << false << incomplete << "";
    // With `current` set, ruleId and ruleVersion are the keys read. The additional
    // calculationRuleId of 9 has no effect and the id is 5.
    QTest::newRow("current rule under its own keys")
        << R"({"ruleId":5,"ruleVersion":"2","normalShiftMinutes":450,"overtimeShiftMinutes":300,)"
           R"("calculationRuleId":"9"})"
        << true << "none"
        << "5/2/450/300";
    // A complete snapshot still counts as missing here, because calculationRuleId is no fallback
    // for ruleId.
    QTest::newRow("current rule ignores the snapshot id")
        << snapshot("\"12\"", "3", "480", "360") << true << missing << "";
}

void TestLaborReportPayload::ruleReading()
{
    QFETCH(QString, json);
    QFETCH(bool, current);
    QFETCH(QString, rule);
    // This local shares its name with the "failure" column, so that column is not fetched with
    // QFETCH; QTEST below looks it up by name. `read` stays empty when fromJson throws.
    std::exception_ptr failure;
    QString read;
    try {
        const LaborCalculationRule parsed = LaborCalculationRule::fromJson(payloadJson(json), current);
        read = QStringLiteral("%1/%2/%3/%4")
                   .arg(parsed.calculationRuleId)
                   .arg(parsed.calculationRuleVersion)
                   .arg(parsed.normalShiftMinutes)
                   .arg(parsed.overtimeShiftMinutes);
    } catch (...) {
        failure = std::current_exception();
    }
    QTEST(failureOf(failure), "failure");
    QCOMPARE(read, rule);
}

// A current rule is read under ruleId and ruleVersion but written under the snapshot keys. The id
// 5 arrives as a number and leaves as the text "5", while version and minutes stay numbers.
void TestLaborReportPayload::ruleWritesTheSnapshotKeys()
{
    const LaborCalculationRule rule = LaborCalculationRule::fromJson(
        payloadJson(R"({"ruleId":5,"ruleVersion":2,"normalShiftMinutes":450,"overtimeShiftMinutes":300})"),
        true);
    QCOMPARE(payloadDump(rule.toJson()),
             QStringLiteral(R"({"calculationRuleId":"5","calculationRuleVersion":2,"normalShiftMinutes":450,)"
                            R"("overtimeShiftMinutes":300})"));
}

void TestLaborReportPayload::reportKeyOrder_data()
{
    QTest::addColumn<bool>("withRule");
    QTest::addColumn<QString>("billNo");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("keys");
    const QStringList report = {"projectId", "reportDate", "sceneType", "remark", "items"};
    const QStringList rule = {"calculationRuleId", "calculationRuleVersion", "normalShiftMinutes",
                              "overtimeShiftMinutes"};
    QTest::newRow("new report: no rule, no empty optional keys")
        << false << ""
        << "" << QStringList{"reportId"} + report + snapshotKeys;
    // The expected list has 19 keys: the id, four rule keys, the bill number, five report keys,
    // six snapshot keys and two states.
    QTest::newRow("stored report: its rule right after the id, bill number and states kept")
        << true << "BG-1"
        << "submitted"
        << QStringList{"reportId"} + rule + QStringList{"billNo"} + report + snapshotKeys +
               QStringList{"status", "approveStatus"};
}

void TestLaborReportPayload::reportKeyOrder()
{
    QFETCH(bool, withRule);
    QFETCH(QString, billNo);
    QFETCH(QString, status);
    LaborReportSubmitBo report;
    if (withRule) {
        report.calculationRule = LaborCalculationRule{QStringLiteral("3"), 1, 480, 360};
    }
    // The first row assigns empty texts, not absent values, so it shows that an optional that is
    // set but empty is left out as well.
    report.billNo = billNo;
    report.status = status;
    // The empty optional is spelled out to give both branches of the conditional a common type.
    report.approveStatus = status.isEmpty() ? std::optional<QString>() : QStringLiteral("back");
    QTEST(payloadKeys(report.toJson()), "keys");
}

void TestLaborReportPayload::newFactoryReportAsWritten()
{
    LaborReportSubmitBo report;
    report.projectId = QStringLiteral("1001");
    report.reportDate = QStringLiteral("2025-06-03 00:00:00");
    report.sceneType = QStringLiteral("team_report");
    report.items = {payloadLine()};
    report.projectNameSnapshot = QStringLiteral("滨江花园二期主体工程");
    // The exact text matters here: unset texts such as reportId and clientNameSnapshot are written
    // as "", the price 150.0 keeps its fraction, and Chinese characters appear as they are,
    // without escapes.
    QCOMPARE(
        payloadDump(report.toJson()),
        QStringLiteral(
            R"({"reportId":"","projectId":"1001","reportDate":"2025-06-03 00:00:00","sceneType":"team_report",)"
            R"("remark":"","items":[{"userId":"","userName":"刘强","workType":"welder","employmentType":"daily",)"
            R"("skillLevel":"senior","normalShiftCount":"3.00","normalUnitPrice":"150.00","overtimeHours":"2.50",)"
            R"("overtimeShiftCount":0.42,"overtimeUnitPrice":150.0,"remark":""}],"projectNo":"",)"
            R"("projectNameSnapshot":"滨江花园二期主体工程","clientNameSnapshot":"","clientPrincipalSnapshot":"",)"
            R"("projectManagerId":"","projectManagerNameSnapshot":""})"));
}

// Tells apart an id that is absent, one that is set but empty, and a real one. The first two give
// the same output, starting at userId.
void TestLaborReportPayload::lineWithoutItemIdOmitsIt_data()
{
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("first");
    QTest::newRow("none") << QString() << false << "userId";
    QTest::newRow("empty text") << "" << true << "userId";
    QTest::newRow("stored line") << "71" << true << "itemId";
}

void TestLaborReportPayload::lineWithoutItemIdOmitsIt()
{
    QFETCH(QString, itemId);
    QFETCH(bool, present);
    LaborReportItemBo item = payloadLine();
    if (present) {
        item.itemId = itemId;
    }
    QTEST(payloadKeys(item.toJson()).first(), "first");
    // A line has 11 fixed keys from userId to remark, and a non-empty itemId makes 12.
    QCOMPARE(payloadKeys(item.toJson()).size(), present && !itemId.isEmpty() ? 12 : 11);
}

void TestLaborReportPayload::readingIsLenient()
{
    // The items list has four entries, but "x" and 3 are not objects and are skipped, which leaves
    // two lines. Numbers in text fields become texts, so reportId 42 reads as "42".
    const LaborReportSubmitBo report = LaborReportSubmitBo::fromJson(payloadJson(
        R"({"reportId":42,"billNo":null,"projectId":1001,"reportDate":"2026-12-02","sceneType":null,)"
        R"("remark":"夜班","status":"","items":[{"itemId":7,"userName":"刘强","normalShiftCount":1,)"
        R"("remark":null},"x",3,{"userName":"赵敏"}],"projectNameSnapshot":"滨江花园二期主体工程"})"));
    QCOMPARE(report.reportId, QStringLiteral("42"));
    // A null billNo reads as no value, while the empty status below reads as a value that is an
    // empty text.
    QCOMPARE(report.billNo, std::nullopt);
    QCOMPARE(report.projectId, QStringLiteral("1001"));
    QCOMPARE(report.sceneType, QString());
    QCOMPARE(report.status, std::optional<QString>(QString()));
    QCOMPARE(report.approveStatus, std::nullopt);
    QCOMPARE(report.clientNameSnapshot, QString());
    QVERIFY(!report.calculationRule);
    QCOMPARE(report.items.size(), 2);
    QCOMPARE(report.items.at(0).itemId, std::optional<QString>(QStringLiteral("7")));
    QCOMPARE(report.items.at(0).normalShiftCount, QStringLiteral("1"));
    QCOMPARE(report.items.at(0).remark, QString());
    QCOMPARE(report.items.at(1).itemId, std::nullopt);

    // An object in place of the items list gives an empty list and no failure.
    const LaborReportSubmitBo notAList =
        LaborReportSubmitBo::fromJson(payloadJson(R"({"reportId":"1","items":{"userName":"刘强"}})"));
    QVERIFY(notAList.items.isEmpty());
    // Written back, the empty status stays out and the empty bill number never came in.
    QVERIFY(!report.toJson().contains("status"));
    QVERIFY(!report.toJson().contains("billNo"));
}

void TestLaborReportPayload::lineNumbers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("read");
    QTest::newRow("letters") << R"("abc")"
                             << "0";
    QTest::newRow("text with blanks") << R"(" 1.5 ")"
                                      << "1.5";
    QTest::newRow("whole text") << R"("3")"
                                << "3";
    // Whole and floating-point numbers keep their kind, so 2 is not turned into 2.0. Values that
    // hold no number, such as letters, null or a list, read as 0.
    QTest::newRow("the number 2 stays 2") << "2"
                                          << "2";
    QTest::newRow("a floating-point number stays") << "2.0"
                                                   << "2.0";
    QTest::newRow("null") << "null"
                          << "0";
    QTest::newRow("a list") << "[1]"
                            << "0";
}

void TestLaborReportPayload::lineNumbers()
{
    QFETCH(QString, value);
    // The marker %1 stands twice in the template and arg replaces both, so one row tests both
    // fields.
    const LaborReportItemBo item = LaborReportItemBo::fromJson(
        payloadJson(QStringLiteral(R"({"overtimeShiftCount":%1,"overtimeUnitPrice":%1})").arg(value)));
    QTEST(payloadDump(item.overtimeShiftCount), "read");
    QTEST(payloadDump(item.overtimeUnitPrice), "read");
    const LaborReportItemBo missing = LaborReportItemBo::fromJson(payloadJson("{}"));
    QCOMPARE(payloadDump(missing.overtimeShiftCount), QStringLiteral("0"));
}

void TestLaborReportPayload::snapshotReadOnlyWhenAsked()
{
    const Json stored = payloadJson(R"({"reportId":"8","calculationRuleId":"3","calculationRuleVersion":2,)"
                                    R"("normalShiftMinutes":450,"overtimeShiftMinutes":300})");
    // The stored report carries a complete rule, yet without the second argument it is ignored.
    QVERIFY(!LaborReportSubmitBo::fromJson(stored).calculationRule);
    const LaborReportSubmitBo withRule = LaborReportSubmitBo::fromJson(stored, true);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(withRule.calculationRule,
             (std::optional<LaborCalculationRule>(LaborCalculationRule{"3", 2, 450, 300})));
    QCOMPARE(payloadKeys(withRule.toJson()).mid(0, 5),
             (QStringList{"reportId", "calculationRuleId", "calculationRuleVersion", "normalShiftMinutes",
                          "overtimeShiftMinutes"}));

    std::exception_ptr failure;
    try {
        // Once the rule is asked for, a partial one makes the whole report reading throw. The id
        // "3" is usable, so the message is "incomplete" and not "missing".
        LaborReportSubmitBo::fromJson(payloadJson(R"({"reportId":"8","calculationRuleId":"3"})"), true);
    } catch (...) {
        failure = std::current_exception();
    }
    QCOMPARE(failureOf(failure), QStringLiteral("state: 计算规则快照不完整，请核实原单规则后重试"));
}

void TestLaborReportPayload::knownSceneLabel_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::newRow("the code") << "worker_clock"
                              << "工人打卡";
    QTest::newRow("any case, blanks around") << "  Worker_Clock "
                                             << "工人打卡";
    QTest::newRow("a hyphen is another code") << "worker-clock"
                                              << "none";
    // team_report is used as a scene type above but has no known label, so the lookup returns no
    // value and the test shows "none".
    QTest::newRow("a dictionary scene") << "team_report"
                                        << "none";
}

void TestLaborReportPayload::knownSceneLabel()
{
    QFETCH(QString, code);
    QTEST(LaborSceneVocabulary::knownLabel(code).value_or(QStringLiteral("none")), "label");
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in this .cpp and
// not in a header.
APP_TEST_GUILESS_MAIN(TestLaborReportPayload)
#include "test_labor_report_payload.moc"
