/*
 * Checks how the wage and performance reads turn a query into request parameters, and a JSON
 * answer into rows, summaries, options or a failure text. The read tests come in pairs: a _data
 * function lists scripted bodies with the expected text, and the test of the same name builds a
 * new world, scripts the body for one route, awaits the read and flattens the outcome into one
 * string. The parameter tests need no world, as they ask the query object itself. Queries start
 * from currentYear() with a fixed time, so the expected dates do not move.
 */
#include "features/finance_reports/desktop_financial_performance_api.h"
#include "features/finance_reports/desktop_financial_wage_api.h"

#include "finance_detail_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The fixed time for currentYear(), which makes of it the range 2026-01-01 00:00:00 to 2026-12-31
// 23:59:59.
const QDateTime now = QDateTime(QDate(2026, 12, 19), QTime(10, 0));

// Writes the parameters in their own order and without percent-encoding. A changed order therefore
// fails a comparison just as a changed value does, and blanks inside a value stay visible.
QString parametersText(const QueryParameters &parameters)
{
    QStringList parts;
    for (const auto &[name, value] : parameters) {
        parts.append(name + QLatin1Char('=') + value);
    }
    return parts.join(QLatin1Char('&'));
}

} // namespace

// The wage and performance reads: what each query sends, how the answers' pages, rows, summaries,
// dictionaries and project options are read, and what each refusal says.
class TestDesktopFinancialDetailApi final : public QObject
{
    Q_OBJECT

private slots:
    void wageParameters_data();
    void wageParameters();
    void performanceParameters_data();
    void performanceParameters();
    void wageList_data();
    void wageList();
    void wageSummary_data();
    void wageSummary();
    void dictionaries_data();
    void dictionaries();
    void performanceReads_data();
    void performanceReads();
    void projects_data();
    void projects();
    void refusedQuerySendsNothing();
};

// The first column names an edit that wageParameters() makes to the current-year query. An empty
// word leaves the defaults: page 1 of 10 rows, by reportDate, descending.
void TestDesktopFinancialDetailApi::wageParameters_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("sent");
    const QString year = QStringLiteral("beginDate=2026-01-01 00:00:00&endDate=2026-12-31 23:59:59");
    QTest::newRow("current year") << ""
                                  << "pageNum=1&pageSize=10&" + year +
                                         "&orderByColumn=reportDate&isAsc=descending";
    // The blanks tell the fields apart: " 张三 " and " unpaid" go out trimmed, while " daily " is
    // expected with its blanks kept.
    QTest::newRow("filters")
        << "filters"
        << "pageNum=2&pageSize=20&userName=张三&projectNameSnapshot=滨江&employmentType= daily "
           "&sceneType=worker_clock&paymentStatus=unpaid&" +
               year + "&orderByColumn=salaryAmount&isAsc=ascending";
    // Only the full words used in the other rows sort. With "asc" both sort parameters are left
    // out; the query does not fall back to the default sort.
    QTest::newRow("another direction word") << "asc"
                                            << "pageNum=1&pageSize=10&" + year;
    // A column that can't be sorted by drops the direction as well, so the service never gets half
    // a sort.
    QTest::newRow("another column") << "column"
                                    << "pageNum=1&pageSize=10&" + year;
    // Without bounds both date parameters are absent rather than sent empty; the sort stays.
    QTest::newRow("open range") << "open"
                                << "pageNum=1&pageSize=10&orderByColumn=reportDate&isAsc=descending";
}

