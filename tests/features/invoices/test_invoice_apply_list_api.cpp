/*
 * Checks how the invoice application list is queried, read and deleted, from plain value
 * conversions up to whole requests against a local HTTP service. The first tests turn queries into
 * parameters and JSON into rows, totals and details with no service at all. The later ones build a
 * ListApiWorld, call the API and compare both its result and the requests that arrived. Canned
 * replies go into the seed before the world is built, because the constructor installs the routes
 * from it. Failures are compared as text with a kind in front, such as "api:" or "format:", so a
 * change of error type shows up as well as a change of wording.
 */
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"
#include "features/invoices/desktop_invoice_apply_list_repository.h"
#include "features/project_management/av_project_management_repositories.h"

#include "features/invoices/av_invoice_apply_list_repository.h"
#include "invoice_apply_list_fixture.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;
namespace Fixture = InvoiceApplyListFixture;

// The parameters as "key=value" joined by "&", in their order.
QString keysOf(const QueryParameters &parameters)
{
    // Nothing is escaped here: the text is for comparing names, values and their order, not for
    // sending.
    QStringList keys;
    for (const auto &[name, value] : parameters) {
        keys.append(name + QLatin1Char('=') + value);
    }
    return keys.join(QLatin1Char('&'));
}

// The same form for the fields the service received, so a query that was sent and one that arrived
// can be compared as two strings.
QString keysOf(const ServiceFields &fields)
{
    QStringList keys;
    for (const auto &[name, value] : fields) {
        keys.append(QString::fromStdString(name) + QLatin1Char('=') + QString::fromStdString(value));
    }
    return keys.join(QLatin1Char('&'));
}

// Every filter set, page 3 of 20, sorted by amount.
DesktopInvoiceApplyListQuery everyFilter()
{
    DesktopInvoiceApplyListQuery query;
    query.pageNum = 3;
    query.pageSize = 20;
    // The blanks around this value and the minimum amount have to be gone from the parameters. The
    // maximum amount is no number at all, to show that the query passes amounts on without
    // checking them.
    query.applyType = QStringLiteral(" project ");
    query.projectName = QStringLiteral("园区");
    query.invoiceTitle = QStringLiteral("智联");
    query.invoiceIssuerId = QStringLiteral("11");
    query.minimumAmount = QStringLiteral(" 100 ");
    query.maximumAmount = QStringLiteral("abc");
    query.approveStatus = QStringLiteral("approving");
    query.beginTime = QStringLiteral("2026-01-01 00:00:00");
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    query.orderByColumn = QStringLiteral("invoiceAmount");
    query.isAsc = QStringLiteral("ascending");
    return query;
}

// Mixes fields that hold only blanks, which must be left out, with padded ones, which must be
// trimmed. The blank sort column has to fall back to the default sort rather than go out empty.
DesktopInvoiceApplyListQuery blanks()
{
    DesktopInvoiceApplyListQuery query;
    query.applyType = QStringLiteral("  ");
    query.projectName = QStringLiteral(" 园区 ");
    query.invoiceIssuerId = QStringLiteral("\t");
    query.minimumAmount = QStringLiteral("   ");
    query.maximumAmount = QStringLiteral(" 99.5 ");
    query.beginTime = QString();
    query.orderByColumn = QStringLiteral("  ");
    return query;
}

// How the rows of a page read: "id:item summary|type summary|amount" joined by ";".
QString rowsOf(const DesktopInvoiceApplyListResult &result)
{
    QStringList rows;
    for (const DesktopInvoiceApplyListRow &row : result.rows) {
        rows.append(row.invoiceApplyId + QLatin1Char(':') + row.invoiceItemSummary + QLatin1Char('|') +
                    row.invoiceTypeSummary + QLatin1Char('|') + row.invoiceAmount);
    }
    return rows.join(QLatin1Char(';'));
}

// Joins the five texts of each line with bars, empty ones included, so a line that has only an
// amount of 800 reads "||||800".
QString linesOf(const QList<DesktopInvoiceApplySummaryItem> &lines)
{
    QStringList texts;
    for (const DesktopInvoiceApplySummaryItem &line : lines) {
        texts.append(QStringList{line.invoiceItem, line.invoiceType, line.invoiceStage, line.taxRate,
                                 line.invoiceAmount}
                         .join(QLatin1Char('|')));
    }
    return texts.join(QLatin1Char(';'));
}

// Gives "none" both when there was no error and when the error carries no body code, so tests that
// use it compare the failure text too.
QString codeOf(const std::exception_ptr &error)
{
    const std::optional<int> code = error ? bodyCodeOf(error) : std::nullopt;
    return code ? QString::number(*code) : QStringLiteral("none");
}

// Needs a real exception, since rethrowing a null pointer is undefined; the caller checks that
// first. Other exception types give an empty name, which matches no expected argument.
QString argumentNameOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ArgumentError &argument) {
        return argument.name();
    } catch (...) {
        return QString();
    }
}

