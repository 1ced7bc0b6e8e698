#include "core/errors.h"
#include "features/expenses/desktop_expenditure_api.h"
#include "features/expenses/desktop_expenditure_export.h"

#include "expenditure_world.h"
#include "support/failure_text.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Keys into the seed's replies: a body stored under one of these is what the route answers, in
// place of the result computed from the seeded rows.
const std::string listRoute = "GET /erp/finance/query/payable/list";
const std::string summaryRoute = "GET /erp/finance/query/payable/summary";

// The ApiException's message and body code ("text (code)"), else the failure's kind and message.
QString expenditureFailureOf(const std::exception_ptr &error)
{
    // An exception_ptr cannot be inspected directly, so it is rethrown to recover its type. The
    // null check comes first because rethrowing a null pointer is undefined behaviour.
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const ApiException &exception) {
        // A missing body code prints as null, which keeps it distinct from a real code such as 0,
        // printed as (0).
        return exception.message() + QStringLiteral(" (") +
               (exception.bodyCode() ? QString::number(*exception.bodyCode()) : QStringLiteral("null")) +
               QStringLiteral(")");
    } catch (...) {
    }
    // Reached for a null pointer and for anything other than an ApiException; the empty catch
    // above only ends the rethrow so that control falls through to here.
    return failureOf(error);
}

// Base query for tests that care about the reply rather than the parameters. A page of 20 holds
// all eight seeded rows, so row lists can be compared whole.
DesktopExpenditureQuery openQuery()
{
    DesktopExpenditureQuery query;
    query.pageSize = 20;
    // The service's own order: newest first as stored.
    query.orderByColumn.clear();
    return query;
}

// Keeps the order of the rows, so comparing the result checks sorting as well as which rows came
// back.
QStringList rowKeysOf(const QList<DesktopExpenditureRow> &rows)
{
    QStringList keys;
    for (const DesktopExpenditureRow &row : rows) {
        keys.append(row.rowKey);
    }
    return keys;
}

} // namespace

// The board's reads over the local service in both domains: the parameters and their refusals, the
// page payload and record checks with their texts, the summary, the option lists, the service's own
// filtering and totals, and the workbook.
class TestExpenditureApi final : public QObject
{
    Q_OBJECT

private slots:
    void sendsTheParametersInOrder();
    // Qt Test calls the _data slot first and then runs the slot of the same name once per row,
    // fetching that row's columns. The two names must keep matching.
    void refusesQueriesUnsent_data();
    void refusesQueriesUnsent();
    void sendsSortAndFiltersOnlyWhenTheyCount_data();
    void sendsSortAndFiltersOnlyWhenTheyCount();
    void readsTheRows();
    void readsOrRefusesPageBodies_data();
    void readsOrRefusesPageBodies();
    void readsOrRefusesSummaries_data();
    void readsOrRefusesSummaries();
    void readsTheOptions();
    void refusesMalformedOptions_data();
    void refusesMalformedOptions();
    void filtersAndTotalsOnTheService_data();
    void filtersAndTotalsOnTheService();
    void readsThroughTheAvAdapter();
    void exportsThePolicysColumns();
    void refusesAnExportWhoseTotalChanged();
};

