/*
 * Runs the financial reimbursement repository against the test service of a
 * FinancialReimbursementWorld, and checks the row rules and labels without any service. A test's
 * data row gives the input as text, such as changes to the default query or a reply body, and the
 * expected result as text too. The test awaits the repository's outcome and turns its value or its
 * error into one such text to compare. Replies come from the world's own records unless a fault is
 * put on the path first, which has to happen before the call.
 */
#include "core/errors.h"
#include "features/expenses/desktop_financial_reimbursement_api.h"

#include "features/expenses/financial_reimbursement_world.h"
#include "service/fault.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The target of the latest request to the path, its query included.
QString financialReimbursementTarget(const FinancialReimbursementWorld &world, const std::string &path)
{
    // Kept as a local copy, so the iterators below stay valid whatever the service records later.
    const std::vector<ServiceRequest> requests = world.fixture.service.requests();
    // Walks backwards, since a path can be asked for more than once and only the latest request
    // counts.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        // The path is matched without its query; the target returned carries both.
        if (it->path == path) {
            return QString::fromStdString(it->target);
        }
    }
    // With no such request the text is null, so a comparison with an expected target simply fails.
    return QString();
}

// The query of "key=value;…" changes over the current year's default of 2026.
DesktopFinancialReimbursementQuery financialReimbursementQueryOf(const QString &changes)
{
    // The fixed date keeps the default range at 2026-01-01 to 2026-12-31 on whatever day the test
    // runs.
    DesktopFinancialReimbursementQuery query =
        DesktopFinancialReimbursementQuery::currentYear(QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
    // Empty parts are skipped, so an empty text or a closing semicolon changes nothing. A value
    // cannot hold a semicolon itself.
    for (const QString &change : changes.split(';', Qt::SkipEmptyParts)) {
        const QString key = change.section('=', 0, 0);
        // Takes everything after the first equals sign and does not trim it: "project= 项目 " passes
        // its blanks on, so the trimming seen in the request is the work of the code under test.
        const QString value = change.section('=', 1);
        if (key == "page") {
            query.pageNum = value.toInt();
        } else if (key == "size") {
            query.pageSize = value.toInt();
        } else if (key == "begin") {
            // "begin=" removes the bound altogether, which differs from leaving the key out: that
            // keeps the start of the year.
            query.beginTime = value.isEmpty() ? std::nullopt : std::optional(value);
        } else if (key == "end") {
            query.endTime = value.isEmpty() ? std::nullopt : std::optional(value);
        } else if (key == "sort") {
            query.orderByColumn = value;
        } else if (key == "asc") {
            query.isAsc = value;
        } else {
            // Every key not named above goes on as a filter, so a misspelt "page" or "sort" would
            // land here too and leave the default in place.
            query.setFilterValue(key, value);
        }
    }
    return query;
}

// Puts a page into one line, such as "1=12.345,2=100,3=none of 37", or a failure with its body
// code, such as "api: 没有权限 code 403".
QString financialReimbursementPageText(const Outcome<DesktopFinancialReimbursementListResult> &page)
{
    if (!page.value) {
        // An error without a body code also prints 0, the same as a reply whose code is 0.
        return failureOf(page.error) + QStringLiteral(" code %1").arg(bodyCodeOf(page.error).value_or(0));
    }
    QStringList ids;
    for (const DesktopFinancialReimbursementRow &row : page.value->rows) {
        // "none" marks an amount that is absent, which keeps it apart from an amount sent as text.
        ids.append(row.id + QLatin1Char('=') + row.reimbursementAmount.value_or(QStringLiteral("none")));
    }
    return QStringLiteral("%1 of %2").arg(ids.join(QLatin1Char(','))).arg(page.value->total);
}

} // namespace

