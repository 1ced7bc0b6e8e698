/*
 * Checks the list of labour reports without a service: a FakeListRequests hands out queued replies
 * and logs the requests made. The tests stack on it as much as they need, the api alone, a
 * repository over the api, or a controller or an exporter over the repository. A page thus travels
 * from queued JSON through the api's format checks into rows, and from there into table cells or a
 * workbook, while filters and sort travel the other way into the logged query. Replies have to be
 * queued before the call that takes them and in the order of the calls.
 */
#include "core/errors.h"
#include "core/export/desktop_list_export.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"
#include "features/labor/desktop_labor_accounting_list_columns.h"
#include "features/labor/desktop_labor_accounting_list_controller.h"
#include "features/labor/desktop_labor_accounting_list_export.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"

#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/fake_list_requests.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Shows names and values in their order and before any URL encoding, so a test can write
// params[beginTime] with its brackets and a date with the blank before its time.
QStringList laborQueryKeys(const QueryParameters &parameters)
{
    QStringList keys;
    for (const auto &[key, value] : parameters) {
        keys.append(key + QLatin1Char('=') + value);
    }
    return keys;
}

// A row under the service's own field names. The amount is text and the date carries a time, so a
// test can see whether a layer passes them on or shortens them.
Json laborListRow(const std::string &id, const std::string &scene = "team_report",
                  const std::string &status = "approving")
{
    return {{"reportId", id},
            {"projectNameSnapshot", "华东展厅"},
            {"clientNameSnapshot", "上海浦江置业有限公司"},
            {"clientPrincipalSnapshot", "黄志明"},
            {"projectManagerNameSnapshot", "刘志军"},
            {"reportDate", "2026-12-02 00:00:00"},
            {"sceneType", scene},
            {"totalSalaryAmount", "1560.00"},
            {"approveStatus", status}};
}

// total is given apart from the rows, so a page can announce more than it holds.
// exportWritesTheSheet announces 3 on a page of 2 to make the export ask for another.
Json laborListPage(const QList<Json> &rows, qint64 total)
{
    Json list = Json::array();
    for (const Json &row : rows) {
        list.push_back(row);
    }
    return {{"code", 200}, {"msg", "查询成功"}, {"rows", std::move(list)}, {"total", total}};
}

// The repository and the test share one fake, so the test finds the repository's requests in the
// object it queued the replies in.
std::shared_ptr<DesktopLaborAccountingListRepository>
laborFakeRepository(const std::shared_ptr<FakeListRequests> &fake)
{
    return std::make_shared<DesktopLaborAccountingListRepository>(
        DesktopLaborAccountingListApi(fakeListOperations(fake)));
}

// The delete is sent, then a check after it fails, as an av adapter's does when a right went meanwhile.
QCoro::Task<ApiResponse> laborDeleteThenCheck(ApiOperations::Delete sent, QString path, bool failsAfter)
{
    ApiResponse response = co_await sent(std::move(path));
    // With failsAfter false the answer goes through unchanged, and a failure can then come from
    // the code in its body.
    if (failsAfter) {
        throw StateError(QStringLiteral("当前无此操作权限"));
    }
    co_return response;
}

// A fixed clock. The default period is a calendar year, so with the real time the 2026 bounds the
// tests expect would hold during that year alone.
QDateTime laborListNow()
{
    return QDateTime(QDate(2026, 12, 14), QTime(9, 0));
}

} // namespace

// What the labour accounting list's data layer adds to the shared list mechanisms: its query, rows,
// routes and texts, its sort rule, a failed delete that reads the page again, and its workbook.
class TestLaborAccountingList final : public QObject
{
    Q_OBJECT

private slots:
    void queryParametersInOrder();
    void currentYearSortsByTheLatestDay();
    void rowsAsSent();
    void listFailures_data();
    void listFailures();
    void detailIsTheRequestedReport_data();
    void detailIsTheRequestedReport();
    void removeManySendsDistinctEncodedIds();
    void blankDeleteTextFallsBack();
    void removeRefusesBadIds_data();
    void removeRefusesBadIds();
    void sortCyclesThroughUnsorted_data();
    void sortCyclesThroughUnsorted();
    void sortRefusesOtherColumns();
    void failedDeleteAfterSendingReadsThePageAgain_data();
    void failedDeleteAfterSendingReadsThePageAgain();
    void columnTable();
    void cellsAndTones_data();
    void cellsAndTones();
    void filterChoices();
    void detailLinesAndProject();
    void exportCells_data();
    void exportCells();
    void exportWritesTheSheet();
};