// Fills the filters, bounds, times and sort together, since the expected text fixes their order as
// well as their values. The list and the summary are loaded from the same query and must send
// identical text, so the totals describe the rows on screen.
void TestExpenditureApi::sendsTheParametersInOrder()
{
    ExpenditureWorld world;
    DesktopExpenditureQuery query;
    query.pageNum = 2;
    query.pageSize = 20;
    // The surrounding spaces must be gone from the request: the expected text has supplierName=甲.
    query.supplierName = QStringLiteral(" 甲 ");
    query.projectNameSnapshot = QStringLiteral("城南");
    query.expenseType = QStringLiteral("挂账付款");
    query.costType = QStringLiteral("11");
    query.paymentMethod = QStringLiteral("cash");
    query.payableType = QStringLiteral("project");
    query.paymentStatus = QStringLiteral("paid");
    query.invoiceStatus = QStringLiteral("issued");
    query.beginExpenseAmount = QStringLiteral("10");
    // A bound in exponent form is accepted as a number, here 1000 against a lower bound of 10, yet
    // it is sent as typed and not rewritten.
    query.endExpenseAmount = QStringLiteral("1e3");
    query.beginTime = QStringLiteral("2026-01-01 00:00:00");
    query.endTime = QStringLiteral("2026-12-31 23:59:59");
    query.orderByColumn = QStringLiteral("expenseAmount");
    query.isAsc = QStringLiteral("ascending");
    const auto repository = world.repository();
    const Outcome<DesktopExpenditureListResult> page = awaitOutcome(repository->loadPage(query));
    // QVERIFY2 leaves the function when it fails, so code further down may dereference the
    // outcome's value without testing it again.
    QVERIFY2(!page.error, qPrintable(failureOf(page.error)));
    const Outcome<DesktopExpenditureSummary> summary = awaitOutcome(repository->loadSummary(query));
    QVERIFY2(!summary.error, qPrintable(failureOf(summary.error)));
    const QString expected = QStringLiteral(
        "pageNum=2&pageSize=20&supplierName=甲&projectNameSnapshot=城南&expenseType=挂账付款&costType=11&"
        "paymentMethod=cash&payableType=project&paymentStatus=paid&invoiceStatus=issued&beginExpenseAmount="
        "10&"
        "endExpenseAmount=1e3&params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 23:59:59&"
        "orderByColumn=expenseAmount&isAsc=ascending");
    QCOMPARE(joinedQuery(world.routes->queries("list").back()), expected);
    // The summary request carries pageNum, pageSize and the sort too, although it returns totals
    // and no page.
    QCOMPARE(joinedQuery(world.routes->queries("summary").back()), expected);
}

void TestExpenditureApi::refusesQueriesUnsent_data()
{
    QTest::addColumn<int>("pageNum");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("error");
    // Pages count from 1, so 0 is the nearest invalid value. Both bounds are empty here, which
    // leaves the page number as the sole reason to refuse.
    QTest::newRow("page 0") << 0 << ""
                            << ""
                            << "argument: 分页参数无效";
    QTest::newRow("negative bound") << 1 << "-1"
                                    << ""
                                    << "argument: 金额区间须为非负数字";
    QTest::newRow("no number") << 1 << ""
                               << "abc"
                               << "argument: 金额区间须为非负数字";
    // NaN and Infinity need rows of their own because number parsers commonly accept them. NaN
    // also compares false with everything, so tests for below zero or above the upper bound would
    // not stop it.
    QTest::newRow("NaN") << 1 << "NaN"
                         << ""
                         << "argument: 金额区间须为非负数字";
    QTest::newRow("Infinity") << 1 << ""
                              << "Infinity"
                              << "argument: 金额区间须为非负数字";
    // Both bounds are valid alone; only the pair is wrong. Compared as text, "100" would sort
    // before "50" and pass, so this row also holds the check to numeric comparison.
    QTest::newRow("lower above upper") << 1 << "100"
                                       << "50"
                                       << "argument: 金额下限不能大于上限";
}

// The refusal has to be thrown by the loadPage call itself, not stored in the task it returns.
// That is why the call sits in a plain try block and the task is never awaited: a check moved into
// the task would leave failure null and break the comparison.
void TestExpenditureApi::refusesQueriesUnsent()
{
    QFETCH(int, pageNum);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    ExpenditureWorld world;
    DesktopExpenditureQuery query = openQuery();
    query.pageNum = pageNum;
    query.beginExpenseAmount = lower;
    query.endExpenseAmount = upper;
    std::exception_ptr failure;
    try {
        const auto repository = world.repository();
        QCoro::Task<DesktopExpenditureListResult> never = repository->loadPage(query);
        Q_UNUSED(never);
    } catch (...) {
        failure = std::current_exception();
    }
    QTEST(failureOf(failure), "error");
    // Proves that the refusal came before any request; the right error text alone would not show
    // that.
    QVERIFY(world.routes->queries("list").empty());
}

