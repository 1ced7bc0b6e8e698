/*
 * Checks the receivable API from request to parsed result: the parameters sent, the list, the
 * totals, the issuer options and the detail of one application. A ReceivableWorld supplies the API
 * and the replies; its routes answer the receivable paths, while the issuer options come from its
 * store. Tests either read the world's own applications or replace the reply of one path before
 * the call. Reading is lenient about how a value is written, such as numbers given as text or null
 * amounts, but strict about shape, and each kind of wrong shape has its own text. Failures are
 * compared as message plus body code.
 */
#include "core/errors.h"
#include "features/payables_receivables/desktop_receivable_api.h"

#include "receivable_world.h"
#include "support/failure_text.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Sets one value for each parameter that sendsTheParametersInOrder expects. The blanks around the
// project name, the title and the lower amount have to be gone in the sent text.
DesktopReceivableQuery everyReceivableFilter()
{
    DesktopReceivableQuery query;
    query.pageNum = 2;
    query.pageSize = 20;
    query.projectName = QStringLiteral(" 智慧 ");
    query.invoiceIssuerId = QStringLiteral("11");
    query.invoiceTitle = QStringLiteral(" 智联 ");
    // The amount bounds are texts, sent as beginInvoiceAmount and endInvoiceAmount. They are not
    // reformatted: " 100 " goes out as 100 and 5000.5 stays as written.
    query.minimumAmount = QStringLiteral(" 100 ");
    query.maximumAmount = QStringLiteral("5000.5");
    query.receiptStatus = QStringLiteral("unreceived");
    query.amountScope = QStringLiteral("received");
    query.beginTime = QStringLiteral("2026-01-01 00:00:00");
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    query.orderByColumn = QStringLiteral("invoiceAmount");
    // Written as the long word here and sent as asc.
    query.isAsc = QStringLiteral("ascending");
    return query;
}

// The ApiException's message and body code ("text (code)"), else the failure's
// kind and message.
QString receivableApiFailureOf(const std::exception_ptr &error)
{
    // A null error must not be rethrown, so it skips the block and is left to failureOf at the
    // end.
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const ApiException &exception) {
        // The code in brackets tells apart failures that share a text, such as a refused reply
        // with 500 and one without a code with -1.
        return exception.message() + QStringLiteral(" (") +
               (exception.bodyCode() ? QString::number(*exception.bodyCode()) : QStringLiteral("null")) +
               QStringLiteral(")");
    } catch (...) {
    }
    // An ArgumentError, for one, ends up here, as it has no body code to show.
    return failureOf(error);
}

} // namespace

// The board's reads on the factory routes: the parameters in order, the sort,
// the envelope and shape checks with their texts, the records as read, the
// issuer options and the detail.
class TestReceivableApi : public QObject
{
    Q_OBJECT

private slots:
    void sendsTheParametersInOrder();
    // Supplies the rows for the slot of the same name without _data; Qt Test pairs the two by name
    // alone.
    void sendsAnInvalidSortAsCreateTimeDescending_data();
    void sendsAnInvalidSortAsCreateTimeDescending();
    void readsTheBoardOverTheApplications();
    void readsRowKeyFallbacks();
    void refusesMalformedLists_data();
    void refusesMalformedLists();
    void readsTheTotals();
    void refusesMalformedTotals_data();
    void refusesMalformedTotals();
    void readsTheIssuers();
    void refusesMalformedIssuers();
    void readsADetail();
    void refusesAnotherBatchAndMalformedDetails_data();
    void refusesAnotherBatchAndMalformedDetails();
    void refusesABlankDetailIdUnsent();
    void sumsTheProjectReceivables_data();
    void sumsTheProjectReceivables();
};

// Sends the same query to the list and the summary and expects one identical text, so the totals
// are asked for under the same filters, page and sort as the rows.
void TestReceivableApi::sendsTheParametersInOrder()
{
    ReceivableWorld world;
    const DesktopReceivableApi api = world.factoryApi();
    const Outcome<DesktopReceivableListResult> page = awaitOutcome(api.list(everyReceivableFilter()));
    QVERIFY2(!page.error, qPrintable(failureOf(page.error)));
    const Outcome<DesktopReceivableSummary> summary = awaitOutcome(api.summary(everyReceivableFilter()));
    QVERIFY2(!summary.error, qPrintable(failureOf(summary.error)));
    // The order is part of the check: page, filters, the two params entries, then the sort.
    const QString expected =
        QStringLiteral("pageNum=2&pageSize=20&projectName=智慧&invoiceIssuerId=11&invoiceTitle="
                       "智联&beginInvoiceAmount=100&"
                       "endInvoiceAmount=5000.5&receiptStatus=unreceived&amountScope=received&"
                       "params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 "
                       "23:59:59&orderByColumn=invoiceAmount&"
                       "isAsc=asc");
    QCOMPARE(joinedQuery(world.routes->queries("list").back()), expected);
    QCOMPARE(joinedQuery(world.routes->queries("summary").back()), expected);
}