void TestLaborAccountingList::queryParametersInOrder()
{
    DesktopLaborAccountingListQuery query;
    query.pageNum = 2;
    query.pageSize = 20;
    // The blanks are dropped when the parameters are made: projectId=1001 is expected below.
    query.projectId = QStringLiteral(" 1001 ");
    query.sceneType = QStringLiteral("team_report");
    query.approveStatus = QStringLiteral("approving");
    query.beginTime = QStringLiteral("2026-01-01 00:00:00");
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    query.orderByColumn = QStringLiteral("totalSalaryAmount");
    query.isAsc = QStringLiteral("ascending");
    QCOMPARE(laborQueryKeys(query.toQueryParameters()),
             (QStringList{"pageNum=2", "pageSize=20", "projectId=1001", "sceneType=team_report",
                          "approveStatus=approving", "params[beginTime]=2026-01-01 00:00:00",
                          "params[endTime]=2026-12-31 23:59:59", "orderByColumn=totalSalaryAmount",
                          "isAsc=ascending"}));
    // Blanks are left out, and another page keeps the filters and the sort.
    DesktopLaborAccountingListQuery blank = query.copyWith(3, QString(), QString());
    // The empty texts given to copyWith have cleared the sort, while copyWith(5) further down
    // keeps it. An argument that is empty and one that is left out therefore mean different
    // things.
    blank.sceneType = QStringLiteral("  ");
    // The two bounds are independent: the end of the period is still sent when its beginning is
    // missing.
    blank.beginTime.reset();
    QCOMPARE(laborQueryKeys(blank.toQueryParameters()),
             (QStringList{"pageNum=3", "pageSize=20", "projectId=1001", "approveStatus=approving",
                          "params[endTime]=2026-12-31 23:59:59"}));
    QCOMPARE(query.copyWith(5).orderByColumn, QStringLiteral("totalSalaryAmount"));
    // Period, sort and page belong to the same query but are not among the filter keys.
    QCOMPARE(DesktopLaborAccountingListQuery::filterKeys(),
             (QStringList{"projectId", "sceneType", "approveStatus"}));
}

void TestLaborAccountingList::currentYearSortsByTheLatestDay()
{
    // The clock stands at 14 December 2026, yet the period covers the whole year, from its first
    // second to its last, and does not stop at the current day.
    const auto query = DesktopLaborAccountingListQuery::currentYear(laborListNow());
    QCOMPARE(
        laborQueryKeys(query.toQueryParameters()),
        (QStringList{"pageNum=1", "pageSize=10", "params[beginTime]=2026-01-01 00:00:00",
                     "params[endTime]=2026-12-31 23:59:59", "orderByColumn=reportDate", "isAsc=descending"}));
    // Works without a repository, because the first query is made from the clock alone and
    // building the controller loads nothing.
    const DesktopLaborAccountingListController controller(nullptr, &laborListNow);
    QCOMPARE(controller.query(), query);
}

void TestLaborAccountingList::rowsAsSent()
{
    // Covers four ways in which a field can arrive: as text with blanks round it, as null, as a
    // number, and, with sceneType, not at all.
    const Json row = {{"reportId", " 77 "},
                      {"projectNameSnapshot", nullptr},
                      {"totalSalaryAmount", 1200.5},
                      {"reportDate", "2026-12-02 00:00:00"}};
    const auto read = DesktopLaborAccountingListRow::fromJson(row);
    QCOMPARE(read.reportId, QStringLiteral("77"));
    QCOMPARE(read.projectNameSnapshot, QString());
    // A number is written out as it came, not padded to 1200.50. Null and missing fields both read
    // as an empty text.
    QCOMPARE(read.totalSalaryAmount, QStringLiteral("1200.5"));
    QCOMPARE(read.reportDate, QStringLiteral("2026-12-02 00:00:00"));
    QCOMPARE(read.sceneType, QString());
}

