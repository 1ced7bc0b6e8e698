/*
 * Checks how warning rules and packages are read from JSON, and how a draft judges, compares,
 * writes and settles its edits. Two readers are held against each other: the factory one fills in
 * defaults and converts values, the AV one insists on exact types and names the text field that is
 * wrong. Tables supply JSON text and an expected line, and readRecordText() turns a record or its
 * failure into such a line. The draft tests start from a rule, lay a switch and a threshold text
 * over it and look at validationError(), dirty(), toJson() and saved().
 */
#include "core/errors.h"
#include "core/json.h"
#include "features/warning_rules/desktop_warning_rule_records.h"

#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// The failure of reading the record, or its fields as "type|unit|value|enabled|status|source|remark".
template <typename Read>
QString readRecordText(Read read, const char *json)
{
    // Parsing sits inside the try as well, so broken JSON in a row would show up as a text
    // mismatch instead of ending the test with an exception. Both readers' results are held as a
    // DesktopWarningRule, which lets one text form serve both tables.
    try {
        const DesktopWarningRule rule = read(JsonText::parse(json));
        // The remark has three states that must stay apart: no key, a null, and a text. hasRemark
        // tells the first from the others, so it has to be asked before remark is read.
        return rule.warningType + QLatin1Char('|') + rule.offsetUnit + QLatin1Char('|') +
               QString::number(rule.offsetValue) + QLatin1Char('|') +
               (rule.enabled ? QStringLiteral("on") : QStringLiteral("off")) + QLatin1Char('|') +
               rule.status + QLatin1Char('|') + rule.sourceType + QLatin1Char('|') +
               (rule.hasRemark ? rule.remark.value_or(QStringLiteral("<null>")) : QStringLiteral("<absent>"));
    } catch (...) {
        return failureOf(std::current_exception());
    }
}

// The extra text goes in raw just before the closing brace, so it must begin with a comma, as in
// ,"remark":null. It is appended after arg() has run, so a percent sign in it isn't taken for a
// placeholder.
DesktopWarningRule dayRule(qint64 value, const char *extra = "")
{
    return DesktopWarningRule::fromJson(JsonText::parse(
        QStringLiteral(R"({"warningType":"contract","warningName":"合同到期","offsetUnit":"day",)"
                       R"("offsetUnitLabel":"天","offsetValue":%1,"enabled":true,"sourceType":"default")")
            .arg(value)
            .append(QString::fromUtf8(extra))
            .append(QLatin1Char('}'))
            .toUtf8()));
}

} // namespace

class TestWarningRuleRecords final : public QObject
{
    Q_OBJECT

private slots:
    void factoryReader_data();
    void factoryReader();
    void avReader_data();
    void avReader();
    void packageReader_data();
    void packageReader();
    void validation_data();
    void validation();
    void dirtiness_data();
    void dirtiness();
    void writtenRule_data();
    void writtenRule();
    void savedDraftIsCleanWithTheSavedBaseline();
};

// The rows for the lenient reader. Whatever is wrong with a rule, the message is the same general
// one, so it is kept in one variable.
void TestWarningRuleRecords::factoryReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    const QString format = QStringLiteral("format: 预警规则响应格式异常");
    // Read the expected line field by field: type a, unit day, value 0, switched on, status 0,
    // empty source, no remark key. Everything after the unit is a default, since the JSON gives
    // just the first two.
    QTest::newRow("no value reads as 0") << QByteArray(R"({"warningType":"a","offsetUnit":"day"})")
                                         << QStringLiteral("a|day|0|on|0||<absent>");
    // A value counts as whole by its amount, not its spelling: 3.0 gives 3, both as a number and
    // as text, while 3.5 is refused and not rounded.
    QTest::newRow("whole float") << QByteArray(R"({"warningType":"a","offsetUnit":"day","offsetValue":3.0})")
                                 << QStringLiteral("a|day|3|on|0||<absent>");
    QTest::newRow("whole text") << QByteArray(R"({"warningType":"a","offsetUnit":"day","offsetValue":"3.0"})")
                                << QStringLiteral("a|day|3|on|0||<absent>");
    QTest::newRow("fraction") << QByteArray(R"({"warningType":"a","offsetUnit":"day","offsetValue":3.5})")
                              << format;
    QTest::newRow("text no number") << QByteArray(
                                           R"({"warningType":"a","offsetUnit":"day","offsetValue":"x"})")
                                    << format;
    QTest::newRow("infinite text")
        << QByteArray(R"({"warningType":"a","offsetUnit":"day","offsetValue":"Infinity"})") << format;
    // The number is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one. A plain
    // conversion would wrap it to -1, so the range has to be checked first.
    QTest::newRow("beyond the integer range")
        << QByteArray(R"({"warningType":"a","offsetUnit":"day","offsetValue":18446744073709551615})")
        << format;
    // As a float 1e30 has no fraction, so a test for wholeness alone would let it through; casting
    // it to a 64-bit integer is undefined in C++.
    QTest::newRow("huge float") << QByteArray(R"({"warningType":"a","offsetUnit":"day","offsetValue":1e30})")
                                << format;
    // With unit none the value isn't even looked at: the "x" that fails under day gives 0 here.
    QTest::newRow("none ignores the value")
        << QByteArray(R"({"warningType":"a","offsetUnit":"none","offsetValue":"x"})")
        << QStringLiteral("a|none|0|on|0||<absent>");
    QTest::newRow("disabled, status, source, null remark")
        << QByteArray(R"({"warningType":"a","offsetUnit":"month","offsetValue":2,"enabled":false,)"
                      R"("status":"1","sourceType":"tenant_config","remark":null})")
        << QStringLiteral("a|month|2|off|1|tenant_config|<null>");
    // The text "false" is not the boolean false, so the rule stays on. An empty status falls back
    // to "0" just like a missing one.
    QTest::newRow("enabled other than false is on")
        << QByteArray(R"({"warningType":"a","offsetUnit":"day","enabled":"false","status":"","remark":"r"})")
        << QStringLiteral("a|day|0|on|0||r");
    // The unit is taken as it comes; the AV reader refuses the same week.
    QTest::newRow("any unit") << QByteArray(R"({"warningType":"a","offsetUnit":"week","offsetValue":1})")
                              << QStringLiteral("a|week|1|on|0||<absent>");
    QTest::newRow("no type") << QByteArray(R"({"offsetUnit":"day"})") << format;
    QTest::newRow("null unit") << QByteArray(R"({"warningType":"a","offsetUnit":null})") << format;
}