// Unlike the payable query, which leaves out an incomplete sort, this one replaces it, so both
// sort parameters are present in each row.
void TestReceivableApi::sendsAnInvalidSortAsCreateTimeDescending_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("sent");
    QTest::newRow("descending") << QStringLiteral("taxNo") << QStringLiteral("descending")
                                << QStringLiteral("taxNo desc");
    // Column and direction are trimmed before they are judged, so this pair is valid and not
    // replaced.
    QTest::newRow("trimmed") << QStringLiteral(" taxNo ") << QStringLiteral(" ascending ")
                             << QStringLiteral("taxNo asc");
    // A column without a direction is not completed with a default direction; the whole pair gives
    // way to createTime desc.
    QTest::newRow("no direction") << QStringLiteral("taxNo") << QString()
                                  << QStringLiteral("createTime desc");
    // The given direction is lost too: ascending without a column still becomes desc.
    QTest::newRow("no column") << QString() << QStringLiteral("ascending")
                               << QStringLiteral("createTime desc");
    // Only the long words are understood in the query, so the short form asc counts as invalid.
    QTest::newRow("other word") << QStringLiteral("taxNo") << QStringLiteral("asc")
                                << QStringLiteral("createTime desc");
}

// Works on the parameters alone, with no request. Besides the sort it checks that blank filters
// and unset bounds are left out.
void TestReceivableApi::sendsAnInvalidSortAsCreateTimeDescending()
{
    QFETCH(QString, column);
    QFETCH(QString, direction);
    QFETCH(QString, sent);
    DesktopReceivableQuery query;
    query.orderByColumn = column;
    query.isAsc = direction;
    query.projectName = QStringLiteral("   ");
    // A lower bound of blanks is treated like the upper bound that was never set: neither is sent.
    query.minimumAmount = QStringLiteral("  ");
    // Only the end of the period is set, and it has to go out although the begin is absent.
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    const QueryParameters parameters = query.toQueryParameters();
    QCOMPARE(valueOf(parameters, QStringLiteral("orderByColumn")) + QLatin1Char(' ') +
                 valueOf(parameters, QStringLiteral("isAsc")),
             sent);
    QCOMPARE(valueOf(parameters, QStringLiteral("projectName")), QStringLiteral("<absent>"));
    QCOMPARE(valueOf(parameters, QStringLiteral("beginInvoiceAmount")), QStringLiteral("<absent>"));
    QCOMPARE(valueOf(parameters, QStringLiteral("endInvoiceAmount")), QStringLiteral("<absent>"));
    QCOMPARE(valueOf(parameters, QStringLiteral("params[beginTime]")), QStringLiteral("<absent>"));
    QCOMPARE(valueOf(parameters, QStringLiteral("params[endTime]")), QStringLiteral("2026-12-31 23:59:59"));
}

