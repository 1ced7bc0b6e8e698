/*
 * Checks how a project record is read from JSON and how the query for the project list is built.
 * Two ways of reading are set side by side: the list row turns numbers and booleans into text,
 * while the AV record refuses a wrong type with a FormatError whose message names the key. The
 * query tests start from currentYear with a fixed time, derive further queries from it and end at
 * the parameters that are sent. The tests share no state, so they can run in any order.
 */
#include "core/errors.h"
#include "features/projects/desktop_project_list_query.h"
#include "features/projects/desktop_project_record.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

class TestDesktopProjectRecord final : public QObject
{
    Q_OBJECT

private slots:
    void rowKeepsTextForms_data();
    void rowKeepsTextForms();
    void rowWithoutIdFails();
    void rowOptionalTexts();
    void strictReaderRefusesWrongTypes_data();
    void strictReaderRefusesWrongTypes();
    void strictReaderKeepsEditedKeys();
    void companyReferenceState_data();
    void companyReferenceState();
    void currentYearDefaults();
    void withOperations();
    void queryParameters();
};

// The expected texts show that values keep their written form: 1200.0 stays "1200.0" and "1200.50"
// keeps its last zero. An absent cost or status is an empty string, and a boolean status becomes
// the word "true" instead of failing.
void TestDesktopProjectRecord::rowKeepsTextForms_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("laborCost");
    QTest::addColumn<QString>("projectStatus");
    QTest::newRow("number id") << R"({"projectId":12,"laborCost":1200.0})"
                               << "12"
                               << "1200.0"
                               << "";
    QTest::newRow("trimmed id") << R"({"projectId":" 7 ","laborCost":"1200.50"})"
                                << "7"
                                << "1200.50"
                                << "";
    QTest::newRow("absent cost") << R"({"projectId":"3"})"
                                 << "3"
                                 << ""
                                 << "";
    QTest::newRow("boolean status") << R"({"projectId":"3","projectStatus":true})"
                                    << "3"
                                    << ""
                                    << "true";
    // This id is above 2^53, and as an odd number of that size it has no exact double. Reading it
    // through floating point would change its last digits and so point to another project.
    QTest::newRow("huge id") << R"({"projectId":1790000000000000001})"
                             << "1790000000000000001"
                             << ""
                             << "";
}

void TestDesktopProjectRecord::rowKeepsTextForms()
{
    QFETCH(QString, json);
    const DesktopProjectListRow row = DesktopProjectListRow::fromJson(JsonText::parse(json.toUtf8()));
    // QTEST compares the value with the column of that name in the current data row, so the
    // expected columns need no QFETCH.
    QTEST(row.projectId, "projectId");
    QTEST(row.laborCost, "laborCost");
    QTEST(row.projectStatus, "projectStatus");
}

void TestDesktopProjectRecord::rowWithoutIdFails()
{
    // A blank, a null and an absent id all count as missing, which means the id is trimmed before
    // it is tested. QFAIL does not raise a FormatError, so the catch below cannot hide a row that
    // was read.
    for (const char *json : {R"({"projectId":"  "})", R"({"projectId":null})", R"({})"}) {
        try {
            DesktopProjectListRow::fromJson(JsonText::parse(json));
            QFAIL("a row without id was read");
        } catch (const FormatError &error) {
            QCOMPARE(error.message(), QStringLiteral("项目列表行缺少 projectId"));
        }
    }
}

void TestDesktopProjectRecord::rowOptionalTexts()
{
    const auto row = DesktopProjectListRow::fromJson(
        JsonText::parse(R"({"projectId":"1","remark":"","exitDate":null,"contractFinalPaymentTime":" "})"));
    // An empty string and null both read as absent, but a single space is kept as a value. These
    // texts are therefore not trimmed, unlike projectId.
    QVERIFY(!row.remark);
    QVERIFY(!row.exitDate);
    QCOMPARE(row.contractFinalPaymentTime, std::optional<QString>(QStringLiteral(" ")));
    const auto blank = DesktopProjectListRow::fromJson(JsonText::parse(R"({"projectId":"1","remark":" "})"));
    QCOMPARE(blank.remark, std::optional<QString>(QStringLiteral(" ")));
    // The detail takes its row from the same flat object, so projectId is given at the top level
    // and not under a nested key.
    QCOMPARE(DesktopProjectDetail::fromJson(JsonText::parse(R"({"projectId":"1"})")).row.projectId,
             QStringLiteral("1"));
}

