/*
 * Checks how worker-management records, queries, reports and requests are read from JSON, written
 * back and validated. In the table-driven tests, a data slot fills rows with input and expected
 * text, and its partner parses the input, runs the real reader or request and compares. Reading
 * goes through readOutcome, which turns a thrown failure into text, so good values and error
 * messages share one result column. Validation works differently: it throws nothing here and hands
 * back an optional message, empty when the request is acceptable. The tests share no state; each
 * builds its own records.
 */
#include "core/errors.h"
#include "features/workers/worker_management_attendance.h"
#include "features/workers/worker_management_labor_report.h"
#include "features/workers/worker_management_member.h"
#include "features/workers/worker_management_member_options.h"
#include "features/workers/worker_management_menu_item.h"
#include "features/workers/worker_management_page.h"
#include "features/workers/worker_management_requests.h"
#include "features/workers/worker_management_value_reader.h"

#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

#include <functional>

namespace {

// Parses inline JSON for the tests without a table. A parse failure is not caught here, so a typo
// in a literal surfaces as an exception in the calling test.
Json recordJson(const char *text)
{
    return JsonText::parse(QByteArray(text));
}

// What a reader makes of a value: its result's text form, or "format: <message>".
using RecordReader = std::function<QString(const Json &)>;

// Catches whatever the reader throws and lets failureOf render it, so a row can expect "format:
// total must be ..." as plain text. Callers parse their JSON while building the second argument,
// before this try block is entered; malformed JSON therefore escapes as an exception and is not
// mistaken for a reader's outcome.
QString readOutcome(const RecordReader &read, const Json &value)
{
    try {
        return read(value);
    } catch (...) {
        return failureOf(std::current_exception());
    }
}

// The quotes keep a present but empty text, shown as '', apart from a missing one, shown as none.
// Without them a reader that returned "" where nullopt is expected would be harder to tell apart.
QString optionalOutcome(const std::optional<QString> &text)
{
    return text ? QStringLiteral("'%1'").arg(*text) : QStringLiteral("none");
}

// Joins the pairs in the order the container yields them and applies no percent-encoding, so
// expected strings can show names such as params[beginTime] as they are. Order is part of what the
// query tests compare.
QString queryText(const QueryParameters &parameters)
{
    QStringList pairs;
    for (const auto &[name, value] : parameters) {
        pairs.append(name + QLatin1Char('=') + value);
    }
    return pairs.join(QLatin1Char('&'));
}

// Dumps without indentation, so expected bodies are written as one compact line. Because whole
// strings are compared, a change in key order fails a test just as a changed value does.
QString dumped(const Json &json)
{
    return JsonText::toQString(json.dump());
}

} // namespace

// Qt Test finds the private slots through the meta-object, runs X_data before X and then calls X
// once per row. A data slot must keep the exact name of its test plus _data, or its rows are not
// used. Q_OBJECT in a source file is also why the .moc file is included at the end.
class TestWorkerManagementRecords final : public QObject
{
    Q_OBJECT

private slots:
    void strictReaders_data();
    void strictReaders();
    void pageReader_data();
    void pageReader();
    void memberReadsProjectIdsFirst_data();
    void memberReadsProjectIdsFirst();
    void attendanceReportSelection_data();
    void attendanceReportSelection();
    void menuItems_data();
    void menuItems();
    void optionsAndLabels();
    void queriesSendTrimmedFiltersInOrder();
    void laborReportRoundTrip();
    void laborReportReadingFailures_data();
    void laborReportReadingFailures();
    void laborReportCopyKeepsIdentity();
    void submitResultChecks_data();
    void submitResultChecks();
    void requestBodies_data();
    void requestBodies();
    void requestValidation_data();
    void requestValidation();
};