// Reads the list from the world's own applications, with no reply replaced, first without and then
// with totals inside the list reply.
void TestReceivableApi::readsTheBoardOverTheApplications()
{
    ReceivableWorld world;
    DesktopReceivableQuery query;
    query.orderByColumn = QStringLiteral("createTime");
    query.isAsc = QStringLiteral("descending");
    const Outcome<DesktopReceivableListResult> page = awaitOutcome(world.factoryApi().list(query));
    QVERIFY2(!page.error, qPrintable(failureOf(page.error)));
    QCOMPARE(page.value->total, qint64(4));
    // The totals are optional in a list reply. Their absence leaves the optional empty instead of
    // giving zeros, so a caller can tell "not sent" from "0".
    QVERIFY(!page.value->summary.has_value());
    const DesktopReceivableRow &first = page.value->rows.front();
    QCOMPARE(first.invoiceApplyId, QStringLiteral("101"));
    // An application with several items shows them in one text, joined by " / ", and the amounts
    // below follow the same order.
    QCOMPARE(first.invoiceItemSummary, QStringLiteral("技术服务费 / 设备款"));
    QCOMPARE(first.invoiceAmountSummary, QStringLiteral("1000.00 / 2500.50"));
    // The sum of the two item amounts: 1000.00 + 2500.50 = 3500.50.
    QCOMPARE(first.invoiceAmount, QStringLiteral("3500.50"));
    QCOMPARE(first.receivedAmount, QStringLiteral("1000.00"));
    // What is left after the receipts: 3500.50 - 1000.00 = 2500.50.
    QCOMPARE(first.unreceivedAmount, QStringLiteral("2500.50"));
    QCOMPARE(first.totalProjectAmount, QStringLiteral("8000.00"));
    QCOMPARE(first.projectNames, QStringLiteral("智慧园区一期 / 智慧园区二期"));
    QCOMPARE(first.receiptStatus, QStringLiteral("unreceived"));
    // The list reply's totals are taken when it carries them.
    world.routes->change([](ReceivableRoutesSeed &seed) { seed.summaryInList = true; });
    const Outcome<DesktopReceivableListResult> carried = awaitOutcome(world.factoryApi().list(query));
    QVERIFY2(!carried.error, qPrintable(failureOf(carried.error)));
    QVERIFY(carried.value->summary.has_value());
    QCOMPARE(carried.value->summary->invoiceAmount, QStringLiteral("5500.6"));
}

// One row mixes summary fields with their plain counterparts to show which one is used when the
// summary is null, missing or present.
void TestReceivableApi::readsRowKeyFallbacks()
{
    ReceivableWorld world;
    world.routes->change([](ReceivableRoutesSeed &seed) {
        // The total of 1.9 and the code given as text are both accepted. invoiceTypeSummary is
        // left out altogether, while invoiceItemSummary is present but null.
        seed.replies["GET /erp/finance/query/receivable/list"] = {{"code", "200"},
                                                                  {"total", 1.9},
                                                                  {"rows",
                                                                   {{{"invoiceApplyId", " 12 "},
                                                                     {"invoiceItemSummary", nullptr},
                                                                     {"invoiceItem", "咨询费"},
                                                                     {"invoiceType", "normal"},
                                                                     {"invoiceStageSummary", "final"},
                                                                     {"invoiceStage", "advance"},
                                                                     {"invoiceAmount", 1200.5},
                                                                     {"receivedAmount", nullptr},
                                                                     {"invoiceTitle", " 抬头 "}}}}};
    });
    const Outcome<DesktopReceivableListResult> page =
        awaitOutcome(world.factoryApi().list(DesktopReceivableQuery()));
    QVERIFY2(!page.error, qPrintable(failureOf(page.error)));
    // The fraction is cut off, not rounded: 1.9 gives 1.
    QCOMPARE(page.value->total, qint64(1));
    const DesktopReceivableRow &row = page.value->rows.front();
    QCOMPARE(row.invoiceApplyId, QStringLiteral("12"));
    // The summary is null, so the plain invoiceItem takes its place.
    QCOMPARE(row.invoiceItemSummary, QStringLiteral("咨询费"));
    // A missing summary falls back in the same way as a null one.
    QCOMPARE(row.invoiceTypeSummary, QStringLiteral("normal"));
    // Both fields are present here, and the summary wins over the plain "advance".
    QCOMPARE(row.invoiceStageSummary, QStringLiteral("final"));
    QCOMPARE(row.invoiceAmount, QStringLiteral("1200.5"));
    // In a row a null amount stays empty, whereas the same null in the totals reads as "0".
    QCOMPARE(row.receivedAmount, QString());
    // The title keeps its blanks, unlike the id, which is trimmed to "12".
    QCOMPARE(row.invoiceTitle, QStringLiteral(" 抬头 "));
}