void TestDesktopFinancialDetailApi::wageParameters()
{
    QFETCH(QString, change);
    QFETCH(QString, sent);
    DesktopFinancialWageQuery query = DesktopFinancialWageQuery::currentYear(now);
    if (change == QLatin1String("filters")) {
        query.pageNum = 2;
        query.pageSize = 20;
        query.userName = QStringLiteral(" 张三 ");
        query.projectNameSnapshot = QStringLiteral("滨江");
        query.employmentType = QStringLiteral(" daily ");
        query.sceneType = QStringLiteral("worker_clock");
        query.paymentStatus = QStringLiteral(" unpaid");
        query.orderByColumn = QStringLiteral("salaryAmount");
        query.isAsc = QStringLiteral("ascending");
    } else if (change == QLatin1String("asc")) {
        query.isAsc = QStringLiteral("asc");
    } else if (change == QLatin1String("column")) {
        query.orderByColumn = QStringLiteral("userName");
    } else if (change == QLatin1String("open")) {
        // The two bounds are opened in different ways, one by having no value and one by blanks,
        // and both must lead to a missing parameter.
        query.beginTime = std::nullopt;
        query.endTime = QStringLiteral("  ");
    }
    QCOMPARE(parametersText(query.toQueryParameters()), sent);
    // The page keeps the filters as a map and makes the same query of it.
    const DesktopFinancialWageQuery back = DesktopFinancialWageQuery::fromFilters(
        query.toFilters(), query.pageNum, query.pageSize, query.orderByColumn, query.isAsc);
    // Page and sort travel beside the map, as separate arguments. The open range has to survive
    // the trip too: a bound that came back as the current year's would add a date parameter here.
    QCOMPARE(parametersText(back.toQueryParameters()), sent);
}

// Unlike the wage query, this one has no default sort, so the unsorted row ends with the dates.
void TestDesktopFinancialDetailApi::performanceParameters_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("sent");
    const QString base = QStringLiteral(
        "pageNum=1&pageSize=10&projectId=301&beginDate=2026-01-01 00:00:00&endDate=2026-12-31 23:59:59");
    QTest::newRow("unsorted") << ""
                              << "" << base;
    QTest::newRow("by bonus") << "bonusAmount"
                              << "descending" << base + "&orderByColumn=bonusAmount&isAsc=descending";
    // settlementDate is a field of the rows but not a sort column here, so neither sort parameter
    // is sent.
    QTest::newRow("another column") << "settlementDate"
                                    << "ascending" << base;
}

void TestDesktopFinancialDetailApi::performanceParameters()
{
    QFETCH(QString, sort);
    QFETCH(QString, direction);
    QFETCH(QString, sent);
    DesktopFinancialPerformanceQuery query = DesktopFinancialPerformanceQuery::currentYear(now);
    // The id is sent trimmed, as "301", and the blank user name below it is not sent at all.
    query.projectId = QStringLiteral(" 301 ");
    query.userName = QStringLiteral("  ");
    query.orderByColumn = sort;
    query.isAsc = direction;
    QCOMPARE(parametersText(query.toQueryParameters()), sent);
}