struct ListApiWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    Fixture::InvoiceApplyListRoutes routes;

    explicit ListApiWorld(InvoiceApplyRoutesSeed seed = Fixture::seed(),
                          ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
    {
        // The routes are installed before signing in, and the seed is moved into them. Anything a
        // test wants to change has to be in the seed it passes to the constructor.
        routes = Fixture::install(fixture.service, std::move(seed));
        fixture.signIn(QStringLiteral("access-1"), domain);
    }

    DesktopInvoiceApplyListApi api() const
    {
        ApiOperations operations = ApiOperations::of(*fixture.client);
        return DesktopInvoiceApplyListApi(operations.rawGet, operations.del);
    }
    // Counts the delete requests that reached the service for any id, so zero means a call was
    // refused before it was sent.
    std::size_t deletes() const
    {
        return fixture.service.requests("DELETE", "/erp/finance/invoice/*").size();
    }
};

// One read of the API by name, for tables over the reads.
QCoro::Task<void> read(DesktopInvoiceApplyListApi api, QString operation)
{
    // The API and the name are taken by value, so the coroutine keeps its own copies while it is
    // suspended. Any name other than the first three reads the detail of 42, the id that the
    // detail path below and the detail replies are written for.
    if (operation == QLatin1String("list")) {
        co_await api.list(DesktopInvoiceApplyListQuery());
    } else if (operation == QLatin1String("summary")) {
        co_await api.summary(DesktopInvoiceApplyListQuery());
    } else if (operation == QLatin1String("issuers")) {
        co_await api.issuers();
    } else {
        co_await api.detail(QStringLiteral("42"));
    }
}

// The keys under which a canned reply replaces a route. The detail entry must name the same id as
// read() asks for, or the reply would never be used.
const std::map<QString, std::string> readPaths{
    {QStringLiteral("list"), "GET /erp/finance/invoice/list"},
    {QStringLiteral("summary"), "GET /erp/finance/invoice/summary"},
    {QStringLiteral("issuers"), "GET /erp/selector/invoiceIssuers"},
    {QStringLiteral("detail"), "GET /erp/finance/invoice/42"},
};

} // namespace

class TestInvoiceApplyListApi final : public QObject
{
    Q_OBJECT

private slots:
    void queryParameters_data();
    void queryParameters();
    void withoutApprovalKeepsOtherSorts_data();
    void withoutApprovalKeepsOtherSorts();
    void amountsStoreAsEmptyText();
    void rowReadsSummariesOrPlainKeys();
    void summaryItems_data();
    void summaryItems();
    void totals_data();
    void totals();
    void detailReaders_data();
    void detailReaders();
    void listReadsTheStoredApplications();
    void filtersArriveIntact();
    void summaryCarriesTheFiltersOnly();
    void issuersIncludeDisabledOnes();
    void failures_data();
    void failures();
    void detailIdIsOneTrimmedSegment_data();
    void detailIdIsOneTrimmedSegment();
    void deleteRefusals_data();
    void deleteRefusals();
    void removeManySendsDistinctIds();
    void refusedDeleteCarriesTheServiceText_data();
    void refusedDeleteCarriesTheServiceText();
    void avRepositoryReadsAndDeletesTheAvRoutes();
};

void TestInvoiceApplyListApi::queryParameters_data()
{
    // The "build" column names one of the query builders above, and any name other than "every" or
    // "blanks" means a default query. The other two columns hold the expected parameters as text.
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("summary");
    // Even an untouched query sends its page and sort, while the summary covers all pages and so
    // sends nothing.
    QTest::newRow("defaults: newest first")
        << "default"
        << "pageNum=1&pageSize=10&orderByColumn=createTime&isAsc=descending"
        << "";
    // Four fields that hold only blanks or nothing disappear, " 99.5 " becomes 99.5, and the blank
    // sort column turns into createTime, descending.
    QTest::newRow("blank fields left out, amounts trimmed")
        << "blanks"
        << "pageNum=1&pageSize=10&projectNameSnapshot=园区&endInvoiceAmount=99.5&orderByColumn=createTime&"
           "isAsc=descending"
        << "projectNameSnapshot=园区&endInvoiceAmount=99.5";
    // Fixes the names used on the wire, which differ from the members: projectName goes out as
    // projectNameSnapshot, the amounts as beginInvoiceAmount and endInvoiceAmount, and the times
    // inside params[...]. Their order is part of the expectation too.
    QTest::newRow("every filter in wire order, amounts unchecked")
        << "every"
        << "pageNum=3&pageSize=20&applyType=project&projectNameSnapshot=园区&invoiceTitle=智联&"
           "invoiceIssuerId=11&beginInvoiceAmount=100&endInvoiceAmount=abc&approveStatus=approving&"
           "params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 23:59:59&"
           "orderByColumn=invoiceAmount&isAsc=ascending"
        << "applyType=project&projectNameSnapshot=园区&invoiceTitle=智联&invoiceIssuerId=11&"
           "beginInvoiceAmount=100&endInvoiceAmount=abc&approveStatus=approving&"
           "params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 23:59:59";
}

