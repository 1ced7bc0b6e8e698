#include "core/decimal.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/payables_receivables/desktop_receivable_export.h"
#include "features/payables_receivables/desktop_receivable_list_columns.h"
#include "features/payables_receivables/desktop_receivable_receipt_controller.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_receivable_board.h"
#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// Whether the approvals of the tenant open a task of this flow code: a flow code of the other domain
// is refused ("审批流程与当前业务域不一致").
bool opensInItsDomain(const TodoApi &todo, const ApprovalTask &task, bool av)
{
    // A flow code that belongs to no domain passes, since only a code of the other domain is
    // refused. For av, a factory code gives false, while an av code or an unassigned one gives
    // true.
    const std::optional<ManagementBusinessDomain> domain =
        buildTodoBusinessDetailDirectory(todo).managementDomainForFlowCode(task.flowCode);
    return !domain || *domain == (av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
}

// The member pointer lets the same loop total the invoiced and the received column, each to be
// held against the summary's figure.
Decimal receivableSumOf(const QList<DesktopReceivableRow> &rows, QString DesktopReceivableRow::*member)
{
    Decimal sum;
    for (const DesktopReceivableRow &row : rows) {
        sum += Decimal::fromText(row.*member);
    }
    return sum;
}

} // namespace

// The demo service gives both tenants a receivable board over their approved
// invoice applications: several issuers, partly received and waiting ones,
// totals that match the rows, a partial receipt that moves them, reached from
// each tenant's menu.
class TestDemoReceivables final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantsMenuLeadsToItsBoard_data();
    void eachTenantsMenuLeadsToItsBoard();
    void totalsMatchTheRowsAndMoveWithAReceipt_data();
    void totalsMatchTheRowsAndMoveWithAReceipt();
    // Has no _data slot, so Qt Test runs it once, for the factory tenant alone.
    void showsTheWaitingReceiptMark();
    void aFullReceiptWaitsAmongMyApplications_data();
    void aFullReceiptWaitsAmongMyApplications();
    void anApprovedMarkMarksTheBatchAndItsProjects_data();
    void anApprovedMarkMarksTheBatchAndItsProjects();
    void theWorkbookIsTheTable_data();
    void theWorkbookIsTheTable();
};

void TestDemoReceivables::eachTenantsMenuLeadsToItsBoard_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("feature");
    QTest::newRow("factory") << false << QStringLiteral("receivable_dashboard");
    QTest::newRow("av") << true << QStringLiteral("av_receivable_dashboard");
}

void TestDemoReceivables::eachTenantsMenuLeadsToItsBoard()
{
    QFETCH(bool, av);
    QFETCH(QString, feature);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    // Goes from raw routes through parsing to feature keys, so the entry must be both delivered by
    // the service and known to the resolver.
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    QVERIFY(features.contains(feature));
}