// Each row is a whole answer body. The failure texts carry the body's own code, or -1 when it has
// none, and a null statusCode.
void TestDesktopFinancialDetailApi::wageList_data()
{
    using J = nlohmann::ordered_json;
    QTest::addColumn<J>("body");
    // "ok <total> <ids> <salary> <shifts>" or the failure.
    QTest::addColumn<QString>("outcome");
    const J item = wageItem("7");
    // Holds numbers where wageItem() has text, and a null overtime count, to check that both forms
    // are read.
    J numbered = item;
    numbered["itemId"] = 1001;
    numbered["salaryAmount"] = 1200.5;
    numbered["overtimeShiftCount"] = nullptr;
    numbered["normalShiftCount"] = 1.5;
    J blank = item;
    blank["itemId"] = " ";
    J comma = item;
    comma["salaryAmount"] = "12,00";
    // Missing rows are accepted when the total is 0 and give an empty page.
    QTest::newRow("a total of 0 without rows") << J{{"code", 200}, {"total", 0}} << "ok 0";
    // Rows under "rows" need a total beside them; it is not made up from the number of rows.
    QTest::newRow("rows without a total")
        << J{{"code", 200}, {"rows", {item}}}
        << "ApiException: 财务工资列表响应格式异常 (statusCode: null, code: 200)";
    // Here the code and the count are text, and the total of 5 is kept although the page holds one
    // row, since a total covers more than the page.
    QTest::newRow("records inside data")
        << J{{"code", "200"}, {"data", {{"records", {item}}, {"count", "5"}}}} << "ok 5 7";
    // A bare list brings no total, so its length of 2 is taken. The same item twice stays two
    // rows; ids are not made unique.
    QTest::newRow("data as the list") << J{{"code", 200}, {"data", {item, item}}} << "ok 2 7,7";
    QTest::newRow("a negative total")
        << J{{"code", 200}, {"rows", {item}}, {"total", -1}}
        << "ApiException: 财务工资列表响应格式异常 (statusCode: null, code: 200)";
    // The id 1001 becomes text, the amount stays 1200.5, and the shift count of 1.5 with a null
    // overtime comes out as "1.50", with two decimals.
    QTest::newRow("numbers") << J{{"code", 200}, {"rows", {numbered}}, {"total", 1}}
                             << "ok 1 1001 1200.5 1.50";
    // A body without a code is a failure even with valid rows and a total, and its own msg is
    // shown.
    QTest::newRow("no code") << J{{"msg", "坏了"}, {"rows", J::array()}, {"total", 0}}
                             << "ApiException: 坏了 (statusCode: null, code: -1)";
    // A msg of blanks counts as none, so the read's own text takes its place.
    QTest::newRow("code 500, blank msg")
        << J{{"code", 500}, {"msg", "  "}}
        << "ApiException: 获取财务工资列表失败 (statusCode: null, code: 500)";
    // One bad row fails the whole page; it is not skipped. The rows below do the same for an
    // amount and for an item that is no object.
    QTest::newRow("a blank id") << J{{"code", 200}, {"rows", {blank}}, {"total", 1}}
                                << "ApiException: 工资明细缺少 itemId (statusCode: null, code: 200)";
    QTest::newRow("an amount with a comma") << J{{"code", 200}, {"rows", {comma}}, {"total", 1}}
                                            << "ApiException: 工资金额格式异常 (statusCode: null, code: 200)";
    QTest::newRow("an item that is no object")
        << J{{"code", 200}, {"rows", {1}}, {"total", 1}}
        << "ApiException: 财务工资列表行格式异常 (statusCode: null, code: 200)";
}

void TestDesktopFinancialDetailApi::wageList()
{
    QFETCH(nlohmann::ordered_json, body);
    QFETCH(QString, outcome);
    FinanceDetailWorld world;
    // Set before the read starts, since the route answers with whatever is scripted when the
    // request arrives.
    world.answer("GET /erp/finance/query/worker-wage/list", body);
    const DesktopFinancialWageApi api(world.read());
    const auto result = awaitOutcome(api.list(DesktopFinancialWageQuery::currentYear(now)));
    // A failure ends the test here, because the value below exists only for a read that succeeded.
    if (result.error) {
        QCOMPARE(failureListText(result.error), outcome);
        return;
    }
    QStringList parts{QStringLiteral("ok"), QString::number(result.value->total)};
    QStringList ids;
    for (const DesktopFinancialWageRow &row : result.value->rows) {
        ids.append(row.itemId);
    }
    // An empty page adds no ids, so its text is "ok 0" without a trailing blank.
    if (!ids.isEmpty()) {
        parts.append(ids.join(QLatin1Char(',')));
    }
    // Only the row with numbers also checks the amount and the shifts; its id 1001 marks it.
    if (ids == QStringList{QStringLiteral("1001")}) {
        parts.append(result.value->rows[0].salaryAmount.value_or(QString()));
        parts.append(result.value->rows[0].shiftCount());
    }
    QCOMPARE(parts.join(QLatin1Char(' ')), outcome);
}