void TestInvoiceApplyListApi::queryParameters()
{
    QFETCH(QString, build);
    const DesktopInvoiceApplyListQuery query = build == QLatin1String("every") ? everyFilter()
                                               : build == QLatin1String("blanks")
                                                   ? blanks()
                                                   : DesktopInvoiceApplyListQuery();
    QTEST(keysOf(query.toQueryParameters()), "list");
    QTEST(keysOf(query.toSummaryParameters()), "summary");
}

void TestInvoiceApplyListApi::withoutApprovalKeepsOtherSorts_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("keptColumn");
    QTest::addColumn<QString>("keptDirection");
    // A sort by the approval column would still depend on the hidden status, so it goes together
    // with the filter, column and direction both.
    QTest::newRow("approval sort dropped") << "approveStatus"
                                           << ""
                                           << "";
    QTest::newRow("other sort kept") << "invoiceAmount"
                                     << "invoiceAmount"
                                     << "descending";
}

void TestInvoiceApplyListApi::withoutApprovalKeepsOtherSorts()
{
    QFETCH(QString, column);
    // Starts from a query whose approval status is "approving", so the cleared status below is a
    // real change and the kept issuer and amount are not just empty on both sides.
    DesktopInvoiceApplyListQuery query = everyFilter().withOrderBy(column, QStringLiteral("descending"));
    const DesktopInvoiceApplyListQuery hidden = query.withoutApproval();
    QCOMPARE(hidden.approveStatus, QString());
    QTEST(hidden.orderByColumn, "keptColumn");
    QTEST(hidden.isAsc, "keptDirection");
    QCOMPARE(hidden.invoiceIssuerId, query.invoiceIssuerId);
    QCOMPARE(hidden.minimumAmount, query.minimumAmount);
}

void TestInvoiceApplyListApi::amountsStoreAsEmptyText()
{
    // Both the names and their order are fixed here. The time range is not among them, so it is
    // not reachable through these keys in this list.
    QCOMPARE(DesktopInvoiceApplyListQuery::filterKeys(),
             QStringList({"applyType", "projectName", "invoiceTitle", "invoiceIssuerId", "minimumAmount",
                          "maximumAmount", "approveStatus"}));
    DesktopInvoiceApplyListQuery query;
    // The amounts are optional texts: an empty value is stored as no value, and filterValue turns
    // that back into an empty text for the caller.
    query.setFilterValue(QStringLiteral("minimumAmount"), QStringLiteral("12"));
    query.setFilterValue(QStringLiteral("maximumAmount"), QString());
    query.setFilterValue(QStringLiteral("projectName"), QStringLiteral(" 园区 "));
    QCOMPARE(query.minimumAmount, std::optional<QString>(QStringLiteral("12")));
    QCOMPARE(query.maximumAmount, std::nullopt);
    QCOMPARE(query.filterValue(QStringLiteral("maximumAmount")), QString());
    // Kept as typed: trimming is the request's business.
    QCOMPARE(query.filterValue(QStringLiteral("projectName")), QStringLiteral(" 园区 "));
}

void TestInvoiceApplyListApi::rowReadsSummariesOrPlainKeys()
{
    // One row for several rules: the id is trimmed, a filled summary wins over the plain key, an
    // empty one gives way to it, numbers become text (6 to "6", 1200.0 to "1200.0"), and null or
    // missing keys read as empty.
    const DesktopInvoiceApplyListRow row = DesktopInvoiceApplyListRow::fromJson(JsonText::parse(
        R"({"invoiceApplyId":" 7 ","invoiceTypeSummary":"special / normal","invoiceType":"special",
            "invoiceStageSummary":"","invoiceStage":"final","taxRate":6,"invoiceAmount":1200.0,
            "approveStatus":null})"));
    QCOMPARE(row.invoiceApplyId, QStringLiteral("7"));
    QCOMPARE(row.invoiceTypeSummary, QStringLiteral("special / normal"));
    QCOMPARE(row.invoiceStageSummary, QStringLiteral("final"));
    QCOMPARE(row.taxRateSummary, QStringLiteral("6"));
    QCOMPARE(row.invoiceAmount, QStringLiteral("1200.0"));
    QCOMPARE(row.approveStatus, QString());
    QCOMPARE(row.invoiceItemSummary, QString());

    // Wrapping the call in a coroutine lets awaitOutcome catch the exception, and the co_return is
    // what makes the lambda one. An id made only of blanks counts as missing.
    const auto missing = awaitOutcome([]() -> QCoro::Task<void> {
        DesktopInvoiceApplyListRow::fromJson(
            JsonText::parse(R"({"invoiceApplyId":"  ","applyType":"project"})"));
        co_return;
    }());
    QCOMPARE(failureOf(missing.error), QStringLiteral("format: 发票申请列表行缺少 invoiceApplyId"));
}