// failure is the text that failureOf gives, "none" for a success. code is the body's code as the
// error carries it, or -1 when the body has none; a reply with a good code and a bad format
// therefore still reports 200.
void TestLaborAccountingList::listFailures_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    QTest::newRow("no code") << R"({"rows":[],"total":0})"
                             << "api: 获取用工核算列表失败" << -1;
    // The service's text comes first when it has one, with the blanks round it removed; the
    // standard text of the row above is the fallback.
    QTest::newRow("server message") << R"({"code":500,"msg":" 无权查看 "})"
                                    << "api: 无权查看" << 500;
    // Numbers sent as text are accepted: code "200" and total "12" make a good page.
    QTest::newRow("total as text") << R"({"code":"200","rows":[{"reportId":1}],"total":"12"})"
                                   << "none" << 200;
    QTest::newRow("negative total") << R"({"code":200,"rows":[],"total":-1})"
                                    << "api: 用工核算列表响应格式异常" << 200;
    QTest::newRow("total not numeric") << R"({"code":200,"rows":[],"total":"x"})"
                                       << "api: 用工核算列表响应格式异常" << 200;
    // Code 0 passes the check of the code as 200 does, since the complaint is about the format of
    // the rows and not about a refused request.
    QTest::newRow("rows not a list") << R"({"code":0,"rows":{},"total":1})"
                                     << "api: 用工核算列表响应格式异常" << 0;
    // One bad row fails the page as a whole, including the good row before it. The same goes for
    // the next case, where the third row has a blank id.
    QTest::newRow("row not an object") << R"({"code":200,"rows":[{"reportId":1},5],"total":2})"
                                       << "api: 用工核算列表行格式异常" << 200;
    QTest::newRow("third row without id")
        << R"({"code":200,"rows":[{"reportId":1},{"reportId":2},{"reportId":" "}],"total":3})"
        << "api: 用工核算列表行缺少 reportId" << 200;
}

void TestLaborAccountingList::listFailures()
{
    QFETCH(QString, body);
    QFETCH(QString, failure);
    QFETCH(int, code);
    auto fake = FakeListRequests::create();
    // Queued for whatever path is asked, so the path that was really used is checked separately
    // below.
    fake->queuedGets[FakeListRequests::anyPath] = {Json::parse(body.toStdString())};
    const DesktopLaborAccountingListApi api(fakeListOperations(fake));
    const auto outcome = awaitOutcome(api.list(DesktopLaborAccountingListQuery{}));
    QCOMPARE(failureOf(outcome.error), failure);
    QCOMPARE(fake->gets.front().path, QStringLiteral("/erp/production/report/list"));
    // The row that succeeds does not look at its code column; it compares the total, which was
    // sent as the text "12".
    if (outcome.error) {
        QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(code));
    } else {
        QCOMPARE(outcome.value->total, qint64(12));
    }
}

void TestLaborAccountingList::detailIsTheRequestedReport_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    // %1 is the id in the reply, so one template serves for the report that was asked for and for
    // another one. The second entry of items is a bare number on purpose.
    const QString report =
        R"({"code":200,"data":{"reportId":%1,"projectId":1001,"items":[{"userName":"刘强","workType":"welder"},3]}})";
    // The blanks round the id do not get into the path, and the text 42 matches the number 42 in
    // the reply.
    QTest::newRow("its own") << " 42 " << report.arg("42") << "none";
    QTest::newRow("another") << "42" << report.arg("43") << "api: 用工核算详情与当前记录不一致";
    QTest::newRow("no data") << "42"
                             << R"({"code":200,"data":[]})"
                             << "api: 用工核算详情响应格式异常";
    QTest::newRow("refused") << "42"
                             << R"({"code":500})"
                             << "api: 获取用工核算详情失败";
    // An empty body stands for no reply queued and no request expected: the id is refused before
    // anything is sent.
    QTest::newRow("blank id, nothing sent") << "  "
                                            << ""
                                            << "argument: 用工核算身份不能为空";
}

void TestLaborAccountingList::detailIsTheRequestedReport()
{
    QFETCH(QString, id);
    QFETCH(QString, body);
    QFETCH(QString, failure);
    auto fake = FakeListRequests::create();
    if (!body.isEmpty()) {
        fake->queuedGets[FakeListRequests::anyPath] = {Json::parse(body.toStdString())};
    }
    const DesktopLaborAccountingListApi api(fakeListOperations(fake));
    const auto outcome = awaitOutcome(api.detail(id));
    QCOMPARE(failureOf(outcome.error), failure);
    QCOMPARE(fake->gets.size(), body.isEmpty() ? 0 : 1);
    if (outcome.value) {
        QCOMPARE(fake->gets.front().path, QStringLiteral("/erp/production/report/42"));
        QCOMPARE(outcome.value->projectId, QStringLiteral("1001"));
        // The bare number among the items is left out and the detail still succeeds, whereas a
        // list page with such an entry among its rows fails.
        QCOMPARE(outcome.value->items.size(), 1);
        QCOMPARE(outcome.value->items.front().workType, QStringLiteral("welder"));
    }
}