void TestDemoReceivables::totalsMatchTheRowsAndMoveWithAReceipt_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoReceivables::totalsMatchTheRowsAndMoveWithAReceipt()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DemoReceivableBoard board(world);
    // The page and both summaries use the same query. The totals can match the rows only if a
    // single page holds all that the summary counts.
    const auto page = awaitOutcome(board.repository->loadPage(everyDemoReceivable()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    QVERIFY(page.value->rows.size() >= 6);
    const auto totals = awaitOutcome(board.repository->loadSummary(everyDemoReceivable()));
    QVERIFY2(totals.value, qPrintable(failureOf(totals.error)));
    QCOMPARE(Decimal::fromText(totals.value->invoiceAmount),
             receivableSumOf(page.value->rows, &DesktopReceivableRow::invoiceAmount));
    QCOMPARE(Decimal::fromText(totals.value->receivedAmount),
             receivableSumOf(page.value->rows, &DesktopReceivableRow::receivedAmount));
    // Counts the issuers in the summary's own grouping, not in the rows.
    QVERIFY(totals.value->invoiceIssuerSummaries.size() >= 3);
    // Partly received, fully marked and untouched ones.
    int partly = 0;
    int marked = 0;
    int untouched = 0;
    // The three counts can overlap, since "marked" goes by status and the other two by amounts. A
    // row with 300 received and 200 unreceived is partly received; one with 0 received and 500
    // unreceived is untouched, and would count as marked too if its status said all_received.
    for (const DesktopReceivableRow &row : page.value->rows) {
        const Decimal received = Decimal::fromText(row.receivedAmount);
        const Decimal unreceived = Decimal::fromText(row.unreceivedAmount);
        partly += !received.isZero() && !unreceived.isZero() ? 1 : 0;
        marked += row.receiptStatus == QLatin1String("all_received") ? 1 : 0;
        untouched += received.isZero() ? 1 : 0;
    }
    QVERIFY(partly >= 2 && marked >= 1 && untouched >= 2);

    // A partial receipt of the first row still open to one.
    DesktopReceivableDetail open;
    // Whether a mark is pending is read from the detail, so each row's detail is loaded until one
    // fits. A batch qualifies when no mark is waiting, it is not marked all_received and it still
    // has an unreceived amount.
    for (const DesktopReceivableRow &row : page.value->rows) {
        const auto detail = awaitOutcome(board.repository->loadDetail(row.invoiceApplyId));
        QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
        if (!detail.value->receiptMarkPending && row.receiptStatus != QLatin1String("all_received") &&
            !Decimal::fromText(row.unreceivedAmount).isZero()) {
            open = *detail.value;
            break;
        }
    }
    // The detail keeps its empty id when no row qualified, which stops the test before a receipt
    // is submitted for no batch.
    QVERIFY(!open.invoiceApplyId.isEmpty());
    // The callback completes at once and does nothing, because the test reads the board again
    // itself.
    DesktopReceivableReceiptController receipt(
        open, []() -> QCoro::Task<void> { co_return; }, board.repository);
    QVERIFY(awaitOutcome(receipt.submitPartial(QStringLiteral("100.00"))).value.value_or(false));
    // No approval step comes between, unlike a full receipt: a received total of 5000 must read
    // 5100 straight after the submit.
    const auto after = awaitOutcome(board.repository->loadSummary(everyDemoReceivable()));
    QVERIFY2(after.value, qPrintable(failureOf(after.error)));
    QCOMPARE(Decimal::fromText(after.value->receivedAmount),
             Decimal::fromText(totals.value->receivedAmount) + Decimal::fromText(QStringLiteral("100")));
}

void TestDemoReceivables::showsTheWaitingReceiptMark()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    DemoReceivableBoard board(world);
    // Nothing is submitted in this test, so the pending mark has to come from the demo data. The
    // approval test below uses the same factory batch.
    const auto detail = awaitOutcome(board.repository->loadDetail(QStringLiteral("6901")));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QVERIFY(detail.value->receiptMarkPending);
}

void TestDemoReceivables::aFullReceiptWaitsAmongMyApplications_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("id");
    // Each id names a batch of that tenant that must start without a pending mark and with at
    // least one project; the test checks both before it submits.
    QTest::newRow("factory") << false << QStringLiteral("6910");
    QTest::newRow("av") << true << QStringLiteral("8810");
}