// Each row names a reader, gives one JSON value as source text and states the outcome. The values
// are JSON, so a text needs its own quotes inside the raw literal: R"("-3")" is a string, -1 is a
// number.
void TestWorkerManagementRecords::strictReaders_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("result");

    // The value is decoded as UTF-8 because some rows hold Chinese text; reader names are plain
    // ASCII, for which Latin-1 is enough.
    const auto row = [](const char *name, const char *reader, const char *value, const QString &result) {
        QTest::newRow(name) << QString::fromLatin1(reader) << QString::fromUtf8(value) << result;
    };
    // For plain text, null counts as empty, but other types are refused and not converted: 12 does
    // not become "12".
    row("text null", "text", "null", "''");
    row("text trimmed", "text", R"("  张三 ")", "'张三'");
    row("text number", "text", "12", "format: name must be a string.");
    // The optional reader folds blank and null into the same answer, none, so callers need to test
    // only for a missing value. A wrong type is still an error, not a missing value.
    row("optional text blank", "optional", R"("   ")", "none");
    row("optional text null", "optional", "null", "none");
    row("optional text bool", "optional", "true", "format: name must be a string.");
    row("required text", "required", R"(" pending ")", "'pending'");
    // Trimming comes before the emptiness check, so two blanks fail like an empty text. Null gives
    // the same "must not be empty" message, while a list is reported as a wrong type.
    row("required text blank", "required", R"("  ")", "format: name must not be empty.");
    row("required text null", "required", "null", "format: name must not be empty.");
    row("required text list", "required", "[]", "format: name must be a string.");
    row("map", "map", R"({"a":1})", R"('{"a":1}')");
    row("map list", "map", "[1]", "format: name must be an object.");
    // A string that merely contains JSON is not parsed a second time: "{}" in quotes stays a text
    // and is refused.
    row("map text", "map", R"("{}")", "format: name must be an object.");
    // Null reads as false, yet there is no truthiness: neither the text "true" nor the number 1
    // passes for a boolean.
    row("bool null", "bool", "null", "'false'");
    row("bool true", "bool", "true", "'true'");
    row("bool text", "bool", R"("true")", "format: name must be a boolean.");
    row("bool number", "bool", "1", "format: name must be a boolean.");
    row("int integer", "int", "12", "'12'");
    // A float is accepted when it has no fraction, so 12.0 gives 12 while 12.5 below is refused.
    row("int whole float", "int", "12.0", "'12'");
    row("int text", "int", R"(" 12 ")", "'12'");
    row("int signed text", "int", R"("+12")", "'12'");
    // Text may carry a 0x prefix: 0x1F is 1 * 16 + 15 = 31.
    row("int hex text", "int", R"("0x1F")", "'31'");
    // The sign alone does not disqualify a text; the value does. "-0" is zero and passes, "-3" is
    // below zero and fails.
    row("int negative zero text", "int", R"("-0")", "'0'");
    row("int fraction", "int", "12.5", "format: name must be a non-negative integer.");
    row("int negative", "int", "-1", "format: name must be a non-negative integer.");
    row("int negative text", "int", R"("-3")", "format: name must be a non-negative integer.");
    // Unlike the text and boolean readers, this one has no default for null. Fields that may be
    // absent need that case handled by the record that reads them, as dictSort does in
    // optionsAndLabels.
    row("int null", "int", "null", "format: name must be a non-negative integer.");
    row("int bool", "int", "true", "format: name must be a non-negative integer.");
    row("int word", "int", R"("twelve")", "format: name must be a non-negative integer.");
    // Text follows a stricter rule than numbers: the JSON number 12.0 is accepted, the string
    // "12.0" is not.
    row("int decimal text", "int", R"("12.0")", "format: name must be a non-negative integer.");
    // This is 2^64 - 1, which fits an unsigned 64-bit integer but not the signed range. It must be
    // refused and not wrap round to -1.
    row("int beyond 64 bits", "int", "18446744073709551615", "format: name must be a non-negative integer.");
    // One more than the largest signed 64-bit value, 9223372036854775807; the row "int largest"
    // shows that the limit itself still passes.
    row("int text beyond 64 bits", "int", R"("9223372036854775808")",
        "format: name must be a non-negative integer.");
    row("int largest", "int", "9223372036854775807", "'9223372036854775807'");
    row("decimal null", "decimal", "null", "none");
    // Decimals are checked as numbers but returned as text. Blanks round " 350.00 " go, the
    // trailing zeros stay, so an amount can be sent back with the digits it arrived with.
    row("decimal text kept as sent", "decimal", R"(" 350.00 ")", "'350.00'");
    row("decimal number", "decimal", "12.5", "'12.5'");
    // A JSON number is turned into its text form, and a whole float keeps its ".0": 1200.0 gives
    // '1200.0', whereas the integer 8 gives '8'.
    row("decimal whole float", "decimal", "1200.0", "'1200.0'");
    row("decimal integer", "decimal", "8", "'8'");
    row("decimal exponent", "decimal", R"("1e2")", "'1e2'");
    row("decimal leading point", "decimal", R"(".5")", "'.5'");
    row("decimal trailing point", "decimal", R"("5.")", "'5.'");
    // Blank text means no value, as null does, and is not a malformed decimal.
    row("decimal empty", "decimal", R"("  ")", "none");
    row("decimal comma", "decimal", R"("12,5")", "format: name must be a valid decimal value.");
    row("decimal lone sign", "decimal", R"("-")", "format: name must be a valid decimal value.");
    row("decimal lone point", "decimal", R"(".")", "format: name must be a valid decimal value.");
    row("decimal bare exponent", "decimal", R"("1e")", "format: name must be a valid decimal value.");
    row("decimal word", "decimal", R"("abc")", "format: name must be a valid decimal value.");
    // The shape is that of a valid decimal, but the exponent is too large to be parsed, so it ends
    // in the same message as a word would.
    row("decimal beyond the parser", "decimal", R"("1e99999")",
        "format: name must be a valid decimal value.");
    // Wrong types have their own message, distinct from the one for text that cannot be read as a
    // decimal.
    row("decimal bool", "decimal", "false", "format: name must be a decimal string or number.");
    row("decimal list", "decimal", "[1]", "format: name must be a decimal string or number.");
    // The id is larger than 2^53 = 9007199254740992, beyond which a double cannot hold every
    // integer. The row would fail if a number id passed through floating point on its way to text.
    row("id number", "id", "1790000000000000001", "'1790000000000000001'");
    // Reading an id leaves its blanks in place, in contrast to the text readers. Trimming happens
    // when a request is built: requestBodies passes " 7 " and expects "7".
    row("id text untrimmed", "id", R"(" 7 ")", "' 7 '");
    row("id null", "id", "null", "''");
    row("optional id empty", "optionalId", R"("")", "none");
}