void TestLaborAccountingList::removeManySendsDistinctEncodedIds()
{
    auto fake = FakeListRequests::create();
    // One reply for each of the two calls below: a success, then a refusal with an empty text,
    // which has to bring out the standard message.
    fake->queuedDeletes = {Json{{"code", 200}}, Json{{"code", 500}, {"msg", ""}}};
    const DesktopLaborAccountingListApi api(fakeListOperations(fake));
    QVERIFY(awaitOutcome(api.removeMany({QStringLiteral(" a "), QStringLiteral("a"), QStringLiteral("b/c")}))
                .done);
    // The ids are trimmed before duplicates are dropped, so " a " and "a" become one. A slash
    // inside an id is encoded, which keeps it from starting a new path segment, while the comma
    // between ids stays bare as their separator.
    QCOMPARE(fake->deletes.front().path, QStringLiteral("/erp/production/report/a,b%2Fc"));
    const auto refused = awaitOutcome(api.removeMany({QStringLiteral("9")}));
    QCOMPARE(failureOf(refused.error), QStringLiteral("api: 删除用工核算失败"));
    QCOMPARE(bodyCodeOf(refused.error), std::optional<int>(500));
}

void TestLaborAccountingList::blankDeleteTextFallsBack()
{
    auto fake = FakeListRequests::create();
    // A text of blanks counts as none, like the empty one in the test above. Here the call is
    // remove(), which takes a single id.
    fake->queuedDeletes = {Json{{"code", 500}, {"msg", "  "}}};
    const DesktopLaborAccountingListApi api(fakeListOperations(fake));
    const auto refused = awaitOutcome(api.remove(QStringLiteral("9")));
    QCOMPARE(failureOf(refused.error), QStringLiteral("api: 删除用工核算失败"));
    QCOMPARE(bodyCodeOf(refused.error), std::optional<int>(500));
}

// One bad id refuses the whole call, even next to a good one, and so does an empty list. A comma
// cannot be part of an id because it separates the ids in the path: "1,2" would read as two
// reports.
void TestLaborAccountingList::removeRefusesBadIds_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("blank") << QStringList{"1", " "};
    QTest::newRow("comma") << QStringList{"1,2"};
    // "." and ".." would address another route once the path is read.
    QTest::newRow("dot segment") << QStringList{"1", " .. "};
    QTest::newRow("dot") << QStringList{"."};
}

void TestLaborAccountingList::removeRefusesBadIds()
{
    QFETCH(QStringList, ids);
    auto fake = FakeListRequests::create();
    const DesktopLaborAccountingListApi api(fakeListOperations(fake));
    QCOMPARE(failureOf(awaitOutcome(api.removeMany(ids)).error),
             QStringLiteral("argument: 用工核算身份无效"));
    // Refused before sending, so the good id "1" in two of the lists is not deleted either.
    QVERIFY(fake->deletes.isEmpty());
}

void TestLaborAccountingList::sortCyclesThroughUnsorted_data()
{
    QTest::addColumn<QString>("column");
    // The rows come from the controller's own list, so a column added there is tested without a
    // new row here. The count of 8 in the test has to be changed with it.
    for (const QString &column : DesktopLaborAccountingListController::sortableColumns()) {
        QTest::newRow(qPrintable(column)) << column;
    }
}

void TestLaborAccountingList::sortCyclesThroughUnsorted()
{
    QFETCH(QString, column);
    QCOMPARE(DesktopLaborAccountingListController::sortableColumns().size(), 8);
    auto fake = FakeListRequests::create();
    // A click on a column reads the page again and takes a reply, so the three clicks below need
    // three of the five queued here.
    fake->queuedGets[FakeListRequests::anyPath] = QList<Json>(5, laborListPage({}, 0));
    DesktopLaborAccountingListController controller(laborFakeRepository(fake), &laborListNow);
    // The default sort is the latest day first: a click on its column runs on from descending.
    const QStringList steps =
        column == QLatin1String("reportDate")
            ? QStringList{QString(), QStringLiteral("ascending"), QStringLiteral("descending")}
            : QStringList{QStringLiteral("ascending"), QStringLiteral("descending"), QString()};
    // The cycle runs ascending, descending, unsorted. Another column starts at ascending, although
    // the list is sorted by reportDate at that moment, while reportDate itself enters the cycle at
    // its current descending step.
    for (const QString &direction : steps) {
        QVERIFY(awaitOutcome(controller.toggleSort(column)).done);
        QCOMPARE(controller.query().isAsc, direction);
        QCOMPARE(controller.query().orderByColumn, direction.isEmpty() ? QString() : column);
        QCOMPARE(controller.query().pageNum, 1);
        const QStringList sent = laborQueryKeys(fake->gets.last().query);
        QCOMPARE(sent.contains(QStringLiteral("orderByColumn=") + column), !direction.isEmpty());
        // contains() looks for a whole entry. In the unsorted step the direction is empty and the
        // entry looked for is "isAsc=", so the parameter must not be sent even with an empty
        // value.
        QCOMPARE(sent.contains(QStringLiteral("isAsc=") + direction), !direction.isEmpty());
    }
}

