/*
 * Checks the settlement list below its page, from the request that leaves to the rows, deletes and
 * workbook that come back. The repository tests call a SettlementListWorld's repository directly
 * and compare the request text or the parsed rows. The controller tests go through load,
 * toggleSort and remove, where the list has to be loaded first. Replies that break the format are
 * prepared on the local service, and clearing them brings the stored records back. The column
 * policy is worked out from capability codes alone, and its three flags then decide which columns
 * the export writes.
 */
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/tenant/capability_context.h"
#include "features/settlements/desktop_project_settlement_column_policy.h"
#include "features/settlements/desktop_project_settlement_list_export.h"
#include "settlement_list_world.h"

#include "support/failure_text.h"
#include "support/service_queries.h"
#include "support/test_main.h"
#include "support/workbook_read_back.h"

#include <QtTest/QtTest>

#include <QtCore/QTemporaryDir>

namespace {

using Query = DesktopProjectSettlementListQuery;

// The latest list request as one text, with its pairs in the order sent. Comparing this text
// checks the order and the trimming of parameters along with their values.
QString lastQuery(const SettlementWorld &service)
{
    return lastQueryPairs(service.fixture.service, "/erp/project/settlement/list").join(QLatin1Char('&'));
}

// Keeps the rows' order, so comparing the ids also checks the sorting.
QStringList idsOf(const QList<DesktopProjectSettlementListRow> &rows)
{
    QStringList ids;
    for (const DesktopProjectSettlementListRow &row : rows) {
        ids.append(row.settlementId);
    }
    return ids;
}

} // namespace

// The settlement list's data: its query and rows over the local routes, the controller's sort and
// deletes, the column policy and the export.
class TestDesktopProjectSettlementList final : public QObject
{
    Q_OBJECT

private slots:
    void listSendsItsQueryInOrder();
    void rowsKeepTheServicesTexts();
    void malformedPagesFail_data();
    void malformedPagesFail();
    void detailOfAnotherSettlementFails();
    void deletesSendDistinctTrimmedIds();
    void sortCyclesThroughUnsorted();
    void heldSettlementsAreNotDeleted();
    void columnPolicy_data();
    void columnPolicy();
    void exportWritesThePolicysColumns_data();
    void exportWritesThePolicysColumns();
};

void TestDesktopProjectSettlementList::listSendsItsQueryInOrder()
{
    SettlementListWorld world;
    Query query;
    // The page number and the sort are left unset on purpose: the expected request shows them
    // filled in as page 1 and settlementDate descending.
    query.pageSize = 20;
    // The spaces around the name must be gone in the request, or the service would search for them
    // too.
    query.projectName = QStringLiteral(" 滨江 ");
    query.approveStatus = QStringLiteral("approved");
    query.beginTime = QStringLiteral("2026-01-01 00:00:00");
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    const Outcome<DesktopProjectSettlementListResult> page = awaitOutcome(world.repository->loadPage(query));
    QVERIFY(page.value);
    QCOMPARE(lastQuery(world.service),
             QStringLiteral("pageNum=1&pageSize=20&projectNameSnapshot=滨江&approveStatus=approved&"
                            "params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 23:59:59&"
                            "orderByColumn=settlementDate&isAsc=descending"));
    // The later settlement comes first, in line with the descending date in the request.
    QCOMPARE(idsOf(page.value->rows), (QStringList{"7407", "7403"}));
}