void TestWarningRuleRecords::factoryReader()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QCOMPARE(readRecordText(&DesktopWarningRule::fromJson, json.constData()), expected);
}

void TestWarningRuleRecords::avReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    // Shared opening fields of the rows, without the brace and ending in a comma, so a row must
    // put "{" before it and at least one more field after it.
    const QByteArray head = R"("warningType":"a","warningName":"合同","offsetUnitLabel":"天","status":"0",)";
    const QString format = QStringLiteral("format: AV 预警规则响应格式异常");
    QTest::newRow("valid") << QByteArray("{" + head + R"("offsetUnit":"day","offsetValue":7,"enabled":true})")
                           << QStringLiteral("a|day|7|on|0||<absent>");
    QTest::newRow("whole float")
        << QByteArray("{" + head + R"("offsetUnit":"day","offsetValue":7.0,"enabled":false,"remark":null})")
        << QStringLiteral("a|day|7|off|0||<null>");
    // A name of blanks counts as missing. The message ends in the field's key, unlike the general
    // text used for a bad switch, unit or value.
    QTest::newRow("blank name")
        << QByteArray(R"({"warningType":"a","warningName":"  ","offsetUnit":"day","offsetUnitLabel":"天",)"
                      R"("status":"0","offsetValue":1,"enabled":true})")
        << QStringLiteral("format: AV 预警规则字段缺失或格式异常：warningName");
    // Two things are wrong here, and the report names the status: the required texts are checked
    // before the switch, so the bad "yes" isn't reached.
    QTest::newRow("missing status before a bad enabled")
        << QByteArray(R"({"warningType":"a","warningName":"n","offsetUnit":"day","offsetUnitLabel":"天",)"
                      R"("enabled":"yes"})")
        << QStringLiteral("format: AV 预警规则字段缺失或格式异常：status");
    // A number isn't turned into text; the field is reported as if it were missing.
    QTest::newRow("numeric type") << QByteArray(R"({"warningType":1,"warningName":"n","offsetUnit":"day",)"
                                                R"("offsetUnitLabel":"天","status":"0","enabled":true})")
                                  << QStringLiteral("format: AV 预警规则字段缺失或格式异常：warningType");
    QTest::newRow("enabled text") << QByteArray("{" + head +
                                                R"("offsetUnit":"day","offsetValue":1,"enabled":"true"})")
                                  << format;
    QTest::newRow("unknown unit") << QByteArray("{" + head +
                                                R"("offsetUnit":"week","offsetValue":1,"enabled":true})")
                                  << format;
    QTest::newRow("source number")
        << QByteArray("{" + head + R"("offsetUnit":"day","offsetValue":1,"enabled":true,"sourceType":1})")
        << format;
    QTest::newRow("remark number")
        << QByteArray("{" + head + R"("offsetUnit":"day","offsetValue":1,"enabled":true,"remark":2})")
        << format;
    // The factory reader takes numbers written as text; here the value has to be a JSON number.
    QTest::newRow("value text") << QByteArray("{" + head +
                                              R"("offsetUnit":"day","offsetValue":"1","enabled":true})")
                                << format;
    QTest::newRow("value missing") << QByteArray("{" + head + R"("offsetUnit":"month","enabled":true})")
                                   << format;
    QTest::newRow("value fraction") << QByteArray("{" + head +
                                                  R"("offsetUnit":"day","offsetValue":1.5,"enabled":true})")
                                    << format;
    // Twenty nines are about 1e20, beyond even an unsigned 64-bit integer, whose limit is near
    // 1.8e19. The row must fail and not be cut down to some value that fits.
    QTest::newRow("value beyond range")
        << QByteArray("{" + head + R"("offsetUnit":"day","offsetValue":99999999999999999999,"enabled":true})")
        << format;
    // Unit none is the case in which the value may be left out; it reads as 0. A null source is
    // taken as no source, whereas the number 1 above is refused.
    QTest::newRow("none without value")
        << QByteArray("{" + head + R"("offsetUnit":"none","enabled":true,"sourceType":null})")
        << QStringLiteral("a|none|0|on|0||<absent>");
}

