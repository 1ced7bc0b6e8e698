/*
 * Checks the customer ranking from the query to the rows on screen. A query turns a time mode into
 * date bounds and request parameters, a repository per business domain sends it to a local service
 * and parses the reply, and the controller keeps the rows and filters them by the chosen metric.
 * The factory reader forgives gaps in a reply that the AV reader refuses, so each has its own
 * table of replies. The table tests turn a result or an exception into one text, which lets a
 * single column describe success and failure.
 */
#include "features/dashboards/desktop_customer_ranking_controller.h"

#include "dashboard_test_world.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;
using M = CustomerRankMetric;
using T = CustomerRankTimeMode;

// Lets the query be used as a test data column with addColumn and QFETCH. The macro has to stand
// outside any namespace and before the first use of the type as a metatype.
Q_DECLARE_METATYPE(DesktopCustomerRankingQuery)

namespace {

// A fixed present moment, so the defaults do not depend on the day the tests run: year 2024, month
// 11 and quarter 4.
const QDateTime november(QDate(2024, 11, 15), QTime(10, 0));

// Starts from the defaults for november and replaces just the period, so metric and sort direction
// keep their default values. Nothing is validated here, which lets the tables build periods that
// bounds() then refuses.
DesktopCustomerRankingQuery query(T mode, int year, int month, int quarter, QString begin = {},
                                  QString end = {})
{
    return DesktopCustomerRankingQuery::current(november)
        .withMode(mode)
        .withYear(year)
        .withMonth(month)
        .withQuarter(quarter)
        .withCustom(std::move(begin), std::move(end));
}

// Gives the bounds or the message of the refusal as one text. Two empty bounds read " | ". An
// exception other than FormatError passes through and fails the test.
QString boundsOf(const DesktopCustomerRankingQuery &value)
{
    try {
        const auto bounds = value.bounds();
        return bounds.first + QStringLiteral(" | ") + bounds.second;
    } catch (const FormatError &error) {
        return error.message();
    }
}

// Keeps the order of the rows, and a row without a name still takes its place: the names "A" and
// empty give "A,".
QString namesOf(const QList<DesktopCustomerRankingRow> &rows)
{
    QStringList names;
    for (const DesktopCustomerRankingRow &row : rows) {
        names.append(row.clientName());
    }
    return names.join(QLatin1Char(','));
}

// Both domains get the same three rows. The tests rely on the first amount as project amount, the
// third as not invoiced, the fourth as received and the sixth as profit. The profits 60, -20 and 0
// cover a positive, a negative and a zero value.
DashboardSeed customers()
{
    DashboardSeed seed;
    for (DashboardDomainSeed *domain : {&seed.factory, &seed.av}) {
        domain->customers = {
            customerRankRow("城建集团", {"300", "200", "100", "150", "150", "60"}),
            customerRankRow("港务集团", {"500", "500", "0", "400", "100", "-20"}),
            customerRankRow("园林局", {"100", "50", "50", "50", "50", "0"}, false),
        };
    }
    return seed;
}

} // namespace

class TestCustomerRankingData final : public QObject
{
    Q_OBJECT

private slots:
    void currentQuery();
    void periodBounds_data();
    void periodBounds();
    void filtersRoundTrip();
    void filtersAreLenient();
    void rowDisplay_data();
    void rowDisplay();
    void strictRows_data();
    void strictRows();
    void factoryList_data();
    void factoryList();
    void avList_data();
    void avList();
    void avListChecksTheSession();
    void controllerRowsAndMetric();
    void latestReplyWins();
    void suspendDropsTheReply();
    void applyRefusesBadPeriods();
};

void TestCustomerRankingData::currentQuery()
{
    const DesktopCustomerRankingQuery current = DesktopCustomerRankingQuery::current(november);
    QCOMPARE(current.year, 2024);
    QCOMPARE(current.month, 11);
    QCOMPARE(current.quarter, 4);
    QCOMPARE(current.mode, T::year);
    QCOMPARE(current.metric, M::projectAmount);
    QVERIFY(!current.ascending);
    // The default period is the whole calendar year up to 31 December, although the given moment
    // is 15 November.
    QCOMPARE(current.toQueryParameters(), (QueryParameters{{"beginDate", "2024-01-01 00:00:00"},
                                                           {"endDate", "2024-12-31 23:59:59"},
                                                           {"sortField", "projectAmount"},
                                                           {"sortOrder", "descending"}}));
}