void TestInvoiceApplyListApi::summaryItems_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("lines");
    // With nothing to split there is still one line, and it takes the amount of the whole row.
    QTest::newRow("empty summaries: one line with the row's amount")
        << R"({"invoiceApplyId":"1","invoiceAmount":"800"})"
        << "||||800";
    // The row's 800 is the total of both items, so it is given to neither line when no amounts per
    // line are known.
    QTest::newRow("two items, no amounts: two lines without amounts")
        << R"({"invoiceApplyId":"1","invoiceItemSummary":"甲 / 乙","invoiceAmount":"800"})"
        << "甲||||;乙||||";
    // Splitting at " / " leaves an empty piece in the middle, which is dropped. That keeps 乙 as
    // the second item, next to the second amount.
    QTest::newRow("two separators in a row: no empty line")
        << R"({"invoiceApplyId":"1","invoiceItemSummary":"甲 /  / 乙","invoiceAmountSummary":"1 / 2"})"
        << "甲||||1;乙||||2";
    // Only a slash with a blank on each side separates pieces, so names may contain a plain slash.
    QTest::newRow("a slash without blanks does not split")
        << R"({"invoiceApplyId":"1","invoiceItem":"软件/硬件","invoiceAmount":"5"})"
        << "软件/硬件||||5";
    // The three types make three lines, and shorter summaries leave the rest empty: the single
    // stage and the single amount stand only on the first line. " 6 / 13" gives " 6" and "13", so
    // the leading blank stays.
    QTest::newRow("the longest summary sets the lines, pieces untrimmed")
        << QStringLiteral(R"({"invoiceApplyId":"1","invoiceItemSummary":"甲 / 乙",)"
                          R"("invoiceTypeSummary":"special / normal / special","taxRateSummary":" 6 / 13",)"
                          R"("invoiceStage":"final","invoiceAmountSummary":"1"})")
        << "甲|special|final| 6|1;乙|normal||13|;|special|||";
}

void TestInvoiceApplyListApi::summaryItems()
{
    QFETCH(QString, row);
    QTEST(linesOf(DesktopInvoiceApplyListRow::fromJson(JsonText::parse(row.toUtf8())).summaryItems()),
          "lines");
}

void TestInvoiceApplyListApi::totals_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("issuers");
    QTest::addColumn<QString>("failure");
    // The issuers come out as "12:乙:3;11::2.5": the 7 between them is skipped, the numeric id
    // becomes text, the null name is empty and 2.50 loses its last zero.
    QTest::newRow("exact only for the boolean true; issuers in reply order, non-objects skipped")
        << R"({"totalInvoiceAmount":12.5,"unissuedAmountExact":true,"invoiceIssuerSummaries":[
              {"invoiceIssuerId":"12","invoiceIssuerName":"乙","invoiceAmount":"3"},7,
              {"invoiceIssuerId":11,"invoiceIssuerName":null,"invoiceAmount":2.50}]})"
        << true << "12:乙:3;11::2.5"
        << "none";
    QTest::newRow("a text true is not exact; null issuers are none") << R"({"unissuedAmountExact":"true",)"
                                                                        R"("invoiceIssuerSummaries":null})"
                                                                     << false << ""
                                                                     << "none";
    // A null list above means no issuers, but a value of another type is an error. On this row the
    // test stops after the failure text, so the other two columns are not compared.
    QTest::newRow("issuers that are no list fail") << R"({"invoiceIssuerSummaries":{"a":1}})" << false << ""
                                                   << "format: 发票汇总响应格式异常";
}

void TestInvoiceApplyListApi::totals()
{
    QFETCH(QString, data);
    std::optional<DesktopInvoiceApplyTotals> totals;
    // The text and the target are passed as parameters, not captured: parameters live in the
    // coroutine's own frame, while captures live in the lambda object, which may be gone sooner.
    const auto outcome =
        awaitOutcome([](QString text, std::optional<DesktopInvoiceApplyTotals> &read) -> QCoro::Task<void> {
            read = DesktopInvoiceApplyTotals::fromJson(JsonText::parse(text.toUtf8()));
            co_return;
        }(data, totals));
    // Compared first, so an unexpected failure is reported with its text. When reading failed as
    // expected, there are no totals left to compare.
    QTEST(failureOf(outcome.error), "failure");
    if (!totals) {
        return;
    }
    QTEST(totals->unissuedAmountExact, "exact");
    QStringList issuers;
    for (const DesktopInvoiceIssuerTotal &issuer : totals->issuerTotals) {
        issuers.append(issuer.invoiceIssuerId + ':' + issuer.invoiceIssuerName + ':' + issuer.invoiceAmount);
    }
    QTEST(issuers.join(';'), "issuers");
}

