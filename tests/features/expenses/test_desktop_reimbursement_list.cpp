/*
 * Checks the reimbursement list below its widgets: the query the list API sends, how the
 * repository reads the list, total and detail answers, and the controller's rules for sorting,
 * resetting and deleting. Each test that talks to the service builds its own ReimbursementWorld,
 * so a deleted record or a fault stays within it. Faults are set on the world's service before the
 * call they should meet. awaitOutcome then gives the call's value or error, and the requests the
 * service recorded show what was sent, or that nothing was.
 */
#include "core/errors.h"
#include "features/expenses/desktop_reimbursement_controller.h"
#include "features/expenses/desktop_reimbursement_list_api.h"

#include "features/expenses/reimbursement_world.h"
#include "service/fault.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Searches from the newest request back, so a path asked for several times gives its last target.
// The path is matched without the query string, while the target returned carries it.
QString reimbursementTarget(const ReimbursementWorld &world, const std::string &path)
{
    const std::vector<ServiceRequest> requests = world.fixture.service.requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->path == path) {
            return QString::fromStdString(it->target);
        }
    }
    // A path that was not requested reads as an empty text; oneDeleteAtATime counts on this to
    // tell whether either of two paths was used.
    return QString();
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills a
// table, and the slot named without that ending runs once for each of its rows.
class TestDesktopReimbursementList final : public QObject
{
    Q_OBJECT

private slots:
    void sendsItsParametersInOrder_data();
    void sendsItsParametersInOrder();
    void readsTheListBody_data();
    void readsTheListBody();
    void readsTheTotal_data();
    void readsTheTotal();
    void readsTheDetailOfItsRecord_data();
    void readsTheDetailOfItsRecord();
    void labels_data();
    void labels();
    void totalAndDetailUnderTheirStamps();
    void aFailedTotalKeepsTheOneBefore();
    void refusesAHalfRangeAndAnUnknownSort();
    void sortsThroughUnsorted();
    void resetGoesBackToThisYear();
    void oneDeleteAtATime();
    void aBatchDeletePassesOverBlankIds();
};

void TestDesktopReimbursementList::sendsItsParametersInOrder_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("query");
    // With no changes the query goes out as constructed: it still carries a sort, the date
    // descending, but no range, as no begin or end was set.
    QTest::newRow("unsorted asks for the latest first")
        << ""
        << "pageNum=1&pageSize=20&reimbursementType=project&orderByColumn=reimbursementDate&isAsc=descending";
    // The name loses its outer blanks before it is encoded, and its two characters become three
    // UTF-8 bytes each. The invoice status is a single blank, so its parameter is dropped whole
    // instead of going out empty. In the range the space turns into %20 and each colon into %3A,
    // while the hyphens stay.
    QTest::newRow("filters trimmed, blanks left out, the range under its plain names")
        << "user= 张伟 ;invoice= ;approve=approved;begin=2026-01-01 00:00:00;end=2026-12-31 "
           "23:59:59;sort=reimbursementAmount;asc=ascending"
        << "pageNum=1&pageSize=20&reimbursementType=project&reimbursementUserName=%E5%BC%A0%E4%BC%9F&"
           "approveStatus=approved"
           "&beginTime=2026-01-01%2000%3A00%3A00&endTime=2026-12-31%2023%3A59%3A59&orderByColumn="
           "reimbursementAmount&isAsc=ascending";
}

void TestDesktopReimbursementList::sendsItsParametersInOrder()
{
    QFETCH(QString, changes);
    DesktopReimbursementQuery sent;
    sent.pageSize = 20;
    // An empty change list splits into no parts, and a key that matches no branch below is passed
    // over, so a misspelt key would leave its field unset.
    for (const QString &change : changes.split(';', Qt::SkipEmptyParts)) {
        const QString key = change.section('=', 0, 0);
        // Takes all that follows the first equals sign, blanks included: trimming is left to the
        // API, which the second row checks.
        const QString value = change.section('=', 1);
        if (key == "user") {
            sent.reimbursementUserName = value;
        } else if (key == "invoice") {
            sent.invoiceStatus = value;
        } else if (key == "approve") {
            sent.approveStatus = value;
        } else if (key == "begin") {
            sent.beginTime = value;
        } else if (key == "end") {
            sent.endTime = value;
        } else if (key == "sort") {
            sent.orderByColumn = value;
        } else if (key == "asc") {
            sent.isAsc = value;
        }
    }
    ReimbursementWorld world;
    QVERIFY(
        awaitOutcome(DesktopReimbursementListApi(ApiOperations::of(*world.fixture.client)).list(sent)).value);
    QFETCH(QString, query);
    QCOMPARE(reimbursementTarget(world, "/erp/reimbursement/list"),
             QStringLiteral("/erp/reimbursement/list?") + query);
}