void TestCustomerRankingData::periodBounds_data()
{
    QTest::addColumn<DesktopCustomerRankingQuery>("value");
    QTest::addColumn<QString>("bounds");

    const QString dates = QStringLiteral("请选择有效的立项日期范围");
    const QString numbers = QStringLiteral("请选择有效的年份、月份或季度");
    // Mode all has no bounds and does not look at the numbers, so zeros for year, month and
    // quarter are accepted.
    QTest::newRow("all") << query(T::all, 0, 0, 0) << " | ";
    // Quarter 4 begins in month 10, and the month 1 given beside it has no influence on the
    // bounds.
    QTest::newRow("quarter 4") << query(T::quarter, 2024, 1, 4)
                               << "2024-10-01 00:00:00 | 2024-12-31 23:59:59";
    QTest::newRow("leap february") << query(T::month, 2024, 2, 1)
                                   << "2024-02-01 00:00:00 | 2024-02-29 23:59:59";
    QTest::newRow("year") << query(T::year, 2023, 5, 2) << "2023-01-01 00:00:00 | 2023-12-31 23:59:59";
    // The month is checked even in year mode, where the bounds do not depend on it. A stored month
    // 13 therefore makes the period invalid.
    QTest::newRow("year with month 13") << query(T::year, 2023, 13, 1) << numbers;
    QTest::newRow("quarter 5") << query(T::quarter, 2023, 1, 5) << numbers;
    QTest::newRow("year 10000") << query(T::year, 10000, 1, 1) << numbers;
    // Two empty dates mean that no range has been chosen yet, which gives open bounds and no
    // error. One date without the other is refused below.
    QTest::newRow("custom unchosen") << query(T::custom, 2024, 1, 1) << " | ";
    // Begin and end may be the same day, since the bounds then run from its first second to its
    // last.
    QTest::newRow("custom same day") << query(T::custom, 2024, 1, 1, "2024-03-05", "2024-03-05")
                                     << "2024-03-05 00:00:00 | 2024-03-05 23:59:59";
    QTest::newRow("custom half chosen") << query(T::custom, 2024, 1, 1, "2024-03-05", "") << dates;
    QTest::newRow("custom inverted") << query(T::custom, 2024, 1, 1, "2024-03-05", "2024-03-04") << dates;
    // Dates must be written as four, two and two digits with hyphens. A missing zero, an added
    // time or digits without hyphens are refused, although a lenient parser could read them.
    QTest::newRow("custom without zero") << query(T::custom, 2024, 1, 1, "2024-3-05", "2024-03-06") << dates;
    QTest::newRow("custom with time")
        << query(T::custom, 2024, 1, 1, "2024-03-05 00:00:00", "2024-03-06") << dates;
    QTest::newRow("custom digits only") << query(T::custom, 2024, 1, 1, "20240305", "2024-03-06") << dates;
}

void TestCustomerRankingData::periodBounds()
{
    QFETCH(DesktopCustomerRankingQuery, value);
    QTEST(boundsOf(value), "bounds");
}

void TestCustomerRankingData::filtersRoundTrip()
{
    // Year, month, quarter, mode, metric and direction all differ from the defaults for november,
    // so a filter lost on the way would come back as its default and break the comparison.
    const DesktopCustomerRankingQuery original = query(T::custom, 2022, 7, 3, "2022-07-01", "2022-08-15")
                                                     .withMetric(M::profitAmount)
                                                     .withAscending(true);
    // The map sorts by key and loses the order in which the filters were produced, so the keys are
    // also collected in a list to check that order.
    QMap<QString, QString> filters;
    QStringList keys;
    for (const auto &[key, value] : original.toFilters()) {
        filters.insert(key, value);
        keys.append(key);
    }
    QCOMPARE(keys, (QStringList{"mode", "year", "month", "quarter", "customBegin", "customEnd", "metric",
                                "ascending"}));
    QCOMPARE(DesktopCustomerRankingQuery::fromFilters(filters, november), original);
}