// Looks up the row's reader by name and compares its outcome. For a name that is not in the table,
// value() returns an empty std::function; calling that throws inside readOutcome, so a mistyped
// name shows up as an unexpected outcome and not as a crash.
void TestWorkerManagementRecords::strictReaders()
{
    QFETCH(QString, reader);
    QFETCH(QString, value);
    const QString label = QStringLiteral("name");
    // The lambdas that need the label capture it by reference, which holds because the table lives
    // no longer than this function. The two id readers take no label: the rows for them expect no
    // failure.
    const QHash<QString, RecordReader> readers{
        {QStringLiteral("text"),
         [&](const Json &v) { return QStringLiteral("'%1'").arg(readWorkerManagementText(v, label)); }},
        {QStringLiteral("optional"),
         [&](const Json &v) { return optionalOutcome(readWorkerManagementOptionalText(v, label)); }},
        {QStringLiteral("required"),
         [&](const Json &v) {
             return QStringLiteral("'%1'").arg(readWorkerManagementRequiredText(v, label));
         }},
        {QStringLiteral("map"),
         [&](const Json &v) {
             return QStringLiteral("'%1'").arg(dumped(readWorkerManagementMap(v, label)));
         }},
        {QStringLiteral("bool"),
         [&](const Json &v) {
             return QStringLiteral("'%1'").arg(readWorkerManagementBool(v, label) ? "true" : "false");
         }},
        {QStringLiteral("int"),
         [&](const Json &v) {
             return QStringLiteral("'%1'").arg(readWorkerManagementNonNegativeInt(v, label));
         }},
        {QStringLiteral("decimal"),
         [&](const Json &v) { return optionalOutcome(readWorkerManagementDecimalText(v, label)); }},
        {QStringLiteral("id"),
         [](const Json &v) { return QStringLiteral("'%1'").arg(readWorkerManagementId(v)); }},
        {QStringLiteral("optionalId"),
         [](const Json &v) { return optionalOutcome(readWorkerManagementOptionalId(v)); }},
    };
    QTEST(readOutcome(readers.value(reader), JsonText::parse(value.toUtf8())), "result");
}

// The rows cover the envelope (rows and total) and the way a bad row is reported. Apart from the
// field under test, each row is kept valid, so the expected message has one possible source.
void TestWorkerManagementRecords::pageReader_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("result");
    // The extra key code is ignored; only rows and total matter to the page.
    QTest::newRow("empty page") << R"({"code":200,"rows":[],"total":0})"
                                << "0 rows of 0";
    // The row carries an auditStatus because a member without one is refused. One row with a total
    // of 12 is fine: total counts the whole result, not this page, and is not checked against the
    // rows.
    QTest::newRow("total as text") << R"({"rows":[{"memberId":1,"auditStatus":"pending"}],"total":"12"})"
                                   << "1 rows of 12";
    QTest::newRow("total as whole float") << R"({"rows":[],"total":12.0})"
                                          << "0 rows of 12";
    QTest::newRow("total with fraction") << R"({"rows":[],"total":12.5})"
                                         << "format: total must be a non-negative integer.";
    QTest::newRow("total missing") << R"({"rows":[]})"
                                   << "format: total must be a non-negative integer.";
    QTest::newRow("rows missing") << R"({"total":0})"
                                  << "format: rows must be a list.";
    QTest::newRow("row not an object") << R"({"rows":[3],"total":1})"
                                       << "format: rows item must be an object.";
    // One bad row fails the entire page; it is not skipped. The message names the field but not
    // the position of the row.
    QTest::newRow("row of the wrong type")
        << R"({"rows":[{"workerNameSnapshot":1,"auditStatus":"x"}],"total":1})"
        << "format: workerNameSnapshot must be a string.";
}

// The page type knows nothing about members: it is given a function that reads one row and applies
// it to the list. Failures thrown by that function pass through to readOutcome unchanged.
void TestWorkerManagementRecords::pageReader()
{
    QFETCH(QString, body);
    const RecordReader read = [](const Json &value) {
        const auto page = WorkerManagementPage<WorkerManagementMember>::fromJson(
            value, [](const Json &row) { return WorkerManagementMember::fromJson(row); });
        return QStringLiteral("%1 rows of %2").arg(page.rows.size()).arg(page.total);
    };
    QTEST(readOutcome(read, JsonText::parse(body.toUtf8())), "result");
}

void TestWorkerManagementRecords::memberReadsProjectIdsFirst_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("result");
    // Ids in the list become text one by one: 5 gives "5", null gives an empty entry that keeps
    // its place, and " p " keeps its blanks. Joined with commas that is "5,, p ".
    QTest::newRow("mixed ids") << R"({"projectIds":[5,null," p "],"auditStatus":"approved"})"
                               << "5,, p ";
    QTest::newRow("null ids") << R"({"projectIds":null,"auditStatus":"approved"})"
                              << "";
    // The list is looked at before the missing status.
    QTest::newRow("ids as an object") << R"({"projectIds":{},"workerNameSnapshot":1})"
                                      << "format: projectIds must be a list.";
    // There is no projectIds key here, yet the complaint is about the status: a missing list is
    // accepted like a null one, while auditStatus is required.
    QTest::newRow("status missing") << R"({"memberId":"1"})"
                                    << "format: auditStatus must not be empty.";
    // The empty result is the empty id list. What the row proves is that a price sent as a number
    // does not make reading throw.
    QTest::newRow("price as a number") << R"({"auditStatus":"approved","normalUnitPrice":12.5})"
                                       << "";
}

