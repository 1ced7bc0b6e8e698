/*
 * Checks how the cost entry list turns a query into request parameters, reads answers and
 * failures, and deletes entries. The narrow tests queue JSON bodies in a fake, await one API call
 * and then look at both the outcome and the requests the fake recorded. The wider ones install
 * seeded cost entry routes in a local HTTP service, sign in and go through the real client,
 * sometimes with a controller or the av adapter on top. Expected totals, row counts and request
 * paths follow from the seeded entries and the queue order, so changing a seed or reordering calls
 * changes several checks at once.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "cost_entry_list_fake.h"
#include "features/cost_entries/desktop_project_cost_entry_list_controller.h"
#include "features/cost_entries/desktop_project_cost_entry_list_export.h"
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"
#include "features/project_management/av_project_management_repositories.h"

#include "features/cost_entries/av_cost_entry_list_repository.h"
#include "features/cost_entries/types/desktop_cost_entry_type_query.h"
#include "service/cost_entry_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Rethrows the stored exception to reach its type, because an exception_ptr gives no other access
// to it. The pointer must hold an exception: rethrowing a null one is undefined. Another exception
// type yields a fixed text that cannot match an expected argument name, so the comparison fails
// readably.
QString argumentNameOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ArgumentError &exception) {
        return exception.name();
    } catch (...) {
        return QStringLiteral("not an argument error");
    }
}

// Keeps the order in which the parameters are stored, so comparing the result with a list checks
// sequence as well as presence.
QStringList keysOf(const QueryParameters &parameters)
{
    QStringList keys;
    for (const auto &[key, value] : parameters) {
        keys.append(key);
    }
    return keys;
}

// Builds an entry in the shape the routes are seeded with. It starts out approved, so tests that
// expect a delete to succeed overwrite approveStatus afterwards. The creator's name matters where
// a summary counts one user's entries.
nlohmann::ordered_json storedEntry(const std::string &id, const std::string &amount, const std::string &by,
                                   const std::string &method = "bank_transfer",
                                   const std::string &paymentStatus = "unpaid")
{
    return {{"costEntryId", id},
            {"entryType", "project_payment"},
            {"projectNameSnapshot", "一号楼"},
            {"costType", "3"},
            {"costTypeName", "材料"},
            {"costAmount", amount},
            {"costDate", "2026-03-05 00:00:00"},
            {"paymentMethod", method},
            {"payeeName", "张三"},
            {"paymentStatus", paymentStatus},
            {"approveStatus", "approved"},
            {"createByName", by}};
}

// The seeded entries fall in the list's default year.
QDateTime marchOf2026()
{
    return QDateTime(QDate(2026, 3, 20), QTime(9, 0));
}

// A signed-in av session over the cost entry routes of both domains, and the project-management
// adapter with a switchable cost entry delete right.
struct AvWorld
{
    // Declared first and therefore destroyed last: the adapter below is built from this fixture's
    // scope, registry and client, and members are torn down in reverse order.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<CostEntryRoutesState> routes;
    // Shared with the rights callback, so a test can grant the right after the adapter has been
    // built.
    std::shared_ptr<bool> mayDelete = std::make_shared<bool>(false);
    std::unique_ptr<AvProjectManagementRepositories> adapter;

    AvWorld()
    {
        CostEntryRoutesSeed av;
        // The three amounts add up to 60.60, the total the av read test expects. Once 701 and 703
        // are deleted, 702 alone leaves 20.20.
        av.entries = {storedEntry("701", "10.10", "甲"), storedEntry("702", "20.20", "乙", "credit", "paid"),
                      storedEntry("703", "30.30", "丙")};
        // The service deletes only what no approval holds.
        av.entries[0]["approveStatus"] = "rejected";
        // Together with 701 this makes the two deletable entries, while 702 keeps the approved
        // status from storedEntry.
        av.entries[2]["approveStatus"] = "not_submitted";
        av.costTypes = {{{"typeId", "3"}, {"typeName", "材料"}, {"entryType", "project_payment"}}};
        // The factory seed stays empty, so whatever the av tests read must come from the av
        // entries. The returned state is kept because a test later asks it which deletes arrived.
        routes = installCostEntryRoutes(fixture.service, {}, std::move(av));
        // Comes before the adapter is built, since the adapter takes the scope of this session.
        // Signing in again later leaves the adapter tied to the earlier session, which the delete
        // test relies on.
        fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
        AvProjectManagementRights rights;
        // Reads the flag at each call instead of copying its value now; a plain bool captured here
        // would stay false for good.
        rights.canDeleteCostEntries = [flag = mayDelete] { return *flag; };
        adapter = std::make_unique<AvProjectManagementRepositories>(rights, *fixture.scope(),
                                                                    *fixture.registry, fixture.client.get());
    }
};

// The API works on operations backed by the fake, so a test that keeps the same pointer can queue
// answers before a call and inspect the recorded requests after it.
DesktopProjectCostEntryListApi fakeApi(const std::shared_ptr<CostEntryListFake> &fake)
{
    return DesktopProjectCostEntryListApi(fakeListOperations(fake));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is no test itself: it fills a
// table, and the slot of the same name without the suffix then runs once for each row.
class TestDesktopProjectCostEntryListApi final : public QObject
{
    Q_OBJECT

private slots:
    void queryKeysInOrder();
    void queryLeavesOutBlanks();
    void sentParameters_data();
    void sentParameters();
    void currentYear();
    void listFailures_data();
    void listFailures();
    void listReadsRowsAsSent();
    void lockedCreditEntry_data();
    void lockedCreditEntry();
    void summary_data();
    void summary();
    void detailChecksTheEntry();
    void costTypeOptions_data();
    void costTypeOptions();
    void removeManySendsDistinctIds();
    void removeRefusesBadIds_data();
    void removeRefusesBadIds();
    void factoryOverTheLocalService();
    void summaryAddsUpExactly();
    void approvalHoldsTheEntry_data();
    void approvalHoldsTheEntry();
    void avReadsThroughCosts();
    void avDeletesThroughCosts();
};

void TestDesktopProjectCostEntryListApi::queryKeysInOrder()
{
    // Sets every part of the query, so the comparison below pins the complete key order. The range
    // ends travel under the bracketed params keys.
    DesktopProjectCostEntryListQuery query;
    query.pageNum = 3;
    query.pageSize = 20;
    query.projectName = QStringLiteral("  一号楼 ");
    query.entryType = QStringLiteral("project_payment");
    query.costType = QStringLiteral("12");
    query.paymentMethod = QStringLiteral("credit");
    query.payeeName = QStringLiteral("张三");
    query.approveStatus = QStringLiteral("approving");
    query.beginTime = QStringLiteral("2026-01-01 00:00:00");
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    query.orderByColumn = QStringLiteral("costAmount");
    query.isAsc = QStringLiteral("descending");
    const QueryParameters parameters = query.toQueryParameters();
    QCOMPARE(keysOf(parameters),
             (QStringList{"pageNum", "pageSize", "projectNameSnapshot", "entryType", "costType",
                          "paymentMethod", "payeeName", "approveStatus", "params[beginTime]",
                          "params[endTime]", "orderByColumn", "isAsc"}));
    QCOMPARE(parameters[0].second, QStringLiteral("3"));
    // The blanks around the project name are gone from the parameters, although the query was
    // given them.
    QCOMPARE(parameters[2].second, QStringLiteral("一号楼"));
    QCOMPARE(parameters.last().second, QStringLiteral("descending"));

    // Another page keeps every filter and the page size.
    const auto next = query.copyWith(4);
    QCOMPARE(next.pageNum, 4);
    // Going to page 4 and back to 3 must give an equal query, which shows that neither step
    // dropped a filter, the page size or the sorting.
    QCOMPARE(next.withPage(3), query);
    // Passing empty strings for the column and direction clears the sorting, unlike leaving them
    // out as above. Of the 12 keys, orderByColumn and isAsc disappear and 10 remain.
    const auto unsorted = query.copyWith(1, QString(), QString());
    QCOMPARE(keysOf(unsorted.toQueryParameters()).size(), 10);
}

void TestDesktopProjectCostEntryListApi::queryLeavesOutBlanks()
{
    // A value made of blanks counts as not set, so its key is left out instead of being sent
    // empty. The page keys remain because they have defaults.
    DesktopProjectCostEntryListQuery query;
    query.payeeName = QStringLiteral("   ");
    query.beginTime = QStringLiteral(" ");
    QCOMPARE(keysOf(query.toQueryParameters()), (QStringList{"pageNum", "pageSize"}));
}

void TestDesktopProjectCostEntryListApi::currentYear()
{
    // The moment passed in only supplies the year: 14 December at 18:00 still gives a range from
    // the first second of January to the last second of December.
    const auto query =
        DesktopProjectCostEntryListQuery::currentYear(QDateTime(QDate(2026, 12, 14), QTime(18, 0)));
    QCOMPARE(query.pageNum, 1);
    QCOMPARE(query.pageSize, 10);
    QCOMPARE(query.beginTime, std::optional<QString>(QStringLiteral("2026-01-01 00:00:00")));
    QCOMPARE(query.endTime, std::optional<QString>(QStringLiteral("2026-12-31 23:59:59")));
    // The year range is the sole filter of the default query. Sorting and the other filters
    // checked here start out empty.
    QVERIFY(query.orderByColumn.isEmpty() && query.isAsc.isEmpty());
    QVERIFY(query.projectName.isEmpty() && query.entryType.isEmpty() && query.approveStatus.isEmpty());
}

void TestDesktopProjectCostEntryListApi::listFailures_data()
{
    // Each row holds a raw response body, the message the failure must show and the body code it
    // must carry.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    // A body without a code is a failure even with well-formed rows. It is reported as -1, and the
    // server's msg is used after trimming.
    QTest::newRow("no code, with msg") << R"({"msg":" 未登录 ","rows":[],"total":0})"
                                       << "未登录" << -1;
    QTest::newRow("no code") << R"({"rows":[],"total":0})"
                             << "获取成本录入列表失败" << -1;
    // A msg of blanks counts as missing, so the fallback text for the list is shown while the
    // server's code 500 is kept.
    QTest::newRow("blank msg") << R"({"code":500,"msg":"  "})"
                               << "获取成本录入列表失败" << 500;
    // The code says success here, so the failure comes from the shape check. The error still
    // carries 200, the code found in the body.
    QTest::newRow("negative total") << R"({"code":200,"rows":[],"total":-1})"
                                    << "成本录入列表响应格式异常" << 200;
    QTest::newRow("no total") << R"({"code":200,"rows":[]})"
                              << "成本录入列表响应格式异常" << 200;
    // Code 0 passes the code check just as 200 does: the expected message is the one for a bad
    // format, not the one for a failed request.
    QTest::newRow("rows not a list") << R"({"code":0,"rows":{},"total":1})"
                                     << "成本录入列表响应格式异常" << 0;
    // One bad row fails the whole page. The first row is valid, but the number 5 after it is not
    // skipped.
    QTest::newRow("row not an object") << R"({"code":200,"rows":[{"costEntryId":1},5],"total":2})"
                                       << "成本录入列表行格式异常" << 200;
    // The id is judged after trimming, so two blanks are as bad as no id at all.
    QTest::newRow("blank id") << R"({"code":200,"rows":[{"costEntryId":1},{"costEntryId":"  "}],"total":2})"
                              << "成本录入列表行缺少 costEntryId" << 200;
}

void TestDesktopProjectCostEntryListApi::listFailures()
{
    QFETCH(QString, body);
    QFETCH(int, code);
    // A fresh fake for each row keeps queued answers and recorded requests from leaking into the
    // next one.
    auto fake = CostEntryListFake::create();
    fake->queuedGets[costEntryListPath].append(JsonText::parse(body.toUtf8()));
    const auto outcome = awaitOutcome(fakeApi(fake).list(DesktopProjectCostEntryListQuery{}));
    // Checked before the message is read, so that a call that never finished or that succeeded
    // fails here, and the helpers below get a real error.
    QVERIFY(outcome.done);
    QVERIFY(outcome.error);
    // QTEST compares the value with the named column of the current row, so message needs no
    // QFETCH of its own.
    QTEST(failureMessage(outcome.error), "message");
    QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(code));
}

void TestDesktopProjectCostEntryListApi::listReadsRowsAsSent()
{
    auto fake = CostEntryListFake::create();
    // Mixes the forms a value may take: code and total as text, one id as a number and one as text
    // with blanks.
    fake->queuedGets[costEntryListPath].append(JsonText::parse(
        R"({"code":"200","rows":[{"costEntryId":123,"costAmount":1200.5,"costDate":"2026-03-05 00:00:00","payeeName":" 李四 "},{"costEntryId":" 7 ","remark":null,"costTypeName":null}],"total":"12"})"));
    const auto page = awaitOutcome(fakeApi(fake).list(DesktopProjectCostEntryListQuery{}));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    // The total is the count the server reports, not the number of rows on the page: 12 against 2
    // here.
    QCOMPARE(page.value->total, 12);
    QCOMPARE(page.value->rows.size(), 2);
    const DesktopProjectCostEntryListRow &first = page.value->rows[0];
    QCOMPARE(first.costEntryId, QStringLiteral("123"));
    // The amount stays as sent and is not padded to two decimals; the list does no money
    // formatting at this stage.
    QCOMPARE(first.costAmount, QStringLiteral("1200.5"));
    QCOMPARE(first.costDate, QStringLiteral("2026-03-05 00:00:00"));
    // Names keep their blanks, whereas the id is trimmed: \" 7 \" in the second row becomes 7.
    QCOMPARE(first.payeeName, QStringLiteral(" 李四 "));
    // A field the row does not have reads as an empty string, and so does an explicit null, as the
    // second row's costTypeName shows.
    QCOMPARE(first.paymentApplyId, QString());
    QCOMPARE(page.value->rows[1].costEntryId, QStringLiteral("7"));
    QCOMPARE(page.value->rows[1].costTypeName, QString());
    QCOMPARE(fake->gets[0].path, costEntryListPath);
}

void TestDesktopProjectCostEntryListApi::lockedCreditEntry_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("paymentStatus");
    QTest::addColumn<QString>("paymentApplyId");
    QTest::addColumn<bool>("locked");
    // A credit entry is locked by either of two signs, a paid status or a payment application id.
    // This row has neither and stays free.
    QTest::newRow("credit, free") << "credit"
                                  << "unpaid"
                                  << "" << false;
    QTest::newRow("credit, paid") << "credit"
                                  << "paid"
                                  << "" << true;
    QTest::newRow("credit, applied for") << "credit"
                                         << "unpaid"
                                         << "88" << true;
    // Carries both signs and is still not locked, because the rule applies to the credit method
    // alone.
    QTest::newRow("cash, applied for") << "cash"
                                       << "paid"
                                       << "88" << false;
}

void TestDesktopProjectCostEntryListApi::lockedCreditEntry()
{
    QFETCH(QString, method);
    QFETCH(QString, paymentStatus);
    QFETCH(QString, paymentApplyId);
    // The row goes through fromJson, so the test also covers reading the three fields that the
    // lock depends on.
    const auto row = DesktopProjectCostEntryListRow::fromJson(
        costEntryRow(QStringLiteral("1"), method, paymentStatus, paymentApplyId));
    QTEST(row.isLockedCreditEntry(), "locked");
}

void TestDesktopProjectCostEntryListApi::summary_data()
{
    // The data column is raw JSON, so text values bring their own quotes. An empty total means
    // that the value must be refused as badly formatted.
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("total");
    QTest::newRow("number") << "1234.5"
                            << "1234.50";
    QTest::newRow("text with blanks") << R"(" 12.5 ")"
                                      << "12.50";
    // 0.1 has no exact binary form. Reading it by its shortest digits gives 0.1, which is then
    // padded to 0.10 with no stray digits.
    QTest::newRow("shortest digits") << "0.1"
                                     << "0.10";
    QTest::newRow("integer") << "7"
                             << "7.00";
    // A missing amount is an error and is not read as zero, and the same goes for empty text
    // below.
    QTest::newRow("null") << "null"
                          << "";
    QTest::newRow("empty") << R"("")"
                           << "";
    // Thousands separators are refused instead of being stripped, so 1,234.00 does not turn into
    // 1234.00.
    QTest::newRow("grouped") << R"("1,234.00")"
                             << "";
    QTest::newRow("not a number") << R"("NaN")"
                                  << "";
    QTest::newRow("a list") << "[1]"
                            << "";
}

void TestDesktopProjectCostEntryListApi::summary()
{
    QFETCH(QString, data);
    QFETCH(QString, total);
    auto fake = CostEntryListFake::create();
    // The data text is pasted unquoted into the envelope, which lets a row supply a number, a
    // string, null or a list.
    fake->queuedGets[costEntrySummaryPath].append(
        JsonText::parse(QByteArray(R"({"code":200,"data":)") + data.toUtf8() + "}"));
    DesktopProjectCostEntryListQuery query;
    // A page other than the first makes the later comparison show that the summary request does
    // not reset or drop the page keys.
    query.pageNum = 2;
    query.payeeName = QStringLiteral("王五");
    const auto outcome = awaitOutcome(fakeApi(fake).summary(query));
    QVERIFY(outcome.done);
    if (total.isEmpty()) {
        QCOMPARE(failureMessage(outcome.error), QStringLiteral("个人成本录入汇总响应格式异常"));
        // The request itself succeeded, so the format error carries the body's code 200.
        QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(200));
    } else {
        QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
        QCOMPARE(outcome.value->toFixed2(), total);
    }
    // The same parameters as the list, page keys included.
    QCOMPARE(fake->gets[0].path, costEntrySummaryPath);
    QCOMPARE(fake->gets[0].query, query.toQueryParameters());
}

void TestDesktopProjectCostEntryListApi::detailChecksTheEntry()
{
    auto fake = CostEntryListFake::create();
    // One queue serves every path and is used up in order, so the five answers must line up with
    // the five calls that reach the fake below.
    auto &queued = fake->queuedGets[QStringLiteral("*")];
    queued.append(JsonText::parse(R"({"code":200,"data":{"costEntryId":15,"remark":" 备注 "}})"));
    queued.append(JsonText::parse(R"({"code":200,"data":{"costEntryId":16}})"));
    queued.append(JsonText::parse(R"({"code":200,"data":[]})"));
    queued.append(JsonText::parse(R"({"code":500,"msg":""})"));
    queued.append(JsonText::parse(R"({"code":200,"data":{"costEntryId":"a/b"}})"));
    const auto api = fakeApi(fake);

    // The id is trimmed before it goes into the path, and the answer's numeric 15 counts as the
    // same id as the text 15.
    const auto found = awaitOutcome(api.detail(QStringLiteral(" 15 ")));
    QVERIFY2(found.value, qPrintable(failureMessage(found.error)));
    QCOMPARE(fake->gets[0].path, QStringLiteral("/erp/project/cost-entry/15"));
    QVERIFY(fake->gets[0].query.isEmpty());
    // The detail trims its text, unlike the list rows, which keep theirs as sent.
    QCOMPARE(found.value->remark, QStringLiteral("备注"));

    // The answer is well formed but describes entry 16, so it is refused instead of being shown as
    // entry 15.
    const auto other = awaitOutcome(api.detail(QStringLiteral("15")));
    QCOMPARE(failureMessage(other.error), QStringLiteral("成本录入详情与当前记录不一致"));
    // No body code is attached when the answer's content is wrong, here or for the list below. A
    // code appears once the server itself reports failure.
    QCOMPARE(bodyCodeOf(other.error), std::nullopt);
    const auto notAMap = awaitOutcome(api.detail(QStringLiteral("15")));
    QCOMPARE(failureMessage(notAMap.error), QStringLiteral("成本录入详情响应格式异常"));
    QCOMPARE(bodyCodeOf(notAMap.error), std::nullopt);
    const auto failed = awaitOutcome(api.detail(QStringLiteral("15")));
    QCOMPARE(failureMessage(failed.error), QStringLiteral("获取成本录入详情失败"));
    QCOMPARE(bodyCodeOf(failed.error), std::optional<int>(500));

    // An id stays one path segment, whatever it holds.
    const auto slashed = awaitOutcome(api.detail(QStringLiteral("a/b")));
    QVERIFY(slashed.value);
    // The slash is encoded as %2F; left bare it would split the id into two path segments and
    // address something else.
    QCOMPARE(fake->gets[4].path, QStringLiteral("/erp/project/cost-entry/a%2Fb"));

    // A blank id fails as an argument error before any request, which is why the count of recorded
    // gets stays at 5.
    const auto blank = awaitOutcome(api.detail(QStringLiteral("  ")));
    QCOMPARE(argumentNameOf(blank.error), QStringLiteral("costEntryId"));
    QCOMPARE(fake->gets.size(), 5);
}

void TestDesktopProjectCostEntryListApi::costTypeOptions_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("count");
    // The second option has no entryType and still counts; ids may be numbers or text. An empty
    // message marks the row as a success.
    QTest::newRow("options")
        << R"({"code":200,"data":[{"typeId":3,"typeName":" 材料 ","entryType":"project_payment"},{"typeId":"4","typeName":"备用金借款"}]})"
        << "" << 2;
    QTest::newRow("failed") << R"({"code":403,"msg":null})"
                            << "获取成本类型失败" << 0;
    QTest::newRow("data not a list") << R"({"code":200,"data":{}})"
                                     << "成本类型响应格式异常" << 0;
    // As with list rows, one malformed option fails the whole answer, although the first option is
    // usable.
    QTest::newRow("option not a map") << R"({"code":200,"data":[{"typeId":3},"x"]})"
                                      << "成本类型选项格式异常" << 0;
}

void TestDesktopProjectCostEntryListApi::costTypeOptions()
{
    QFETCH(QString, body);
    QFETCH(QString, message);
    auto fake = CostEntryListFake::create();
    fake->queuedGets[QStringLiteral("*")].append(JsonText::parse(body.toUtf8()));
    // Goes through the repository and not the API alone, so the path and the status filter are
    // checked as the repository's callers would cause them.
    DesktopProjectCostEntryListRepository repository(fakeApi(fake));
    const auto outcome = awaitOutcome(repository.loadCostTypeOptions());
    QCOMPARE(fake->gets[0].path, QStringLiteral("/erp/base/cost-entry-type/options"));
    QCOMPARE(fake->gets[0].query, (QueryParameters{{QStringLiteral("status"), QStringLiteral("enabled")}}));
    if (message.isEmpty()) {
        QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
        QTEST(int(outcome.value->size()), "count");
        QCOMPARE(outcome.value->at(0).id, QStringLiteral("3"));
        // The id arrives as text although it was sent as a number, while the type name keeps its
        // surrounding blanks.
        QCOMPARE(outcome.value->at(0).typeName, QStringLiteral(" 材料 "));
    } else {
        QCOMPARE(failureMessage(outcome.error), message);
    }
}

void TestDesktopProjectCostEntryListApi::removeManySendsDistinctIds()
{
    auto fake = CostEntryListFake::create();
    // Three answers for the three deletes below, taken in order: success, a failure with an empty
    // msg and a failure with its own msg.
    fake->queuedDeletes.append(JsonText::parse(R"({"code":200,"msg":"ok"})"));
    fake->queuedDeletes.append(JsonText::parse(R"({"code":500,"msg":""})"));
    fake->queuedDeletes.append(JsonText::parse(R"({"code":500,"msg":"已进入付款"})"));
    const auto api = fakeApi(fake);
    // Ids are trimmed before duplicates are dropped, so 7 and \" 7 \" collapse into one and a
    // single request carries 7,8.
    const auto sent =
        awaitOutcome(api.removeMany({QStringLiteral("7"), QStringLiteral(" 7 "), QStringLiteral("8")}));
    QVERIFY(sent.done && !sent.error);
    QCOMPARE(fake->deletes.size(), 1);
    QCOMPARE(fake->deletes[0].path, QStringLiteral("/erp/project/cost-entry/7,8"));

    const auto failed = awaitOutcome(api.remove(QStringLiteral("9")));
    QCOMPARE(fake->deletes[1].path, QStringLiteral("/erp/project/cost-entry/9"));
    // The empty msg gives way to the fallback text, whereas the third answer's own msg is passed
    // on unchanged below.
    QCOMPARE(failureMessage(failed.error), QStringLiteral("删除成本录入失败"));
    QCOMPARE(bodyCodeOf(failed.error), std::optional<int>(500));
    QCOMPARE(failureMessage(awaitOutcome(api.remove(QStringLiteral("9"))).error),
             QStringLiteral("已进入付款"));
}

void TestDesktopProjectCostEntryListApi::removeRefusesBadIds_data()
{
    QTest::addColumn<QStringList>("ids");
    // Deleting nothing is an error and not a silent success.
    QTest::newRow("none") << QStringList{};
    // Several ids travel in one path joined by commas, so an id containing a comma would read as
    // two entries, 1 and 2.
    QTest::newRow("comma") << QStringList{QStringLiteral("1,2")};
    // One blank id refuses the whole batch; the valid 4 is not deleted on its own.
    QTest::newRow("blank") << QStringList{QStringLiteral("4"), QStringLiteral(" ")};
    // Two dots in a path mean the parent level, so such an id could move the delete to a different
    // address.
    QTest::newRow("dot segment") << QStringList{QStringLiteral("..")};
}

void TestDesktopProjectCostEntryListApi::removeRefusesBadIds()
{
    QFETCH(QStringList, ids);
    auto fake = CostEntryListFake::create();
    // The ids are checked before sending. The error names the whole list, costEntryIds, and the
    // fake must have recorded no delete.
    const auto outcome = awaitOutcome(fakeApi(fake).removeMany(ids));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("成本录入身份无效"));
    QCOMPARE(argumentNameOf(outcome.error), QStringLiteral("costEntryIds"));
    QVERIFY(fake->deletes.isEmpty());
}

void TestDesktopProjectCostEntryListApi::factoryOverTheLocalService()
{
    ApiFixture fixture(LocalService::Protocol::Http);
    CostEntryRoutesSeed factory;
    // Three entries by two creators. By amount they sort as a/b (0.20), 502 (50.05) and 501
    // (100.10); sorted as text, 50.05 would come last.
    factory.entries = {storedEntry("501", "100.10", "管理员"), storedEntry("502", "50.05", "其他人"),
                       storedEntry("a/b", "0.20", "管理员")};
    // The service deletes only what no approval holds.
    factory.entries[0]["approveStatus"] = "rejected";
    factory.entries[1]["approveStatus"] = "not_submitted";
    // The name whose entries the personal summary counts. It matches 501 and a/b but not 502.
    factory.userName = "管理员";
    auto routes = installCostEntryRoutes(fixture.service, std::move(factory));
    QVERIFY(fixture.signIn());
    // From here on the API uses the signed-in client, so paths and parameters are checked as the
    // service received them.
    const DesktopProjectCostEntryListApi api(ApiOperations::of(*fixture.client));

    DesktopProjectCostEntryListQuery query;
    query.projectName = QStringLiteral(" 一号 ");
    query.orderByColumn = QStringLiteral("costAmount");
    query.isAsc = QStringLiteral("ascending");
    const auto page = awaitOutcome(api.list(query));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    // All three entries match, since 一号 is part of the project name 一号楼. The other user's entry is
    // listed as well, unlike in the summary.
    QCOMPARE(page.value->total, 3);
    QCOMPARE(page.value->rows.size(), 3);
    QCOMPARE(page.value->rows[0].costEntryId, QStringLiteral("a/b"));
    QCOMPARE(page.value->rows[2].costAmount, QStringLiteral("100.10"));
    const auto sent = fixture.service.requests("GET", "/erp/project/cost-entry/list").back();
    QCOMPARE(sent.queryValue("projectNameSnapshot"), std::optional<std::string>("一号"));
    QCOMPARE(sent.queryValue("isAsc"), std::optional<std::string>("ascending"));

    // Only the user's own entries, read from the number's shortest digits.
    const auto summary = awaitOutcome(api.summary(query));
    QVERIFY2(summary.value, qPrintable(failureMessage(summary.error)));
    // 100.10 plus 0.20; the 50.05 of the other user is left out.
    QCOMPARE(summary.value->toFixed2(), QStringLiteral("100.30"));

    const auto detail = awaitOutcome(api.detail(QStringLiteral("a/b")));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    // The service sees the slash still encoded, so the client neither decodes it nor encodes it a
    // second time.
    QCOMPARE(fixture.service.requests().back().target, std::string("/erp/project/cost-entry/a%2Fb"));

    // The third id repeats the first apart from a blank, so the service must get one request for
    // 501,502. The entry a/b is the one left.
    const auto removed =
        awaitOutcome(api.removeMany({QStringLiteral("501"), QStringLiteral("502"), QStringLiteral(" 501")}));
    QVERIFY2(removed.done && !removed.error, qPrintable(failureMessage(removed.error)));
    QCOMPARE(fixture.service.requests("DELETE", "/erp/project/cost-entry/501,502").size(), std::size_t(1));
    QCOMPARE(routes->count(false), std::size_t(1));
}

void TestDesktopProjectCostEntryListApi::summaryAddsUpExactly()
{
    ApiFixture fixture(LocalService::Protocol::Http);
    CostEntryRoutesSeed factory;
    // A stored amount longer than any 64-bit count of cents, beside ordinary ones.
    factory.entries = {storedEntry("501", "123456789012345678901234567890.00", "管理员"),
                       storedEntry("502", "0.10", "管理员"), storedEntry("503", "-0.30", "管理员")};
    // Makes all three entries the user's own, so the large amount, 0.10 and -0.30 are all part of
    // the sum.
    factory.userName = "管理员";
    installCostEntryRoutes(fixture.service, std::move(factory));
    QVERIFY(fixture.signIn());
    const DesktopProjectCostEntryListApi api(ApiOperations::of(*fixture.client));
    const auto summary = awaitOutcome(api.summary(DesktopProjectCostEntryListQuery()));
    QVERIFY2(summary.value, qPrintable(failureMessage(summary.error)));
    // The large amount plus 0.10 minus 0.30 borrows from the whole part: 890.00 becomes 889.80 at
    // the end. A double keeps about 16 significant digits and would lose the cents.
    QCOMPARE(summary.value->toFixed2(), QStringLiteral("123456789012345678901234567889.80"));
}

void TestDesktopProjectCostEntryListApi::approvalHoldsTheEntry_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("held");
    // The two held states are approved and approving. A rejected entry or a draft is free to
    // delete.
    QTest::newRow("approved") << "approved" << true;
    QTest::newRow("in approval") << "approving" << true;
    QTest::newRow("rejected") << "rejected" << false;
    QTest::newRow("draft") << "not_submitted" << false;
}

void TestDesktopProjectCostEntryListApi::approvalHoldsTheEntry()
{
    QFETCH(QString, status);
    QFETCH(bool, held);
    ApiFixture fixture(LocalService::Protocol::Http);
    CostEntryRoutesSeed factory;
    factory.entries = {storedEntry("501", "100.10", "管理员"), storedEntry("502", "50.05", "管理员")};
    // The status under test goes to 502, the entry to be deleted. 501 stays approved and is never
    // touched.
    factory.entries[1]["approveStatus"] = status.toStdString();
    // Turns on the refusal of held entries in the routes, which this test depends on for its held
    // rows.
    factory.refusesHeldRecords = true;
    auto routes = installCostEntryRoutes(fixture.service, std::move(factory));
    QVERIFY(fixture.signIn());
    // The controller gets a function for the current time. A fixed day in March 2026 keeps its
    // default year on the seeded dates, whatever day the test runs.
    DesktopProjectCostEntryListController controller(
        std::make_shared<DesktopProjectCostEntryListRepository>(
            DesktopProjectCostEntryListApi(ApiOperations::of(*fixture.client))),
        marchOf2026);
    // Loaded before the delete, so that the held case can show the rows still in place afterwards.
    awaitOutcome(controller.load());
    QCOMPARE(controller.rows().size(), 2);

    const auto removed = awaitOutcome(controller.remove(QStringLiteral("502")));
    // A refused delete must change nothing on either side: the service still stores both entries
    // and the controller still shows both rows.
    if (held) {
        QCOMPARE(failureMessage(removed.error), QStringLiteral("审批中或已通过的单据不能删除"));
        QCOMPARE(routes->count(false), std::size_t(2));
        QCOMPARE(controller.rows().size(), 2);
    } else {
        QVERIFY2(!removed.error, qPrintable(failureMessage(removed.error)));
        QCOMPARE(routes->count(false), std::size_t(1));
    }
}

void TestDesktopProjectCostEntryListApi::avReadsThroughCosts()
{
    AvWorld world;
    auto &adapter = *world.adapter;
    QVERIFY(avCostEntryListRepository(adapter) != nullptr);
    // Asking twice for the same adapter gives the same repository, so the controller, the direct
    // calls and the export below share one.
    QVERIFY(avCostEntryListRepository(adapter) == avCostEntryListRepository(adapter));

    DesktopProjectCostEntryListController controller(avCostEntryListRepository(adapter), marchOf2026);
    awaitOutcome(controller.load());
    QVERIFY2(!controller.error(), qPrintable(controller.error().value_or(QString())));
    QCOMPARE(controller.total(), 3);
    // Every visible entry, not a personal total.
    QCOMPARE(controller.summaryText(), QStringLiteral("60.60"));
    // A single load makes one list request and one summary request, both on av paths.
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/project/cost-entry/list"), std::size_t(1));
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/project/cost-entry/amount-summary"),
             std::size_t(1));
    awaitOutcome(controller.loadCostTypeOptions());
    QCOMPARE(controller.costTypeOptions().size(), 1);
    // The cost type options are read from the erp path in av too, so not every request of this
    // repository moves to an av path.
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/base/cost-entry-type/options"), std::size_t(1));

    awaitOutcome(controller.loadDetail(QStringLiteral("702")));
    QVERIFY(controller.detail());
    QCOMPARE(world.fixture.service.requests().back().target, std::string("/av/project/cost-entry/702"));

    // An id that is not all digits cannot be read in av.
    const std::size_t requests = world.fixture.service.requestCount();
    // The message names the erp path because the operation had no av counterpart. The unchanged
    // request count shows that the refusal happens before anything is sent.
    const auto unmapped = awaitOutcome(avCostEntryListRepository(adapter)->loadDetail(QStringLiteral("7a")));
    QCOMPARE(failureMessage(unmapped.error),
             QStringLiteral("AV 项目管理未适配此操作：/erp/project/cost-entry/7a"));
    QCOMPARE(world.fixture.service.requestCount(), requests);

    // The export reads the av list through the same repository.
    const DesktopProjectCostEntryListExport exporter(avCostEntryListRepository(adapter));
    // Built from the controller's own query, so the export covers what the list shows.
    const auto bytes = awaitOutcome(exporter.build(controller.query(), {}, {}));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    // One list request from the load and one from the export. The factory list must not be touched
    // at all.
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/project/cost-entry/list"), std::size_t(2));
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/project/cost-entry/list"), std::size_t(0));
}

void TestDesktopProjectCostEntryListApi::avDeletesThroughCosts()
{
    AvWorld world;
    DesktopProjectCostEntryListController controller(avCostEntryListRepository(*world.adapter), marchOf2026);
    awaitOutcome(controller.load());
    QCOMPARE(controller.rows().size(), 3);

    // The flag still has its initial false, so the delete is refused and the rows stay.
    const auto withoutRight = awaitOutcome(controller.remove(QStringLiteral("701")));
    QCOMPARE(failureMessage(withoutRight.error), QStringLiteral("当前无删除权限"));
    QCOMPARE(controller.rows().size(), 3);
    *world.mayDelete = true;
    // The right is granted by now, so what refuses this call is the id, which is not all digits.
    // No delete may reach the service.
    const auto notDigits =
        awaitOutcome(avCostEntryListRepository(*world.adapter)->removeMany({QStringLiteral("x1")}));
    QCOMPARE(failureMessage(notDigits.error), QStringLiteral("AV 删除身份无效"));
    QVERIFY(world.routes->deletes(true).empty());

    // Picks the rejected entry and the unsubmitted one, leaving out the approved 702. Both go in
    // one request.
    const auto removed = awaitOutcome(controller.removeMany({QStringLiteral("701"), QStringLiteral("703")}));
    QVERIFY2(removed.done && !removed.error, qPrintable(failureMessage(removed.error)));
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/av/project/cost-entry/701,703"), std::size_t(1));
    // The controller's rows and total follow the delete without a load call from the test: 702
    // remains with its 20.20.
    QCOMPARE(controller.rows().size(), 1);
    QCOMPARE(controller.summaryText(), QStringLiteral("20.20"));

    // A changed session refuses before anything is sent.
    QVERIFY(
        world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av, QStringLiteral("u2")));
    // Counted after the second sign-in, so that requests made by signing in do not blur the
    // comparison.
    const std::size_t requests = world.fixture.service.requestCount();
    awaitOutcome(controller.load());
    // The adapter belongs to the first session, so loading under the new user fails. The
    // controller reports this through error(), which is why the outcome of load() is not looked
    // at.
    QCOMPARE(controller.error(),
             std::optional<QString>(QStringLiteral("Bad state: 登录状态已变化，请重新进入项目管理")));
    QCOMPARE(world.fixture.service.requestCount(), requests);
}

APP_TEST_MAIN(TestDesktopProjectCostEntryListApi)

void TestDesktopProjectCostEntryListApi::sentParameters_data()
{
    // The row's query as sent, beside the wire the service reads.
    QTest::addColumn<QString>("sent");
    // Written as key=value pairs joined by &, without percent encoding, so names, blanks and
    // brackets can be compared directly.
    QTest::addColumn<QString>("wire");
    using Entries = DesktopProjectCostEntryListQuery;
    using Types = DesktopCostEntryTypeQuery;
    // An empty query still sends its page keys with the defaults 1 and 10.
    QTest::newRow("entries: empty") << joinedQuery(Entries().toQueryParameters()) << "pageNum=1&pageSize=10";
    Entries filled;
    filled.pageNum = 2;
    filled.pageSize = 20;
    filled.projectName = QStringLiteral(" 一号楼 ");
    filled.entryType = QStringLiteral("project_payment");
    filled.costType = QStringLiteral("12");
    filled.paymentMethod = QStringLiteral("credit");
    filled.payeeName = QStringLiteral(" 张三 ");
    filled.approveStatus = QStringLiteral("approving");
    QTest::newRow("entries: filled, trimmed")
        << joinedQuery(filled.toQueryParameters())
        << "pageNum=2&pageSize=20&projectNameSnapshot=一号楼&entryType=project_payment&costType=12&"
           "paymentMethod=credit&payeeName=张三&approveStatus=approving";
    Entries blanks;
    blanks.costType = QStringLiteral(" ");
    blanks.payeeName = QStringLiteral("   ");
    blanks.endTime = QStringLiteral(" ");
    // A blank direction is dropped like the blank filters, leaving just the two page keys.
    blanks.isAsc = QStringLiteral(" ");
    QTest::newRow("entries: blanks left out")
        << joinedQuery(blanks.toQueryParameters()) << "pageNum=1&pageSize=10";
    Entries ranged;
    // The outer blanks are trimmed, but the one between date and time belongs to the value and
    // stays.
    ranged.beginTime = QStringLiteral(" 2026-01-01 00:00:00 ");
    ranged.endTime = QStringLiteral("2026-12-31 23:59:59");
    QTest::newRow("entries: range")
        << joinedQuery(ranged.toQueryParameters())
        << "pageNum=1&pageSize=10&params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 23:59:59";
    // Copies the filled query and adds a begin without an end: each end of the range is sent on
    // its own, and the missing one leaves no empty key.
    Entries sorted = filled;
    sorted.beginTime = QStringLiteral("2026-01-01 00:00:00");
    sorted.orderByColumn = QStringLiteral(" costAmount ");
    sorted.isAsc = QStringLiteral("ascending");
    QTest::newRow("entries: every part in order")
        << joinedQuery(sorted.toQueryParameters())
        << "pageNum=2&pageSize=20&projectNameSnapshot=一号楼&entryType=project_payment&costType=12&"
           "paymentMethod=credit&payeeName=张三&approveStatus=approving&params[beginTime]=2026-01-01 "
           "00:00:00&"
           "orderByColumn=costAmount&isAsc=ascending";
    Entries columnOnly;
    // The entry query sends a column even without a direction. The type query further down treats
    // the two as a pair.
    columnOnly.orderByColumn = QStringLiteral("costAmount");
    QTest::newRow("entries: column without direction")
        << joinedQuery(columnOnly.toQueryParameters()) << "pageNum=1&pageSize=10&orderByColumn=costAmount";

    QTest::newRow("types: empty") << joinedQuery(Types().toQueryParameters()) << "pageNum=1&pageSize=10";
    Types typed;
    typed.pageNum = 3;
    typed.pageSize = 50;
    // The type query sends the name as typed, blanks included, where the entry query trims its
    // project and payee names.
    typed.typeName = QStringLiteral(" 材料 ");
    typed.entryType = QStringLiteral("project_payment");
    typed.status = QStringLiteral("0");
    QTest::newRow("types: filled, as typed")
        << joinedQuery(typed.toQueryParameters())
        << "pageNum=3&pageSize=50&typeName= 材料 &entryType=project_payment&status=0";
    // With both column and direction set, the two sort keys follow the filters at the end.
    Types typeSorted = typed;
    typeSorted.orderByColumn = QStringLiteral("sortOrder");
    typeSorted.isAsc = QStringLiteral("descending");
    QTest::newRow("types: sorted")
        << joinedQuery(typeSorted.toQueryParameters())
        << "pageNum=3&pageSize=50&typeName= 材料 &entryType=project_payment&status=0&orderByColumn=sortOrder&"
           "isAsc=descending";
    Types typeColumnOnly;
    // Half a sort setting is no sorting for types: a column alone is dropped, and so is a
    // direction alone in the next row.
    typeColumnOnly.orderByColumn = QStringLiteral("typeName");
    QTest::newRow("types: column without direction")
        << joinedQuery(typeColumnOnly.toQueryParameters()) << "pageNum=1&pageSize=10";
    Types typeDirectionOnly;
    typeDirectionOnly.isAsc = QStringLiteral("ascending");
    QTest::newRow("types: direction without column")
        << joinedQuery(typeDirectionOnly.toQueryParameters()) << "pageNum=1&pageSize=10";
}

void TestDesktopProjectCostEntryListApi::sentParameters()
{
    // Both strings were built in the data slot, so this comparison shows the whole parameter line
    // when a row differs.
    QFETCH(QString, sent);
    QTEST(sent, "wire");
}
#include "test_desktop_project_cost_entry_list_api.moc"