void TestCustomerRankingData::filtersAreLenient()
{
    // Unreadable values fall back to the defaults: "twenty" gives 2024, and "Month" with a capital
    // letter is no known mode, so year stays. 13 is a readable number and is kept, and it is
    // bounds() that refuses it later.
    const DesktopCustomerRankingQuery read = DesktopCustomerRankingQuery::fromFilters(
        {{"year", "twenty"}, {"mode", "Month"}, {"metric", "profitAmount"}, {"month", "13"}}, november);
    QCOMPARE(read.year, 2024);
    QCOMPARE(read.mode, T::year);
    QCOMPARE(read.metric, M::profitAmount);
    QCOMPARE(read.month, 13);
    QVERIFY(!read.ascending);
}

void TestCustomerRankingData::rowDisplay_data()
{
    QTest::addColumn<Json>("json");
    QTest::addColumn<QString>("shown");

    QTest::newRow("two places") << Json{{"projectAmount", "1234.5"}} << "1234.50";
    // Halves are rounded away from zero: 0.005 becomes 0.01 and -0.005 becomes -0.01. Plain binary
    // rounding could miss this, because 0.005 has no exact binary form.
    QTest::newRow("half up") << Json{{"projectAmount", "0.005"}} << "0.01";
    QTest::newRow("negative half") << Json{{"projectAmount", -0.005}} << "-0.01";
    // An amount that rounds to zero loses its sign, so "-0.00" is not shown.
    QTest::newRow("rounds to zero") << Json{{"projectAmount", "-0.004"}} << "0.00";
    // Empty text counts as zero, while a boolean or letters are refused as a wrong format.
    QTest::newRow("empty text") << Json{{"projectAmount", ""}} << "0.00";
    QTest::newRow("boolean") << Json{{"projectAmount", true}} << "客户排名金额格式异常";
    QTest::newRow("letters") << Json{{"projectAmount", "abc"}} << "客户排名金额格式异常";
}

void TestCustomerRankingData::rowDisplay()
{
    QFETCH(Json, json);
    QString shown;
    try {
        // Parsing and display stand in one try block, so the table does not depend on which of the
        // two refuses the amount.
        shown = DesktopCustomerRankingRow::fromJson(json).display(M::projectAmount);
    } catch (const FormatError &error) {
        shown = error.message();
    }
    QTEST(shown, "shown");

    // No exactness flag is given, so the amount 5 counts as inexact and a placeholder text is
    // shown in its place. The row still takes part in that ranking, whereas a negative profit and
    // an absent issued amount keep it out of theirs.
    const DesktopCustomerRankingRow inexact =
        DesktopCustomerRankingRow::fromJson(Json{{"unissuedAmount", "5"}, {"profitAmount", "-1"}});
    QCOMPARE(inexact.display(M::unissuedAmount), QStringLiteral("待分摊"));
    QVERIFY(inexact.included(M::unissuedAmount));
    QVERIFY(!inexact.included(M::profitAmount));
    QVERIFY(!inexact.included(M::issuedAmount));
}

void TestCustomerRankingData::strictRows_data()
{
    QTest::addColumn<Json>("json");
    QTest::addColumn<QString>("result");

    // The six amounts are distinct, so the expected 3.00 proves that the third one is read as the
    // not invoiced amount.
    Json valid = customerRankRow("城建集团", {"1", "2", "3", "4", "5", "6"});
    valid["rankNo"] = 1;
    QTest::newRow("valid") << valid << "3.00";
    // Ranks start at 1, so 0 is refused. The rows below each change one thing in a valid row,
    // which ties the message to that change.
    Json rankZero = valid;
    rankZero["rankNo"] = 0;
    QTest::newRow("rank 0") << rankZero << "AV 客户排名事实格式异常";
    Json noExact = valid;
    noExact.erase("unissuedAmountExact");
    QTest::newRow("exactness missing") << noExact << "AV 客户排名事实格式异常";
    // An amount marked as inexact may be missing altogether, since the placeholder is shown
    // instead of a number.
    Json inexactAbsent = valid;
    inexactAbsent["unissuedAmountExact"] = false;
    inexactAbsent.erase("unissuedAmount");
    QTest::newRow("inexact without value") << inexactAbsent << "待分摊";
    // Blanks are not the same as a missing value: the row is refused even though the amount is
    // marked as inexact.
    Json blanks = inexactAbsent;
    blanks["unissuedAmount"] = "   ";
    QTest::newRow("inexact of blanks") << blanks << "AV 客户排名金额缺失或格式异常";
    Json letters = valid;
    letters["unissuedAmount"] = "abc";
    QTest::newRow("letters") << letters << "客户排名金额格式异常";
}