void TestDesktopFinancialDetailApi::wageSummary_data()
{
    using J = nlohmann::ordered_json;
    QTest::addColumn<J>("body");
    QTest::addColumn<QString>("outcome");
    // The figures stand in the order total, paid, unpaid, workers, items, projects. The body has
    // no unpaid amount and no worker count: a missing amount stays absent and prints "-", a
    // missing count becomes 0.
    QTest::newRow("figures")
        << J{{"code", 200},
             {"data",
              {{"totalAmount", 300.5}, {"paidAmount", "100"}, {"itemCount", "3"}, {"projectCount", 2}}}}
        << "300.5 100 - 0 3 2";
    // A count may be an integer or its text, like the 2 and "3" above, but a number with a decimal
    // point is refused even when it is whole.
    QTest::newRow("a count of 2.0") << J{{"code", 200}, {"data", {{"workerCount", 2.0}}}}
                                    << "ApiException: 工资汇总笔数格式异常 (statusCode: null, code: 200)";
    QTest::newRow("a count of -1") << J{{"code", 200}, {"data", {{"workerCount", "-1"}}}}
                                   << "ApiException: 工资汇总笔数格式异常 (statusCode: null, code: 200)";
    // "NaN" would pass a lenient conversion to a floating-point number, so this pins that an
    // amount must be written in digits.
    QTest::newRow("an amount that is no number")
        << J{{"code", 200}, {"data", {{"unpaidAmount", "NaN"}}}}
        << "ApiException: 工资金额格式异常 (statusCode: null, code: 200)";
    // The text is the one for a wrong format, not for a failed request, so code 0 passes as
    // success just as 200 does.
    QTest::newRow("data that is no object")
        << J{{"code", 0}, {"data", J::array()}}
        << "ApiException: 财务工资汇总响应格式异常 (statusCode: null, code: 0)";
}

void TestDesktopFinancialDetailApi::wageSummary()
{
    QFETCH(nlohmann::ordered_json, body);
    QFETCH(QString, outcome);
    FinanceDetailWorld world;
    world.answer("GET /erp/finance/query/worker-wage/summary", body);
    // The temporary api lives to the end of this statement, and awaitOutcome() has the result by
    // then, so the read does not outlast it.
    const auto result = awaitOutcome(
        DesktopFinancialWageApi(world.read()).summary(DesktopFinancialWageQuery::currentYear(now)));
    if (result.error) {
        QCOMPARE(failureListText(result.error), outcome);
        return;
    }
    const DesktopFinancialWageSummary &summary = *result.value;
    // "-" marks an absent amount, which keeps it apart from an amount of 0.
    const QStringList parts{summary.totalAmount.value_or(QStringLiteral("-")),
                            summary.paidAmount.value_or(QStringLiteral("-")),
                            summary.unpaidAmount.value_or(QStringLiteral("-")),
                            QString::number(summary.workerCount),
                            QString::number(summary.itemCount),
                            QString::number(summary.projectCount)};
    QCOMPARE(parts.join(QLatin1Char(' ')), outcome);
}