void TestExpenditureApi::sendsSortAndFiltersOnlyWhenTheyCount_data()
{
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("sent");
    // A supplier of blanks counts as no filter, and a column that cannot be sorted drops both sort
    // parameters, even with a valid direction beside it.
    QTest::newRow("blank supplier, unsortable column") << "   "
                                                       << ""
                                                       << "projectNames"
                                                       << "ascending"
                                                       << "pageNum=1&pageSize=10";
    QTest::newRow("no direction") << ""
                                  << ""
                                  << "businessDate"
                                  << ""
                                  << "pageNum=1&pageSize=10";
    // Only the long forms ascending and descending count. With "asc" the column is dropped as
    // well, so a half-specified sort is not sent.
    QTest::newRow("short direction") << ""
                                     << ""
                                     << "businessDate"
                                     << "asc"
                                     << "pageNum=1&pageSize=10";
    // A bound of 0 is a real filter and must not be mistaken for an empty one. It is sent without
    // its partner, so endExpenseAmount is absent from the expected text.
    QTest::newRow("lower bound alone, trimmed supplier")
        << " 乙物业 "
        << "0"
        << "supplierName"
        << "descending"
        << "pageNum=1&pageSize=10&supplierName=乙物业&beginExpenseAmount=0&orderByColumn=supplierName&"
           "isAsc=descending";
}

// Needs no service, because toQueryParameters builds the text on its own. The page values are left
// at the query's defaults, which is where pageNum=1 and pageSize=10 in the expected texts come
// from.
void TestExpenditureApi::sendsSortAndFiltersOnlyWhenTheyCount()
{
    QFETCH(QString, supplier);
    QFETCH(QString, lower);
    QFETCH(QString, column);
    QFETCH(QString, direction);
    DesktopExpenditureQuery query;
    query.supplierName = supplier;
    query.beginExpenseAmount = lower;
    // Both times are emptied so that no params entries appear in the expected text.
    query.beginTime.clear();
    query.endTime.clear();
    query.orderByColumn = column;
    query.isAsc = direction;
    QTEST(joinedQuery(query.toQueryParameters()), "sent");
}

void TestExpenditureApi::readsTheRows()
{
    ExpenditureWorld world;
    // Bends four rows before loading to show what a record may leave out or vary: a numeric key, a
    // null flag, a false flag, an amount padded with blanks, and no amount at all.
    world.routes->change([](ExpenditureRoutesSeed &seed) {
        seed.rows[0]["rowKey"] = 91;
        seed.rows[0]["invoiceEditable"] = nullptr;
        seed.rows[1]["invoiceEditable"] = false;
        seed.rows[2]["expenseAmount"] = " 88.10 ";
        seed.rows[3].erase("expenseAmount");
    });
    const auto repository = world.repository();
    const Outcome<DesktopExpenditureListResult> page = awaitOutcome(repository->loadPage(openQuery()));
    QVERIFY2(!page.error, qPrintable(failureOf(page.error)));
    QCOMPARE(page.value->total, qint64(8));
    // The numeric key 91 has become text, and the other rows keep their stored order.
    QCOMPARE(rowKeysOf(page.value->rows), (QStringList{"91", "r2", "r3", "r4", "r5", "r6", "r7", "r8"}));
    const DesktopExpenditureRow &first = page.value->rows.at(0);
    QCOMPARE(first.recordKey, QStringLiteral("1001"));
    QCOMPARE(first.businessDate, QStringLiteral("2026-03-05T09:00:00"));
    // A null invoiceEditable reads as true; only the explicit false in the second row switches it
    // off.
    QVERIFY(first.invoiceEditable);
    QVERIFY(first.canEditInvoice());
    QVERIFY(!page.value->rows.at(1).invoiceEditable);
    QVERIFY(!page.value->rows.at(1).canEditInvoice());
    QCOMPARE(page.value->rows.at(2).expenseAmount, std::optional<QString>(QStringLiteral("88.10")));
    // A missing amount stays empty rather than becoming 0, so unknown and zero remain
    // distinguishable. It does not make the row unreadable.
    QCOMPARE(page.value->rows.at(3).expenseAmount, std::optional<QString>());
    // A wage has no editable invoice; a payment awaiting approval neither.
    QVERIFY(!page.value->rows.at(3).canEditInvoice());
    QVERIFY(!page.value->rows.at(7).canEditInvoice());
    QVERIFY(page.value->rows.at(5).canEditInvoice());
}