void TestWorkerManagementRecords::memberReadsProjectIdsFirst()
{
    QFETCH(QString, json);
    const RecordReader read = [](const Json &value) {
        return WorkerManagementMember::fromJson(value).projectIds.join(QLatin1Char(','));
    };
    QTEST(readOutcome(read, JsonText::parse(json.toUtf8())), "result");
}

// Selectable needs both halves: the status must be ready and canGenerateReport must be true. A
// known status alone is not enough, as pending_confirm shows.
void TestWorkerManagementRecords::attendanceReportSelection_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("selectable");
    QTest::newRow("ready") << R"({"reportStatus":"ready","canGenerateReport":true})" << true << true;
    QTest::newRow("pending confirm") << R"({"reportStatus":"pending_confirm","canGenerateReport":true})"
                                     << true << false;
    QTest::newRow("no status") << R"({"canGenerateReport":true})" << false << false;
    QTest::newRow("not allowed") << R"({"reportStatus":"ready","canGenerateReport":false})" << true << false;
    // Status codes are matched with their case, so READY is unknown and blocks selection even
    // though the flag is true.
    QTest::newRow("unknown code") << R"({"reportStatus":"READY","canGenerateReport":true})" << false << false;
}

// Reading is not wrapped in readOutcome because no row expects a failure. QTEST leaves the
// function when it fails, so a wrong "known" hides the result for "selectable".
void TestWorkerManagementRecords::attendanceReportSelection()
{
    QFETCH(QString, json);
    const WorkerManagementAttendance record =
        WorkerManagementAttendance::fromJson(JsonText::parse(json.toUtf8()));
    QTEST(record.hasKnownReportStatus(), "known");
    QTEST(record.canSelectForReport(), "selectable");
}

void TestWorkerManagementRecords::menuItems_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("result");
    // Reading trims the key before it is matched, so the blanks round worker-profile do no harm. A
    // null path is accepted.
    QTest::newRow("known") << R"({"menuKey":" worker-profile ","title":"档案","enabled":true,"path":null})"
                           << "worker-profile|档案|enabled|known";
    // A missing flag means disabled and a missing title means empty; only the key is required, as
    // the last row shows.
    QTest::newRow("enabled missing") << R"({"menuKey":"worker-attendance"})"
                                     << "worker-attendance||disabled|known";
    // An unknown key is not a reading error. The item keeps its key as sent and isKnown() reports
    // false, so a menu with an unfamiliar entry can still be read.
    QTest::newRow("other case") << R"({"menuKey":"Worker-Profile","enabled":true})"
                                << "Worker-Profile||enabled|unknown";
    QTest::newRow("enabled as text") << R"({"menuKey":"worker-profile","enabled":"true"})"
                                     << "format: enabled must be a boolean.";
    QTest::newRow("icon as number") << R"({"menuKey":"worker-profile","icon":3})"
                                    << "format: icon must be a string.";
    QTest::newRow("key missing") << R"({"title":"x"})"
                                 << "format: menuKey must not be empty.";
}

void TestWorkerManagementRecords::menuItems()
{
    QFETCH(QString, json);
    const RecordReader read = [](const Json &value) {
        const WorkerManagementMenuItem item = WorkerManagementMenuItem::fromJson(value);
        return QStringList{item.menuKey, item.title, item.enabled ? "enabled" : "disabled",
                           item.isKnown() ? "known" : "unknown"}
            .join(QLatin1Char('|'));
    };
    QTEST(readOutcome(read, JsonText::parse(json.toUtf8())), "result");
    // The key is matched exactly: a leading blank is no menu key.
    QCOMPARE(workerManagementMenuKindFromKey(QStringLiteral(" worker-profile")), std::nullopt);
}

// Covers the option records and the label lookup, which turns a stored code into the text to show.
void TestWorkerManagementRecords::optionsAndLabels()
{
    const WorkerManagementDictOption sorted = WorkerManagementDictOption::fromJson(
        recordJson(R"({"dictValue":"a","dictLabel":"甲","dictSort":"3"})"));
    QCOMPARE(sorted.dictSort, 3);
    // With no dictSort the order falls back to 0, although a null given straight to the integer
    // reader is refused. A value that is present must still be valid: -1 fails below.
    const WorkerManagementDictOption unsorted =
        WorkerManagementDictOption::fromJson(recordJson(R"({"dictValue":"b","dictLabel":"乙"})"));
    QCOMPARE(unsorted.dictSort, 0);
    QCOMPARE(readOutcome([](const Json &v) { return WorkerManagementDictOption::fromJson(v).dictLabel; },
                         recordJson(R"({"dictValue":"b","dictLabel":"乙","dictSort":-1})")),
             QStringLiteral("format: dictSort must be a non-negative integer."));
    // The lambda returns only projectName, which is valid here, but fromJson reads all the fields
    // first, so the wrong clientName still fails.
    QCOMPARE(readOutcome([](const Json &v) { return WorkerManagementProjectOption::fromJson(v).projectName; },
                         recordJson(R"({"projectId":1,"projectName":"A","clientName":7})")),
             QStringLiteral("format: clientName must be a string."));

    const QList<WorkerManagementDictOption> options{sorted, unsorted};
    // The lookup trims the code before comparing: " b " finds 乙. An unknown code is returned
    // itself, so the user sees "c" and not a blank; a blank or missing code gives an empty label.
    QCOMPARE(workerManagementDictLabel(options, QStringLiteral(" b ")), QStringLiteral("乙"));
    QCOMPARE(workerManagementDictLabel(options, QStringLiteral("c")), QStringLiteral("c"));
    QCOMPARE(workerManagementDictLabel(options, QStringLiteral("  ")), QString());
    QCOMPARE(workerManagementDictLabel(options, std::nullopt), QString());
}