void TestDesktopFinancialDetailApi::dictionaries_data()
{
    using J = nlohmann::ordered_json;
    QTest::addColumn<QString>("key");
    QTest::addColumn<J>("body");
    QTest::addColumn<QString>("outcome");
    // A numeric dictValue becomes the text "2", and a missing listClass is read as empty, which
    // leaves the colon at the end.
    QTest::newRow("entries")
        << "skillLevel"
        << J{{"code", 200},
             {"data",
              {{{"dictValue", "senior"}, {"dictLabel", "高级"}, {"listClass", "success"}},
               {{"dictValue", 2}, {"dictLabel", "中级"}}}}}
        << "senior:高级:success,2:中级:";
    // The null body means that nothing is scripted; the test also takes it as the sign that no
    // request may be sent.
    QTest::newRow("an unknown key") << "salary" << J() << "Invalid argument(s): 未知工资字典";
    QTest::newRow("data that is no list")
        << "workType" << J{{"code", 200}, {"data", J::object()}} << "FormatException: 工资字典响应格式异常";
    QTest::newRow("an entry without a value")
        << "sceneType" << J{{"code", 200}, {"data", {{{"dictLabel", "x"}}}}}
        << "FormatException: 工资字典格式异常";
    // Stricter for the label than for the value: a number is accepted as dictValue but not as
    // dictLabel.
    QTest::newRow("a label that is no text")
        << "sceneType" << J{{"code", 200}, {"data", {{{"dictValue", "a"}, {"dictLabel", 1}}}}}
        << "FormatException: 工资字典格式异常";
    // A failed code gives an ApiException with the code, while an answer of the wrong shape above
    // gives a FormatException without one.
    QTest::newRow("a failed code") << "employmentType" << J{{"code", 409}, {"msg", ""}}
                                   << "ApiException: 获取工资字典失败 (statusCode: null, code: 409)";
}

void TestDesktopFinancialDetailApi::dictionaries()
{
    QFETCH(QString, key);
    QFETCH(nlohmann::ordered_json, body);
    QFETCH(QString, outcome);
    FinanceDetailWorld world;
    // Turns the key of the wage page into the service's dictionary type, which is the last part of
    // the path scripted below.
    const QString type = DesktopWageDictionaries::typeOf(key);
    if (!body.is_null()) {
        world.answer("GET /system/dict/data/type/" + type.toStdString(), body);
    }
    const auto result = awaitOutcome(
        DesktopFinancialWageRepository(DesktopFinancialWageApi(world.read())).loadDictionary(key));
    if (result.error) {
        QCOMPARE(failureListText(result.error), outcome);
        // A known key must have reached the service, and an unknown one must be refused before
        // that. This holds only while signing in adds no request to the count.
        QCOMPARE(world.fixture.service.requestCount() > 0, !body.is_null());
        return;
    }
    QStringList parts;
    for (const DesktopWageDictionaryOption &option : *result.value) {
        parts.append(option.value + QLatin1Char(':') + option.label + QLatin1Char(':') + option.listClass);
    }
    QCOMPARE(parts.join(QLatin1Char(',')), outcome);

    // Labels fall back to the code; the employment types have their built-in pair until loaded.
    QHash<QString, QList<DesktopWageDictionaryOption>> loaded;
    // Reached by the rows that load, not by the failing ones. The map is still empty here, so
    // "temporary" gets its label from the built-in pair.
    QCOMPARE(DesktopWageDictionaries::labelOf(
                 DesktopWageDictionaries::optionsOf(loaded, QStringLiteral("employmentType")),
                 QStringLiteral("temporary")),
             QStringLiteral("散工"));
    QCOMPARE(DesktopWageDictionaries::optionsOf(loaded, QStringLiteral("employmentType")).first().label,
             QStringLiteral("长工"));
    // From here the loaded options are used. The two checks that follow look for "senior", so a
    // further succeeding row must hold that entry with the label 高级.
    loaded.insert(key, *result.value);
    QCOMPARE(DesktopWageDictionaries::labelOf(DesktopWageDictionaries::optionsOf(loaded, key),
                                              QStringLiteral("senior")),
             QStringLiteral("高级"));
    // An unknown code is shown as it is, so a row with a new value still has a readable cell.
    QCOMPARE(DesktopWageDictionaries::labelOf(DesktopWageDictionaries::optionsOf(loaded, key),
                                              QStringLiteral("x9")),
             QStringLiteral("x9"));
}