void TestDesktopReimbursementList::readsTheListBody_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("result");
    // The total comes from the body and not from counting rows: one row here, yet 37.
    QTest::newRow("a code and a total as texts")
        << R"({"code":"200","total":"37","rows":[{"reimbursementId":1}]})"
        << "1 of 37";
    QTest::newRow("only the objects of the rows")
        << R"({"code":200,"total":1,"rows":[5,{"reimbursementId":"9"}]})"
        << "1 of 1";
    // A body without a code is a failure even though its rows and total could be read. It carries
    // -1, and its blank message gives way to the general text.
    QTest::newRow("no code") << R"({"msg":"","rows":[],"total":0})"
                             << "api: 获取报销列表失败 code -1";
    QTest::newRow("no code, a message") << R"({"msg":"列表维护中","rows":[],"total":0})"
                                        << "api: 列表维护中 code -1";
    // The code says success, so the error is about the shape: null rows are not taken for an empty
    // list, and the 200 stays on the error.
    QTest::newRow("rows null") << R"({"code":200,"rows":null,"total":0})"
                               << "api: 报销列表响应格式异常 code 200";
}

void TestDesktopReimbursementList::readsTheListBody()
{
    QFETCH(QString, body);
    ReimbursementWorld world;
    world.fixture.service.fault("GET", "/erp/reimbursement/list",
                                Fault::reply(ServiceReply::raw(body.toStdString())));
    const auto page = awaitOutcome(world.repository()->loadPage(DesktopReimbursementQuery::currentYear()));
    QVERIFY(page.done);
    // A failure without a body code would show 0, which keeps it apart from the -1 of a body that
    // lacks its code.
    const QString result =
        page.value
            ? QStringLiteral("%1 of %2").arg(page.value->rows.size()).arg(page.value->total)
            : failureOf(page.error) + QStringLiteral(" code %1").arg(bodyCodeOf(page.error).value_or(0));
    QTEST(result, "result");
}

void TestDesktopReimbursementList::readsTheTotal_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("total");
    // Keys are tried in turn and a null counts as absent: totalAmount is null, so amount gives 3.5
    // and the 9 under total is not used.
    QTest::newRow("the first present key") << R"({"totalAmount":null,"amount":3.5,"total":9})"
                                           << "3.5";
    QTest::newRow("the data itself") << "7"
                                     << "7";
    QTest::newRow("a text") << R"({"totalAmount":" 12.50 "})"
                            << "12.50";
    // Text that is no number fails the read; taking it as zero would show a wrong total.
    QTest::newRow("a text of no number") << R"({"totalAmount":"待定"})"
                                         << "api: 个人报销汇总响应格式异常";
}

void TestDesktopReimbursementList::readsTheTotal()
{
    QFETCH(QString, data);
    ReimbursementWorld world;
    world.fixture.service.fault("GET", "/erp/reimbursement/summary",
                                Fault::reply(ServiceBody::ok(ServiceBody::parse(data.toStdString()))));
    const auto total =
        awaitOutcome(world.repository()->loadSummary(DesktopReimbursementQuery::currentYear()));
    QTEST(total.value ? total.value->toString() : failureOf(total.error), "total");
    // The total is of the same filters, page and sort included.
    QVERIFY(reimbursementTarget(world, "/erp/reimbursement/summary")
                .contains("pageNum=1&pageSize=20&reimbursementType=project"));
}

void TestDesktopReimbursementList::readsTheDetailOfItsRecord_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("result");
    // The id is compared trimmed, so the padded 7001 is the one asked for. The null taskId gives
    // way to workflowTaskId, whose number 88 reads as text.
    QTest::newRow("its own record, the task from workflowTaskId")
        << R"({"reimbursementId":" 7001 ","taskId":null,"workflowTaskId":88})"
        << "task 88";
    // A blank id is taken as a match, not as another record, and a taskId given as text is used as
    // it is.
    QTest::newRow("a record without an id is the one asked for") << R"({"reimbursementId":"","taskId":"5"})"
                                                                 << "task 5";
    QTest::newRow("another record's") << R"({"reimbursementId":"7002"})"
                                      << "api: 报销详情与当前业务单据不一致";
}

void TestDesktopReimbursementList::readsTheDetailOfItsRecord()
{
    QFETCH(QString, data);
    ReimbursementWorld world;
    world.fixture.service.fault("GET", "/erp/reimbursement/*",
                                Fault::reply(ServiceBody::ok(ServiceBody::parse(data.toStdString()))));
    const auto detail = awaitOutcome(world.repository()->loadDetail(QStringLiteral("7001")));
    QTEST(detail.value ? QStringLiteral("task ") + desktopReimbursementTaskIdOf(*detail.value)
                       : failureOf(detail.error),
          "result");
}