void TestCustomerRankingData::strictRows()
{
    QFETCH(Json, json);
    QString result;
    try {
        result = AvCustomerRankingRow::fromJson(json).display(M::unissuedAmount);
    } catch (const FormatError &error) {
        result = error.message();
    }
    QTEST(result, "result");
}

void TestCustomerRankingData::factoryList_data()
{
    QTest::addColumn<Json>("body");
    QTest::addColumn<QString>("result");

    // A successful reply without data is an empty list for the factory reader, not an error.
    QTest::newRow("no data") << Json{{"code", 200}} << "";
    // A missing code is treated as a failure and reported as -1, with a general message because
    // the reply brings none of its own.
    QTest::newRow("no code") << Json{{"data", Json::array()}}
                             << "ApiException: 获取客户排名失败 (statusCode: null, code: -1)";
    QTest::newRow("refused") << Json{{"code", 500}, {"msg", "排名服务维护中"}}
                             << "ApiException: 排名服务维护中 (statusCode: null, code: 500)";
    QTest::newRow("number data") << Json{{"code", 200}, {"data", 3}}
                                 << "ApiException: 客户排名响应格式异常 (statusCode: null, code: 200)";
    // Code 0 is accepted as success like 200. The failure comes from the row, and the exception
    // still carries the code of the reply.
    QTest::newRow("row of letters") << Json{{"code", 0},
                                            {"data",
                                             Json::array({{{"clientName", "A"}, {"projectAmount", "abc"}}})}}
                                    << "ApiException: 客户排名金额格式异常 (statusCode: null, code: 0)";
    QTest::newRow("row not an object") << Json{{"code", 200}, {"data", Json::array({1})}}
                                       << "ApiException: 客户排名行格式异常 (statusCode: null, code: 200)";
    // Names are trimmed, and a null name becomes empty text. The row is kept, hence the trailing
    // comma.
    QTest::newRow("rows") << Json{{"code", 200},
                                  {"data", Json::array({{{"clientName", " A "}}, {{"clientName", nullptr}}})}}
                          << "A,";
}

void TestCustomerRankingData::factoryList()
{
    QFETCH(Json, body);
    DashboardTestWorld world;
    QVERIFY(world.signedIn);
    world.reply(DashboardTestWorld::erpRankingPath, body);
    const auto outcome =
        awaitOutcome(world.factoryRanking()->list(DesktopCustomerRankingQuery::current(november)));
    QVERIFY(outcome.done);
    // The outcome holds either a value or an error, so this one line checks the rows that arrive
    // as well as the refusals.
    QTEST(outcome.value ? namesOf(*outcome.value) : failureListText(outcome.error), "result");
}

void TestCustomerRankingData::avList_data()
{
    QTest::addColumn<Json>("body");
    QTest::addColumn<QString>("result");

    Json row = customerRankRow("星光文化", {"1", "2", "3", "4", "5", "6"});
    row["rankNo"] = 1;
    // The AV reader also takes the code as text, so "200" counts as success.
    QTest::newRow("code as text") << Json{{"code", "200"}, {"data", Json::array({row})}} << "星光文化";
    // Null data is an error here, and it keeps its FormatException kind. The factory reader wraps
    // format problems in an ApiException that carries the code.
    QTest::newRow("null data") << Json{{"code", 200}, {"data", nullptr}}
                               << "FormatException: AV 客户排名列表格式异常";
    // The missing code is reported as null here, where the factory reader reports -1.
    QTest::newRow("no code") << Json{{"data", Json::array()}}
                             << "ApiException: 客户排名读取失败 (statusCode: null, code: null)";
    QTest::newRow("row not an object")
        << Json{{"code", 200}, {"data", Json::array({"x"})}} << "FormatException: AV 客户排名行格式异常";
    Json noRank = row;
    noRank.erase("rankNo");
    QTest::newRow("row without rank")
        << Json{{"code", 200}, {"data", Json::array({noRank})}} << "FormatException: AV 客户排名事实格式异常";
}