void TestInvoiceApplyListApi::detailReaders_data()
{
    // The "items" and "projects" columns hold either a count or a failure text, since each reader
    // may succeed or fail by itself.
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("projects");
    QTest::newRow("missing and null lists are empty") << R"({"items":null})"
                                                      << "0"
                                                      << "0";
    // Even an empty object counts as a project, so the two of them give 2.
    QTest::newRow("lines and projects read")
        << R"({"items":[{"invoiceItem":"甲","invoiceAmount":10,"remark":null}],"relationItems":[{},{}]})"
        << "1"
        << "2";
    QTest::newRow("lines no list") << R"({"items":"甲"})"
                                   << "format: 开票明细格式异常"
                                   << "0";
    // One entry that is no object fails the whole list, unlike the issuer totals, where such
    // entries are skipped.
    QTest::newRow("line no object") << R"({"items":[{},1]})"
                                    << "format: 开票明细行格式异常"
                                    << "0";
    QTest::newRow("projects no list") << R"({"relationItems":{}})"
                                      << "0"
                                      << "format: 关联项目格式异常";
    QTest::newRow("project no object") << R"({"relationItems":[null]})"
                                       << "0"
                                       << "format: 关联项目行格式异常";
}

void TestInvoiceApplyListApi::detailReaders()
{
    QFETCH(QString, detail);
    const Json map = JsonText::parse(detail.toUtf8());
    QString items;
    QString projects;
    // Each reader has its own try block, so a failure in the lines does not keep the projects from
    // being read.
    try {
        items = QString::number(DesktopInvoiceApplyDetailItem::fromDetail(map).size());
    } catch (...) {
        items = failureOf(std::current_exception());
    }
    try {
        projects = QString::number(DesktopInvoiceApplyDetailProject::fromDetail(map).size());
    } catch (...) {
        projects = failureOf(std::current_exception());
    }
    QTEST(items, "items");
    QTEST(projects, "projects");
}

void TestInvoiceApplyListApi::listReadsTheStoredApplications()
{
    ListApiWorld world;
    const auto outcome = awaitOutcome(world.api().list(DesktopInvoiceApplyListQuery()));
    QVERIFY2(outcome.value, qPrintable(failureOf(outcome.error)));
    QCOMPARE(outcome.value->total, 4);
    // 102 has no lines of its own: its plain keys stand in for the summaries.
    QCOMPARE(rowsOf(*outcome.value), QStringLiteral("101:技术服务费 / 设备款|special / normal|3500.50;"
                                                    "102:咨询费|normal|800;103:工程款|special|1200.00;"
                                                    "104:技术服务费|not_required|0.10"));
    // The two amounts in the summary, 1000.00 and 2500.50, add up to the row's 3500.50, and they
    // give two lines.
    const DesktopInvoiceApplyListRow &first = outcome.value->rows.front();
    QCOMPARE(first.projectNames, QStringLiteral("智慧园区一期 / 智慧园区二期"));
    QCOMPARE(first.invoiceAmountSummary, QStringLiteral("1000.00 / 2500.50"));
    QCOMPARE(first.invoiceIssuerName, QString::fromStdString(Fixture::firstIssuerName));
    QCOMPARE(first.summaryItems().size(), 2);
    // The flag chooses the side whose queries are returned: false for the factory list here, true
    // for the av list in the last test.
    QCOMPARE(world.routes.list->listQueries(false).size(), std::size_t(1));
}

void TestInvoiceApplyListApi::filtersArriveIntact()
{
    ListApiWorld world;
    DesktopInvoiceApplyListQuery query;
    query.invoiceTitle = QString::fromStdString(Fixture::reservedTitle);
    query.projectName = QStringLiteral("滨江");
    // Of the stored amounts 3500.50, 800, 1200.00 and 0.10, only the third lies between these
    // bounds. It equals the upper one, so the range includes its ends.
    query.minimumAmount = QStringLiteral("1000");
    query.maximumAmount = QStringLiteral("1200.00");
    query.invoiceIssuerId = QStringLiteral("11");
    query.beginTime = QStringLiteral("2026-01-01 00:00:00");
    query.endTime = QStringLiteral("2026-01-31 23:59:59");
    const auto outcome = awaitOutcome(world.api().list(query));
    QVERIFY2(outcome.value, qPrintable(failureOf(outcome.error)));
    QCOMPARE(world.routes.list->listQueries(false).size(), std::size_t(1));
    // Compares what the service received with what the query builds, so a value changed on the way
    // would show up here.
    QCOMPARE(keysOf(world.routes.list->listQueries(false).front()), keysOf(query.toQueryParameters()));
    QCOMPARE(rowsOf(*outcome.value), QStringLiteral("103:工程款|special|1200.00"));
}