// Each test that calls the service builds a new world for every data row, so a fault or a removed
// record never reaches the next row. The row rules and labels are plain functions of their input
// and need no world.
class TestDesktopFinancialReimbursementApi final : public QObject
{
    Q_OBJECT

private slots:
    void sendsItsParametersInOrder_data();
    void sendsItsParametersInOrder();
    void refusesAPageOfNoSizeBeforeAnyRequest_data();
    void refusesAPageOfNoSizeBeforeAnyRequest();
    void readsTheListBody_data();
    void readsTheListBody();
    void readsTheSummary_data();
    void readsTheSummary();
    void theServiceListsOnlyFinishedApprovedRecords_data();
    void theServiceListsOnlyFinishedApprovedRecords();
    void removesOneDetail_data();
    void removesOneDetail();
    void rowRules_data();
    void rowRules();
    void labels_data();
    void labels();
};

void TestDesktopFinancialReimbursementApi::sendsItsParametersInOrder_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("query");
    // With no changes the request still asks for completed and approved records, the year's range
    // and a descending sort by date. Brackets, blanks and colons are percent-encoded, so
    // "params[beginTime]" is sent as "params%5BbeginTime%5D".
    QTest::newRow("this year, the latest first")
        << ""
        << "pageNum=1&pageSize=10&status=completed&approveStatus=approved&params%5BbeginTime%5D=2026-01-01%"
           "2000%3A00%3A00&params%5BendTime%5D=2026-12-31%2023%3A59%3A59&orderByColumn=reimbursementDate&"
           "isAsc=descending";
    // " 项目 " loses its blanks and is sent as six UTF-8 bytes, while a user of one blank counts as
    // no filter. The short keys turn into the service's own names, as "type" into
    // "reimbursementType".
    QTest::newRow("filters trimmed, blanks left out, no range")
        << "page=3;size=20;project= 项目 ;user= ;type=admin;invoice=issued;payment=unpaid;begin=;end=;"
           "sort=reimbursementAmount;asc=ascending"
        << "pageNum=3&pageSize=20&status=completed&approveStatus=approved&projectNameSnapshot=%E9%A1%B9%E7%"
           "9B%AE&reimbursementType=admin&invoiceStatus=issued&paymentStatus=unpaid&orderByColumn="
           "reimbursementAmount&isAsc=ascending";
    // "remark" cannot be sorted by, so the direction is dropped along with the column.
    QTest::newRow("a column of no sort sends no sort")
        << "begin=;end=;sort=remark;asc=ascending"
        << "pageNum=1&pageSize=10&status=completed&approveStatus=approved";
    // An empty direction switches the sort off even though the column is a valid one.
    QTest::newRow("a sort switched off sends none")
        << "begin=;end=;sort=reimbursementDate;asc="
        << "pageNum=1&pageSize=10&status=completed&approveStatus=approved";
}

void TestDesktopFinancialReimbursementApi::sendsItsParametersInOrder()
{
    QFETCH(QString, changes);
    FinancialReimbursementWorld world;
    const auto page = awaitOutcome(world.repository()->loadPage(financialReimbursementQueryOf(changes)));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    // The query is built a second time from the same text, so both calls start from equal
    // parameters.
    const auto summary =
        awaitOutcome(world.repository()->loadSummary(financialReimbursementQueryOf(changes)));
    QVERIFY2(summary.value, qPrintable(failureOf(summary.error)));
    QFETCH(QString, query);
    // The whole target is compared as text, so the order of the parameters counts as much as their
    // values.
    QCOMPARE(financialReimbursementTarget(world, "/erp/reimbursement/list"),
             QStringLiteral("/erp/reimbursement/list?") + query);
    // The summary is of the same parameters, paging and sort included.
    QCOMPARE(financialReimbursementTarget(world, "/erp/reimbursement/summary"),
             QStringLiteral("/erp/reimbursement/summary?") + query);
}

void TestDesktopFinancialReimbursementApi::refusesAPageOfNoSizeBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("changes");
    // Pages count from 1, which makes 0 the first number refused.
    QTest::newRow("page 0") << "page=0";
    QTest::newRow("size 0") << "size=0";
    QTest::newRow("a negative size") << "size=-10";
}