// The bodies are raw JSON texts, so a row shows exactly what the reply contains, without the brace
// rules of the JSON library.
void TestReceivableApi::refusesMalformedLists_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // The server's msg is used, with its blanks trimmed.
    QTest::newRow("refused") << QByteArray(R"({"code":500,"msg":" 无权访问 "})")
                             << QStringLiteral("无权访问 (500)");
    // Without a code the reply fails as -1, and without a msg the fixed text is used, even though
    // rows and total are fine.
    QTest::newRow("no code") << QByteArray(R"({"rows":[],"total":0})")
                             << QStringLiteral("获取应收列表失败 (-1)");
    // From here on the code is 200, so the envelope passes and the shape checks give the text.
    QTest::newRow("no rows") << QByteArray(R"({"code":200,"total":0})")
                             << QStringLiteral("应收列表响应格式异常 (200)");
    QTest::newRow("negative total") << QByteArray(R"({"code":200,"rows":[],"total":-1})")
                                    << QStringLiteral("应收列表响应格式异常 (200)");
    // A total may be given as text, but only if that text is a number.
    QTest::newRow("total text") << QByteArray(R"({"code":200,"rows":[],"total":"x"})")
                                << QStringLiteral("应收列表响应格式异常 (200)");
    // A wrong row has its own text, distinct from that of a wrong list.
    QTest::newRow("row no object") << QByteArray(R"({"code":200,"rows":[1],"total":1})")
                                   << QStringLiteral("应收列表行格式异常 (200)");
    // An id of blanks counts as missing, and one such row fails the whole page.
    QTest::newRow("row without id") << QByteArray(R"({"code":200,"rows":[{"invoiceApplyId":" "}],"total":1})")
                                    << QStringLiteral("应收列表行缺少 invoiceApplyId (200)");
    // The summary may be absent, but once it is there it has to be an object.
    QTest::newRow("summary no object") << QByteArray(R"({"code":200,"rows":[],"total":0,"summary":[]})")
                                       << QStringLiteral("应收列表汇总格式异常 (200)");
    // Amounts may be texts but not with a grouping comma, so "1,200" is refused instead of being
    // read as 1 or 1200.
    QTest::newRow("summary amount")
        << QByteArray(R"({"code":200,"rows":[],"total":0,"summary":{"invoiceAmount":"1,200"}})")
        << QStringLiteral("应收汇总金额格式异常 (200)");
}

void TestReceivableApi::refusesMalformedLists()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    ReceivableWorld world;
    world.routes->change([&body](ReceivableRoutesSeed &seed) {
        // parse throws on text that is not JSON, so a new data row has to be valid JSON; what
        // these rows vary is the shape.
        seed.replies["GET /erp/finance/query/receivable/list"] = OrderedJson::parse(body.toStdString());
    });
    const Outcome<DesktopReceivableListResult> page =
        awaitOutcome(world.factoryApi().list(DesktopReceivableQuery()));
    // A reply accepted by mistake leaves the error null, which then goes through failureOf instead
    // of yielding a message with a code.
    QCOMPARE(receivableApiFailureOf(page.error), expected);
}

// Reads the totals of the world's applications first, then a reply with gaps in it.
void TestReceivableApi::readsTheTotals()
{
    ReceivableWorld world;
    const Outcome<DesktopReceivableSummary> summary =
        awaitOutcome(world.factoryApi().summary(DesktopReceivableQuery()));
    QVERIFY2(!summary.error, qPrintable(failureOf(summary.error)));
    // The three totals agree with each other: 2200.0 received and 3300.6 open make 5500.6.
    QCOMPARE(summary.value->invoiceAmount, QStringLiteral("5500.6"));
    QCOMPARE(summary.value->receivedAmount, QStringLiteral("2200.0"));
    QCOMPARE(summary.value->unreceivedAmount, QStringLiteral("3300.6"));
    QCOMPARE(summary.value->invoiceIssuerSummaries.size(), qsizetype(3));
    const DesktopReceivableIssuerSummary &first = summary.value->invoiceIssuerSummaries.front();
    QCOMPARE(first.invoiceIssuerId, QStringLiteral("11"));
    // This issuer accounts for 4700.5 of the 5500.6 invoiced and for the whole 2200.0 received.
    QCOMPARE(first.invoiceAmount, QStringLiteral("4700.5"));
    QCOMPARE(first.receivedAmount, QStringLiteral("2200.0"));
    // Null and blank amounts read as "0".
    world.routes->change([](ReceivableRoutesSeed &seed) {
        // totalProjectAmount and the issuer list are left out of this reply on purpose of the
        // checks on missing fields further down.
        seed.replies["GET /erp/finance/query/receivable/summary"] = {{"code", 200},
                                                                     {"data",
                                                                      {{"invoiceAmount", nullptr},
                                                                       {"receivedAmount", " "},
                                                                       {"unreceivedAmount", 12.5},
                                                                       {"markedReceiptAmount", "3"}}}};
    });
    const Outcome<DesktopReceivableSummary> zeros =
        awaitOutcome(world.factoryApi().summary(DesktopReceivableQuery()));
    QVERIFY2(!zeros.error, qPrintable(failureOf(zeros.error)));
    QCOMPARE(zeros.value->invoiceAmount, QStringLiteral("0"));
    QCOMPARE(zeros.value->receivedAmount, QStringLiteral("0"));
    QCOMPARE(zeros.value->unreceivedAmount, QStringLiteral("12.5"));
    // The field is absent from the reply, and absent reads as "0" just as null and blank do.
    QCOMPARE(zeros.value->totalProjectAmount, QStringLiteral("0"));
    // A missing issuer list gives an empty list, not a failure.
    QVERIFY(zeros.value->invoiceIssuerSummaries.isEmpty());
}