void TestLaborAccountingList::sortRefusesOtherColumns()
{
    auto fake = FakeListRequests::create();
    DesktopLaborAccountingListController controller(laborFakeRepository(fake), &laborListNow);
    // An empty name is refused like an unknown one, so it is no way to clear the sort.
    for (const QString &column : {QStringLiteral("billNo"), QString()}) {
        const auto outcome = awaitOutcome(controller.toggleSort(column));
        QCOMPARE(failureOf(outcome.error), QStringLiteral("argument: 不支持的用工核算排序字段"));
    }
    // The refusal comes before any request and leaves the default sort in place.
    QVERIFY(fake->gets.isEmpty());
    QCOMPARE(controller.query().orderByColumn, QStringLiteral("reportDate"));
}

// reads counts the page requests including the first load: 2 means that the page was read again
// after the delete, 1 that it was left as it was.
void TestLaborAccountingList::failedDeleteAfterSendingReadsThePageAgain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("reads");
    // A right or scope that went while the delete ran: the rows may be gone.
    QTest::newRow("state error after the request") << "state" << 2;
    // The service refused: nothing was deleted.
    QTest::newRow("service refusal") << "api" << 1;
}

void TestLaborAccountingList::failedDeleteAfterSendingReadsThePageAgain()
{
    QFETCH(QString, kind);
    QFETCH(int, reads);
    auto fake = FakeListRequests::create();
    // The second page shows the list after the delete, without row 1. In the row with the
    // service's refusal nobody asks for it and it stays in the queue.
    fake->queuedGets[FakeListRequests::anyPath] = {laborListPage({laborListRow("1"), laborListRow("2")}, 2),
                                                   laborListPage({laborListRow("2")}, 1)};
    ApiOperations operations = fakeListOperations(fake);
    // Copied before del is replaced, so the wrapper calls the fake's own delete and that call is
    // logged in fake->deletes.
    const ApiOperations::Delete sent = operations.del;
    const bool failsAfter = kind == QLatin1String("state");
    operations.del = [sent, failsAfter](QString path) {
        return laborDeleteThenCheck(sent, std::move(path), failsAfter);
    };
    // In the state row the service agrees and the error comes from the check behind it. In the
    // other row the failure comes from the code 500 in the body.
    fake->queuedDeletes = {kind == QLatin1String("state") ? Json{{"code", 200}}
                                                          : Json{{"code", 500}, {"msg", "已审批"}}};
    DesktopLaborAccountingListController controller(
        std::make_shared<DesktopLaborAccountingListRepository>(DesktopLaborAccountingListApi(operations)),
        &laborListNow);
    QVERIFY(awaitOutcome(controller.load()).done);
    const auto removal = awaitOutcome(controller.removeMany({QStringLiteral("1")}));
    // The error reaches the caller in both rows, so reading the page again does not hide it. The
    // mark for a running delete is cleared afterwards as well.
    QVERIFY(removal.error);
    QCOMPARE(fake->deletes.size(), 1);
    QCOMPARE(fake->gets.size(), reads);
    QVERIFY(!controller.isDeleting());
}