void TestDesktopFinancialReimbursementApi::refusesAPageOfNoSizeBeforeAnyRequest()
{
    QFETCH(QString, changes);
    FinancialReimbursementWorld world;
    // Forgets whatever was requested before, so the count at the end speaks for the two calls
    // below alone.
    world.fixture.service.clearRequests();
    const auto page = awaitOutcome(world.repository()->loadPage(financialReimbursementQueryOf(changes)));
    const auto summary =
        awaitOutcome(world.repository()->loadSummary(financialReimbursementQueryOf(changes)));
    // The summary is refused for its paging as well, since it sends the same parameters as the
    // list.
    QCOMPARE(failureOf(page.error), QStringLiteral("argument: 分页参数无效"));
    QCOMPARE(failureOf(summary.error), QStringLiteral("argument: 分页参数无效"));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestDesktopFinancialReimbursementApi::readsTheListBody_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("result");
    // Texts and numbers are both accepted for the code, the total and the id. " 12.345 " is
    // trimmed but not rounded, 100 becomes "100", and null becomes an absent amount. The total of
    // 37 stands although only three rows came.
    QTest::newRow("code and total as texts, the amounts as sent")
        << R"({"code":"200","total":"37","rows":[{"reimbursementId":1,"reimbursementAmount":" 12.345 "},)"
           R"({"reimbursementId":"2","reimbursementAmount":100},{"reimbursementId":3,"reimbursementAmount":null}]})"
        << "1=12.345,2=100,3=none of 37";
    // A missing code reads as -1 and counts as a failure, even with rows and total in place.
    QTest::newRow("no code") << R"({"rows":[],"total":0})"
                             << "api: 读取财务报销明细失败 code -1";
    QTest::newRow("a blank message falls back") << R"({"code":500,"msg":"  ","rows":[],"total":0})"
                                                << "api: 读取财务报销明细失败 code 500";
    QTest::newRow("the service's message") << R"({"code":403,"msg":"没有权限"})"
                                           << "api: 没有权限 code 403";
    // The rows must stand at the top level; under "data" they are a format error, although the
    // code reports success.
    QTest::newRow("rows under data only") << R"({"code":200,"data":{"rows":[],"total":0}})"
                                          << "api: 报销明细列表响应格式异常 code 200";
    QTest::newRow("a negative total") << R"({"code":200,"rows":[],"total":-1})"
                                      << "api: 报销明细列表响应格式异常 code 200";
    // One bad row fails the whole list: the good row before it is not returned as a partial
    // result.
    QTest::newRow("a row of no object") << R"({"code":200,"rows":[{"reimbursementId":1},7],"total":2})"
                                        << "api: 报销明细行格式异常 code 200";
    // An id of blanks counts as missing, for the rows are told apart by it.
    QTest::newRow("a row without its id") << R"({"code":200,"rows":[{"reimbursementId":" "}],"total":1})"
                                          << "api: 报销明细缺少业务身份 code 200";
    // Code 0 is a success like 200, so reading goes on to the rows and fails there. An empty
    // amount is an error, unlike null, which means none.
    QTest::newRow("an empty amount")
        << R"({"code":0,"rows":[{"reimbursementId":1,"reimbursementAmount":""}],)"
           R"("total":1})"
        << "api: 报销金额格式异常 code 0";
    QTest::newRow("a word for an amount")
        << R"({"code":0,"rows":[{"reimbursementId":1,"reimbursementAmount":"待核"}],"total":1})"
        << "api: 报销金额格式异常 code 0";
}

void TestDesktopFinancialReimbursementApi::readsTheListBody()
{
    QFETCH(QString, body);
    FinancialReimbursementWorld world;
    // The fault replaces the service's reply for this path and must be set before the call. The
    // raw body reaches the parser just as the row spells it, broken types included.
    world.fixture.service.fault("GET", "/erp/reimbursement/list",
                                Fault::reply(ServiceReply::raw(body.toStdString())));
    const auto page = awaitOutcome(world.repository()->loadPage(financialReimbursementQueryOf({})));
    // Checked first, since a call that never finished would otherwise be read as a failure with an
    // odd text.
    QVERIFY(page.done);
    QTEST(financialReimbursementPageText(page), "result");
}