void TestInvoiceApplyListApi::summaryCarriesTheFiltersOnly()
{
    ListApiWorld world;
    // This query also asks for page 3 and a sort, neither of which may reach the summary.
    DesktopInvoiceApplyListQuery query = everyFilter();
    query.invoiceTitle = QStringLiteral("a+b&c=d");
    const auto filtered = awaitOutcome(world.api().summary(query));
    QVERIFY2(filtered.value, qPrintable(failureOf(filtered.error)));
    QCOMPARE(keysOf(world.routes.list->summaryQueries(false).front()), keysOf(query.toSummaryParameters()));

    // Without filters the result must equal the fixture's own totals, read by the same reader.
    const auto all = awaitOutcome(world.api().summary(DesktopInvoiceApplyListQuery()));
    QVERIFY2(all.value, qPrintable(failureOf(all.error)));
    QCOMPARE(*all.value, DesktopInvoiceApplyTotals::fromJson(Fixture::factoryTotals()));
}

void TestInvoiceApplyListApi::issuersIncludeDisabledOnes()
{
    ListApiWorld world;
    const auto outcome = awaitOutcome(world.api().issuers());
    QVERIFY2(outcome.value, qPrintable(failureOf(outcome.error)));
    // The disabled issuer is the last of the three, and the request below has to ask for it with
    // includeDisabled=true.
    QCOMPARE(outcome.value->size(), 3);
    QCOMPARE(outcome.value->front().issuerId, QStringLiteral("11"));
    QCOMPARE(outcome.value->back().issuerName, QString::fromStdString(Fixture::disabledIssuerName));
    const auto requests = world.fixture.service.requests("GET", "/erp/selector/invoiceIssuers");
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests.front().queryValue("includeDisabled"), std::optional<std::string>("true"));
}

void TestInvoiceApplyListApi::failures_data()
{
    // The "code" column is the body code the error carries, or "none" when there was no error or
    // it has no code.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("code");
    // Both the code and the total may arrive as text: "200" counts as success and "0" as a number.
    QTest::newRow("list: a code in text form succeeds") << "list"
                                                        << R"({"code":"200","rows":[],"total":"0"})"
                                                        << "none"
                                                        << "none";
    // A reply without a code is a failure, reported as -1 with the list's own message.
    QTest::newRow("list: no code") << "list"
                                   << R"({"rows":[],"total":0})"
                                   << "api: 获取发票申请列表失败"
                                   << "-1";
    QTest::newRow("list: the service's message trimmed") << "list"
                                                         << R"({"code":500,"msg":" 服务繁忙 "})"
                                                         << "api: 服务繁忙"
                                                         << "500";
    // When a list reply succeeds but has the wrong shape, the error still carries the reply's
    // code, here 200. The summary, issuer and detail reads below give no code in that case.
    QTest::newRow("list: negative total") << "list"
                                          << R"({"code":200,"rows":[],"total":-1})"
                                          << "api: 发票申请列表响应格式异常"
                                          << "200";
    // Code 0 counts as success as well: the reply gets as far as the check of its total, and the
    // error then carries the 0.
    QTest::newRow("list: total not a number") << "list"
                                              << R"({"code":0,"rows":[],"total":"many"})"
                                              << "api: 发票申请列表响应格式异常"
                                              << "0";
    QTest::newRow("list: row not an object") << "list"
                                             << R"({"code":200,"rows":[1],"total":1})"
                                             << "api: 发票申请列表行格式异常"
                                             << "200";
    // The row reader alone reports this as a format error; the list read turns it into an API
    // error with the same text.
    QTest::newRow("list: row without id") << "list"
                                          << R"({"code":200,"rows":[{"invoiceApplyId":" "}],"total":1})"
                                          << "api: 发票申请列表行缺少 invoiceApplyId"
                                          << "200";
    // A message of blanks counts as none, so the read's own fallback text is used.
    QTest::newRow("summary: failed without message") << "summary"
                                                     << R"({"code":500,"msg":"  "})"
                                                     << "api: 获取发票数据失败"
                                                     << "500";
    QTest::newRow("summary: data no object") << "summary"
                                             << R"({"code":200,"data":[]})"
                                             << "api: 发票汇总响应格式异常"
                                             << "none";
    QTest::newRow("issuers: failed") << "issuers"
                                     << R"({"code":601,"msg":"开票主体不可用"})"
                                     << "api: 开票主体不可用"
                                     << "601";
    QTest::newRow("issuers: data no list") << "issuers"
                                           << R"({"code":200,"data":{}})"
                                           << "api: 开票主体响应格式异常"
                                           << "none";
    // Here the format error of the option reaches the caller as it is, unlike a bad row in the
    // list read.
    QTest::newRow("issuers: option without name, not wrapped")
        << "issuers"
        << R"({"code":200,"data":[{"issuerId":"1","issuerName":" "}]})"
        << "format: 开票主体格式异常"
        << "none";
    QTest::newRow("issuers: option no object, not wrapped") << "issuers"
                                                            << R"({"code":200,"data":["甲"]})"
                                                            << "format: 开票主体格式异常"
                                                            << "none";
    QTest::newRow("detail: failed without message") << "detail"
                                                    << R"({"code":500})"
                                                    << "api: 获取发票申请详情失败"
                                                    << "500";
    QTest::newRow("detail: data no object") << "detail"
                                            << R"({"code":200,"data":null})"
                                            << "api: 发票申请详情响应格式异常"
                                            << "none";
    // The reply has to be about the application that was asked for: 43 is refused because 42 was
    // requested.
    QTest::newRow("detail: another application") << "detail"
                                                 << R"({"code":200,"data":{"invoiceApplyId":"43"}})"
                                                 << "api: 发票申请详情与当前记录不一致"
                                                 << "none";
    // The ids are compared as text, so the number 42 matches the requested "42".
    QTest::newRow("detail: the number asked for") << "detail"
                                                  << R"({"code":200,"data":{"invoiceApplyId":42}})"
                                                  << "none"
                                                  << "none";
}