void TestLaborAccountingList::columnTable()
{
    namespace Columns = DesktopLaborAccountingListColumns;
    // Each column becomes one text, key:title:width, followed by :accent if it is emphasized and
    // by :tag if it builds its own cell. The table can then be compared in one step, its order
    // included.
    QStringList table;
    QStringList sortKeys;
    for (const DesktopListColumnSpec &column : Columns::columnTable({}).specs()) {
        table.append(QStringLiteral("%1:%2:%3%4%5")
                         .arg(column.key, column.title, QString::number(column.width),
                              column.emphasized ? QStringLiteral(":accent") : QString(),
                              column.cellBuilder ? QStringLiteral(":tag") : QString()));
        QVERIFY(column.sortable);
        QCOMPARE(column.flex, 1);
        sortKeys.append(column.sortName);
    }
    QCOMPARE(table, (QStringList{"projectName:项目名称:220:accent", "clientName:客户名称:160",
                                 "clientPrincipal:客户负责人:140", "projectManagerName:项目经理:140",
                                 "reportDate:用工日期:130", "sceneType:用工场景:130:tag",
                                 "totalSalaryAmount:合计金额:130", "approveStatus:审批状态:130:tag"}));
    // Every data column sorts, by exactly the controller's keys.
    QCOMPARE(sortKeys, DesktopLaborAccountingListController::sortableColumns());
    // The widths listed above add up to 1180, so the minimum is wider than the columns need by
    // themselves.
    QCOMPARE(Columns::minimumTableWidth, qreal(1500));
    QCOMPARE(Columns::emptyText, QStringLiteral("暂无用工核算记录"));
}

void TestLaborAccountingList::cellsAndTones_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("sceneCell");
    // Both tones are passed as int, and the test converts the enum in the same way before it
    // compares.
    QTest::addColumn<int>("sceneTone");
    QTest::addColumn<QString>("statusCell");
    QTest::addColumn<int>("statusTone");
    QTest::newRow("factory production, approved")
        << "factory_production"
        << "approved"
        << "工厂生产" << int(DesktopTagTone::Primary) << "已通过" << int(DesktopTagTone::Success);
    QTest::newRow("site install, in approval")
        << "site_install"
        << "approving"
        << "现场安装" << int(DesktopTagTone::Success) << "审批中" << int(DesktopTagTone::Warning);
    QTest::newRow("worker clock, rejected")
        << "worker_clock"
        << "rejected"
        << "工人端打卡" << int(DesktopTagTone::Success) << "已驳回" << int(DesktopTagTone::Danger);
    // A scene without an option shows its code and gets the neutral Info tone. The status "back"
    // does have a label and gets Info too, so that tone alone does not mark an unknown code.
    QTest::newRow("unknown codes") << "night_shift"
                                   << "back"
                                   << "night_shift" << int(DesktopTagTone::Info) << "已退回"
                                   << int(DesktopTagTone::Info);
}

void TestLaborAccountingList::cellsAndTones()
{
    namespace Columns = DesktopLaborAccountingListColumns;
    QFETCH(QString, scene);
    QFETCH(QString, status);
    // Read from JSON and then changed in two fields, so the other cells keep known values, such as
    // the date checked below.
    DesktopLaborAccountingListRow row = DesktopLaborAccountingListRow::fromJson(laborListRow("1"));
    row.sceneType = scene;
    row.approveStatus = status;
    const QList<DesktopLaborOption> scenes{{QStringLiteral("factory_production"), QStringLiteral("工厂生产")},
                                           {QStringLiteral("site_install"), QStringLiteral("现场安装")},
                                           {QStringLiteral("worker_clock"), QStringLiteral("工人端打卡")}};
    const QStringList cells = Columns::columnTable(scenes).cellsOf(row);
    QCOMPARE(cells.size(), Columns::columnTable(scenes).keys().size());
    // The table shows the day and cuts the time off. A text shorter than a full day, such as
    // "2026-1" at the end of this test, is returned whole.
    QCOMPARE(cells.at(4), QStringLiteral("2026-12-02"));
    QTEST(cells.at(5), "sceneCell");
    // The tone is worked out from the text in the cell, not from the code. A label changed in the
    // options can therefore change the colour of its tag.
    QTEST(int(Columns::sceneTone(cells.at(5))), "sceneTone");
    QTEST(cells.at(7), "statusCell");
    QTEST(int(desktopApproveStatusLabelTone(cells.at(7))), "statusTone");
    QCOMPARE(Columns::reportDay(QStringLiteral("2026-1")), QStringLiteral("2026-1"));
}