// The boolean status that the list row accepts as "true" is an error here. An id of 3.0 is refused
// too, although an amount of 1200.0 is accepted by the same reader in strictReaderKeepsEditedKeys.
void TestDesktopProjectRecord::strictReaderRefusesWrongTypes_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("boolean status") << R"({"projectId":"1","projectStatus":true})"
                                    << "AV 项目 projectStatus 格式异常";
    QTest::newRow("float identity") << R"({"projectId":"1","clientProfileId":3.0})"
                                    << "AV 项目 clientProfileId 格式异常";
    QTest::newRow("missing id") << R"({"projectName":"x"})"
                                << "AV 项目缺少 projectId";
    QTest::newRow("blank id") << R"({"projectId":"  "})"
                              << "AV 项目缺少 projectId";
    // Keys are checked in a fixed order: the identity keys come before projectNo.
    QTest::newRow("first key decides") << R"({"projectNo":[],"projectId":"1","flowInstanceId":{}})"
                                       << "AV 项目 flowInstanceId 格式异常";
    QTest::newRow("checked key") << R"({"projectId":"1","createTime":{}})"
                                 << "AV 项目 createTime 格式异常";
}

void TestDesktopProjectRecord::strictReaderRefusesWrongTypes()
{
    QFETCH(QString, json);
    QFETCH(QString, message);
    try {
        AvProjectRecord::fromJson(JsonText::parse(json.toUtf8()));
        QFAIL("the record was read");
    } catch (const FormatError &error) {
        QCOMPARE(error.message(), message);
    }
}

void TestDesktopProjectRecord::strictReaderKeepsEditedKeys()
{
    // The integer id 5 becomes "5" and the amount keeps its decimal. A blank clientProfileId reads
    // as absent, while projectName keeps its outer spaces: identity keys are tested for blankness,
    // edited texts are left as they were.
    const auto record = AvProjectRecord::fromJson(JsonText::parse(
        R"({"projectId":5,"clientProfileId":" ","peerProfileId":"9","projectName":" P ","initialProjectAmount":1200.0,"remark":null,"laborCost":"1"})"));
    QCOMPARE(record.projectId, QStringLiteral("5"));
    QVERIFY(!record.clientProfileId);
    QCOMPARE(record.peerProfileId, std::optional<QString>(QStringLiteral("9")));
    QCOMPARE(record.projectName, std::optional<QString>(QStringLiteral(" P ")));
    QCOMPARE(record.initialProjectAmount, std::optional<QString>(QStringLiteral("1200.0")));
    QVERIFY(!record.remark);
}

void TestDesktopProjectRecord::companyReferenceState_data()
{
    // The state travels as an int, so the enum does not have to be registered as a metatype for
    // the data table.
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("state");
    QTest::newRow("customer") << R"({"projectId":1,"clientProfileId":2})"
                              << int(AvProjectCompanyReferenceState::customer);
    QTest::newRow("peer") << R"({"projectId":1,"peerProfileId":"3"})"
                          << int(AvProjectCompanyReferenceState::peer);
    QTest::newRow("both") << R"({"projectId":1,"clientProfileId":2,"peerProfileId":3})"
                          << int(AvProjectCompanyReferenceState::conflicting);
    // An empty clientProfileId counts as no reference at all, so the result is missing and not
    // customer.
    QTest::newRow("neither") << R"({"projectId":1,"clientProfileId":""})"
                             << int(AvProjectCompanyReferenceState::missing);
}

void TestDesktopProjectRecord::companyReferenceState()
{
    QFETCH(QString, json);
    QTEST(int(AvProjectRecord::fromJson(JsonText::parse(json.toUtf8())).companyReferenceState()), "state");
}