void TestDesktopProjectSettlementList::rowsKeepTheServicesTexts()
{
    SettlementListWorld world;
    Query query;
    // Ascending by receivable, so the first row is the one with the smallest amount, 4000.00.
    query.orderByColumn = QStringLiteral("finalReceivableAmount");
    query.isAsc = QStringLiteral("ascending");
    const Outcome<DesktopProjectSettlementListResult> page = awaitOutcome(world.repository->loadPage(query));
    QVERIFY(page.value);
    // This query has no date range, so the settlement of December 2025 counts as well. The
    // controller's first load covers the current year and finds 9.
    QCOMPARE(page.value->total, 10);
    const DesktopProjectSettlementListRow &first = page.value->rows.front();
    QCOMPARE(first.settlementId, QStringLiteral("7420"));
    QCOMPARE(first.projectName, QStringLiteral("滨江改造"));
    // The row keeps the time part of the date and the two decimals of the amounts exactly as text.
    // Shortening a date for display is left to the page.
    QCOMPARE(first.settlementDate, QStringLiteral("2025-12-20 00:00:00"));
    QCOMPARE(first.finalReceivableAmount, QStringLiteral("4000.00"));
    // 1000 + 500.50 + the project's 120 + 34.78 + 21.02 + 30 allocated.
    QCOMPARE(first.totalCostAmount, QStringLiteral("1706.30"));
    // 4000.00 less the total cost of 1706.30. The bonus of 88.00 is not part of this subtraction.
    QCOMPARE(first.profitAmount, QStringLiteral("2293.70"));
    QCOMPARE(first.bonusAmount, QStringLiteral("88.00"));
    QCOMPARE(first.approveStatus, QStringLiteral("approved"));
}

// Each row is a whole reply body. An empty failure text marks a reply that must be accepted in
// spite of its unusual form.
void TestDesktopProjectSettlementList::malformedPagesFail_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");

    // A total sent as text is still read as the number 12, while the rows below show that a
    // missing or negative one spoils the page.
    QTest::newRow("a total as text") << R"({"code":200,"rows":[],"total":"12"})"
                                     << "";
    QTest::newRow("no total") << R"({"code":200,"rows":[]})"
                              << "项目结算列表响应格式异常";
    QTest::newRow("a negative total") << R"({"code":200,"rows":[],"total":-1})"
                                      << "项目结算列表响应格式异常";
    // An id of one space counts as no id. One such row fails the whole page, so the list never
    // shows a settlement that could not be opened or deleted.
    QTest::newRow("a row without its id") << R"({"code":200,"rows":[{"settlementId":" "}],"total":1})"
                                          << "项目结算列表行缺少 settlementId";
    QTest::newRow("a row that is no object") << R"({"code":200,"rows":[3],"total":1})"
                                             << "项目结算列表行格式异常";
    // A reply without a code is a failure even if it parses. Its own message is shown when there
    // is one, otherwise the general text of the next row.
    QTest::newRow("no code, a message") << R"({"msg":"无权查看结算"})"
                                        << "无权查看结算";
    QTest::newRow("no code, no message") << R"({"msg":""})"
                                         << "获取项目结算列表失败";
}

void TestDesktopProjectSettlementList::malformedPagesFail()
{
    QFETCH(QString, body);
    QFETCH(QString, failure);

    SettlementListWorld world;
    world.service.answer("/erp/project/settlement/list", body.toStdString());
    const Outcome<DesktopProjectSettlementListResult> page =
        awaitOutcome(world.repository->loadPage(Query()));
    // Accepted rows end here with a fixed expectation of 12, so another accepted row would need
    // the same total or a column of its own.
    if (failure.isEmpty()) {
        QVERIFY(page.value);
        QCOMPARE(page.value->total, 12);
        return;
    }
    QVERIFY(page.error);
    QCOMPARE(failureMessage(page.error), failure);
}

void TestDesktopProjectSettlementList::detailOfAnotherSettlementFails()
{
    SettlementListWorld world;
    // The service answers a request for 7401 with the record 7402. The repository compares the two
    // ids and refuses, because edits and deletes started from that detail would concern the wrong
    // settlement.
    world.service.answer("/erp/project/settlement/7401", R"({"code":200,"data":{"settlementId":"7402"}})");
    const Outcome<Json> detail = awaitOutcome(world.repository->loadDetail(QStringLiteral("7401")));
    QCOMPARE(failureMessage(detail.error), QStringLiteral("项目结算详情与当前记录不一致"));
    // Removes the prepared answer so the next read gets the stored record. The id is given with
    // spaces this time and must match after trimming.
    world.service.fixture.service.clearFaults();
    const Outcome<Json> read = awaitOutcome(world.repository->loadDetail(QStringLiteral(" 7401 ")));
    QVERIFY(read.value);
    QCOMPARE(JsonFields(*read.value).text("remark"), QStringLiteral("首期结算"));
}