void TestDesktopFinancialReimbursementApi::readsTheSummary_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("result");
    // Amounts stay as sent, so "1200.50" keeps its last zero, and only the blanks around " 1000.5
    // " go. The count is read as an integer even from the text "7".
    QTest::newRow("the four figures as sent")
        << R"({"code":200,"data":{"totalAmount":"1200.50","paidAmount":200,"unpaidAmount":" 1000.5 ",)"
           R"("reimbursementCount":"7"}})"
        << "1200.50/200/1000.5/7";
    // Absent amounts stay absent, while an absent count becomes 0.
    QTest::newRow("no count, no amounts") << R"({"code":200,"data":{}})"
                                          << "none/none/none/0";
    // A count that is present but negative or fractional is an error; only a missing one turns
    // into 0.
    QTest::newRow("a negative count") << R"({"code":200,"data":{"reimbursementCount":-1}})"
                                      << "api: 报销笔数格式异常";
    QTest::newRow("a count of no integer") << R"({"code":200,"data":{"reimbursementCount":"2.5"}})"
                                           << "api: 报销笔数格式异常";
    QTest::newRow("an amount of no number") << R"({"code":200,"data":{"paidAmount":"abc"}})"
                                            << "api: 报销金额格式异常";
    // An empty array is not taken for an empty object, so this fails where the empty data above
    // succeeds.
    QTest::newRow("data of no object") << R"({"code":200,"data":[]})"
                                       << "api: 报销明细汇总响应格式异常";
    QTest::newRow("a refusal") << R"({"code":500,"msg":""})"
                               << "api: 读取财务报销明细失败";
}

void TestDesktopFinancialReimbursementApi::readsTheSummary()
{
    QFETCH(QString, body);
    FinancialReimbursementWorld world;
    world.fixture.service.fault("GET", "/erp/reimbursement/summary",
                                Fault::reply(ServiceReply::raw(body.toStdString())));
    const auto summary = awaitOutcome(world.repository()->loadSummary(financialReimbursementQueryOf({})));
    QVERIFY(summary.done);
    const auto amount = [](const std::optional<QString> &text) {
        return text.value_or(QStringLiteral("none"));
    };
    // Starts as the error's text and is overwritten only when a summary came, so either outcome is
    // compared with the same column.
    QString result = failureOf(summary.error);
    if (summary.value) {
        result = QStringList{amount(summary.value->totalAmount), amount(summary.value->paidAmount),
                             amount(summary.value->unpaidAmount),
                             QString::number(summary.value->reimbursementCount)}
                     .join(QLatin1Char('/'));
    }
    QTEST(result, "result");
}

void TestDesktopFinancialReimbursementApi::theServiceListsOnlyFinishedApprovedRecords_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("firstIds");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("summary");
    // The figures fit together: 1458.30 paid and 4346.50 unpaid make 5804.80 over 25 records.
    QTest::newRow("the whole year, latest first") << ""
                                                  << "7201,7202,7203" << 25 << "5804.80/1458.30/4346.50/25";
    // With only paid records left, the paid sum equals the total of 1458.30 and nothing is unpaid.
    QTest::newRow("paid only, cheapest first") << "payment=paid;sort=reimbursementAmount;asc=ascending"
                                               << "7204,7208,7212" << 6 << "1458.30/1458.30/0.00/6";
    QTest::newRow("general ones of 李娜") << "type=admin;user=李娜"
                                          << "7206,7212,7218" << 4 << "1017.10/574.10/443.00/4";
    // At ten rows a page, the third begins with the 21st record, 7221. The total and the summary
    // match those of the whole year, so paging does not narrow them.
    QTest::newRow("the third page of ten") << "page=3"
                                           << "7221,7222,7223" << 25 << "5804.80/1458.30/4346.50/25";
}