void TestCustomerRankingData::avList()
{
    QFETCH(Json, body);
    DashboardTestWorld world({}, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    world.reply(DashboardTestWorld::avRankingPath, body);
    const auto outcome =
        awaitOutcome(world.avRanking()->list(DesktopCustomerRankingQuery::current(november)));
    QVERIFY(outcome.done);
    QTEST(outcome.value ? namesOf(*outcome.value) : failureListText(outcome.error), "result");
}

void TestCustomerRankingData::avListChecksTheSession()
{
    DashboardTestWorld world(customers(), ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    const QString changed = QStringLiteral("Bad state: 客户排名会话或权限已变化，请重新进入");
    const auto repository = world.avRanking();
    // The right is lost while the request is on its way: the reply is not applied.
    world.fixture.service.fault("GET", DashboardTestWorld::avRankingPath, Fault::delay(300));
    auto outcome = std::make_shared<Outcome<QList<DesktopCustomerRankingRow>>>();
    // Starts the request without waiting for it and writes the result into the shared outcome. The
    // task is kept in a variable, so it stays alive while the right is withdrawn.
    auto running = recordOutcome(repository->list(DesktopCustomerRankingQuery::current(november)), outcome);
    // The right may be withdrawn only after the service has seen the request. Earlier, the call
    // could be refused before sending, which is the separate case checked below.
    QVERIFY(waitUntil([&] { return world.count(DashboardTestWorld::avRankingPath) == 1; }));
    world.mayRead = false;
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(failureListText(outcome->error), changed);
    // Refused before: nothing sent.
    const auto before = awaitOutcome(repository->list(DesktopCustomerRankingQuery::current(november)));
    QCOMPARE(failureListText(before.error), changed);
    QCOMPARE(world.count(DashboardTestWorld::avRankingPath), std::size_t(1));

    // With a factory session the repository refuses to be created at all. The exception comes out
    // of avRanking() itself, before any list is asked for.
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::factory));
    std::exception_ptr refusal;
    try {
        world.avRanking();
    } catch (...) {
        refusal = std::current_exception();
    }
    QCOMPARE(failureListText(refusal),
             QStringLiteral("Invalid argument(s): 客户排名 AV 读取需要 AV 管理会话"));
}

void TestCustomerRankingData::controllerRowsAndMetric()
{
    DashboardTestWorld world(customers());
    DesktopCustomerRankingController controller(world.factoryRanking(), november);
    QVERIFY(awaitOutcome(controller.load()).done);
    // Ordered by project amount from high to low: 500, 300, 100.
    QCOMPARE(namesOf(controller.rows()), QStringLiteral("港务集团,城建集团,园林局"));
    QCOMPARE(
        world.lastQuery(DashboardTestWorld::erpRankingPath).join(QLatin1Char('&')),
        QStringLiteral("beginDate=2024-01-01 00:00:00&endDate=2024-12-31 23:59:59&sortField=projectAmount&"
                       "sortOrder=descending"));
    // Ranking by profit reloads from the service and leaves out the customers without one.
    QVERIFY(awaitOutcome(controller.apply(controller.query().withMetric(M::profitAmount))).done);
    // allRows() still holds the three customers of the reply, while rows() shows those that count
    // for the metric. With profits of 60, -20 and 0, one customer is left.
    QCOMPARE(controller.allRows().size(), 3);
    QCOMPARE(namesOf(controller.rows()), QStringLiteral("城建集团"));
    QVERIFY(world.lastQuery(DashboardTestWorld::erpRankingPath)
                .contains(QStringLiteral("sortField=profitAmount")));
    // The inexact not-invoiced amount keeps its customer ranked.
    QVERIFY(awaitOutcome(controller.apply(controller.query().withMetric(M::unissuedAmount))).done);
    // The not invoiced amounts are 100, 0 and 50. The zero drops out and the rest stay in
    // descending order.
    QCOMPARE(namesOf(controller.rows()), QStringLiteral("城建集团,园林局"));

    // A failed reload keeps the rows beside the error.
    world.reply(DashboardTestWorld::erpRankingPath, Json{{"code", 500}, {"msg", "排名服务维护中"}});
    QVERIFY(awaitOutcome(controller.load()).done);
    // These are the two rows of the ranking by not invoiced amount, still there after the failed
    // reload.
    QCOMPARE(controller.rows().size(), 2);
    QCOMPARE(controller.error(), std::optional<QString>(QStringLiteral(
                                     "ApiException: 排名服务维护中 (statusCode: null, code: 500)")));
}