void TestReceivableApi::refusesMalformedTotals_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // The code may be a text in a failure too, and an empty msg counts as none, so the fixed text
    // is used.
    QTest::newRow("refused") << QByteArray(R"({"code":"500","msg":""})")
                             << QStringLiteral("获取应收汇总失败 (500)");
    // The data of the totals has to be an object, so an empty list is refused even though it holds
    // nothing wrong.
    QTest::newRow("no data") << QByteArray(R"({"code":200,"data":[]})")
                             << QStringLiteral("应收汇总响应格式异常 (200)");
    // One unreadable amount fails the whole reply. The text does not name the field, unlike the
    // one for the payable totals.
    QTest::newRow("unstored amount") << QByteArray(R"({"code":200,"data":{"unmarkedReceiptAmount":"abc"}})")
                                     << QStringLiteral("应收汇总金额格式异常 (200)");
    // The issuer list is refused with the same text as the lists inside a detail, so this message
    // alone does not tell which of the two replies was wrong.
    QTest::newRow("issuers no list") << QByteArray(R"({"code":200,"data":{"invoiceIssuerSummaries":{}}})")
                                     << QStringLiteral("应收详情明细格式异常 (200)");
    QTest::newRow("issuer no object") << QByteArray(R"({"code":200,"data":{"invoiceIssuerSummaries":[1]}})")
                                      << QStringLiteral("应收详情明细项格式异常 (200)");
}

void TestReceivableApi::refusesMalformedTotals()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    ReceivableWorld world;
    world.routes->change([&body](ReceivableRoutesSeed &seed) {
        seed.replies["GET /erp/finance/query/receivable/summary"] = OrderedJson::parse(body.toStdString());
    });
    // The query is left at its defaults because the reply is chosen by method and path.
    const Outcome<DesktopReceivableSummary> summary =
        awaitOutcome(world.factoryApi().summary(DesktopReceivableQuery()));
    QCOMPARE(receivableApiFailureOf(summary.error), expected);
}

// The issuer options are served by the world's store, not by its receivable routes, so the request
// is looked up there.
void TestReceivableApi::readsTheIssuers()
{
    ReceivableWorld world;
    const Outcome<QList<invoicelist::DesktopInvoiceIssuer>> issuers =
        awaitOutcome(world.factoryApi().issuers());
    QVERIFY2(!issuers.error, qPrintable(failureOf(issuers.error)));
    // The disabled issuer too: older receivables name it.
    QCOMPARE(issuers.value->size(), qsizetype(3));
    QCOMPARE(issuers.value->at(0).issuerId, QStringLiteral("11"));
    QCOMPARE(issuers.value->at(2).issuerName,
             QString::fromStdString(InvoiceApplyListFixture::disabledIssuerName));
    const std::vector<std::string> reads = world.store->reads();
    // Guards the line below: calling back() on an empty vector is undefined, and a failed QVERIFY
    // leaves the slot first.
    QVERIFY(!reads.empty());
    // The full path with its query is compared, which pins the flag that brings in the disabled
    // issuer.
    QCOMPARE(QString::fromStdString(reads.back()),
             QStringLiteral("/erp/selector/invoiceIssuers?includeDisabled=true"));
}