void TestExpenditureApi::readsOrRefusesPageBodies_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome");
    // A total of 0 is enough for an empty page even without a rows list. The next row drops the
    // total as well, and the reply is then refused as malformed.
    QTest::newRow("empty page") << R"({"code": 200, "total": 0})"
                                << "0:";
    QTest::newRow("no rows, no total") << R"({"code": 200})"
                                       << "支出看板列表响应格式异常 (200)";
    // The code and the total may be text, and the rows may sit under data as records. The total is
    // taken as the service states it: 12 here, though only one row came along.
    QTest::newRow("text code, records in data")
        << R"({"code": "200", "data": {"records": [{"rowKey": "a"}], "total": "12"}})"
        << "12:a";
    QTest::newRow("negative count")
        << R"({"code": 200, "data": {"rows": [{"rowKey": "a"}], "totalCount": -2}})"
        << "支出看板列表响应格式异常 (200)";
    // Rows and total are well formed, but a reply without a code is a failure, reported as -1 with
    // the default text because there is no message to show.
    QTest::newRow("no code") << R"({"rows": [], "total": 0})"
                             << "获取支出看板列表失败 (-1)";
    // The service's own message takes the place of the default text, with its blanks trimmed.
    QTest::newRow("refused") << R"({"code": 403, "msg": " 无权查看 "})"
                             << "无权查看 (403)";
    QTest::newRow("item no object") << R"({"code": 200, "rows": [1], "total": 1})"
                                    << "支出看板列表行格式异常 (200)";
    // Code 0 counts as success just like 200: the reply gets as far as the row check, and the
    // failure repeats the code it came with. One row without a key refuses the whole page.
    QTest::newRow("blank row key") << R"({"code": 0, "rows": [{"rowKey": "  "}], "total": 1})"
                                   << "支出明细缺少行身份 (0)";
    // A thousands separator makes the amount unreadable; it is refused rather than read as 1 or
    // 1000.
    QTest::newRow("amount no number")
        << R"({"code": 200, "rows": [{"rowKey": "a", "expenseAmount": "1,000"}], "total": 1})"
        << "支出金额格式异常 (200)";
}

void TestExpenditureApi::readsOrRefusesPageBodies()
{
    QFETCH(QString, body);
    ExpenditureWorld world;
    world.routes->change([&body](ExpenditureRoutesSeed &seed) {
        seed.replies[listRoute] = nlohmann::ordered_json::parse(body.toStdString());
    });
    const auto repository = world.repository();
    const Outcome<DesktopExpenditureListResult> page = awaitOutcome(repository->loadPage(openQuery()));
    // Folds success and failure into one string so that a single column can expect either. A page
    // prints as its total, a colon and the row keys, such as "12:a", and an empty page as "0:".
    const QString outcome = page.error ? expenditureFailureOf(page.error)
                                       : QString::number(page.value->total) + QLatin1Char(':') +
                                             rowKeysOf(page.value->rows).join(QLatin1Char(','));
    QTEST(outcome, "outcome");
}

void TestExpenditureApi::readsOrRefusesSummaries_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome");
    // Amounts may be text or numbers and come out trimmed but not padded to two decimals: 12.5 and
    // 3. The unknown key is ignored, and absent keys do not make the summary invalid.
    QTest::newRow("some keys")
        << R"({"code": 200, "data": {"paidAmount": " 12.5 ", "cashPaymentAmount": 3, "other": "x"}})"
        << "paidAmount=12.5,cashPaymentAmount=3";
    QTest::newRow("data a list") << R"({"code": 200, "data": []})"
                                 << "支出看板汇总响应格式异常 (200)";
    // An empty message falls back to the default text, so the user is not left with a bare code.
    QTest::newRow("failed") << R"({"code": 500, "msg": ""})"
                            << "获取支出看板汇总失败 (500)";
    QTest::newRow("bad amount") << R"({"code": 200, "data": {"unpaidAmount": "NaN"}})"
                                << "支出金额格式异常 (200)";
}