// A full receipt asked on the board is a mark waiting for approval: the batch says so, the mark is
// the user's newest application (我发起的) and its approval reads the batch's figures; withdrawn, the
// batch may be marked again.
void TestDemoReceivables::aFullReceiptWaitsAmongMyApplications()
{
    QFETCH(bool, av);
    QFETCH(QString, id);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DemoReceivableBoard board(world);
    const auto detail = awaitOutcome(board.repository->loadDetail(id));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    // If a mark were already waiting, the pending state seen after the submit would prove nothing.
    QVERIFY(!detail.value->receiptMarkPending);
    QVERIFY(!detail.value->relationItems.isEmpty());
    DesktopReceivableReceiptController receipt(
        *detail.value, []() -> QCoro::Task<void> { co_return; }, board.repository);
    // True here means that the request was accepted, not that the batch is received; the detail
    // read next shows it as pending.
    QVERIFY(awaitOutcome(receipt.submitFull()).value.value_or(false));
    const auto waiting = awaitOutcome(board.repository->loadDetail(id));
    QVERIFY2(waiting.value, qPrintable(failureOf(waiting.error)));
    QVERIFY(waiting.value->receiptMarkPending);

    const TodoApi todo = TodoApi::of(*world.fixture.client, world.fixture.scope());
    // Relies on the newest application coming first: only the front item is examined, and its
    // title is what ties it to this batch.
    const auto mine = awaitOutcome(todo.pageByCurrent({}, 1, 10));
    QVERIFY2(mine.value && !mine.value->items.isEmpty(), qPrintable(failureOf(mine.error)));
    const ApprovalTask &newest = mine.value->items.front();
    // The title joins a fixed prefix and the batch's invoice title, so an invoice titled "A" gives
    // "标记回款-A".
    QCOMPARE(newest.cardTitle.value_or(QString()), QStringLiteral("标记回款-") + detail.value->invoiceTitle);
    QVERIFY2(opensInItsDomain(todo, newest, av), qPrintable(newest.flowCode.value_or(QString())));
    // The task's business id is the id of the mark, not of the batch. It is used both to read the
    // mark and to withdraw it.
    const QString markId = newest.businessId.value_or(QString());
    // The av approvals do not read the mark itself.
    if (!av) {
        const auto mark = awaitOutcome(todo.getReceivableReceiptMarkDetail(markId));
        QVERIFY2(mark.value, qPrintable(failureOf(mark.error)));
        // The mark is read as JSON with an empty text as the default, so a missing id shows up as
        // a failed comparison with the batch's id.
        QCOMPARE(QString::fromStdString(mark.value->value("invoiceApplyId", std::string())), id);
        QCOMPARE(QString::fromStdString(mark.value->value("invoiceAmount", std::string())),
                 detail.value->invoiceAmount);
        QCOMPARE(QString::fromStdString(mark.value->value("unreceivedAmount", std::string())),
                 detail.value->unreceivedAmount);
    }

    // Withdrawing takes the mark's business id, whereas approving, in the next test, takes a task
    // id.
    QVERIFY(!awaitOutcome(todo.cancelProcessApply(markId)).error);
    const auto withdrawn = awaitOutcome(board.repository->loadDetail(id));
    QVERIFY2(withdrawn.value, qPrintable(failureOf(withdrawn.error)));
    QVERIFY(!withdrawn.value->receiptMarkPending);
    // Compared with the detail read before the submit: asking and withdrawing together must leave
    // the receipt status as it was.
    QCOMPARE(withdrawn.value->receiptStatus, detail.value->receiptStatus);
}

void TestDemoReceivables::anApprovedMarkMarksTheBatchAndItsProjects_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("markId");
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("projectStatus");
    // Each row ties together a mark already waiting in the demo data, its approval task, the batch
    // it belongs to and the status that the batch's projects must take. That status differs by
    // tenant: "middle" for factory, "final" for av.
    QTest::newRow("factory") << false << QStringLiteral("6401") << QStringLiteral("1861100000000006401")
                             << QStringLiteral("6901") << QStringLiteral("middle");
    QTest::newRow("av") << true << QStringLiteral("8831") << QStringLiteral("286110000008831")
                        << QStringLiteral("8808") << QStringLiteral("final");
}