void TestReceivableApi::refusesMalformedIssuers()
{
    ReceivableWorld world;
    world.store->change([](InvoiceApplyRoutesSeed &seed) {
        // Three levels of braces make a list holding one object. The list is valid, so the failure
        // is about the issuer, which has an id and nothing else.
        seed.replies["GET /erp/selector/invoiceIssuers"] = {{"code", 200}, {"data", {{{"issuerId", "1"}}}}};
    });
    QCOMPARE(receivableApiFailureOf(awaitOutcome(world.factoryApi().issuers()).error),
             QStringLiteral("开票主体格式异常 (200)"));
    world.store->change([](InvoiceApplyRoutesSeed &seed) {
        // With one level of braces less, data becomes the object itself instead of a list, and the
        // text changes to the one for the whole reply.
        seed.replies["GET /erp/selector/invoiceIssuers"] = {{"code", 200}, {"data", {{"issuerId", "1"}}}};
    });
    QCOMPARE(receivableApiFailureOf(awaitOutcome(world.factoryApi().issuers()).error),
             QStringLiteral("开票主体响应格式异常 (200)"));
}

// Reads one application with its three lists of items, projects and receipts, then checks the
// request that fetched it.
void TestReceivableApi::readsADetail()
{
    ReceivableWorld world;
    const Outcome<DesktopReceivableDetail> detail =
        awaitOutcome(world.factoryApi().detail(QStringLiteral(" 101 ")));
    QVERIFY2(!detail.error, qPrintable(failureOf(detail.error)));
    QCOMPARE(detail.value->invoiceApplyId, QStringLiteral("101"));
    QCOMPARE(detail.value->bankName, QStringLiteral("招商银行上海分行"));
    QCOMPARE(detail.value->items.size(), qsizetype(2));
    QCOMPARE(detail.value->items.front().invoiceItem, QStringLiteral("技术服务费"));
    QCOMPARE(detail.value->relationItems.size(), qsizetype(2));
    QCOMPARE(detail.value->relationItems.front().relationId, QStringLiteral("501"));
    QCOMPARE(detail.value->receiptRecords.size(), qsizetype(2));
    QCOMPARE(detail.value->receiptRecords.front().receiptAmount, QStringLiteral("400.00"));
    QVERIFY(!detail.value->receiptMarkPending);
    // The sum is worked out from the projects in the detail and returned as an optional text; here
    // it equals the totalProjectAmount that the list shows for application 101.
    QCOMPARE(detail.value->totalProjectReceivableAmount(), std::optional<QString>(QStringLiteral("8000.00")));
    // The id is sent trimmed, as one path segment.
    QCOMPARE(joinedQuery(world.routes->queries("detail").back()), QString());
    // The last request the service saw carries the id in its path, without the blanks it was
    // passed with.
    QCOMPARE(QString::fromStdString(world.fixture.service.requests().back().path),
             QStringLiteral("/erp/finance/query/receivable/101"));
}

// Each row gives only the data part; the test wraps it in a reply with code 200. The application
// asked for is 12 throughout.
void TestReceivableApi::refusesAnotherBatchAndMalformedDetails_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    // The reply is well formed but names 13, so the detail of another application is refused
    // instead of being shown under 12.
    QTest::newRow("another batch") << QByteArray(R"({"invoiceApplyId":13})")
                                   << QStringLiteral("应收详情与当前记录不一致 (200)");
    // A blank id is reported as missing, not as a mismatch with the one asked for.
    QTest::newRow("no id") << QByteArray(R"({"invoiceApplyId":" "})")
                           << QStringLiteral("应收详情缺少 invoiceApplyId (200)");
    // A list given as an object is refused, while a null one is accepted as empty, as the end of
    // the test shows.
    QTest::newRow("records no list") << QByteArray(R"({"invoiceApplyId":12,"receiptRecords":{}})")
                                     << QStringLiteral("应收详情明细格式异常 (200)");
    QTest::newRow("item no object") << QByteArray(R"({"invoiceApplyId":12,"items":[1]})")
                                    << QStringLiteral("应收详情明细项格式异常 (200)");
    // An item needs its own id; the name alone is not enough.
    QTest::newRow("item no id") << QByteArray(R"({"invoiceApplyId":12,"items":[{"invoiceItem":"a"}]})")
                                << QStringLiteral("应收开票类目缺少 invoiceItemId (200)");
    // An empty relationId counts as missing, and the text differs from the one for items.
    QTest::newRow("project no id") << QByteArray(
                                          R"({"invoiceApplyId":12,"relationItems":[{"relationId":""}]})")
                                   << QStringLiteral("应收关联项目缺少 relationId (200)");
}