// Filters are trimmed as the parameters are built, and those left empty are dropped altogether,
// not sent as "name=".
void TestWorkerManagementRecords::queriesSendTrimmedFiltersInOrder()
{
    WorkerManagementMemberQuery members;
    members.pageNum = 2;
    members.pageSize = 20;
    // The fields are set in a different order from the one expected: memberId is assigned last but
    // comes before workerNameSnapshot. The sequence belongs to toQueryParameters, not to the
    // caller.
    members.workerNameSnapshot = QStringLiteral("  张三 ");
    members.auditStatus = QStringLiteral("  ");
    members.memberId = QStringLiteral("7");
    QCOMPARE(queryText(members.toQueryParameters()),
             QStringLiteral("pageNum=2&pageSize=20&memberId=7&workerNameSnapshot=张三"));
    // With one argument copyWith moves to another page and keeps the page size and filters.
    QCOMPARE(queryText(members.copyWith(3).toQueryParameters()),
             QStringLiteral("pageNum=3&pageSize=20&memberId=7&workerNameSnapshot=张三"));

    WorkerManagementAttendanceQuery attendance;
    attendance.reportStatus = QStringLiteral("ready");
    attendance.projectId = QStringLiteral(" 11 ");
    // The time bounds go out under params[...] names, and each stands alone: the blank endTime
    // vanishes while beginTime is still sent.
    attendance.beginTime = QStringLiteral("2026-05-01");
    attendance.endTime = QStringLiteral(" ");
    QCOMPARE(
        queryText(attendance.copyWith(1, 50).toQueryParameters()),
        QStringLiteral("pageNum=1&pageSize=50&projectId=11&reportStatus=ready&params[beginTime]=2026-05-01"));
}

// Follows a preview from JSON to a report and back to the JSON to be submitted, which is where
// types are normalised and unknown keys have to survive.
void TestWorkerManagementRecords::laborReportRoundTrip()
{
    // Mixes types on purpose: numeric ids, a version sent as text, a null remark, a salary sent as
    // a number, an empty overtime value, and keys the record has no field for (previewToken,
    // nextStep, clockSummary).
    const Json preview = recordJson(R"({
        "previewToken":"PV-1","projectId":11,"reportDate":"2026-05-06","sceneType":"daily_work",
        "calculationRuleId":9001,"calculationRuleVersion":"3","normalShiftMinutes":480,
        "totalWorkHours":"20.00","totalSalaryAmount":"760.00","remark":null,
        "items":[{"attendanceId":501,"userName":"张三","salaryAmount":123.4,"clockSummary":{"in":"07:58"},
                  "normalShiftCount":" 1.00 ","overtimeHours":""}],
        "nextStep":["confirm"]})");
    const WorkerManagementLaborReport report = WorkerManagementLaborReport::fromJson(preview);
    QCOMPARE(report.projectId, QStringLiteral("11"));
    QCOMPARE(report.calculationRuleVersion, std::optional<qint64>(3));
    QCOMPARE(report.totalSalaryAmount, std::optional<QString>(QStringLiteral("760.00")));
    QCOMPARE(report.items.front().salaryAmount, std::optional<QString>(QStringLiteral("123.4")));
    QCOMPARE(report.items.front().overtimeHours, std::nullopt);

    // Ids leave as text (11 becomes "11") and the version as a number ("3" becomes 3). " 1.00 "
    // loses its blanks but not its zeros. Missing or null texts such as remark and userId are sent
    // as "", whereas missing numbers and decimals, such as overtimeHours, are left out.
    Json sent = report.toJson();
    // The unknown keys first, in arrival order, then the known ones; no totals.
    QCOMPARE(
        dumped(sent),
        QStringLiteral(R"({"previewToken":"PV-1","nextStep":["confirm"],"projectId":"11",)"
                       R"("reportDate":"2026-05-06","sceneType":"daily_work","calculationRuleId":"9001",)"
                       R"("calculationRuleVersion":3,"normalShiftMinutes":480,"remark":"",)"
                       R"("items":[{"clockSummary":{"in":"07:58"},"attendanceId":"501","userId":"",)"
                       R"("userName":"张三","workType":"","employmentType":"","skillLevel":"",)"
                       R"("normalShiftCount":"1.00","salaryAmount":"123.4","remark":""}]})"));
    // The copy handed out is the caller's: changing it changes neither the report nor a later copy.
    sent["previewToken"] = "changed";
    // Changes a value two levels down, so the check below would also catch a copy that shared its
    // nested objects with the report.
    sent["items"][0]["clockSummary"]["in"] = "changed";
    QCOMPARE(report.toJson()["previewToken"], Json("PV-1"));
    QCOMPARE(report.toJson()["items"][0]["clockSummary"]["in"], Json("07:58"));
}