void TestExpenditureApi::readsOrRefusesSummaries()
{
    QFETCH(QString, body);
    ExpenditureWorld world;
    world.routes->change([&body](ExpenditureRoutesSeed &seed) {
        seed.replies[summaryRoute] = nlohmann::ordered_json::parse(body.toStdString());
    });
    const auto repository = world.repository();
    const Outcome<DesktopExpenditureSummary> summary = awaitOutcome(repository->loadSummary(openQuery()));
    QString outcome;
    if (summary.error) {
        outcome = expenditureFailureOf(summary.error);
    } else {
        QStringList present;
        // Walks the fixed key list, so the printed order follows keys() and not the reply, and
        // only amounts that are present show up.
        for (const QString &key : DesktopExpenditureSummary::keys()) {
            if (const std::optional<QString> value = summary.value->value(key)) {
                present.append(key + QLatin1Char('=') + *value);
            }
        }
        outcome = present.join(QLatin1Char(','));
    }
    QTEST(outcome, "outcome");
}

void TestExpenditureApi::readsTheOptions()
{
    ExpenditureWorld world;
    const auto repository = world.repository();
    const Outcome<DesktopExpenditureOptions> costs = awaitOutcome(repository->costTypes());
    QVERIFY2(!costs.error, qPrintable(failureOf(costs.error)));
    QCOMPARE(costs.value->entries, (QList<QPair<QString, QString>>{{"11", "人工费"}, {"12", "材料费"}}));
    // The cost types come from a paged route, so one large page of enabled entries is requested
    // instead of following pages.
    QCOMPARE(joinedQuery(world.routes->queries("cost-types").back()),
             QStringLiteral("pageNum=1&pageSize=500&status=enabled"));
    const Outcome<DesktopExpenditureOptions> methods = awaitOutcome(repository->methods());
    QVERIFY2(!methods.error, qPrintable(failureOf(methods.error)));
    // A repeated value keeps its first place and takes the later label.
    QCOMPARE(methods.value->entries,
             (QList<QPair<QString, QString>>{{"cash", "现金付款"}, {"bank_transfer", "银行转账"}}));
}

void TestExpenditureApi::refusesMalformedOptions_data()
{
    QTest::addColumn<bool>("costTypes");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("cost types failed") << true << R"({"code": 500})"
                                       << "api: 获取成本类型失败";
    QTest::newRow("cost types no list") << true << R"({"code": 200, "data": {}})"
                                        << "format: 成本类型响应格式异常";
    // The typeName is present but is a number, and the entry is refused rather than skipped. A
    // rowKey, by contrast, may be numeric.
    QTest::newRow("cost type without name")
        << true << R"({"code": 200, "data": [{"typeId": 1, "typeName": 2}]})"
        << "format: 成本类型格式异常";
    QTest::newRow("methods no list") << false << R"({"code": 0})"
                                     << "format: 付款方式响应格式异常";
    QTest::newRow("method without value") << false << R"({"code": 0, "data": [{"dictLabel": "现金"}]})"
                                          << "format: 付款方式格式异常";
}

void TestExpenditureApi::refusesMalformedOptions()
{
    QFETCH(bool, costTypes);
    QFETCH(QString, body);
    ExpenditureWorld world;
    world.routes->change([&](ExpenditureRoutesSeed &seed) {
        // The two option lists come from different routes, so the flag picks the route to
        // overwrite here and the matching call below. Both must agree, or the call would read the
        // untouched seeded reply.
        seed.replies[costTypes ? "GET /erp/base/cost-entry-type/options"
                               : "GET /system/dict/data/type/erp_payment_method"] =
            nlohmann::ordered_json::parse(body.toStdString());
    });
    const auto repository = world.repository();
    const Outcome<DesktopExpenditureOptions> options =
        awaitOutcome(costTypes ? repository->costTypes() : repository->methods());
    QString error = failureOf(options.error);
    // Cuts the text at the first " (", dropping any detail in brackets, so the column need only
    // name the kind and the message. Text without a bracket stays whole.
    error = error.left(error.indexOf(QLatin1String(" (")) < 0 ? error.size()
                                                              : error.indexOf(QLatin1String(" (")));
    QTEST(error, "error");
}