void TestDesktopFinancialReimbursementApi::theServiceListsOnlyFinishedApprovedRecords()
{
    QFETCH(QString, changes);
    FinancialReimbursementWorld world;
    const auto page = awaitOutcome(world.repository()->loadPage(financialReimbursementQueryOf(changes)));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    QStringList ids;
    for (const DesktopFinancialReimbursementRow &row : page.value->rows) {
        ids.append(row.id);
    }
    QFETCH(QString, firstIds);
    // At most the first three ids are compared, enough to show the filter, the sort and the page
    // offset without listing every row.
    QCOMPARE(ids.mid(0, 3).join(QLatin1Char(',')), firstIds);
    // The column holds an int and QTEST needs the same type, hence the conversion.
    QTEST(int(page.value->total), "total");
    const auto summary =
        awaitOutcome(world.repository()->loadSummary(financialReimbursementQueryOf(changes)));
    QVERIFY2(summary.value, qPrintable(failureOf(summary.error)));
    // Amounts pass through the label here, so they are compared with two decimals, as in "0.00",
    // and not as sent.
    const auto money = [](const std::optional<QString> &text) {
        return DesktopFinancialReimbursementLabels::money(text);
    };
    const QString figures =
        QStringList{money(summary.value->totalAmount), money(summary.value->paidAmount),
                    money(summary.value->unpaidAmount), QString::number(summary.value->reimbursementCount)}
            .join(QLatin1Char('/'));
    QTEST(figures, "summary");
}

void TestDesktopFinancialReimbursementApi::removesOneDetail_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("path");
    // The id is trimmed before it goes into the path. The empty reply column means that the
    // world's service answers by itself.
    QTest::newRow("an unpaid general one") << " 7203 "
                                           << ""
                                           << "none"
                                           << "/erp/reimbursement/detail/7203";
    // The slash is sent as %2F, so an id cannot split into two path segments and address something
    // else.
    QTest::newRow("one path segment") << "a/b"
                                      << R"({"code":200,"msg":"操作成功"})"
                                      << "none"
                                      << "/erp/reimbursement/detail/a%2Fb";
    // A blank id is refused before any request, which the empty path column stands for.
    QTest::newRow("a blank id") << "  "
                                << ""
                                << "argument: 请选择一条报销明细"
                                << "";
    // A comma would make a list of ids, and this call removes exactly one, so nothing is sent.
    QTest::newRow("two ids") << "7203,7209"
                             << ""
                             << "argument: 请选择一条报销明细"
                             << "";
    // The repository does not check the type of the record itself: the request goes out and the
    // service's own message comes back.
    QTest::newRow("the service refuses a project one") << "7201"
                                                       << ""
                                                       << "api: 仅可删除未付款且未关联付款申请的综合报销"
                                                       << "/erp/reimbursement/detail/7201";
    // A blank message is replaced by the fallback text, so the user never sees an empty error.
    QTest::newRow("a refusal without its text") << "7203"
                                                << R"({"code":500,"msg":" "})"
                                                << "api: 删除综合报销明细失败"
                                                << "/erp/reimbursement/detail/7203";
}

void TestDesktopFinancialReimbursementApi::removesOneDetail()
{
    QFETCH(QString, id);
    QFETCH(QString, reply);
    FinancialReimbursementWorld world;
    if (!reply.isEmpty()) {
        // The wildcard covers whichever id the row names, the encoded one included.
        world.fixture.service.fault("DELETE", "/erp/reimbursement/detail/*",
                                    Fault::reply(ServiceReply::raw(reply.toStdString())));
    }
    // Cleared so that the last request found below can only be the removal.
    world.fixture.service.clearRequests();
    const auto removed = awaitOutcome(world.repository()->removeDetail(id));
    QVERIFY(removed.done);
    QTEST(failureOf(removed.error), "result");
    const std::vector<ServiceRequest> requests = world.fixture.service.requests();
    QFETCH(QString, path);
    // A row that expects no request compares two empty texts; back() must not be called on an
    // empty list.
    QCOMPARE(requests.empty() ? QString() : QString::fromStdString(requests.back().target), path);
    // Only a removal that succeeded has to take the record out of the world. The refused row uses
    // the same path and is told apart by its error.
    if (path == "/erp/reimbursement/detail/7203" && !removed.error) {
        QVERIFY(!world.routes->record(false, "7203"));
    }
}