void TestCustomerRankingData::latestReplyWins()
{
    DashboardTestWorld world(customers());
    DesktopCustomerRankingController controller(world.factoryRanking(), november);
    world.fixture.service.fault("GET", DashboardTestWorld::erpRankingPath, Fault::delay(400));
    auto first = controller.apply(controller.query().withMetric(M::profitAmount));
    // The profit request has to reach the service before the second apply starts, otherwise the
    // two would not overlap.
    QVERIFY(waitUntil([&] { return world.count(DashboardTestWorld::erpRankingPath) == 1; }));
    QVERIFY(awaitOutcome(controller.apply(controller.query().withMetric(M::receivedAmount))).done);
    // The first load is awaited as well, so its reply has had its chance to do harm. Had it been
    // applied, the profit metric would show a single customer instead of three.
    QVERIFY(awaitOutcome(std::move(first)).done);
    QCOMPARE(controller.query().metric, M::receivedAmount);
    QCOMPARE(namesOf(controller.rows()), QStringLiteral("港务集团,城建集团,园林局"));
    QVERIFY(!controller.isLoading());
}

void TestCustomerRankingData::suspendDropsTheReply()
{
    DashboardTestWorld world(customers());
    DesktopCustomerRankingController controller(world.factoryRanking(), november);
    world.fixture.service.fault("GET", DashboardTestWorld::erpRankingPath, Fault::delay(300));
    auto load = controller.load();
    QVERIFY(waitUntil([&] { return world.count(DashboardTestWorld::erpRankingPath) == 1; }));
    controller.suspend();
    // Suspending ends the loading state at once, without waiting for the reply. When the reply
    // does arrive, it brings neither rows nor an error.
    QVERIFY(!controller.isLoading());
    QVERIFY(awaitOutcome(std::move(load)).done);
    QVERIFY(controller.rows().isEmpty());
    QVERIFY(!controller.isLoading());
    QVERIFY(!controller.error());

    controller.dispose();
    // After dispose() a load still completes, but it sends nothing, so the count stays at the one
    // request from before.
    QVERIFY(awaitOutcome(controller.load()).done);
    QCOMPARE(world.count(DashboardTestWorld::erpRankingPath), std::size_t(1));
}

void TestCustomerRankingData::applyRefusesBadPeriods()
{
    DashboardTestWorld world(customers());
    DesktopCustomerRankingController controller(world.factoryRanking(), november);
    QVERIFY(awaitOutcome(controller.load()).done);
    std::exception_ptr refusal;
    try {
        // The refusal is thrown by the call itself and not through the returned task, so it is
        // caught without awaiting anything. A begin date without an end date is the invalid period
        // here.
        controller.apply(
            controller.query().withMode(T::custom).withCustom(QStringLiteral("2024-01-01"), QString()));
    } catch (...) {
        refusal = std::current_exception();
    }
    QCOMPARE(failureListText(refusal), QStringLiteral("FormatException: 请选择有效的立项日期范围"));
    // The period is checked before anything changes: the old query and its three rows stay, and no
    // second request is sent.
    QCOMPARE(controller.query().mode, T::year);
    QCOMPARE(controller.rows().size(), 3);
    QCOMPARE(world.count(DashboardTestWorld::erpRankingPath), std::size_t(1));
}

APP_TEST_GUILESS_MAIN(TestCustomerRankingData)
#include "test_customer_ranking_data.moc"
