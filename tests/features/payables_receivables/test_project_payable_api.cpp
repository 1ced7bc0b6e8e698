/*
 * Checks the project payable API in both directions: the query text that goes out, and the values
 * or failures that come back. Tests that make a request build their own PayableWorld, change the
 * seeded replies before the call when they need to, wrap the world's operations in an API object
 * and wait with awaitOutcome, which yields either a value or an exception_ptr. The malformed
 * replies are data rows, each pairing a reply body with the exact failure text. That text is
 * compared together with the body code, so a right message under a wrong code still fails.
 */
#include "core/errors.h"
#include "features/payables_receivables/desktop_project_payable_api.h"

#include "payable_world.h"
#include "support/failure_text.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Sets one value for each parameter listed in the expected text of sendsTheParametersInOrder, so a
// new parameter has to be added in both places. The blanks around the supplier and payee names
// show trimming, since the expected text carries them without blanks.
DesktopProjectPayableQuery everyFilter()
{
    DesktopProjectPayableQuery query;
    query.pageNum = 2;
    query.pageSize = 20;
    query.supplierName = QStringLiteral(" 华东 ");
    query.payeeName = QStringLiteral(" 甲 ");
    query.projectId = QStringLiteral("p-1");
    // Goes out as projectNameSnapshot, not under the name of this field.
    query.projectName = QStringLiteral("城南");
    query.invoiceStatus = QStringLiteral("issued");
    query.payableType = QStringLiteral("project");
    query.sourceTypes = QStringLiteral("project_payment");
    query.paymentStatus = QStringLiteral("unpaid");
    query.amountScope = QStringLiteral("paid");
    // The two times travel as params[beginTime] and params[endTime], placed after the plain
    // filters and before the sort.
    query.beginTime = QStringLiteral("2026-01-01 00:00:00");
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    query.orderByColumn = QStringLiteral("paidAmount");
    // The query holds the long word; toQueryParameters turns ascending into asc and descending
    // into desc.
    query.isAsc = QStringLiteral("ascending");
    return query;
}

// The ApiException's message and body code ("text (code)"), else the failure's kind and message.
QString apiFailureOf(const std::exception_ptr &error)
{
    // The type inside an exception_ptr can only be told apart by rethrowing it. The null check is
    // needed because rethrowing a null pointer is undefined.
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const ApiException &exception) {
        // The body code is optional, so a failure without one ends in "(null)", while a code of
        // 500 ends in "(500)".
        return exception.message() + QStringLiteral(" (") +
               (exception.bodyCode() ? QString::number(*exception.bodyCode()) : QStringLiteral("null")) +
               QStringLiteral(")");
    } catch (...) {
    }
    // Reached for a null pointer and for failures that are no ApiException; the catch-all above
    // swallows only the rethrown copy or reference, and error still holds the failure.
    return failureOf(error);
}

} // namespace

// The ledger's reads on the factory routes: the parameters in order, the sort as a pair, the envelope
// and shape checks with their texts, and the records as read.
class TestProjectPayableApi : public QObject
{
    Q_OBJECT

private slots:
    void sendsTheParametersInOrder();
    // Qt Test calls the slot ending in _data first and then runs the slot without the suffix once
    // for each row, so the two names have to stay in step.
    void sendsTheSortOnlyAsAPair_data();
    void sendsTheSortOnlyAsAPair();
    void readsAPage();
    void refusesMalformedLists_data();
    void refusesMalformedLists();
    void readsTheTotals_data();
    void readsTheTotals();
    void readsThePaymentRecords();
    void refusesMalformedRecords_data();
    void refusesMalformedRecords();
};

// Sends one query to both routes and compares each recorded request with the same text. A joined
// string checks names, values and order at once, and a parameter too many would fail as well.
void TestProjectPayableApi::sendsTheParametersInOrder()
{
    PayableWorld world;
    const DesktopProjectPayableApi api(world.operations());
    const Outcome<DesktopProjectPayableListResult> page = awaitOutcome(api.list(everyFilter()));
    QVERIFY2(!page.error, qPrintable(failureOf(page.error)));
    const Outcome<DesktopProjectPayableSummary> summary = awaitOutcome(api.summary(everyFilter()));
    QVERIFY2(!summary.error, qPrintable(failureOf(summary.error)));
    const QString expected = QStringLiteral(
        "pageNum=2&pageSize=20&supplierName=华东&payeeName=甲&projectId=p-1&projectNameSnapshot=城南&"
        "invoiceStatus=issued&payableType=project&sourceTypes=project_payment&paymentStatus=unpaid&"
        "amountScope=paid&"
        "params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 "
        "23:59:59&orderByColumn=paidAmount&isAsc=asc");
    // The last recorded query of the route is the one this test has just caused.
    QCOMPARE(joinedQuery(world.routes->queries("list").back()), expected);
    // The totals are sent the same parameters, page and sort included.
    QCOMPARE(joinedQuery(world.routes->queries("summary").back()), expected);
}