void TestExpenditureApi::filtersAndTotalsOnTheService_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("total");
    // The keys and the total are checked against the same rows. The cash row, for example, adds
    // r2, r3 and r8 as 500 + 88.10 + 300 = 888.10. A changed seed amount therefore means
    // recalculating every total that includes that row.
    QTest::newRow("all") << "all"
                         << ""
                         << "" << QStringList{"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"} << "10000.60";
    QTest::newRow("unpaid takes pending") << "unpaid"
                                          << ""
                                          << "" << QStringList{"r2", "r5", "r6", "r8"} << "1812.00";
    QTest::newRow("cash") << "cash"
                          << ""
                          << "" << QStringList{"r2", "r3", "r8"} << "888.10";
    QTest::newRow("project payables") << "projectPayable"
                                      << ""
                                      << "" << QStringList{"r7"} << "900.00";
    QTest::newRow("all payables") << "payableTotal"
                                  << ""
                                  << "" << QStringList{"r7", "r8"} << "1200.00";
    // Both bounds are inclusive: r3 is exactly 88.10 and r7 exactly 900. Together with r2 at 500
    // and r8 at 300 that makes 1788.10.
    QTest::newRow("amount bounds") << "all"
                                   << "88.10"
                                   << "900" << QStringList{"r2", "r3", "r7", "r8"} << "1788.10";
}

// Loads the page and the summary with one query, so a filter applied to only one of them shows up
// as keys and total that disagree.
void TestExpenditureApi::filtersAndTotalsOnTheService()
{
    QFETCH(QString, card);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    ExpenditureWorld world;
    DesktopExpenditureQuery query = openQuery().toggleCard(card);
    query.beginExpenseAmount = lower;
    query.endExpenseAmount = upper;
    // Emptied after toggleCard, so the stored order decides the result whatever sort the toggled
    // query carries.
    query.orderByColumn.clear();
    const auto repository = world.repository();
    const Outcome<DesktopExpenditureListResult> page = awaitOutcome(repository->loadPage(query));
    QVERIFY2(!page.error, qPrintable(failureOf(page.error)));
    QTEST(rowKeysOf(page.value->rows), "keys");
    const Outcome<DesktopExpenditureSummary> summary = awaitOutcome(repository->loadSummary(query));
    QVERIFY2(!summary.error, qPrintable(failureOf(summary.error)));
    QTEST(summary.value->value(QStringLiteral("totalPayableAmount")).value_or(QString()), "total");
    // The parts add up to the whole.
    Decimal paid = Decimal::fromText(*summary.value->value(QStringLiteral("paidAmount")));
    paid += Decimal::fromText(*summary.value->value(QStringLiteral("unpaidAmount")));
    QCOMPARE(paid.toFixed2(), *summary.value->value(QStringLiteral("totalPayableAmount")));
}

// Repeats the reads through the adapter and then withdraws the two permissions one after the
// other. The order matters: export is refused while viewing is still allowed, which shows that the
// export repository depends on its own permission.
void TestExpenditureApi::readsThroughTheAvAdapter()
{
    ExpenditureWorld world(true);
    const auto repository = world.repository();
    const Outcome<DesktopExpenditureListResult> page = awaitOutcome(repository->loadPage(openQuery()));
    QVERIFY2(!page.error, qPrintable(failureOf(page.error)));
    QCOMPARE(page.value->total, qint64(8));
    const Outcome<DesktopExpenditureOptions> methods = awaitOutcome(repository->methods());
    QVERIFY2(!methods.error, qPrintable(failureOf(methods.error)));
    world.mayExport->store(false);
    const auto exports = world.exportRepository();
    const Outcome<DesktopExpenditureListResult> refused = awaitOutcome(exports->loadPage(openQuery()));
    QCOMPARE(failureOf(refused.error).contains(QStringLiteral("当前无此操作权限")), true);
    // The repository was built and used while viewing was allowed, so this refusal shows that the
    // permission is looked up for each call and not remembered from creation.
    world.mayView->store(false);
    const Outcome<DesktopExpenditureSummary> hidden = awaitOutcome(repository->loadSummary(openQuery()));
    QVERIFY(failureOf(hidden.error).contains(QStringLiteral("当前无此操作权限")));
}