void TestWarningRuleRecords::avReader()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QCOMPARE(readRecordText(&AvWarningRule::fromJson, json.constData()), expected);
}

// Ids end up as text whatever their JSON type, so 12 becomes "12" and can be compared with the
// controller's text ids. A null or missing id is a failure, while a missing name leaves the part
// after the bar empty.
void TestWarningRuleRecords::packageReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number id") << QByteArray(R"({"packageId":12,"packageName":"基础版"})")
                               << QStringLiteral("12|基础版");
    QTest::newRow("text id, no name") << QByteArray(R"({"packageId":"p-1"})") << QStringLiteral("p-1|");
    QTest::newRow("null id") << QByteArray(R"({"packageId":null,"packageName":"x"})")
                             << QStringLiteral("format: 套餐选项响应格式异常");
    QTest::newRow("missing id") << QByteArray(R"({"packageName":"x"})")
                                << QStringLiteral("format: 套餐选项响应格式异常");
}

void TestWarningRuleRecords::packageReader()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    // Takes either the record or the failure, so that one comparison after the try serves both
    // kinds of row.
    QString shown;
    try {
        const DesktopWarningPackage package =
            DesktopWarningPackage::fromJson(JsonText::parse(json.constData()));
        shown = package.packageId + QLatin1Char('|') + package.packageName;
    } catch (...) {
        shown = failureOf(std::current_exception());
    }
    QCOMPARE(shown, expected);
}

void TestWarningRuleRecords::validation_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("valid");
    QTest::newRow("0") << "day"
                       << "0" << true << true;
    QTest::newRow("999") << "day"
                         << "999" << true << true;
    // Seven characters, yet valid: the amount decides, not the length, and 0000999 is 999.
    QTest::newRow("leading zeros") << "day"
                                   << "0000999" << true << true;
    QTest::newRow("1000") << "day"
                          << "1000" << true << false;
    // Four hundred digits overflow any built-in integer type. The check must call that invalid and
    // not trip over the failed conversion or a wrapped result.
    QTest::newRow("very long digits") << "day" << QString(400, QLatin1Char('9')) << true << false;
    QTest::newRow("negative") << "day"
                              << "-1" << true << false;
    QTest::newRow("decimal") << "month"
                             << "1.5" << true << false;
    QTest::newRow("leading blank") << "day"
                                   << " 5" << true << false;
    QTest::newRow("empty") << "day"
                           << "" << true << false;
    // The full-width five is a digit by Unicode, so a test with QChar::isDigit() would accept it;
    // the plain characters 0 to 9 are what is allowed.
    QTest::newRow("full-width digits") << "day"
                                       << "５" << true << false;
    // A save sends the disabled rules too, so a bad threshold isn't excused by the switch being
    // off.
    QTest::newRow("disabled still checked") << "day"
                                            << "1000" << false << false;
    // With no unit the text means nothing, and toJson() writes 0 in its place.
    QTest::newRow("none accepts anything") << "none"
                                           << "abc" << true << true;
}

void TestWarningRuleRecords::validation()
{
    QFETCH(QString, unit);
    QFETCH(QString, threshold);
    QFETCH(bool, enabled);
    QFETCH(bool, valid);
    DesktopWarningRule rule;
    rule.warningType = QStringLiteral("a");
    rule.offsetUnit = unit;
    // The constructor takes the text as it is, even for a disabled rule; refusing edits there is
    // the controller's task, not the draft's.
    const DesktopWarningRuleDraft draft(rule, enabled, threshold);
    QCOMPARE(draft.validationError(),
             valid ? std::optional<QString>()
                   : std::optional<QString>(QStringLiteral("提醒阈值须为 0–999 的整数")));
}