// Every code goes through both label functions, because the two statuses do not share a
// vocabulary: a code unknown to one of them is shown as itself, trimmed.
void TestDesktopReimbursementList::labels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("approval");
    QTest::newRow("blank") << "  "
                           << "-"
                           << "-";
    QTest::newRow("trimmed") << " back "
                             << "back"
                             << "已退回";
    QTest::newRow("issued") << "issued"
                            << "已开"
                            << "issued";
    QTest::newRow("in approval, either domain's word") << "approving"
                                                       << "approving"
                                                       << "审批中";
    QTest::newRow("pending") << "pending"
                             << "pending"
                             << "审批中";
}

void TestDesktopReimbursementList::labels()
{
    QFETCH(QString, code);
    QTEST(desktopReimbursementInvoiceStatusLabel(code), "invoice");
    QTEST(desktopReimbursementApproveStatusLabel(code), "approval");
}

void TestDesktopReimbursementList::totalAndDetailUnderTheirStamps()
{
    ReimbursementWorld world;
    std::unique_ptr<DesktopReimbursementController> list(world.controller());
    // The first filter's total answers last: it must never land beside the second filter's page.
    world.fixture.service.fault("GET", "/erp/reimbursement/summary", Fault::delay(400));
    // A QCoro task starts running when it is called, so this load is under way before the narrower
    // query is applied. It is kept and awaited later, after the second filter's page is in.
    QCoro::Task<void> first = list->load();
    DesktopReimbursementQuery narrowed = list->query();
    narrowed.reimbursementUserName = QStringLiteral("张伟");
    QVERIFY(awaitOutcome(list->applyQuery(narrowed)).done);
    QVERIFY(awaitOutcome(std::move(first)).done);
    // A load may end while its total is still being read, so the total is waited for separately.
    QVERIFY(waitUntil([&] { return !list->isSummaryLoading(); }));
    QCOMPARE(list->total(), qint64(12));
    // 张伟's twelve: 100.5 + 102.5 + ... with the unreadable one counting nothing.
    QCOMPARE(list->summaryAmount()->toFixed2(), QStringLiteral("1217.00"));
    QVERIFY(awaitOutcome(list->loadDetail(QStringLiteral("7001"))).done);
    QVERIFY(waitUntil([&] { return !list->isAttachmentsLoading(); }));
    QCOMPARE(list->attachments().size(), 2);
}

// The personal total read last stays while the next one loads and after it failed, beside the failure.
void TestDesktopReimbursementList::aFailedTotalKeepsTheOneBefore()
{
    ReimbursementWorld world;
    std::unique_ptr<DesktopReimbursementController> list(world.controller());
    QVERIFY(awaitOutcome(list->load()).done);
    QVERIFY(waitUntil([&] { return !list->isSummaryLoading(); }));
    QVERIFY(list->summaryAmount());
    const QString before = list->summaryAmount()->toFixed2();
    world.fixture.service.fault("GET", "/erp/reimbursement/summary", Fault::envelopeCode(500, "汇总维护"));
    QVERIFY(awaitOutcome(list->load()).done);
    // The load's end says nothing about the total, which may still be on its way or may already
    // have failed. Either is accepted, and the old amount has to be there in both cases.
    QVERIFY(list->isSummaryLoading() || list->summaryError());
    QCOMPARE(list->summaryAmount()->toFixed2(), before);
    QVERIFY(waitUntil([&] { return !list->isSummaryLoading(); }));
    QVERIFY(list->summaryError());
    QCOMPARE(list->summaryAmount()->toFixed2(), before);
}

void TestDesktopReimbursementList::refusesAHalfRangeAndAnUnknownSort()
{
    ReimbursementWorld world;
    std::unique_ptr<DesktopReimbursementController> list(world.controller());
    // The count before and after shows that both refusals come without a request being sent.
    const std::size_t before = world.fixture.service.requests().size();
    const auto half = awaitOutcome(list->applyDateRange(QStringLiteral("2026-01-01 00:00:00"), std::nullopt));
    QCOMPARE(failureMessage(half.error), QStringLiteral("报销日期筛选必须同时提供开始和结束时间"));
    const auto sort = awaitOutcome(list->setOrderBy(QStringLiteral("clientNameSnapshot")));
    QCOMPARE(failureMessage(sort.error), QStringLiteral("不支持的报销排序字段"));
    QCOMPARE(world.fixture.service.requests().size(), before);
}