void TestDesktopProjectSettlementList::deletesSendDistinctTrimmedIds()
{
    SettlementListWorld world;
    // The first two ids are the same once trimmed, so the path ends in two ids and not three:
    // 7401,7404.
    const Outcome<void> removed = awaitOutcome(world.repository->removeMany(
        {QStringLiteral("7401"), QStringLiteral(" 7401 "), QStringLiteral("7404")}));
    QVERIFY(!removed.error);
    QCOMPARE(world.service.lastTarget(), QStringLiteral("/erp/project/settlement/7401,7404"));
    const std::size_t before = world.service.requests();
    // The comma separates ids in the path, so "7,8" would reach the service as two settlements. It
    // is refused as one invalid id.
    const Outcome<void> refused = awaitOutcome(world.repository->removeMany({QStringLiteral("7,8")}));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("结算身份无效"));
    // An empty list is refused in the same way and does not pass as a delete with nothing to do.
    const Outcome<void> none = awaitOutcome(world.repository->removeMany({}));
    QCOMPARE(failureMessage(none.error), QStringLiteral("结算身份无效"));
    // The count was taken after the successful delete, so it shows that neither refusal sent a
    // request.
    QCOMPARE(world.service.requests(), before);
}

void TestDesktopProjectSettlementList::sortCyclesThroughUnsorted()
{
    SettlementListWorld world;
    DesktopProjectSettlementListController &list = *world.controller;
    awaitOutcome(list.load());
    // One entry per click on the same column. The empty third entry is the unsorted state, and the
    // fourth shows that the cycle starts over.
    const QStringList directions{"ascending", "descending", "", "ascending"};
    for (const QString &expected : directions) {
        awaitOutcome(list.toggleSort(QStringLiteral("profitAmount")));
        QCOMPARE(list.query().isAsc, expected);
        // Column and direction are cleared together; a column left behind without its direction
        // would make a half-set sort.
        QCOMPARE(list.query().orderByColumn, expected.isEmpty() ? QString() : QStringLiteral("profitAmount"));
        QCOMPARE(list.query().pageNum, 1);
    }
    // Unsorted, the service is asked for the latest settlement date first.
    awaitOutcome(list.toggleSort(QStringLiteral("profitAmount")));
    // The loop stopped at ascending, so these two clicks pass descending and end at unsorted.
    awaitOutcome(list.toggleSort(QStringLiteral("profitAmount")));
    QVERIFY(
        lastQuery(world.service).endsWith(QStringLiteral("orderByColumn=settlementDate&isAsc=descending")));
    // Sorting by a column outside the supported ones is reported as a failure and not ignored.
    const Outcome<void> refused = awaitOutcome(list.toggleSort(QStringLiteral("remark")));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("不支持的项目结算排序字段"));
}

void TestDesktopProjectSettlementList::heldSettlementsAreNotDeleted()
{
    SettlementListWorld world;
    DesktopProjectSettlementListController &list = *world.controller;
    awaitOutcome(list.load());
    // 7403 is approved: the service refuses and the row stays.
    const Outcome<void> refused = awaitOutcome(list.remove(QStringLiteral("7403")));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("审批中或已通过的单据不能删除"));
    QVERIFY(list.rowWithId(QStringLiteral("7403")));
    // This one may be deleted: the row leaves the list and the total goes from 9 to 8, the refused
    // 7403 still being counted.
    const Outcome<void> removed = awaitOutcome(list.remove(QStringLiteral("7401")));
    QVERIFY(!removed.error);
    QVERIFY(!list.rowWithId(QStringLiteral("7401")));
    QCOMPARE(list.total(), 8);
}