void TestReceivableApi::refusesAnotherBatchAndMalformedDetails()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    ReceivableWorld world;
    world.routes->change([&data](ReceivableRoutesSeed &seed) {
        // The path holds the trimmed id, so the reply is found although the test asks for " 12 ".
        seed.replies["GET /erp/finance/query/receivable/12"] = {
            {"code", 200}, {"data", OrderedJson::parse(data.toStdString())}};
    });
    const Outcome<DesktopReceivableDetail> detail =
        awaitOutcome(world.factoryApi().detail(QStringLiteral(" 12 ")));
    QCOMPARE(receivableApiFailureOf(detail.error), expected);
    // A pending mark only for the JSON true.
    world.routes->change([](ReceivableRoutesSeed &seed) {
        // Replaces the reply seeded above for the same path, so the second call gets a valid
        // detail. This part runs again for each data row.
        seed.replies["GET /erp/finance/query/receivable/12"] = {
            {"code", 200},
            {"data", {{"invoiceApplyId", 12}, {"receiptMarkPending", "true"}, {"receiptRecords", nullptr}}}};
    });
    const Outcome<DesktopReceivableDetail> text =
        awaitOutcome(world.factoryApi().detail(QStringLiteral("12")));
    QVERIFY2(!text.error, qPrintable(failureOf(text.error)));
    QVERIFY(!text.value->receiptMarkPending);
    // Null receipts read as an empty list.
    QVERIFY(text.value->receiptRecords.isEmpty());
}

void TestReceivableApi::refusesABlankDetailIdUnsent()
{
    ReceivableWorld world;
    // Taken before the call, so the comparison at the end shows that the blank id caused no
    // request, whatever was counted earlier.
    const std::size_t before = world.fixture.service.requestCount();
    const Outcome<DesktopReceivableDetail> detail =
        awaitOutcome(world.factoryApi().detail(QStringLiteral("  ")));
    // Has to come before the rethrow, since rethrowing a null pointer is undefined.
    QVERIFY(detail.error);
    // Stays empty unless the failure is an ArgumentError, so another kind of failure shows up as a
    // wrong name below.
    QString name;
    try {
        std::rethrow_exception(detail.error);
    } catch (const ArgumentError &error) {
        name = error.name();
    } catch (...) {
    }
    QCOMPARE(name, QStringLiteral("invoiceApplyId"));
    QCOMPARE(world.fixture.service.requestCount(), before);
    // Another failure's code and message.
    world.routes->change([](ReceivableRoutesSeed &seed) {
        // The msg is one blank and trims to nothing, so the fixed text appears together with the
        // reply's own code 404.
        seed.replies["GET /erp/finance/query/receivable/9"] = {{"code", 404}, {"msg", " "}};
    });
    QCOMPARE(receivableApiFailureOf(awaitOutcome(world.factoryApi().detail(QStringLiteral("9"))).error),
             QStringLiteral("获取应收详情失败 (404)"));
}

void TestReceivableApi::sumsTheProjectReceivables_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("total");
    // 100.10 + 0 + 0.5 gives 100.60: the blank adds nothing, and the result has two decimals even
    // where the amounts have one.
    QTest::newRow("blank counts as zero")
        << QStringList{QStringLiteral("100.10"), QStringLiteral(" "), QStringLiteral("0.5")}
        << QStringLiteral("100.60");
    // One text that is no number voids the whole sum; the 100 beside it is not returned as a
    // partial total.
    QTest::newRow("no number") << QStringList{QStringLiteral("100"), QStringLiteral("abc")}
                               << QStringLiteral("<none>");
    // With no projects the sum is "0.00", not absent.
    QTest::newRow("none") << QStringList{} << QStringLiteral("0.00");
}

void TestReceivableApi::sumsTheProjectReceivables()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, total);
    // The detail is put together by hand, so only the adding up is checked and no reply is
    // involved.
    DesktopReceivableDetail detail;
    for (const QString &amount : amounts) {
        DesktopReceivableProjectItem item;
        // The items share one id and their amounts still add up, so the sum does not merge
        // projects by relationId.
        item.relationId = QStringLiteral("1");
        item.finalReceivableAmount = amount;
        detail.relationItems.append(item);
    }
    QCOMPARE(detail.totalProjectReceivableAmount().value_or(QStringLiteral("<none>")), total);
}

APP_TEST_MAIN(TestReceivableApi)
#include "test_receivable_api.moc"