void TestExpenditureApi::exportsThePolicysColumns()
{
    ExpenditureWorld world;
    const DesktopExpenditureExport exporter(world.repository());
    DesktopExpenditureQuery query;
    // Eight rows in pages of three force three reads, which the progress check below sees as the
    // running counts 3, 6 and 8.
    query.pageSize = 3;
    query.beginTime.clear();
    query.endTime.clear();
    query.orderByColumn.clear();
    DesktopExpenditureOptions methods;
    // Only cash gets a label, and a different one from the service's 现金付款. The 电汇 in the first
    // exported row therefore cannot come from these options.
    methods.insert(QStringLiteral("cash"), QStringLiteral("现金"));
    QList<qint64> progress;
    const Outcome<std::optional<QByteArray>> built = awaitOutcome(exporter.build(
        query, {}, [] { return false; }, methods, [&progress](qint64 read, qint64) { progress.append(read); },
        DesktopExpenditurePolicy({QStringLiteral("project_payment")})));
    QVERIFY2(!built.error, qPrintable(failureOf(built.error)));
    // There are two optionals to pass: the outer belongs to the outcome, the inner is the export's
    // own and may be empty without an error. Both are checked before the double dereference below.
    QVERIFY(built.value && *built.value);
    QCOMPARE(progress, (QList<qint64>{3, 6, 8}));
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**built.value, dir);
    if (lines.isEmpty()) {
        // An empty read-back means the Python reader is missing, so only the workbook's content
        // goes unchecked; the build and progress checks above have already run.
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(lines.at(0), QStringLiteral("支出看板"));
    QCOMPARE(
        lines.at(1),
        QStringLiteral("供应商/收款人|支出类型|支出发生日期|付款方式|项目信息|支出金额|发票情况|付款状态"));
    QCOMPARE(lines.at(2), QStringLiteral("甲建材|项目付款|2026-03-05|电汇|城南花园|1200.50|未开|已付"));
    // The row has no project, and its empty cell must stay in place or the later columns would
    // shift left. The amount reads 500, not 500.00, while 1200.50 keeps its decimals.
    QCOMPARE(lines.at(3), QStringLiteral("乙物业|综合付款|2026-01-20|现金||500|已开|未付"));
    // Title, header and eight rows make ten lines, so no row is lost or repeated where pages meet.
    QCOMPARE(lines.size(), 10);
}

void TestExpenditureApi::refusesAnExportWhoseTotalChanged()
{
    ExpenditureWorld world;
    const DesktopExpenditureExport exporter(world.repository());
    DesktopExpenditureQuery query;
    // Five rows per page leave three of the eight for a second read, which the change has to fall
    // in front of.
    query.pageSize = 5;
    query.beginTime.clear();
    query.endTime.clear();
    int pages = 0;
    // The progress callback runs between page reads, which makes it the place to alter the data
    // mid-export. After the first page it appends a copy of the first row, so the total goes from
    // 8 to 9. It does this once only, however many pages follow.
    const auto grow = [&world, &pages](qint64, qint64) {
        if (++pages == 1) {
            world.routes->change([](ExpenditureRoutesSeed &seed) { seed.rows.push_back(seed.rows.front()); });
        }
    };
    const Outcome<std::optional<QByteArray>> built = awaitOutcome(exporter.build(
        query, {}, [] { return false; }, {}, grow, DesktopExpenditurePolicy()));
    // The export must end in an error and not deliver a workbook mixing two states of the data,
    // since rows may have moved between pages.
    QCOMPARE(failureOf(built.error), QStringLiteral("state: 导出期间数据已变化，请重新导出"));
}

// The Q_OBJECT class is defined in a source file, so its generated moc code has to be included
// here, after the full class definition.
APP_TEST_MAIN(TestExpenditureApi)
#include "test_expenditure_api.moc"