// Messages carry a path from the report down, such as report.items.salaryAmount. Each row breaks
// one field and supplies the other required ones, the date and the item list, so the result does
// not hang on the order in which fields are read.
void TestWorkerManagementRecords::laborReportReadingFailures_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("result");
    QTest::newRow("items missing") << R"({"reportDate":"2026-05-06"})"
                                   << "format: report.items must be a list.";
    QTest::newRow("date missing") << R"({"items":[]})"
                                  << "format: report.reportDate must not be empty.";
    QTest::newRow("item no object") << R"({"reportDate":"d","items":[1]})"
                                    << "format: report item must be an object.";
    QTest::newRow("salary no decimal") << R"({"reportDate":"d","items":[{"salaryAmount":"12元"}]})"
                                       << "format: report.items.salaryAmount must be a valid decimal value.";
    QTest::newRow("version negative")
        << R"({"reportDate":"d","calculationRuleVersion":-1,"items":[]})"
        << "format: report.calculationRuleVersion must be a non-negative integer.";
    QTest::newRow("remark number") << R"({"reportDate":"d","remark":5,"items":[]})"
                                   << "format: report.remark must be a string.";
}

void TestWorkerManagementRecords::laborReportReadingFailures()
{
    QFETCH(QString, json);
    const RecordReader read = [](const Json &value) {
        return WorkerManagementLaborReport::fromJson(value).reportDate;
    };
    QTEST(readOutcome(read, JsonText::parse(json.toUtf8())), "result");
}

void TestWorkerManagementRecords::laborReportCopyKeepsIdentity()
{
    const WorkerManagementLaborReport report = WorkerManagementLaborReport::fromJson(recordJson(
        R"({"x":1,"projectId":"11","reportDate":"2026-05-06","sceneType":"a","calculationRuleId":"9",
            "calculationRuleVersion":3,"overtimeShiftMinutes":60,"totalWorkHours":"8","items":[{"userId":1}]})"));
    // The first argument replaces the items, so {} empties the list and does not mean "keep". The
    // scene type is the opposite: left out, it stays as it was.
    const WorkerManagementLaborReport kept = report.copyWith({}, QStringLiteral("备注"));
    QCOMPARE(kept.sceneType, QStringLiteral("a"));
    QCOMPARE(kept.remark, QStringLiteral("备注"));
    QVERIFY(kept.items.isEmpty());
    QCOMPARE(kept.calculationRuleId, report.calculationRuleId);
    QCOMPARE(kept.overtimeShiftMinutes, std::optional<qint64>(60));
    QCOMPARE(kept.totalWorkHours, std::optional<QString>(QStringLiteral("8")));
    // Unknown keys travel with the copy too; here that is "x", which would otherwise be lost
    // before submission.
    QCOMPARE(kept.extraFields, report.extraFields);
    // An empty item list is allowed in a report object and is caught only by validate(). The same
    // split holds for the blank scene type below: copyWith accepts it, validate() refuses it.
    QCOMPARE(kept.validate(), std::optional<QString>(QStringLiteral("用工核算明细不能为空")));
    QCOMPARE(report.copyWith(report.items, {}, QStringLiteral("b")).sceneType, QStringLiteral("b"));
    QCOMPARE(report.copyWith(report.items, {}, QStringLiteral(" ")).validate(),
             std::optional<QString>(QStringLiteral("用工场景不能为空")));
}

void TestWorkerManagementRecords::submitResultChecks_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("result");
    // Ids may mix numbers and texts, and the count may be text. The failing rows each spoil one of
    // the two fields; an empty id list on its own is not what fails them.
    QTest::newRow("accepted") << R"({"reportIds":[7001,"7002"],"attendanceCount":"2"})"
                              << "accepted";
    QTest::newRow("ids missing") << R"({"attendanceCount":2})"
                                 << "format: reportIds must be a list.";
    QTest::newRow("ids an object") << R"({"reportIds":{},"attendanceCount":2})"
                                   << "format: reportIds must be a list.";
    QTest::newRow("count negative") << R"({"reportIds":[],"attendanceCount":-2})"
                                    << "format: attendanceCount must be a non-negative integer.";
    QTest::newRow("count missing") << R"({"reportIds":[]})"
                                   << "format: attendanceCount must be a non-negative integer.";
}

void TestWorkerManagementRecords::submitResultChecks()
{
    QFETCH(QString, json);
    const RecordReader read = [](const Json &value) {
        // The result is dropped because only throwing or not throwing matters; "accepted" is
        // reached only when reading succeeds.
        WorkerManagementLaborReportSubmitResult::fromJson(value);
        return QStringLiteral("accepted");
    };
    QTEST(readOutcome(read, JsonText::parse(json.toUtf8())), "result");
}