void TestInvoiceApplyListApi::failures()
{
    QFETCH(QString, operation);
    QFETCH(QString, body);
    InvoiceApplyRoutesSeed seed = Fixture::seed();
    // at() throws on a name without a path, so a typing mistake in a row fails the test instead of
    // leaving the normal route in place.
    seed.replies[readPaths.at(operation)] = ServiceBody::parse(body.toStdString());
    ListApiWorld world(std::move(seed));
    const auto outcome = awaitOutcome(read(world.api(), operation));
    // A read that never finished would have no error either, so completion is checked before the
    // rows that expect "none".
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
    QTEST(codeOf(outcome.error), "code");
}

void TestInvoiceApplyListApi::detailIdIsOneTrimmedSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("target");
    QTest::newRow("digits unchanged, blanks trimmed") << " 101 "
                                                      << "/erp/finance/invoice/101";
    // The slash has to be encoded, or the path would have one more segment and name another route.
    QTest::newRow("a slash stays inside the segment") << "a/b"
                                                      << "/erp/finance/invoice/a%2Fb";
}

void TestInvoiceApplyListApi::detailIdIsOneTrimmedSegment()
{
    QFETCH(QString, id);
    InvoiceApplyRoutesSeed seed = Fixture::seed();
    // Adds a stored application whose id contains a slash, so that the second row finds something
    // to read. The first row uses 101 from the normal seed.
    seed.factory.applications.push_back({{"invoiceApplyId", "a/b"}, {"items", OrderedJson::array()}});
    ListApiWorld world(std::move(seed));
    const auto outcome = awaitOutcome(world.api().detail(id));
    QVERIFY2(outcome.value, qPrintable(failureOf(outcome.error)));
    QCOMPARE(JsonFields(*outcome.value).text("invoiceApplyId"), id.trimmed());
    // The target is the path as it was requested, still encoded, which is why %2F can be seen
    // here.
    QTEST(QString::fromStdString(world.fixture.service.requests().back().target), "target");
}

void TestInvoiceApplyListApi::deleteRefusals_data()
{
    QTest::addColumn<bool>("many");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("argument");
    QTest::newRow("blank id") << false << QStringList{"  "} << "id";
    // Ids are joined with commas in the delete path, so an id with a comma inside would read as
    // two applications. It is refused, not split.
    QTest::newRow("id with a comma") << false << QStringList{"101,102"} << "id";
    // An empty list is refused as well, since it would leave a path without an id.
    QTest::newRow("no ids") << true << QStringList{} << "ids";
    QTest::newRow("a blank among the ids") << true << QStringList{"101", " "} << "ids";
    QTest::newRow("a comma among the ids") << true << QStringList{"101", "102,103"} << "ids";
}

void TestInvoiceApplyListApi::deleteRefusals()
{
    QFETCH(bool, many);
    QFETCH(QStringList, ids);
    ListApiWorld world;
    const DesktopInvoiceApplyListApi api = world.api();
    // The single form takes the first id, so the rows with "many" set to false must hold at least
    // one.
    const auto outcome = awaitOutcome(many ? api.removeMany(ids) : api.remove(ids.front()));
    // Guards the next line, which needs an exception to rethrow.
    QVERIFY(outcome.error);
    QTEST(argumentNameOf(outcome.error), "argument");
    // The refusal has to come before the request: nothing may have reached the service.
    QCOMPARE(world.deletes(), std::size_t(0));
}

void TestInvoiceApplyListApi::removeManySendsDistinctIds()
{
    ListApiWorld world;
    const auto outcome = awaitOutcome(
        world.api().removeMany({QStringLiteral("104"), QStringLiteral(" 104 "), QStringLiteral("103")}));
    QVERIFY2(outcome.done && !outcome.error, qPrintable(failureOf(outcome.error)));
    QCOMPARE(world.routes.list->deleted(), std::vector<std::string>{"/erp/finance/invoice/104,103"});
    QCOMPARE(world.routes.store->application(false, "104"), std::nullopt);
    // An application that was not named must still be there.
    QVERIFY(world.routes.store->application(false, "101"));
}