void TestDesktopFinancialReimbursementApi::rowRules_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("canPay");
    QTest::addColumn<bool>("canDelete");
    // The text has no leading comma, so each row that appends it ends its own fields with one.
    const QString finished = R"("status":"completed","approveStatus":"approved")";
    // No payment status is given here, and the row still counts as unpaid.
    QTest::newRow("an unpaid general one")
        << R"({"reimbursementId":1,"reimbursementType":"admin",)" + finished + "}" << true << true;
    // The type affects deletion only: a project record can be paid but its detail cannot be
    // deleted.
    QTest::newRow("an unpaid project one")
        << R"({"reimbursementId":1,"reimbursementType":"project","paymentStatus":"unpaid",)" + finished + "}"
        << true << false;
    QTest::newRow("paid") << R"({"reimbursementId":1,"reimbursementType":"admin","paymentStatus":"paid",)" +
                                 finished + "}"
                          << false << false;
    // A linked payment application blocks both actions by itself, though nothing says that the
    // record is paid.
    QTest::newRow("bound to a payment application")
        << R"({"reimbursementId":1,"reimbursementType":"admin","paymentApplyId":77,)" + finished + "}"
        << false << false;
    // An unfinished approval blocks payment, while deletion remains allowed.
    QTest::newRow("still in approval")
        << R"({"reimbursementId":1,"reimbursementType":"admin","status":"submitted","approveStatus":"approving"})"
        << false << true;
}

void TestDesktopFinancialReimbursementApi::rowRules()
{
    QFETCH(QString, row);
    // The row is read straight from its JSON, so the rules are checked on the fields alone.
    const DesktopFinancialReimbursementRow read =
        DesktopFinancialReimbursementRow::fromJson(Json::parse(row.toStdString()));
    QTEST(read.canPay(), "canPay");
    QTEST(read.canDeleteDetail(), "canDelete");
}

void TestDesktopFinancialReimbursementApi::labels_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("payment");
    // 12.345 becomes 12.35. The time after the "T" is cut off, and a type code that the invoice
    // and payment labels do not know passes through them unchanged.
    QTest::newRow("halves away from zero") << "12.345"
                                           << "12.35"
                                           << "2024-05-06T08:00:00"
                                           << "2024-05-06"
                                           << "project"
                                           << "项目报销"
                                           << "project"
                                           << "project";
    // Below zero a half also moves away from zero: -12.345 gives -12.35, not -12.34. A blank
    // between date and time is cut like the "T".
    QTest::newRow("below zero") << "-12.345"
                                << "-12.35"
                                << "2024-05-06 08:00:00"
                                << "2024-05-06"
                                << "admin"
                                << "综合报销"
                                << "admin"
                                << "admin";
    // An empty code has a meaning of its own in each label: "未设置" for the type, an empty text for
    // the invoice and unpaid for the payment.
    QTest::newRow("a half cent") << "0.005"
                                 << "0.01"
                                 << ""
                                 << "-"
                                 << ""
                                 << "未设置"
                                 << ""
                                 << "未付";
    // The invoice label knows the two codes joined by a comma as one value. The type label wraps
    // what it does not know as "未识别（…）", whereas the payment label returns it as it is.
    QTest::newRow("whole") << "100"
                           << "100.00"
                           << "2024-05-06"
                           << "2024-05-06"
                           << "unissued,not_required"
                           << "未识别（unissued,not_required）"
                           << "未开/无需"
                           << "unissued,not_required";
    QTest::newRow("none") << "none"
                          << "-"
                          << "2024-05-06"
                          << "2024-05-06"
                          << "paid"
                          << "未识别（paid）"
                          << "paid"
                          << "已付";
}

void TestDesktopFinancialReimbursementApi::labels()
{
    QFETCH(QString, amount);
    QFETCH(QString, date);
    QFETCH(QString, code);
    using namespace DesktopFinancialReimbursementLabels;
    // The column holds a text and cannot be absent, so the word "none" is turned into a missing
    // amount here.
    QTEST(money(amount == "none" ? std::nullopt : std::optional(amount)), "money");
    QTEST(day(date), "day");
    // One code goes to all three labels, which shows how each treats the codes of the others.
    QTEST(type(code), "type");
    QTEST(invoice(code), "invoice");
    QTEST(payment(code), "payment");
}

APP_TEST_MAIN(TestDesktopFinancialReimbursementApi)
#include "test_desktop_financial_reimbursement_api.moc"