// The first column picks the branch in requestBodies that builds the request; the second is the
// exact body, key order included.
void TestWorkerManagementRecords::requestBodies_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("body");

    // Scope "all" still sends projectIds, as an empty list, while the missing remark is left out.
    QTest::newRow("approval with all projects")
        << "approve all"
        << R"({"memberId":"7","auditStatus":"approved","workType":"rebar","employmentType":"daily",)"
           R"("skillLevel":"senior","normalUnitPrice":"350.00","projectScopeType":"all","projectIds":[]})";
    QTest::newRow("approval with projects")
        << "approve assigned"
        << R"({"memberId":"7","auditStatus":"approved","workType":"rebar","employmentType":"daily",)"
           R"("skillLevel":"senior","normalUnitPrice":"350","projectScopeType":"assigned","projectIds":["11","12"],)"
           R"("auditRemark":"资料齐全"})";
    // A rejection is cut down to id, status and remark. The request is built with project 11 and a
    // blank work type, and neither may appear in the body.
    QTest::newRow("rejection sends no projects")
        << "reject"
        << R"({"memberId":"7","auditStatus":"rejected","auditRemark":"证件不清"})";
    QTest::newRow("leave") << "leave"
                           << R"({"memberId":"7","leaveReason":"合同结束"})";
    // Unlike the audit request, the profile request sends its fields even when blank, as "". The
    // blank project entry is dropped, leaving an empty list.
    QTest::newRow("profile sends every key")
        << "profile"
        << R"({"memberId":"7","workType":"rebar","employmentType":"","skillLevel":"","normalUnitPrice":"",)"
           R"("projectScopeType":"all","projectIds":[]})";
    // Blank normal hours and the empty last argument are omitted, so the body holds only the
    // overtime that was given.
    QTest::newRow("attendance without hours")
        << "attendance"
        << R"({"attendanceId":"501","auditStatus":"approved","overtimeWorkHours":"1.5"})";
    QTest::newRow("preview ids trimmed") << "preview"
                                         << R"({"attendanceIds":["501","502"]})";
}

void TestWorkerManagementRecords::requestBodies()
{
    QFETCH(QString, request);
    // The id has blanks round it in all the member requests, and the bodies expect "7", so each of
    // them also checks trimming.
    const QString seven = QStringLiteral(" 7 ");
    Json body;
    if (request == QLatin1String("approve all")) {
        body = WorkerManagementMemberAuditRequest(seven, QStringLiteral("approved"), QStringLiteral("rebar"),
                                                  QStringLiteral("daily"), QStringLiteral("senior"),
                                                  QStringLiteral(" 350.00 "), QStringLiteral("all"), {}, {})
                   .toJson();
    } else if (request == QLatin1String("approve assigned")) {
        // Project ids are trimmed and blank ones removed: " 11", " " and "12" become ["11","12"].
        body = WorkerManagementMemberAuditRequest(
                   seven, QStringLiteral("approved"), QStringLiteral("rebar"), QStringLiteral("daily"),
                   QStringLiteral("senior"), QStringLiteral("350"), QStringLiteral("assigned"),
                   {QStringLiteral(" 11"), QStringLiteral(" "), QStringLiteral("12")},
                   QStringLiteral(" 资料齐全 "))
                   .toJson();
    } else if (request == QLatin1String("reject")) {
        body =
            WorkerManagementMemberAuditRequest(seven, QStringLiteral("rejected"), QStringLiteral(" "), {}, {},
                                               {}, {}, {QStringLiteral("11")}, QStringLiteral("证件不清"))
                .toJson();
    } else if (request == QLatin1String("leave")) {
        body = WorkerManagementMemberLeaveRequest(seven, QStringLiteral(" 合同结束 ")).toJson();
    } else if (request == QLatin1String("profile")) {
        body =
            WorkerManagementMemberProfileRequest(seven, QStringLiteral("rebar"), {}, {}, QStringLiteral("  "),
                                                 QStringLiteral("all"), {QStringLiteral(" ")})
                .toJson();
    } else if (request == QLatin1String("attendance")) {
        body = WorkerManagementAttendanceAuditRequest(QStringLiteral("501 "), QStringLiteral("approved"),
                                                      QStringLiteral("  "), QStringLiteral("1.5"),
                                                      QStringLiteral(""))
                   .toJson();
    } else {
        // Reached by "preview", but also by a name that matches none of the branches above; a new
        // row needs its own branch before this one.
        body = WorkerManagementLaborReportPreviewRequest({QStringLiteral(" 501"), QStringLiteral("502 ")})
                   .toJson();
    }
    QTEST(dumped(body), "body");
}