// The route column does two jobs: it ends the scripted path and chooses between the list and the
// summary read.
void TestDesktopFinancialDetailApi::performanceReads_data()
{
    using J = nlohmann::ordered_json;
    QTest::addColumn<QString>("route");
    QTest::addColumn<J>("body");
    QTest::addColumn<QString>("outcome");
    J noId = bonusItem("5");
    noId.erase("bonusItemId");
    // The text holds the id, the amount and whether the bonus can be paid; bonusItem() makes it
    // unpaid with no payment application, hence true.
    QTest::newRow("list") << "list" << J{{"code", 200}, {"rows", {bonusItem("5")}}, {"total", 1}}
                          << "5 1200.5 true";
    QTest::newRow("a row without an id")
        << "list" << J{{"code", 200}, {"rows", {noId}}, {"total", 1}}
        << "ApiException: 绩效明细缺少 bonusItemId (statusCode: null, code: 200)";
    QTest::newRow("no page") << "list" << J{{"code", 200}, {"data", "x"}}
                             << "ApiException: 财务绩效列表响应格式异常 (statusCode: null, code: 200)";
    QTest::newRow("failed code") << "list" << J{{"code", 403}}
                                 << "ApiException: 获取财务绩效列表失败 (statusCode: null, code: 403)";
    QTest::newRow("summary") << "summary"
                             << J{{"code", 200}, {"data", {{"unpaidAmount", "5"}, {"itemCount", 1}}}}
                             << "5 1";
    // Counts given as text follow the same rule as numbers, so "1.5" is refused rather than
    // rounded.
    QTest::newRow("summary count") << "summary" << J{{"code", 200}, {"data", {{"itemCount", "1.5"}}}}
                                   << "ApiException: 绩效汇总笔数格式异常 (statusCode: null, code: 200)";
    // "1e" begins like a number but has no exponent digits, so reading only the leading part would
    // wrongly accept it.
    QTest::newRow("summary amount") << "summary" << J{{"code", 200}, {"data", {{"paidAmount", "1e"}}}}
                                    << "ApiException: 绩效金额格式异常 (statusCode: null, code: 200)";
    // A null summary is a failure, not a summary of zeros.
    QTest::newRow("summary no object")
        << "summary" << J{{"code", 200}, {"data", nullptr}}
        << "ApiException: 财务绩效汇总响应格式异常 (statusCode: null, code: 200)";
}

void TestDesktopFinancialDetailApi::performanceReads()
{
    QFETCH(QString, route);
    QFETCH(nlohmann::ordered_json, body);
    QFETCH(QString, outcome);
    FinanceDetailWorld world;
    world.answer("GET /erp/finance/query/worker-performance/" + route.toStdString(), body);
    const DesktopFinancialPerformanceRepository repository{DesktopFinancialPerformanceApi(world.read())};
    const DesktopFinancialPerformanceQuery query = DesktopFinancialPerformanceQuery::currentYear(now);
    QString text;
    if (route == QLatin1String("list")) {
        const auto result = awaitOutcome(repository.loadPage(query));
        // Reads the first row without asking whether there is one, so a list body that is expected
        // to succeed must hold at least one row.
        text = result.error
                   ? failureListText(result.error)
                   : result.value->rows[0].bonusItemId + QLatin1Char(' ') +
                         result.value->rows[0].bonusAmount.value_or(QString()) + QLatin1Char(' ') +
                         (result.value->rows[0].canPay() ? QStringLiteral("true") : QStringLiteral("false"));
    } else {
        const auto result = awaitOutcome(repository.loadSummary(query));
        // An absent unpaid amount prints as empty text here, not as "-" as in the wage summary
        // test.
        text = result.error ? failureListText(result.error)
                            : result.value->unpaidAmount.value_or(QString()) + QLatin1Char(' ') +
                                  QString::number(result.value->itemCount);
    }
    QCOMPARE(text, outcome);
}