// The sent column holds column and direction joined by a blank, so "<absent> <absent>" means that
// neither parameter goes out.
void TestProjectPayableApi::sendsTheSortOnlyAsAPair_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("sent");
    QTest::newRow("descending") << QStringLiteral("remark") << QStringLiteral("descending")
                                << QStringLiteral("remark desc");
    // Trimming happens before the direction word is matched, so " ascending " still counts as
    // ascending.
    QTest::newRow("trimmed") << QStringLiteral(" remark ") << QStringLiteral(" ascending ")
                             << QStringLiteral("remark asc");
    // Half a pair is dropped whole: a column without a direction is not sent alone, and the next
    // row shows the same for a direction without a column.
    QTest::newRow("no direction") << QStringLiteral("remark") << QString()
                                  << QStringLiteral("<absent> <absent>");
    QTest::newRow("no column") << QString() << QStringLiteral("descending")
                               << QStringLiteral("<absent> <absent>");
    // The short word asc is what is sent, not what the query accepts, so it matches nothing and
    // takes the column down with it.
    QTest::newRow("other word") << QStringLiteral("remark") << QStringLiteral("asc")
                                << QStringLiteral("<absent> <absent>");
}

// Asks the query for its parameters directly, so this test needs neither a world nor a request.
void TestProjectPayableApi::sendsTheSortOnlyAsAPair()
{
    QFETCH(QString, column);
    QFETCH(QString, direction);
    QFETCH(QString, sent);
    DesktopProjectPayableQuery query;
    query.orderByColumn = column;
    query.isAsc = direction;
    // Three blanks trim to nothing, and a filter with nothing left is left out rather than sent
    // empty.
    query.payeeName = QStringLiteral("   ");
    // The begin stays unset to show that the bounds are independent, unlike the sort: the end is
    // sent without it.
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    const QueryParameters parameters = query.toQueryParameters();
    QCOMPARE(valueOf(parameters, QStringLiteral("orderByColumn")) + QLatin1Char(' ') +
                 valueOf(parameters, QStringLiteral("isAsc")),
             sent);
    QCOMPARE(valueOf(parameters, QStringLiteral("payeeName")), QStringLiteral("<absent>"));
    QCOMPARE(valueOf(parameters, QStringLiteral("params[beginTime]")), QStringLiteral("<absent>"));
    QCOMPARE(valueOf(parameters, QStringLiteral("params[endTime]")), QStringLiteral("2026-12-31 23:59:59"));
}

// Covers what the reader tolerates: a code and a total given as text, amounts given as numbers,
// and a null field.
void TestProjectPayableApi::readsAPage()
{
    PayableWorld world;
    world.routes->change([](PayableRoutesSeed &seed) {
        // The text "200" passes as success and the text "7" is read as the number 7. The reply is
        // keyed by method and path, so the query's parameters play no part in choosing it.
        seed.replies["GET /erp/purchase/payable/list"] = {{"code", "200"},
                                                          {"total", "7"},
                                                          {"rows",
                                                           {{{"recordKey", " 12 "},
                                                             {"paidAmount", 30},
                                                             {"remark", nullptr},
                                                             {"unpaidAmount", 1200.5},
                                                             {"billNo", "B1"}}}}};
    });
    const DesktopProjectPayableApi api(world.operations());
    const Outcome<DesktopProjectPayableListResult> page =
        awaitOutcome(api.list(DesktopProjectPayableQuery()));
    // A failing QVERIFY2 returns from the slot, so the value below is read only after the error
    // has been ruled out.
    QVERIFY2(!page.error, qPrintable(failureOf(page.error)));
    QCOMPARE(page.value->total, qint64(7));
    QCOMPARE(page.value->rows.size(), qsizetype(1));
    // The key is trimmed, from " 12 " to "12".
    QCOMPARE(page.value->rows[0].recordKey, QStringLiteral("12"));
    // Amounts are kept as text. The JSON number 30 becomes "30" with no decimals added, and 1200.5
    // keeps its single decimal.
    QCOMPARE(page.value->rows[0].paidAmount, QStringLiteral("30"));
    QCOMPARE(page.value->rows[0].unpaidAmount, QStringLiteral("1200.5"));
    // A JSON null reads as an empty text. QString compares null and empty as equal, so either
    // passes here.
    QCOMPARE(page.value->rows[0].remark, QString());
}