// The mark waiting for the user tells its batch's figures; approved in 我的待办, the batch is marked
// received and its projects take the receipt status of their invoice stage, as every batch marked
// received shows.
void TestDemoReceivables::anApprovedMarkMarksTheBatchAndItsProjects()
{
    QFETCH(bool, av);
    QFETCH(QString, markId);
    QFETCH(QString, taskId);
    QFETCH(QString, id);
    QFETCH(QString, projectStatus);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DemoReceivableBoard board(world);
    const TodoApi todo = TodoApi::of(*world.fixture.client, world.fixture.scope());
    const auto waiting = awaitOutcome(todo.pageByTaskWait({}, 1, 50));
    QVERIFY2(waiting.value, qPrintable(failureOf(waiting.error)));
    // The task is looked up by the mark's id among the first 50 waiting ones. The iterator points
    // into waiting.value, which lives to the end of the test, and is dereferenced only after the
    // check against cend.
    const auto task = std::find_if(waiting.value->items.cbegin(), waiting.value->items.cend(),
                                   [&](const ApprovalTask &row) { return row.businessId == markId; });
    QVERIFY(task != waiting.value->items.cend());
    QVERIFY2(opensInItsDomain(todo, *task, av), qPrintable(task->flowCode.value_or(QString())));
    // Read before the approval, so that the card is compared with the batch's figures as they
    // stood while the mark was waiting.
    const auto before = awaitOutcome(board.repository->loadDetail(id));
    QVERIFY2(before.value, qPrintable(failureOf(before.error)));
    QVERIFY(before.value->receiptMarkPending);
    QCOMPARE(task->cardTitle.value_or(QString()), QStringLiteral("标记回款-") + before.value->invoiceTitle);
    // The card tells the batch's figures, and so does the mark the factory approvals read.
    const QList<ApprovalTaskInfoItem> figures{
        {QStringLiteral("开票金额"), before.value->invoiceAmount},
        {QStringLiteral("当前累计已回款金额"), before.value->receivedAmount},
        {QStringLiteral("当前未回款金额"), before.value->unreceivedAmount}};
    // Lists compare item by item, so the card must carry exactly these labels and amounts in this
    // order.
    QCOMPARE(task->cardFields, figures);
    if (!av) {
        const auto mark = awaitOutcome(todo.getReceivableReceiptMarkDetail(markId));
        QVERIFY2(mark.value, qPrintable(failureOf(mark.error)));
        QCOMPARE(QString::fromStdString(mark.value->value("invoiceAmount", std::string())),
                 before.value->invoiceAmount);
        QCOMPARE(QString::fromStdString(mark.value->value("receivedAmount", std::string())),
                 before.value->receivedAmount);
    }

    // Completes the task named by the data row, while the card checked above was found by markId.
    // The two ids in a row must therefore belong to the same task.
    const auto approved = awaitOutcome(todo.completeApprovalTask(taskId, {}));
    QVERIFY2(approved.done && !approved.error, qPrintable(failureOf(approved.error)));
    const auto after = awaitOutcome(board.repository->loadDetail(id));
    QVERIFY2(after.value, qPrintable(failureOf(after.error)));
    QVERIFY(!after.value->receiptMarkPending);
    QCOMPARE(after.value->receiptStatus, QStringLiteral("all_received"));
    // Without this check a batch with no projects would pass the loop below unexamined.
    QVERIFY(!after.value->relationItems.isEmpty());
    for (const DesktopReceivableProjectItem &item : after.value->relationItems) {
        QCOMPARE(item.receiptStatus, projectStatus);
    }

    const auto page = awaitOutcome(board.repository->loadPage(everyDemoReceivable()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    // Widens the check from the approved batch to the whole board: wherever a batch is marked
    // received, none of its projects may have an empty status or still read "unreceived". A
    // failure prints the id of the batch concerned.
    int marked = 0;
    for (const DesktopReceivableRow &row : page.value->rows) {
        if (row.receiptStatus != QLatin1String("all_received")) {
            continue;
        }
        ++marked;
        const auto shown = awaitOutcome(board.repository->loadDetail(row.invoiceApplyId));
        QVERIFY2(shown.value, qPrintable(failureOf(shown.error)));
        for (const DesktopReceivableProjectItem &item : shown.value->relationItems) {
            QVERIFY2(!item.receiptStatus.isEmpty() && item.receiptStatus != QLatin1String("unreceived"),
                     qPrintable(row.invoiceApplyId));
        }
    }
    // The batch just approved accounts for one, so at least one more marked batch is needed to
    // show that the rule holds beyond it.
    QVERIFY(marked >= 2);
}

void TestDemoReceivables::theWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    // The workbook's own cells: the texts, the time and the amounts as read (the invoiced amount its
    // summary where there is one, the projects under "项目名称汇总"), and its own columns of the
    // invoice summaries and the unreceived amount.
    QTest::addColumn<QStringList>("ownCells");
    // Both tenants share this list, so a column that differs from the table in one tenant's
    // workbook only would need lists of their own.
    const QStringList own{QStringLiteral("invoiceIssuerName"),
                          QStringLiteral("invoiceTitle"),
                          QStringLiteral("taxNo"),
                          QStringLiteral("createTime"),
                          QStringLiteral("invoiceItemSummary"),
                          QStringLiteral("invoiceTypeSummary"),
                          QStringLiteral("invoiceStageSummary"),
                          QStringLiteral("taxRateSummary"),
                          QStringLiteral("invoiceAmount"),
                          QStringLiteral("receivedAmount"),
                          QStringLiteral("unreceivedAmount"),
                          QStringLiteral("projectInfo"),
                          QStringLiteral("totalProjectAmount")};
    QTest::newRow("factory") << false << own;
    QTest::newRow("av") << true << own;
}

void TestDemoReceivables::theWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(QStringList, ownCells);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DemoReceivableBoard board(world);
    const auto page = awaitOutcome(board.repository->loadPage(everyDemoReceivable()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    // With no rows the comparison would have no cells to check.
    QVERIFY(!page.value->rows.isEmpty());
    // The export is given the repository that also loaded the page, so differences come from how
    // the cells are written and not from a different source.
    compareExportWithTable(DesktopReceivableListColumns::columnTable(),
                           DesktopReceivableExport(board.repository), page.value->rows, ownCells);
}

APP_TEST_MAIN(TestDemoReceivables)
#include "test_demo_receivables.moc"