void TestWarningRuleRecords::dirtiness_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("as loaded") << true << "7" << false;
    // Thresholds are compared as text: 07 and 7 are the same number, but the draft counts as
    // edited until it is saved or put back.
    QTest::newRow("07 against 7") << true << "07" << true;
    QTest::newRow("switched off") << false << "7" << true;
    QTest::newRow("other value") << true << "8" << true;
}

void TestWarningRuleRecords::dirtiness()
{
    QFETCH(bool, enabled);
    QFETCH(QString, threshold);
    QFETCH(bool, dirty);
    const DesktopWarningRuleDraft loaded(dayRule(7));
    QCOMPARE(loaded.threshold(), QStringLiteral("7"));
    QVERIFY(!loaded.dirty());
    // copyWith() gives back a new draft and leaves this one as loaded, so the next line can start
    // from the same state again.
    QCOMPARE(loaded.copyWith(enabled, threshold).dirty(), dirty);
    QCOMPARE(loaded.copyWith(std::nullopt, threshold).enabled(), true);
}

// The expected bytes are exact, so the order of the keys is checked along with their values: type,
// switch, value, unit, status and, if there was one, the remark.
void TestWarningRuleRecords::writtenRule_data()
{
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("no remark key")
        << QByteArray(R"({"warningType":"a","offsetUnit":"day","offsetValue":3,"status":"2"})") << "12"
        << QByteArray(
               R"({"warningType":"a","enabled":true,"offsetValue":12,"offsetUnit":"day","status":"2"})");
    // The text 007 goes out as the number 7. The null remark must be written as null, and a rule
    // without the key in the row above must not gain one.
    QTest::newRow("null remark kept null")
        << QByteArray(R"({"warningType":"a","offsetUnit":"day","offsetValue":3,"remark":null})") << "007"
        << QByteArray(
               R"({"warningType":"a","enabled":true,"offsetValue":7,"offsetUnit":"day","status":"0","remark":null})");
    QTest::newRow("remark passed back")
        << QByteArray(R"({"warningType":"a","offsetUnit":"month","offsetValue":1,"remark":"备注"})") << "1"
        << QByteArray(
               R"({"warningType":"a","enabled":true,"offsetValue":1,"offsetUnit":"month","status":"0","remark":"备注"})");
    // Neither the loaded 5 nor the typed abc is used: a rule without a unit is written with 0.
    QTest::newRow("none sends 0")
        << QByteArray(R"({"warningType":"a","offsetUnit":"none","offsetValue":5})") << "abc"
        << QByteArray(
               R"({"warningType":"a","enabled":true,"offsetValue":0,"offsetUnit":"none","status":"0"})");
}

void TestWarningRuleRecords::writtenRule()
{
    QFETCH(QByteArray, rule);
    QFETCH(QString, threshold);
    QFETCH(QByteArray, written);
    // The missing switch falls back to the rule's own, and a rule read without an enabled field is
    // on, hence the true in the expected texts.
    const DesktopWarningRuleDraft draft(DesktopWarningRule::fromJson(JsonText::parse(rule.constData())),
                                        std::nullopt, threshold);
    QCOMPARE(QByteArray::fromStdString(draft.toJson().dump()), written);
}

void TestWarningRuleRecords::savedDraftIsCleanWithTheSavedBaseline()
{
    // The baseline is 7 and on, the edit 030 and off. Null remark and status 3 are added to see
    // that they come through the save.
    const DesktopWarningRuleDraft edited =
        DesktopWarningRuleDraft(dayRule(7, R"(,"remark":null,"status":"3")"))
            .copyWith(false, QStringLiteral("030"));
    QVERIFY(edited.dirty());
    // saved() makes the edit the new baseline: 030 becomes the number 30, and the threshold text
    // is rewritten to match. Left at 030, the text would differ from 30 and the draft would be
    // dirty right after its save.
    const DesktopWarningRuleDraft saved = edited.saved();
    QVERIFY(!saved.dirty());
    QCOMPARE(saved.rule().offsetValue, 30);
    QCOMPARE(saved.rule().enabled, false);
    QCOMPARE(saved.threshold(), QStringLiteral("30"));
    // What was loaded beside the values stays until the next load.
    QCOMPARE(saved.rule().warningName, QStringLiteral("合同到期"));
    QCOMPARE(saved.rule().offsetUnitLabel, QStringLiteral("天"));
    QCOMPARE(saved.rule().sourceType, QStringLiteral("default"));
    QCOMPARE(saved.rule().status, QStringLiteral("3"));
    // The key was there with a null, which is a present remark without a value. Losing hasRemark
    // would drop the key from the next write.
    QVERIFY(saved.rule().hasRemark);
    QVERIFY(!saved.rule().remark);
}

APP_TEST_GUILESS_MAIN(TestWarningRuleRecords)
#include "test_warning_rule_records.moc"