// The number in brackets is the code that the failure carries: the one in the reply, or -1 where
// the reply has none.
void TestProjectPayableApi::refusesMalformedLists_data()
{
    QTest::addColumn<OrderedJson>("body");
    QTest::addColumn<QString>("failure");
    // With no msg in the reply, the fixed text for this route is used.
    QTest::newRow("code 500 without msg")
        << OrderedJson{{"code", 500}} << QStringLiteral("获取挂账明细列表失败 (500)");
    // The server's msg takes precedence over the fixed text and is trimmed first.
    QTest::newRow("msg with blanks") << OrderedJson{{"code", 500}, {"msg", "  挂账查询超时  "}}
                                     << QStringLiteral("挂账查询超时 (500)");
    // The missing code alone fails the reply, although its rows and total are well formed.
    QTest::newRow("no code") << OrderedJson{{"rows", OrderedJson::array()}, {"total", 0}, {"msg", "x"}}
                             << QStringLiteral("x (-1)");
    // The envelope has passed here, so the failure is about the shape and still carries the
    // successful code 200.
    QTest::newRow("no total") << OrderedJson{{"code", 200}, {"rows", OrderedJson::array()}}
                              << QStringLiteral("挂账明细列表响应格式异常 (200)");
    QTest::newRow("negative total") << OrderedJson{{"code", 200},
                                                   {"rows", OrderedJson::array()},
                                                   {"total", -1}}
                                    << QStringLiteral("挂账明细列表响应格式异常 (200)");
    // Code 0 passes the envelope just as 200 does, which is why the failure comes from the row. A
    // key made of blanks counts as missing.
    QTest::newRow("row without key") << OrderedJson{{"code", 0},
                                                    {"total", 1},
                                                    {"rows", {{{"recordKey", "  "}}}}}
                                     << QStringLiteral("挂账明细列表行缺少 recordKey (0)");
    // The braces around 1 make a JSON list with one element, so rows itself is valid and its
    // element is what fails.
    QTest::newRow("row that is no object") << OrderedJson{{"code", 200}, {"total", 1}, {"rows", {1}}}
                                           << QStringLiteral("挂账明细列表行格式异常 (200)");
}

void TestProjectPayableApi::refusesMalformedLists()
{
    QFETCH(OrderedJson, body);
    QFETCH(QString, failure);
    PayableWorld world;
    world.routes->change(
        [body](PayableRoutesSeed &seed) { seed.replies["GET /erp/purchase/payable/list"] = body; });
    const DesktopProjectPayableApi api(world.operations());
    const Outcome<DesktopProjectPayableListResult> page =
        awaitOutcome(api.list(DesktopProjectPayableQuery()));
    QCOMPARE(apiFailureOf(page.error), failure);
}

void TestProjectPayableApi::readsTheTotals_data()
{
    QTest::addColumn<OrderedJson>("data");
    QTest::addColumn<QString>("outcome");
    // The text " 2140.75 " is trimmed and the number 300.25 becomes text, which gives "2140.75
    // 300.25 1840.5" once joined.
    QTest::newRow("texts and numbers") << OrderedJson{{"totalPayableAmount", " 2140.75 "},
                                                      {"paidAmount", 300.25},
                                                      {"unpaidAmount", "1840.5"}}
                                       << QStringLiteral("2140.75 300.25 1840.5");
    // An empty amount is refused and the text names the field, whereas the number 0 beside it is
    // accepted. The receivable totals differ: there a blank amount reads as "0".
    QTest::newRow("empty unpaid") << OrderedJson{{"totalPayableAmount", "1"},
                                                 {"paidAmount", 0},
                                                 {"unpaidAmount", ""}}
                                  << QStringLiteral("挂账汇总字段 unpaidAmount 格式异常 (200)");
    // A default-constructed JSON value is null, so this row replies with data set to null under
    // code 200.
    QTest::newRow("no data") << OrderedJson() << QStringLiteral("挂账明细汇总响应格式异常 (200)");
}