void TestLaborAccountingList::filterChoices()
{
    namespace Columns = DesktopLaborAccountingListColumns;
    DesktopLaborProject east;
    east.projectId = QStringLiteral("1001");
    east.projectName = QStringLiteral("华东展厅");
    const QList<DesktopLaborProject> projects{east};
    // Writes the choices as code:label and keeps their order, which is part of what is checked
    // below.
    const auto text = [](const QList<Columns::Choice> &choices) {
        QStringList texts;
        for (const Columns::Choice &choice : choices) {
            texts.append(choice.first + QLatin1Char(':') + choice.second);
        }
        return texts;
    };
    // A project no longer offered still shows first under its kept name; an offered one is not repeated.
    QCOMPARE(text(Columns::projectChoices(projects, QStringLiteral("1009"), QStringLiteral("旧展厅"))),
             (QStringList{"1009:旧展厅", "1001:华东展厅"}));
    QCOMPARE(text(Columns::projectChoices(projects, QStringLiteral("1001"), QStringLiteral("华东展厅"))),
             QStringList{"1001:华东展厅"});
    // Without a chosen id nothing is put in front of the offered projects.
    QCOMPARE(text(Columns::projectChoices(projects, QString(), QString())), QStringList{"1001:华东展厅"});
    const QList<DesktopLaborOption> scenes{{QStringLiteral("worker_clock"), QStringLiteral("工人打卡")},
                                           {QStringLiteral("team_report"), QStringLiteral("班组报工")}};
    // A stored code comes first, under its option's label when there is one.
    QCOMPARE(text(Columns::sceneChoices(scenes, QStringLiteral("night_shift"))),
             (QStringList{"night_shift:night_shift", "worker_clock:工人打卡", "team_report:班组报工"}));
    // The chosen scene is moved to the front and not copied there, so the list still has two
    // entries.
    QCOMPARE(text(Columns::sceneChoices(scenes, QStringLiteral("team_report"))),
             (QStringList{"team_report:班组报工", "worker_clock:工人打卡"}));
    // The stored code pending takes the place under 审批中, and no approving is listed beside it, so
    // the label appears once. Unlike a chosen scene it is not moved to the front.
    QCOMPARE(text(Columns::approveStatusChoices(QStringLiteral("pending"))),
             (QStringList{"not_submitted:未提交", "pending:审批中", "approved:已通过", "rejected:已驳回"}));
}

void TestLaborAccountingList::detailLinesAndProject()
{
    namespace Columns = DesktopLaborAccountingListColumns;
    QStringList titles;
    // Without options the columns still have their titles and widths; the options are needed for
    // the labels in the cells.
    for (const auto &column : Columns::detailItemColumns().columns()) {
        titles.append(column.title + QLatin1Char(':') + QString::number(column.width));
    }
    QCOMPARE(titles, (QStringList{"人员名称:180", "工种:120", "用工类型:120", "技能等级:120", "班数:120",
                                  "加班时长:120", "加班班数:120", "单价:120", "小计:140", "备注:160"}));
    // The figures fit together, (1.00 + 0.50) x 480.00 = 720.00, and the cells below have to show
    // them exactly as they are written here. The skill level is a code that the options do not
    // have.
    const ProductionReportItem item = ProductionReportItem::fromJson(Json{{"userName", "刘强"},
                                                                          {"workType", "welder"},
                                                                          {"employmentType", "daily"},
                                                                          {"skillLevel", "guru"},
                                                                          {"normalShiftCount", "1.00"},
                                                                          {"overtimeHours", "3.00"},
                                                                          {"overtimeShiftCount", "0.50"},
                                                                          {"normalUnitPrice", "480.00"},
                                                                          {"salaryAmount", "720.00"},
                                                                          {"remark", "含夜班"}});
    const QList<DesktopLaborOption> workTypes{{QStringLiteral("welder"), QStringLiteral("焊工")}};
    const QList<DesktopLaborOption> employment{{QStringLiteral("daily"), QStringLiteral("点工")}};
    const QList<DesktopLaborOption> skills{{QStringLiteral("senior"), QStringLiteral("高级")}};
    // A code no option has shows as itself.
    QCOMPARE(
        Columns::detailItemColumns(workTypes, employment, skills).cellsOf(item),
        (QStringList{"刘强", "焊工", "点工", "guru", "1.00", "3.00", "0.50", "480.00", "720.00", "含夜班"}));
    DesktopLaborProject east;
    east.projectId = QStringLiteral("1001");
    east.establishDate = QStringLiteral("2026-01-05 09:00:00");
    // Looks the project up by id among those offered. An id that is not among them gives an empty
    // result, so a caller has to test it before reading a date from it.
    QCOMPARE(Columns::reportProject({east}, QStringLiteral("1001"))->establishDate, east.establishDate);
    QVERIFY(!Columns::reportProject({east}, QStringLiteral("1002")));
}

void TestLaborAccountingList::exportCells_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("sceneCell");
    QTest::addColumn<QString>("statusCell");
    // The blanks round the code must not keep it from finding its option.
    QTest::newRow("labels") << " team_report "
                            << "approving"
                            << "班组报工"
                            << "审批中";
    QTest::newRow("unknown codes") << "night_shift"
                                   << "archived"
                                   << "night_shift"
                                   << "archived";
    // An empty code is written as "-", so the sheet has no blank cell there; an unknown one, as in
    // the row above, is written as it is.
    QTest::newRow("empty") << ""
                           << ""
                           << "-"
                           << "-";
}