// The values are positional, so their number and order must suit the branch that the request name
// selects in requestValidation. An empty message means the request is valid.
void TestWorkerManagementRecords::requestValidation_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("message");

    // Member audit: member, status, type, employment, level, price, scope, projects, remark.
    const auto audit = [](const char *name, QStringList values, const char *message) {
        QTest::newRow(name) << QStringLiteral("audit") << values << QString::fromUtf8(message);
    };
    // A valid approval from which the failing rows are derived. Indexes run from 0 for the member
    // to 8 for the remark.
    const QStringList approval{"7", "approved", "rebar", "daily", "senior", "350", "assigned", "11", ""};
    // Copies the valid list and changes one position, so a row has a single fault and its message
    // does not depend on the order of the checks. For example, with(5, "0.00") spoils only the
    // price.
    const auto with = [&approval](int index, const QString &value) {
        QStringList changed = approval;
        changed[index] = value;
        return changed;
    };
    audit("audit valid", approval, "");
    audit("audit member missing", with(0, " "), "成员ID不能为空");
    // A rejection needs only the member and a remark: type, employment, level, price and scope are
    // all empty, and the sole complaint is the blank remark.
    audit("audit rejected without remark", QStringList{"7", "rejected", "", "", "", "", "", "", "  "},
          "请填写驳回原因");
    audit("audit rejected with remark", QStringList{"7", "rejected", "", "", "", "", "", "", "不符"}, "");
    audit("audit unknown status", with(1, "left"), "审核结果不支持");
    audit("audit work type", with(2, " "), "请选择工种");
    audit("audit employment type", with(3, ""), "请选择用工类型");
    audit("audit skill level", with(4, ""), "请选择技能等级");
    audit("audit price missing", with(5, ""), "班单价必须大于0");
    // The price is judged by its value, not its text: "0.00" is not blank but equals zero.
    // Missing, negative and unreadable prices share the same message.
    audit("audit price zero", with(5, "0.00"), "班单价必须大于0");
    audit("audit price negative", with(5, "-1"), "班单价必须大于0");
    audit("audit price no decimal", with(5, "三百"), "班单价必须大于0");
    audit("audit scope", with(6, "some"), "请选择有效项目范围");
    audit("audit no project", with(7, " "), "请至少选择一个项目");
    // mid(0, 6) keeps indexes 0 to 5, member to price; the three added values are scope, projects
    // and remark, making nine again. With scope "all" no project has to be chosen.
    audit("audit all without projects", with(7, "").mid(0, 6) + QStringList{"all", "", ""}, "");

    const auto other = [](const char *name, const char *request, QStringList values, const char *message) {
        QTest::newRow(name) << QString::fromLatin1(request) << values << QString::fromUtf8(message);
    };
    other("leave member", "leave", {" ", "x"}, "成员ID不能为空");
    other("leave reason", "leave", {"7", "  "}, "请填写离场原因");
    other("profile member", "profile", {"", "rebar", "daily", "senior", "1", "all"}, "成员ID不能为空");
    other("profile price", "profile", {"7", "rebar", "daily", "senior", "0", "all"}, "班单价必须大于0");
    // Any amount above zero will do, so 0.01 passes where 0 fails.
    other("profile valid", "profile", {"7", "rebar", "daily", "senior", "0.01", "all"}, "");
    other("attendance id", "attendance", {" ", "approved", "", ""}, "打卡记录ID不能为空");
    other("attendance status", "attendance", {"501", "pending", "", ""}, "审核结果不支持");
    // Hours follow a looser rule than prices: they may be empty or zero, and only negative or
    // unreadable values are refused. The overtime row shows that a rejected record is checked as
    // well.
    other("attendance normal hours", "attendance", {"501", "approved", "-0.5", ""}, "正常工时不能小于0");
    other("attendance normal hours no decimal", "attendance", {"501", "approved", "八", ""},
          "正常工时不能小于0");
    other("attendance overtime hours", "attendance", {"501", "rejected", "8", "-1"}, "加班工时不能小于0");
    other("attendance zero hours", "attendance", {"501", "rejected", "0", "0.0"}, "");
    other("ids none", "ids", {}, "请选择打卡记录");
    other("ids blank", "ids", {"501", "  "}, "打卡记录ID不能为空");
    // Ids are compared after trimming, so "501" and " 501 " are the same record.
    other("ids repeated after trimming", "ids", {"501", " 501 "}, "打卡记录不能重复");
    // The blank check covers the whole list before repeats are reported: the repeat stands first
    // here, yet the blank id decides the message.
    other("ids blank before repeat", "ids", {"501", "501", " "}, "打卡记录ID不能为空");
    // The report used for submit rows has no scene type and would fail too, so this row proves
    // that the ids are checked first. The next row, with good ids, gets through to the report's
    // own message.
    other("submit ids first", "submit", {"501", "501"}, "打卡记录不能重复");
    other("submit report", "submit", {"501"}, "用工场景不能为空");
}

void TestWorkerManagementRecords::requestValidation()
{
    QFETCH(QString, request);
    QFETCH(QStringList, values);
    std::optional<QString> message;
    if (request == QLatin1String("audit")) {
        // Project ids come as one comma-separated value. Splitting an empty text yields a list
        // with one empty entry, not an empty list, so rows without projects also exercise the
        // handling of blank ids.
        message = WorkerManagementMemberAuditRequest(values[0], values[1], values[2], values[3], values[4],
                                                     values[5], values[6], values[7].split(QLatin1Char(',')),
                                                     values[8])
                      .validate();
    } else if (request == QLatin1String("leave")) {
        message = WorkerManagementMemberLeaveRequest(values[0], values[1]).validate();
    } else if (request == QLatin1String("profile")) {
        message = WorkerManagementMemberProfileRequest(values[0], values[1], values[2], values[3], values[4],
                                                       values[5], {})
                      .validate();
    } else if (request == QLatin1String("attendance")) {
        message =
            WorkerManagementAttendanceAuditRequest(values[0], values[1], values[2], values[3], {}).validate();
    } else if (request == QLatin1String("ids")) {
        message = WorkerManagementLaborReportPreviewRequest(values).validate();
    } else {
        // Holds what reading demands, the date and an item list. The single empty item keeps the
        // list from being empty, and the missing scene type is the fault that validate() is
        // expected to report.
        const WorkerManagementLaborReport report = WorkerManagementLaborReport::fromJson(
            recordJson(R"({"projectId":"11","reportDate":"2026-05-06","items":[{}]})"));
        message = WorkerManagementLaborReportSubmitRequest(values, report).validate();
    }
    // A valid request returns no message; turning that into an empty text lets it match the empty
    // message column.
    QTEST(message.value_or(QString()), "message");
}

APP_TEST_GUILESS_MAIN(TestWorkerManagementRecords)

#include "test_worker_management_records.moc"