void TestProjectPayableApi::readsTheTotals()
{
    QFETCH(OrderedJson, data);
    QFETCH(QString, outcome);
    PayableWorld world;
    world.routes->change([data](PayableRoutesSeed &seed) {
        seed.replies["GET /erp/purchase/payable/summary"] = {{"code", 200}, {"data", data}};
    });
    const DesktopProjectPayableApi api(world.operations());
    const Outcome<DesktopProjectPayableSummary> summary =
        awaitOutcome(api.summary(DesktopProjectPayableQuery()));
    // Folds success and failure into one text, so a data row can expect either. The value is
    // touched only when there is no error.
    const QString got = summary.error
                            ? apiFailureOf(summary.error)
                            : summary.value->totalPayableAmount + QLatin1Char(' ') +
                                  summary.value->paidAmount + QLatin1Char(' ') + summary.value->unpaidAmount;
    QCOMPARE(got, outcome);
}

void TestProjectPayableApi::readsThePaymentRecords()
{
    PayableWorld world;
    world.routes->change([](PayableRoutesSeed &seed) {
        // The world already holds two records under this key; the one added here becomes the
        // third, with legacy given as the text "true".
        seed.paymentRecords["1002"].push_back({{"paymentAmount", "5"}, {"legacy", "true"}});
    });
    const DesktopProjectPayableApi api(world.operations());
    // The key is passed with blanks around it, and the recorded query below shows it sent as
    // "1002".
    const Outcome<QList<DesktopProjectPayablePaymentRecord>> records =
        awaitOutcome(api.paymentRecords(QStringLiteral(" 1002 ")));
    QVERIFY2(!records.error, qPrintable(failureOf(records.error)));
    QCOMPARE(valueOf(world.routes->queries("payment-records").back(), QStringLiteral("recordKey")),
             QStringLiteral("1002"));
    QCOMPARE(records.value->size(), qsizetype(3));
    QCOMPARE(records.value->at(0).createByName, QStringLiteral("王会计"));
    QVERIFY(!records.value->at(0).legacy);
    QVERIFY(records.value->at(1).legacy);
    // The older record comes without a creator's name, which reads as empty instead of failing the
    // list.
    QCOMPARE(records.value->at(1).createByName, QString());
    // Only the boolean true is legacy.
    QVERIFY(!records.value->at(2).legacy);

    const Outcome<QList<DesktopProjectPayablePaymentRecord>> blank =
        awaitOutcome(api.paymentRecords(QStringLiteral(" ")));
    QVERIFY(failureOf(blank.error).startsWith(QStringLiteral("argument: ")));
    // The count is still the one request made above, so the blank key was refused before anything
    // was sent.
    QCOMPARE(world.routes->queries("payment-records").size(), std::size_t(1));
}

void TestProjectPayableApi::refusesMalformedRecords_data()
{
    QTest::addColumn<OrderedJson>("body");
    QTest::addColumn<QString>("failure");
    QTest::newRow("failed") << OrderedJson{{"code", 500}} << QStringLiteral("获取挂账付款记录失败 (500)");
    QTest::newRow("no list") << OrderedJson{{"code", 200}, {"data", OrderedJson::object()}}
                             << QStringLiteral("挂账付款记录响应格式异常 (200)");
    // The braces around "x" again make a list of one element, so the check on the items fails, not
    // the check on the list.
    QTest::newRow("no object") << OrderedJson{{"code", 200}, {"data", {"x"}}}
                               << QStringLiteral("挂账付款记录项格式异常 (200)");
}

void TestProjectPayableApi::refusesMalformedRecords()
{
    QFETCH(OrderedJson, body);
    QFETCH(QString, failure);
    PayableWorld world;
    world.routes->change([body](PayableRoutesSeed &seed) {
        seed.replies["GET /erp/purchase/payable/payment-records"] = body;
    });
    const DesktopProjectPayableApi api(world.operations());
    // The fixed key is never blank, so the call gets past the argument check and the seeded body
    // decides the failure.
    QCOMPARE(apiFailureOf(awaitOutcome(api.paymentRecords(QStringLiteral("1002"))).error), failure);
}

// The class is declared with Q_OBJECT in a source file, so its generated moc code has to be
// included after it; otherwise the test would not link.
APP_TEST_MAIN(TestProjectPayableApi)
#include "test_project_payable_api.moc"