void TestLaborAccountingList::exportCells()
{
    QFETCH(QString, scene);
    QFETCH(QString, status);
    DesktopLaborAccountingListRow row = DesktopLaborAccountingListRow::fromJson(laborListRow("1"));
    row.sceneType = scene;
    row.approveStatus = status;
    // Making cells asks the service for nothing, so the fake behind this repository has no replies
    // queued.
    const DesktopLaborAccountingListExport exporter(
        {{QStringLiteral("team_report"), QStringLiteral("班组报工")}},
        laborFakeRepository(FakeListRequests::create()));
    const QStringList cells = exporter.cellsOf(row);
    // Cells and headers are matched by position, so both must have the same length.
    QCOMPARE(cells.size(), DesktopLaborAccountingListExport::headers().size());
    QTEST(cells.at(5), "sceneCell");
    QTEST(cells.at(7), "statusCell");
    // The sheet keeps the time of day, where the table's cell for the same field shows the day
    // alone.
    QCOMPARE(cells.at(4), QStringLiteral("2026-12-02 00:00:00"));
    QCOMPARE(cells.at(6), QStringLiteral("1560.00"));
}

void TestLaborAccountingList::exportWritesTheSheet()
{
    auto fake = FakeListRequests::create();
    // Three rows over two pages. The first page holds two and announces 3, so a second read is
    // due; with its one row the total is reached, and no third request is made.
    fake->queuedGets[FakeListRequests::anyPath] = {
        laborListPage({laborListRow("1", "worker_clock", "approved"), laborListRow("2")}, 3),
        laborListPage({laborListRow("3", "", "rejected")}, 3)};
    const DesktopLaborAccountingListExport exporter(
        {{QStringLiteral("worker_clock"), QStringLiteral("工人打卡")}}, laborFakeRepository(fake));
    DesktopLaborAccountingListQuery query = DesktopLaborAccountingListQuery::currentYear(laborListNow());
    // At 2 rows a page, page 4 would begin at row 7, beyond the three there are. An export that
    // began at the list's open page would miss them.
    query.pageNum = 4;
    query.pageSize = 2;
    QList<qint64> progress;
    // Notes the first number of each report, the running sum of rows read: 2 after the first page
    // and 3 after the second, not the size of the page.
    DesktopListExport::Progress onProgress = [&progress](qint64 read, qint64) { progress.append(read); };
    const auto bytes = awaitOutcome(exporter.build(query, {}, onProgress));
    // Asks two things: whether the task gave a value, and whether that value holds a workbook. The
    // double dereference further down takes the bytes out of both.
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureOf(bytes.error)));
    QCOMPARE(progress, (QList<qint64>{2, 3}));
    QCOMPARE(fake->gets.size(), 2);
    // Every page from the first, the applied filters and sort kept.
    QVERIFY(laborQueryKeys(fake->gets.at(0).query).startsWith(QStringLiteral("pageNum=1")));
    QVERIFY(laborQueryKeys(fake->gets.at(1).query).contains(QStringLiteral("orderByColumn=reportDate")));
    // Removed together with its files when the slot ends, so it has to be alive while the workbook
    // is read back.
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    // No lines means that the reader is missing on this machine, so the comparison is skipped
    // instead of failed. The checks of progress and requests above have been made by then.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // The first line is the sheet's name and the second its headers, then comes one line for each
    // row. The second row's scene has no option in this exporter and appears as its code, and the
    // third row's empty scene appears as "-".
    QCOMPARE(lines,
             (QStringList{
                 "用工核算",
                 "项目名称|客户名称|客户负责人|项目经理|用工日期|用工场景|合计金额|审批状态",
                 "华东展厅|上海浦江置业有限公司|黄志明|刘志军|2026-12-02 00:00:00|工人打卡|1560.00|已通过",
                 "华东展厅|上海浦江置业有限公司|黄志明|刘志军|2026-12-02 00:00:00|team_report|1560.00|审批中",
                 "华东展厅|上海浦江置业有限公司|黄志明|刘志军|2026-12-02 00:00:00|-|1560.00|已驳回",
             }));
}

APP_TEST_MAIN(TestLaborAccountingList)
#include "test_labor_accounting_list.moc"