void TestInvoiceApplyListApi::refusedDeleteCarriesTheServiceText_data()
{
    QTest::addColumn<bool>("many");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("code");
    QTest::newRow("one: the service's message") << false << R"({"code":500,"msg":"审批中的申请不能删除"})"
                                                << "api: 审批中的申请不能删除"
                                                << "500";
    QTest::newRow("one: fallback") << false << R"({"code":601})"
                                   << "api: 删除发票申请失败"
                                   << "601";
    // An empty message counts as none here too, and deleting several has its own fallback text,
    // different from the one for a single application.
    QTest::newRow("many: fallback") << true << R"({"code":500,"msg":""})"
                                    << "api: 批量删除发票申请失败"
                                    << "500";
}

void TestInvoiceApplyListApi::refusedDeleteCarriesTheServiceText()
{
    QFETCH(bool, many);
    QFETCH(QString, body);
    InvoiceApplyRoutesSeed seed = Fixture::seed();
    // The canned reply is keyed by the full path, so for two ids the key needs both, joined as
    // removeMany sends them.
    seed.replies[many ? "DELETE /erp/finance/invoice/101,102" : "DELETE /erp/finance/invoice/101"] =
        ServiceBody::parse(body.toStdString());
    ListApiWorld world(std::move(seed));
    const DesktopInvoiceApplyListApi api = world.api();
    const auto outcome = awaitOutcome(many ? api.removeMany({QStringLiteral("101"), QStringLiteral("102")})
                                           : api.remove(QStringLiteral("101")));
    QTEST(failureOf(outcome.error), "failure");
    QTEST(codeOf(outcome.error), "code");
    // A refused delete must leave the application stored.
    QVERIFY(world.routes.store->application(false, "101"));
}

void TestInvoiceApplyListApi::avRepositoryReadsAndDeletesTheAvRoutes()
{
    ListApiWorld world(Fixture::seed(), ManagementBusinessDomain::av);
    bool mayDelete = true;
    AvProjectManagementRights rights;
    // The right is a function that reads the local flag by reference, so the test can withdraw and
    // return it later without building a new adapter. The flag is declared before the adapter and
    // so outlives it.
    rights.canDeleteInvoices = [&mayDelete] { return mayDelete; };
    AvProjectManagementRepositories adapter(rights, *world.fixture.scope(), *world.fixture.registry,
                                            world.fixture.client.get());
    const std::shared_ptr<DesktopInvoiceApplyListRepository> repository =
        avInvoiceApplyListRepository(adapter);
    // Asking the same adapter twice has to give the same repository, not a second one.
    QCOMPARE(avInvoiceApplyListRepository(adapter).get(), repository.get());

    const auto page = awaitOutcome(repository->loadPage(DesktopInvoiceApplyListQuery()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    QCOMPARE(rowsOf(*page.value), QStringLiteral("201:仓储服务费|special|2000.00;202:咨询费|normal|150.25"));
    QCOMPARE(world.routes.list->listQueries(true).size(), std::size_t(1));
    const auto totals = awaitOutcome(repository->loadSummary(DesktopInvoiceApplyListQuery()));
    QVERIFY2(totals.value, qPrintable(failureOf(totals.error)));
    QCOMPARE(*totals.value, DesktopInvoiceApplyTotals::fromJson(Fixture::avTotals()));
    const auto detail = awaitOutcome(repository->loadDetail(QStringLiteral("201")));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QCOMPARE(DesktopInvoiceApplyDetailProject::fromDetail(*detail.value).front().projectNameSnapshot,
             QStringLiteral("临港仓储项目"));

    // The delete right is asked for at the time of the call: the repository made earlier refuses
    // now and accepts again once the flag is back.
    mayDelete = false;
    const auto refused = awaitOutcome(repository->remove(QStringLiteral("202")));
    QCOMPARE(failureOf(refused.error), QStringLiteral("state: 当前无删除权限"));
    mayDelete = true;
    const auto removed = awaitOutcome(repository->removeMany({QStringLiteral("202"), QStringLiteral("201")}));
    QVERIFY2(removed.done && !removed.error, qPrintable(failureOf(removed.error)));
    // Exactly one delete arrived, so the refused one above sent nothing. The ids keep the order
    // they were given in, 202 before 201.
    QCOMPARE(world.routes.list->deleted(), std::vector<std::string>{"/av/finance/invoice/202,201"});
    QCOMPARE(world.routes.store->application(true, "201"), std::nullopt);
}

// Nothing in these tests creates a widget, so they run without a GUI application.
APP_TEST_GUILESS_MAIN(TestInvoiceApplyListApi)

#include "test_invoice_apply_list_api.moc"