void TestDesktopReimbursementList::sortsThroughUnsorted()
{
    ReimbursementWorld world;
    std::unique_ptr<DesktopReimbursementController> list(world.controller());
    QStringList directions;
    // Each pass stands for one click on the column. The third takes the sort off, leaving
    // direction and column both empty; an unsorted query then asks for the date descending, as the
    // first row of sendsItsParametersInOrder shows.
    for (int click = 0; click < 3; ++click) {
        QVERIFY(awaitOutcome(list->setOrderBy(QStringLiteral("reimbursementAmount"))).done);
        directions.append(list->query().isAsc);
    }
    QCOMPARE(directions, (QStringList{"ascending", "descending", ""}));
    QCOMPARE(list->query().orderByColumn, QString());
}

void TestDesktopReimbursementList::resetGoesBackToThisYear()
{
    ReimbursementWorld world;
    std::unique_ptr<DesktopReimbursementController> list(world.controller());
    DesktopReimbursementQuery changed = list->query();
    changed.pageSize = 50;
    changed.orderByColumn = QStringLiteral("reimbursementDate");
    changed.isAsc = QStringLiteral("ascending");
    changed.reimbursementUserName = QStringLiteral("张伟");
    QVERIFY(awaitOutcome(list->applyQuery(changed)).done);
    QVERIFY(awaitOutcome(list->resetQuery()).done);
    QCOMPARE(list->query().pageSize, 20);
    // The range runs from the first to the last second of the year, and the literals hold while
    // the current year comes out as 2026.
    QCOMPARE(list->query().beginTime, std::optional<QString>(QStringLiteral("2026-01-01 00:00:00")));
    QCOMPARE(list->query().endTime, std::optional<QString>(QStringLiteral("2026-12-31 23:59:59")));
    QVERIFY(list->query().orderByColumn.isEmpty() && list->query().reimbursementUserName.isEmpty());
}

void TestDesktopReimbursementList::oneDeleteAtATime()
{
    ReimbursementWorld world;
    std::unique_ptr<DesktopReimbursementController> list(world.controller());
    QVERIFY(awaitOutcome(list->load()).done);
    world.fixture.service.fault("DELETE", "/erp/reimbursement/*", Fault::delay(300));
    // 7004 is not submitted, 7003 returned: neither is held.
    QCoro::Task<void> removing = list->removeMany({QStringLiteral("7004"), QStringLiteral("7003")});
    const auto second = awaitOutcome(list->remove(QStringLiteral("7004")));
    QCOMPARE(failureMessage(second.error), QStringLiteral("当前无法删除"));
    QVERIFY(!awaitOutcome(std::move(removing)).error);
    QVERIFY(!world.routes->record(false, "7004") && !world.routes->record(false, "7003"));
    // A batch travels as one request with its ids joined by a comma. Either order will do: the
    // check fails if neither path was asked for.
    QCOMPARE(reimbursementTarget(world, "/erp/reimbursement/7004,7003").isEmpty() &&
                 reimbursementTarget(world, "/erp/reimbursement/7003,7004").isEmpty(),
             false);
    // One in approval refuses the delete: the service's text, the rows stay.
    const auto held = awaitOutcome(list->remove(QStringLiteral("7001")));
    QCOMPARE(failureMessage(held.error), QStringLiteral("审批中或已通过的单据不能删除"));
    QVERIFY(world.routes->record(false, "7001"));
}

void TestDesktopReimbursementList::aBatchDeletePassesOverBlankIds()
{
    ReimbursementWorld world;
    const std::shared_ptr<DesktopReimbursementRepository> repository = world.repository();
    // Of the three ids 7004 alone is left, and the path must carry no stray comma.
    const auto removed =
        awaitOutcome(repository->removeMany({QStringLiteral(" "), QStringLiteral("7004"), QString()}));
    QVERIFY2(!removed.error, qPrintable(failureMessage(removed.error)));
    QCOMPARE(reimbursementTarget(world, "/erp/reimbursement/7004"),
             QStringLiteral("/erp/reimbursement/7004"));
    QVERIFY(!world.routes->record(false, "7004"));
    // Nothing left to delete: refused before any request.
    const std::size_t sent = world.fixture.service.requests().size();
    const auto blank = awaitOutcome(repository->removeMany({QStringLiteral(" "), QString()}));
    QCOMPARE(failureMessage(blank.error), QStringLiteral("报销身份无效"));
    QCOMPARE(world.fixture.service.requests().size(), sent);
}

// Nothing here builds a widget, so a main without a GUI is enough. The moc output is included
// below because a class with Q_OBJECT defined in a source file needs its meta-object code in that
// same unit.
APP_TEST_GUILESS_MAIN(TestDesktopReimbursementList)
#include "test_desktop_reimbursement_list.moc"