void TestDesktopProjectRecord::currentYearDefaults()
{
    // The year comes from the time passed in, not from the system clock, so the expected values do
    // not age. March 2026 gives the first and the last second of 2026.
    const auto query = DesktopProjectListQuery::currentYear(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    QCOMPARE(query.pageNum, 1);
    QCOMPARE(query.pageSize, 10);
    QCOMPARE(query.beginTime, std::optional<QString>(QStringLiteral("2026-01-01 00:00:00")));
    QCOMPARE(query.endTime, std::optional<QString>(QStringLiteral("2026-12-31 23:59:59")));
    QCOMPARE(query.orderByColumn, QStringLiteral("establishDate"));
    QCOMPARE(query.isAsc, QStringLiteral("descending"));
    // A year below 1000 must be padded to four digits: 999 is written as 0999, which keeps the
    // text form at a fixed width.
    const auto early = DesktopProjectListQuery::currentYear(QDateTime(QDate(999, 1, 1), QTime(0, 0)));
    QCOMPARE(early.beginTime, std::optional<QString>(QStringLiteral("0999-01-01 00:00:00")));
}

void TestDesktopProjectRecord::withOperations()
{
    // The base query stands on page 4 so that a reset to page 1 can be told from a page that was
    // left alone.
    const auto base =
        DesktopProjectListQuery::currentYear(QDateTime(QDate(2026, 3, 5), QTime(10, 0))).withPage(4);
    // A new order goes back to page 1, so a caller who wants another page has to apply withPage
    // after withOrderBy, as the next query does.
    QCOMPARE(base.withOrderBy(QStringLiteral("projectName"), QStringLiteral("ascending")).pageNum, 1);
    const auto paged =
        base.withOrderBy(QStringLiteral("projectName"), QStringLiteral("ascending")).withPage(4);
    QCOMPARE(paged.orderByColumn, QStringLiteral("projectName"));
    QCOMPARE(paged.beginTime, base.beginTime);
    DesktopProjectListQuery::Changes changes;
    changes.pageSize = 50;
    // copyWith changes just the fields set in Changes: the size becomes 50 and the page stays 4.
    // It does not reset the page as withOrderBy and withDateRange do.
    QCOMPARE(base.copyWith(changes).pageNum, 4);
    QCOMPARE(base.copyWith(changes).pageSize, 50);
    // Passing nullopt clears the start of the range; it does not mean "keep the old one". The page
    // returns to 1 here as well.
    const auto open = base.withDateRange(std::nullopt, QStringLiteral("2026-06-30 23:59:59"));
    QCOMPARE(open.pageNum, 1);
    QVERIFY(!open.beginTime);
}

void TestDesktopProjectRecord::queryParameters()
{
    auto query = DesktopProjectListQuery::currentYear(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    // Filters are trimmed when the parameters are built: "  abc " is sent as "abc", and the blank
    // clientName is left out altogether.
    query.projectName = QStringLiteral("  abc ");
    query.clientName = QStringLiteral("   ");
    query.approveStatus = QStringLiteral("pending");
    const QueryParameters expected{{"pageNum", "1"},
                                   {"pageSize", "10"},
                                   {"projectName", "abc"},
                                   {"approveStatus", "pending"},
                                   {"params[beginTime]", "2026-01-01 00:00:00"},
                                   {"params[endTime]", "2026-12-31 23:59:59"},
                                   {"orderByColumn", "establishDate"},
                                   {"isAsc", "descending"}};
    QCOMPARE(query.toQueryParameters(), expected);
    // With both ends open, neither range key may be sent, not even with an empty value. The prefix
    // test covers beginTime and endTime together.
    const QueryParameters open = query.withDateRange(std::nullopt, std::nullopt).toQueryParameters();
    QVERIFY(
        std::none_of(open.begin(), open.end(), [](const auto &p) { return p.first.startsWith("params["); }));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file;
// without it the meta-object code would be missing at link time.
APP_TEST_MAIN(TestDesktopProjectRecord)
#include "test_desktop_project_record.moc"