void TestDesktopFinancialDetailApi::projects_data()
{
    using J = nlohmann::ordered_json;
    QTest::addColumn<J>("body");
    QTest::addColumn<QString>("outcome");
    // A numeric id becomes text, and an option may carry its id under "id" instead of "projectId".
    // A missing name is accepted and prints as nothing after the colon.
    QTest::newRow("options") << J{{"code", 200},
                                  {"data",
                                   {{{"projectId", 301}, {"projectName", "滨江项目"}}, {{"id", "302"}}}}}
                             << "301:滨江项目,302:";
    // The options may also be wrapped as records inside data, as a page would be.
    QTest::newRow("records") << J{{"code", 200},
                                  {"data", {{"records", {{{"projectId", "9"}, {"projectName", "A"}}}}}}}
                             << "9:A";
    // A name alone is not enough: an option without an id could not be used as a filter, and it
    // fails the whole list.
    QTest::newRow("neither id") << J{{"code", 200}, {"data", {{{"projectName", "A"}}}}}
                                << "ApiException: 项目选项缺少 projectId (statusCode: null, code: 200)";
    QTest::newRow("an item that is no object")
        << J{{"code", 200}, {"data", {"A"}}}
        << "ApiException: 财务绩效项目选项格式异常 (statusCode: null, code: 200)";
    QTest::newRow("data as text")
        << J{{"code", 200}, {"data", "A"}}
        << "ApiException: 财务绩效项目选项响应格式异常 (statusCode: null, code: 200)";
    QTest::newRow("failed") << J{{"code", 500}}
                            << "ApiException: 获取财务绩效项目选项失败 (statusCode: null, code: 500)";
}

void TestDesktopFinancialDetailApi::projects()
{
    QFETCH(nlohmann::ordered_json, body);
    QFETCH(QString, outcome);
    FinanceDetailWorld world;
    world.answer("GET /erp/selector/project/options", body);
    const auto result = awaitOutcome(DesktopFinancialPerformanceApi(world.read()).projects());
    const auto queries = world.routes->queries("projects");
    // Checked before the outcome, so it holds for the failing bodies as well. The options are
    // asked for as one page of 1000; at(0) throws if no request was made.
    QCOMPARE(world.fixture.service.requests("GET", "/erp/selector/project/options").at(0).query,
             (ServiceFields{{"pageNum", "1"}, {"pageSize", "1000"}}));
    if (result.error) {
        QCOMPARE(failureListText(result.error), outcome);
        return;
    }
    QStringList parts;
    for (const DesktopFinancialPerformanceProject &project : *result.value) {
        parts.append(project.projectId + QLatin1Char(':') + project.projectName);
    }
    QCOMPARE(parts.join(QLatin1Char(',')), outcome);
}

// A bad page number or size is refused by the client itself, with the same text for both reports
// and also for the wage summary.
void TestDesktopFinancialDetailApi::refusedQuerySendsNothing()
{
    FinanceDetailWorld world;
    DesktopFinancialWageQuery wage = DesktopFinancialWageQuery::currentYear(now);
    // One query breaks the size and the other the page number, so both lower limits are tried at
    // 0.
    wage.pageSize = 0;
    DesktopFinancialPerformanceQuery performance = DesktopFinancialPerformanceQuery::currentYear(now);
    performance.pageNum = 0;
    QCOMPARE(failureListText(awaitOutcome(DesktopFinancialWageApi(world.read()).list(wage)).error),
             QStringLiteral("Invalid argument(s): 分页参数无效"));
    QCOMPARE(failureListText(awaitOutcome(DesktopFinancialWageApi(world.read()).summary(wage)).error),
             QStringLiteral("Invalid argument(s): 分页参数无效"));
    QCOMPARE(
        failureListText(awaitOutcome(DesktopFinancialPerformanceApi(world.read()).list(performance)).error),
        QStringLiteral("Invalid argument(s): 分页参数无效"));
    // Counts the requests of the whole service, so the world's own setup must not send one either.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

// The test class is declared in this source file, so the moc output that its slots need is
// included below.
APP_TEST_MAIN(TestDesktopFinancialDetailApi)
#include "test_desktop_financial_detail_api.moc"