// Capability codes on the left, then the three optional columns in the order payment,
// reimbursement, bonus.
void TestDesktopProjectSettlementList::columnPolicy_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("payment");
    QTest::addColumn<bool>("reimbursement");
    QTest::addColumn<bool>("bonus");

    QTest::newRow("nothing") << QStringList{} << false << false << false;
    QTest::newRow("payments") << QStringList{"project_payment"} << true << false << false;
    QTest::newRow("cost entries bring reimbursements")
        << QStringList{"project_cost_entry"} << false << true << false;
    // Reimbursements appear here without project_cost_entry, so that code is not the only way to
    // them.
    QTest::newRow("the bonus") << QStringList{"performance_bonus", "admin_payment"} << false << true << true;
    // The same performance_bonus that brings the bonus column in the row above has no effect once
    // manual_settlement is present; payments are not touched by it.
    QTest::newRow("no bonus with manual settlement")
        << QStringList{"performance_bonus", "manual_settlement", "project_payment"} << true << false << false;
}

void TestDesktopProjectSettlementList::columnPolicy()
{
    QFETCH(QStringList, codes);
    QFETCH(bool, payment);
    QFETCH(bool, reimbursement);
    QFETCH(bool, bonus);

    const DesktopProjectSettlementColumnPolicy policy =
        DesktopProjectSettlementColumnPolicy::fromCapabilities(ErpCapabilitySet(codes));
    QCOMPARE(policy, (DesktopProjectSettlementColumnPolicy{payment, reimbursement, bonus}));
    // Policies that compare equal must hash equal, or one used as a key in a Qt hash would not be
    // found again.
    QCOMPARE(qHash(policy), qHash(DesktopProjectSettlementColumnPolicy{payment, reimbursement, bonus}));
    // Before the capabilities are loaded every optional column waits.
    CapabilityContext context;
    QCOMPARE(DesktopProjectSettlementColumnPolicy::fromContext(context),
             DesktopProjectSettlementColumnPolicy{});
}

// The expected workbook as text, one entry per sheet row with the cells joined by a bar: title,
// headings, then the settlements.
void TestDesktopProjectSettlementList::exportWritesThePolicysColumns_data()
{
    QTest::addColumn<bool>("optional");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("lines");

    // The cost of 1530.50 is the 1706.30 of rowsKeepTheServicesTexts less 120, 34.78 and 21.02,
    // which this project does not carry. Profit follows from it: 5700.00 - 1530.50 = 4169.50. The
    // later settlement is written first.
    QTest::newRow("every column")
        << true << "rejected"
        << QStringList{"项目结算",
                       "项目名称|结算日期|应收金额|总成本|付款金额|报销金额|利润|奖金总额|审批状态",
                       "城西管网|2026-08-15 00:00:00|5700.00|1530.50|0|0|4169.50|88.00|已驳回",
                       "城西管网|2026-04-15 00:00:00|5300.00|1530.50|0|0|3769.50|88.00|已驳回"};
    // No settlement has this status. The file is still built with title and headings, and the
    // three optional headings are gone.
    QTest::newRow("the policy's columns only, no rows")
        << false << "returned" << QStringList{"项目结算", "项目名称|结算日期|应收金额|总成本|利润|审批状态"};
}

void TestDesktopProjectSettlementList::exportWritesThePolicysColumns()
{
    QFETCH(bool, optional);
    QFETCH(QString, status);
    QFETCH(QStringList, lines);

    SettlementListWorld world;
    // One flag fills the three optional columns, so a row tests them together, all on or all off.
    const DesktopProjectSettlementListExport exporter({optional, optional, optional}, world.repository);
    Query query;
    query.approveStatus = status;
    const Outcome<std::optional<QByteArray>> built = awaitOutcome(exporter.build(query, {}, {}));
    // Two layers have to be checked before reading: the outcome may hold no value, and the value
    // itself may hold no file.
    QVERIFY(built.value && *built.value);
    QTemporaryDir dir;
    const QStringList read = workbookReadBack(**built.value, dir);
    // An empty read-back is taken to mean that the Python package is absent. The test then skips,
    // so on such a machine the columns remain unchecked.
    if (read.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(read, lines);
}

APP_TEST_MAIN(TestDesktopProjectSettlementList)
#include "test_desktop_project_settlement_list.moc"
