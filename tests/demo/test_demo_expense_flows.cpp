/*
 * Runs expense work end to end against a demo tenant: a new application with a file, a returned
 * one sent again, the reimbursement list with its export, the payment review, and suspended
 * approval flows. The helpers at the top hide the difference between the factory tenant, served
 * directly through its client, and the av tenant, served through form transports and adapters, so
 * one test body can cover both. Tests go through the controllers and repositories, then check the
 * result with a separate read of the list, the tasks or the record. Each test builds its own
 * DemoTenantWorld and must see it signed in before it asks for anything else. Expected totals are
 * summed from the rows with Decimal rather than written down as constants.
 */
#include "core/decimal.h"
#include "core/net/api_client.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/av/av_form_transport.h"
#include "features/expenses/av_expense_apply_repository.h"
#include "features/expenses/desktop_expense_apply_controller.h"
#include "features/expenses/desktop_financial_reimbursement_controller.h"
#include "features/expenses/desktop_reimbursement_export.h"
#include "features/expenses/desktop_reimbursement_list_columns.h"
#include "features/expenses/desktop_reimbursement_repository.h"
#include "features/expenses/expense_apply_controller.h"
#include "features/expenses/expense_apply_repository.h"
#include "features/finance_actions/desktop_financial_batch_payment.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/project_management/av_project_management_repositories.h"

#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <algorithm>

namespace {

// The expense form's gateway of the tenant's domain, as the shell builds it.
std::shared_ptr<ExpenseApplyGateway> expenseGateway(DemoTenantWorld &world, bool editing = false)
{
    // The factory tenant needs no transport, so its repository is built straight over the client
    // and scope. Both branches return the same ExpenseApplyGateway type, which lets the callers
    // build their controllers without knowing the tenant.
    if (!world.av) {
        return std::make_shared<ExpenseApplyRepository>(*world.fixture.client, world.fixture.scope());
    }
    // The requester is made over the world's client and shared with the session, so the world has
    // to stay alive as long as the gateway is in use.
    auto requester = std::make_shared<ApiClientAvFormRequester>(*world.fixture.client);
    const AvFormTransportSession session =
        AvFormTransportSession::over(requester, *world.fixture.scope(), world.fixture.registry);
    // Editing picks the form of the transport with two callbacks, the first answering false and
    // the second true; a new application passes one callback answering true. The flag matters for
    // av only, since the factory branch has already returned.
    auto transport = editing ? std::make_shared<AvProjectFormTransport>(
                                   session, [] { return false; }, std::function<bool()>([] { return true; }))
                             : std::make_shared<AvProjectFormTransport>(session, [] { return true; });
    return std::make_shared<AvExpenseApplyRepository>(transport);
}

// The reimbursement list's reads of the tenant's domain, as the shell builds them.
std::shared_ptr<DesktopReimbursementRepository>
reimbursementList(DemoTenantWorld &world, std::unique_ptr<AvProjectManagementRepositories> &adapter)
{
    // The factory branch leaves adapter as the caller passed it, that is null in these tests; only
    // the av branch fills it.
    if (!world.av) {
        return std::make_shared<DesktopReimbursementRepository>(
            DesktopReimbursementListApi(world.operations()), world.fixture.client.get());
    }
    const auto yes = [] { return true; };
    // The repository returned below is built from *adapter, so ownership goes to the caller
    // through the reference parameter instead of ending with this function. Callers declare the
    // adapter before the list, which makes the list go first when the scope ends.
    adapter = std::make_unique<AvProjectManagementRepositories>(
        AvProjectManagementRights{yes, yes, yes, yes, yes}, *world.fixture.scope(), *world.fixture.registry,
        world.fixture.client.get());
    return avReimbursementRepository(*adapter);
}

// The approval status the list shows for the record; empty when it lists none.
QString listedReimbursementStatus(DesktopReimbursementRepository &list, const QString &id)
{
    // Only the page size of the current year's query is changed. The search therefore covers a
    // single page of up to 100 rows, and a record outside it reads as not listed.
    DesktopReimbursementQuery query = DesktopReimbursementQuery::currentYear();
    query.pageSize = 100;
    const auto page = awaitOutcome(list.loadPage(query));
    // A failed load is replaced by an empty list, so it gives the same empty text as a missing
    // record. Callers compare with a status that is not empty, and so fail in both cases. The
    // conditional yields a temporary list which the range-for keeps alive for the whole loop.
    for (const DesktopReimbursementRow &row :
         page.value ? page.value->rows : QList<DesktopReimbursementRow>()) {
        if (row.reimbursementId == id) {
            return row.approveStatus;
        }
    }
    return QString();
}

// The review's payment as its page hands it to the batch payment: the dialog's submit of the ids.
QCoro::Task<bool> demoReviewPay(ApiOperations operations, QStringList ids)
{
    // Both parameters are taken by value and the repository is a local of the coroutine, so all
    // three live in its frame while submit is suspended. None of them depends on what the caller
    // still holds.
    const DesktopFinancialBatchPaymentRepository payments(
        DesktopFinancialBatchPaymentType::reimbursement,
        DesktopFinancialBatchPaymentApi(DesktopFinancialBatchPaymentType::reimbursement, operations.post));
    // The outcome of submit is not passed on: true is returned once it has finished without
    // throwing. Whether money really moved is for the caller to check in the totals.
    co_await payments.submit(std::move(ids));
    co_return true;
}

// A new application of the first listed project, without files, submitted through the form's
// controller: whether it was accepted and the message it gave.
std::pair<bool, QString> submitPlainApplication(DemoTenantWorld &world)
{
    // The plain controller is kept by pointer beside the desktop controller that wraps it, because
    // the project list is read from the former and the invoice types and tax rates from the
    // latter.
    auto *delegate = new ExpenseApplyController(expenseGateway(world));
    std::unique_ptr<DesktopExpenseApplyController> controller(
        new DesktopExpenseApplyController(delegate, !world.av));
    // The loads run one after the other and stop at the first that fails. The three emptiness
    // checks guard the first() calls below, since first() on an empty QList is undefined.
    if (!awaitOutcome(controller->loadProjects()).done ||
        !awaitOutcome(controller->loadInvoiceTypes()).done ||
        !awaitOutcome(controller->loadTaxRates()).done || delegate->projects().isEmpty() ||
        controller->invoiceTypes().isEmpty() || controller->taxRates().isEmpty()) {
        return {false, QStringLiteral("the form did not load")};
    }
    const DesktopExpenseProject project = delegate->projects().first();
    // The loan is looked up for the same project and the same person that go into the draft below;
    // a lookup that does not finish ends the attempt before anything is submitted.
    if (!awaitOutcome(controller->loadLoanAmount(project.projectId, QStringLiteral("演示管理员"))).done) {
        return {false, QStringLiteral("no loan")};
    }
    // The draft takes the first offered invoice type and tax rate, so it depends on the tenant
    // offering some but not on which ones. The amount is read from text, which keeps 320.00 a
    // decimal and never a binary fraction.
    DesktopExpenseDraftValues values;
    values.project = project;
    values.reimbursementUserName = QStringLiteral("演示管理员");
    values.actualExpense = Decimal::fromText(QStringLiteral("320.00"));
    values.invoiceStatus = DesktopExpenseOption{QStringLiteral("issued"), QStringLiteral("已开")};
    values.invoiceType = controller->invoiceTypes().first();
    values.taxRate = controller->taxRates().first();
    const auto saved = awaitOutcome(controller->submit(controller->buildDraft(values), {}));
    // Two kinds of refusal come back in one shape. Without a value the call itself failed and the
    // text is that of the error; with a value the service answered, and its own success flag and
    // message are passed on. A caller that compares the refusal text need not know which it was.
    if (!saved.value) {
        return {false, failureOf(saved.error)};
    }
    return {saved.value->success, saved.value->message};
}

} // namespace

// Qt Test runs the private slots as test functions and pairs a slot with the one of the same name
// ending in _data, which supplies its rows. No state is kept in the class, so a test that pays or
// approves something leaves nothing in a member for the next.
class TestDemoExpenseFlows final : public QObject
{
    Q_OBJECT

private slots:
    void aNewApplicationWithAFileSaves_data();
    void aNewApplicationWithAFileSaves();
    void theReturnedApplicationOpensAndGoesBackIntoApproval();
    void theListAddsUpAndItsTaskSettlesIt_data();
    void theListAddsUpAndItsTaskSettlesIt();
    void theReviewPaysASelectionAcrossPagesAndTheTotalsMove();
    void aSuspendedFlowTakesNoNewApplication_data();
    void aSuspendedFlowTakesNoNewApplication();
};

void TestDemoExpenseFlows::aNewApplicationWithAFileSaves_data()
{
    // The column name has to match the name given to QFETCH, and its type the fetched type. False
    // is the factory tenant and true the av tenant, as in the other tables here.
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// A new application of a listed project, with the reimbursee's loan and an uploaded file, saves and is
// the user's newest application (我发起的), waiting; it reads back with its file.
void TestDemoExpenseFlows::aNewApplicationWithAFileSaves()
{
    QFETCH(bool, av);
    // The world is built anew for each data row, so the application saved for one tenant is not in
    // the way of the other run.
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    // The client is handed over as a raw pointer and still belongs to the world's fixture.
    ApiClient::setManagementClientForTesting(world.fixture.client.get());
    auto *delegate = new ExpenseApplyController(expenseGateway(world));
    // The second argument follows the tenant, true for factory and false for av, and the editor
    // further down is built with the same value.
    std::unique_ptr<DesktopExpenseApplyController> controller(
        new DesktopExpenseApplyController(delegate, !av));
    QVERIFY(awaitOutcome(controller->loadProjects()).done);
    QVERIFY(awaitOutcome(controller->loadInvoiceTypes()).done);
    QVERIFY(awaitOutcome(controller->loadTaxRates()).done);
    // Without these checks an empty list would reach first() below, which is undefined for a
    // QList, instead of ending the test with a message.
    QVERIFY2(!delegate->projects().isEmpty(), "no project offered");
    QVERIFY(!controller->invoiceTypes().isEmpty() && !controller->taxRates().isEmpty());
    const DesktopExpenseProject project = delegate->projects().first();
    QVERIFY(awaitOutcome(controller->loadLoanAmount(project.projectId, QStringLiteral("演示管理员"))).done);
    // That the lookup finished is not enough: the controller keeps apart whether the loan was
    // resolved, and its loan error becomes the failure text here.
    QVERIFY2(controller->loanResolved(), qPrintable(controller->loanError().value_or(QString())));

    // The folder is deleted when this object goes out of scope, so it stays a local of the test
    // while the upload reads the file by its path.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("车票.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 demo");
    // Closing flushes the 13 bytes to disk; the upload opens the file through its path and could
    // otherwise find it empty.
    file.close();
    // The attachment row is filled by hand as a chosen file would be, with the local path serving
    // as its id until the upload gives it an ossId.
    DesktopExpenseAttachment row;
    row.localPath = file.fileName();
    row.name = QStringLiteral("车票.pdf");
    row.id = row.localPath;
    const auto uploaded = awaitOutcome(delegate->uploader()(row.upload()));
    QVERIFY2(uploaded.value, qPrintable(failureOf(uploaded.error)));
    // The uploader is called directly, so nothing else updates the row. Status and ossId are both
    // set from the finished upload before the row goes into the submission.
    row.status = UploadStatus::success;
    row.ossId = uploaded.value->ossId;

    DesktopExpenseDraftValues values;
    values.project = project;
    values.reimbursementUserName = QStringLiteral("演示管理员");
    values.actualExpense = Decimal::fromText(QStringLiteral("1288.60"));
    values.invoiceStatus = DesktopExpenseOption{QStringLiteral("issued"), QStringLiteral("已开")};
    values.invoiceType = controller->invoiceTypes().first();
    values.taxRate = controller->taxRates().first();
    const auto saved = awaitOutcome(controller->submit(controller->buildDraft(values), {row}));
    // The value says that the call was answered, its success flag that the application was
    // accepted. They are checked in this order because the second reads through the first.
    QVERIFY(saved.value);
    QVERIFY2(saved.value->success, qPrintable(saved.value->message));

    const auto mine =
        awaitOutcome(TodoApi::of(*world.fixture.client, world.fixture.scope()).pageByCurrent({}, 1, 10));
    QVERIFY2(mine.value && !mine.value->items.isEmpty(), qPrintable(failureOf(mine.error)));
    // The first item is taken as the newest application, so the page has to come newest first. The
    // title check that follows fails if another kind of record leads the page. The reference
    // points into mine, which stays alive to the end of the test.
    const ApprovalTask &newest = mine.value->items.front();
    QVERIFY2(newest.cardTitle && newest.cardTitle->startsWith(QStringLiteral("报销申请-")),
             qPrintable(newest.cardTitle.value_or(QString())));
    QCOMPARE(newest.flowStatus, std::optional<QString>(QStringLiteral("waiting")));
    // A second controller over a new gateway reads the record back, so project and attachment come
    // from the service and not from what the first controller still remembers.
    std::unique_ptr<DesktopExpenseApplyController> editor(
        new DesktopExpenseApplyController(new ExpenseApplyController(expenseGateway(world, true)), !av));
    const auto read = awaitOutcome(editor->loadForEdit(newest.businessId.value_or(QString())));
    QVERIFY2(read.value, qPrintable(failureOf(read.error)));
    QCOMPARE(read.value->project.projectId, project.projectId);
    // The size is compared before first() is called, so a record that lost its file fails on the
    // count.
    QCOMPARE(read.value->attachments.size(), 1);
    QCOMPARE(read.value->attachments.first().name, QStringLiteral("车票.pdf"));
    // The list shows its 报销日期 as the service keeps it, not the ISO moment the form sent
    // ("2026-12-20T02:11:32.677" stood in the list).
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    // This is a third way to the same record, through the list instead of the form. It has its own
    // repository, and the adapter above it is filled for av only.
    const std::shared_ptr<DesktopReimbursementRepository> list = reimbursementList(world, adapter);
    DesktopReimbursementQuery query = DesktopReimbursementQuery::currentYear();
    query.pageSize = 100;
    const auto page = awaitOutcome(list->loadPage(query));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    // The row is found by the business id of the newest task, which ties the task, the record and
    // the list row together. The iterator is compared with the end before it is dereferenced.
    const auto listed = std::find_if(page.value->rows.begin(), page.value->rows.end(),
                                     [&newest](const DesktopReimbursementRow &row) {
                                         return row.reimbursementId == newest.businessId.value_or(QString());
                                     });
    QVERIFY(listed != page.value->rows.end());
    // The pattern is anchored at both ends: "2026-12-20 02:11:32" passes, while
    // "2026-12-20T02:11:32.677" fails on the T and again on the fraction.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                 .match(listed->reimbursementDate)
                 .hasMatch(),
             qPrintable(listed->reimbursementDate));
    // The first ten characters are the day, for instance "2026-12-20", which is also how
    // Qt::ISODate writes a QDate.
    QCOMPARE(listed->reimbursementDate.left(10), QDate::currentDate().toString(Qt::ISODate));
    ApiClient::setManagementClientForTesting(nullptr);
}

// 6603 was returned to the demo user: it opens for resubmission with its files, and sent again it is
// in approval.
void TestDemoExpenseFlows::theReturnedApplicationOpensAndGoesBackIntoApproval()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    ApiClient::setManagementClientForTesting(world.fixture.client.get());
    // This test runs for the factory tenant only, where the gateway is the same for new and edited
    // applications, so the editing flag is left out.
    std::unique_ptr<DesktopExpenseApplyController> controller(
        new DesktopExpenseApplyController(new ExpenseApplyController(expenseGateway(world))));
    const auto read = awaitOutcome(controller->loadForEdit(QStringLiteral("6603")));
    QVERIFY2(read.value, qPrintable(failureOf(read.error)));
    // The rejected status is asserted first, so that the later "approving" proves a change and not
    // a state the record was already in.
    QCOMPARE(read.value->draft.body.approveStatus, std::optional<QString>(QStringLiteral("rejected")));
    QCOMPARE(read.value->attachments.size(), 2);
    const TodoApi todo = TodoApi::of(*world.fixture.client, world.fixture.scope());
    // The task is addressed by its own long id, not by the record id 6603 used for loading.
    // Sending the task again is what moves the record.
    const auto resubmitted = awaitOutcome(todo.resubmitTask(QStringLiteral("1861100000000006603")));
    QVERIFY2(resubmitted.done && !resubmitted.error, qPrintable(failureOf(resubmitted.error)));
    // The record is loaded again after the task call, because read still holds the rejected state
    // from before it.
    const auto again = awaitOutcome(controller->loadForEdit(QStringLiteral("6603")));
    QVERIFY(again.value);
    QCOMPARE(again.value->draft.body.approveStatus, std::optional<QString>(QStringLiteral("approving")));
    ApiClient::setManagementClientForTesting(nullptr);
}

void TestDemoExpenseFlows::theListAddsUpAndItsTaskSettlesIt_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("inApproval");
    // The workbook's own cells: the project as sent, the day alone, the amount as a number.
    QTest::addColumn<QStringList>("ownCells");
    // These columns are handed to the comparison as the ones where the workbook has its own text,
    // and so may differ from the table on screen.
    const QStringList own{QStringLiteral("projectNameSnapshot"), QStringLiteral("reimbursementDate"),
                          QStringLiteral("reimbursementAmount")};
    // The tenants name the waiting state differently, "approving" for factory and "pending" for
    // av, so the expected status is part of the row. Values must follow the order in which the
    // columns were added.
    QTest::newRow("factory 6602") << false << "6602"
                                  << "approving" << own;
    QTest::newRow("av 8302") << true << "8302"
                             << "pending" << own;
}

// The list's total is the exact sum of its rows over every page, and its workbook, with the approval
// column or without, is its table; the waiting application's detail names the user's task, and
// approving it shows the record approved in the list.
void TestDemoExpenseFlows::theListAddsUpAndItsTaskSettlesIt()
{
    QFETCH(bool, av);
    QFETCH(QString, id);
    QFETCH(QString, inApproval);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    const std::shared_ptr<DesktopReimbursementRepository> list = reimbursementList(world, adapter);
    DesktopReimbursementQuery query = DesktopReimbursementQuery::currentYear();
    // The sum below is taken from this one page, so it can equal the summary only while the whole
    // year fits into 100 rows.
    query.pageSize = 100;
    const auto page = awaitOutcome(list->loadPage(query));
    QVERIFY2(page.value && !page.value->rows.isEmpty(), qPrintable(failureOf(page.error)));
    QFETCH(QStringList, ownCells);
    // The flag goes both to the table and to the export, so each layout is compared with its own
    // counterpart.
    for (const bool approval : {true, false}) {
        compareExportWithTable(DesktopReimbursementListColumns::columnTable(approval),
                               DesktopReimbursementExport(list, approval), page.value->rows, ownCells);
        // A failed check inside a helper returns from the helper only. Without this test the loop
        // and the rest of the function would go on after a failed comparison.
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    Decimal sum;
    QStringList statuses;
    for (const DesktopReimbursementRow &row : page.value->rows) {
        // A row without an amount adds zero, the value of a default Decimal, and does not stop the
        // sum.
        sum += row.reimbursementAmount.value_or(Decimal());
        statuses.append(row.approveStatus);
    }
    const auto total = awaitOutcome(list->loadSummary(query));
    QVERIFY2(total.value, qPrintable(failureOf(total.error)));
    // Both sides are compared as text with two decimals, so the comparison is to the cent and does
    // not hinge on how many digits either sum carries.
    QCOMPARE(total.value->toFixed2(), sum.toFixed2());
    // The list has to hold at least one record in each of the four states, otherwise the export
    // comparison above would have passed without meeting them.
    for (const QString &status : {inApproval, QStringLiteral("approved"), QStringLiteral("rejected"),
                                  QStringLiteral("not_submitted")}) {
        QVERIFY2(statuses.contains(status), qPrintable(status));
    }
    // The status before approval is pinned down here; the same helper is asked again at the end,
    // and each call loads the list anew.
    QCOMPARE(listedReimbursementStatus(*list, id), inApproval);
    const auto detail = awaitOutcome(list->loadDetail(id));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    // The task id comes from the record's detail and not from the task list, which checks that the
    // detail names a task that can really be approved.
    const QString taskId = desktopReimbursementTaskIdOf(*detail.value);
    QVERIFY(!taskId.isEmpty());
    const auto approved = awaitOutcome(
        TodoApi::of(*world.fixture.client, world.fixture.scope()).completeApprovalTask(taskId, {}));
    QVERIFY2(approved.done && !approved.error, qPrintable(failureOf(approved.error)));
    QCOMPARE(listedReimbursementStatus(*list, id), QStringLiteral("approved"));
}

// The factory tenant's approved reimbursements fill several pages and add up exactly; a selection
// across two pages is paid through the batch payment and moves from unpaid to paid.
void TestDemoExpenseFlows::theReviewPaysASelectionAcrossPagesAndTheTotalsMove()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    DesktopFinancialReimbursementController review(
        nullptr, std::make_shared<const DesktopFinancialReimbursementRepository>(
                     DesktopFinancialReimbursementApi(operations)));
    QVERIFY(awaitOutcome(review.load()).done);
    QVERIFY2(!review.error(), qPrintable(review.error().value_or(QString())));
    // More than 20 rows means at least three pages of ten: 21 rows make pages of 10, 10 and 1.
    // Pages 1 and 2, used for the selection, are then both full.
    QVERIFY(review.total() > 20);
    // The summary is copied, because the controller's own one is replaced after the payment and
    // the old figures are needed for the comparison.
    const DesktopFinancialReimbursementSummary before = *review.summary();
    Decimal total;
    Decimal paid;
    // The controller's query is copied and only its page size changed, so the rows are those of
    // the same filter the summary was made for. The direct call leaves the controller's own page
    // alone.
    DesktopFinancialReimbursementQuery everything = review.query();
    everything.pageSize = 100;
    const auto rows = awaitOutcome(DesktopFinancialReimbursementApi(operations).list(everything));
    QVERIFY(rows.value);
    QStringList types;
    for (const DesktopFinancialReimbursementRow &row : rows.value->rows) {
        const Decimal amount = Decimal::fromText(*row.reimbursementAmount);
        total += amount;
        // Paid rows count in both sums: amounts of 100.00 paid and 50.00 unpaid must give a total
        // of 150.00 and a paid amount of 100.00.
        if (row.paymentStatus == QLatin1String("paid")) {
            paid += amount;
        }
        types.append(row.reimbursementType);
    }
    QVERIFY(types.contains(QStringLiteral("project")) && types.contains(QStringLiteral("admin")));
    QCOMPARE(Decimal::fromText(*before.totalAmount).toFixed2(), total.toFixed2());
    QCOMPARE(Decimal::fromText(*before.paidAmount).toFixed2(), paid.toFixed2());
    // One payable row of page 1 and one of page 2.
    QStringList picked;
    // Each pass loads a page of ten and selects its first payable row, then leaves the inner loop.
    // A page without such a row adds nothing, which the size check below catches.
    for (const int page : {1, 2}) {
        QVERIFY(awaitOutcome(review.changePage(page, 10)).done);
        for (const DesktopFinancialReimbursementRow &row : review.rows()) {
            if (row.canPay()) {
                review.toggleSelection(row.id);
                picked.append(row.id);
                break;
            }
        }
    }
    // The selection has to survive the change of page and keep the order of the clicks, since
    // comparing lists respects order.
    QCOMPARE(review.selection(), picked);
    QCOMPARE(picked.size(), 2);
    // The amounts are looked up in the full list read before the payment, because the controller
    // now shows page 2 only and no longer has the row picked on page 1.
    Decimal moved;
    for (const DesktopFinancialReimbursementRow &row : rows.value->rows) {
        if (picked.contains(row.id)) {
            moved += Decimal::fromText(*row.reimbursementAmount);
        }
    }
    // The lambda is an ordinary function that copies its capture into the parameters of
    // demoReviewPay. The running coroutine therefore never reads the lambda's own capture, which
    // may be gone while it is suspended.
    const auto result = awaitOutcome(
        review.paySelected([operations](QStringList ids) { return demoReviewPay(operations, ids); }));
    QVERIFY2(result.value && *result.value, qPrintable(failureOf(result.error)));
    // The payment's outcome can arrive while the list and the summary are still being read again,
    // so both flags must be down before the new totals are compared.
    QVERIFY(waitUntil([&] { return !review.isBusy() && !review.isSummaryLoading(); }));
    // With 500.00 paid and 900.00 unpaid before, picks of 120.00 and 80.00 must leave 700.00 paid
    // and 700.00 unpaid. Checking both figures shows that the amount moved and was not merely
    // added.
    QCOMPARE(Decimal::fromText(*review.summary()->paidAmount).toFixed2(),
             (Decimal::fromText(*before.paidAmount) + moved).toFixed2());
    QCOMPARE(Decimal::fromText(*review.summary()->unpaidAmount).toFixed2(),
             (Decimal::fromText(*before.unpaidAmount) - moved).toFixed2());
}

void TestDemoExpenseFlows::aSuspendedFlowTakesNoNewApplication_data()
{
    QTest::addColumn<bool>("av");
    // "reimbursement" through the expense form, else the record kind a new one is posted of.
    QTest::addColumn<QString>("kind");
    // The definition in 流程定义 whose flow the submission starts.
    QTest::addColumn<QString>("flowName");
    // Two tenants times six kinds give twelve rows, with names such as "av project payment". The
    // domain is a std::string so that the kind can be appended to it.
    for (const bool av : {false, true}) {
        const std::string domain = av ? "av " : "factory ";
        for (const auto &[kind, flowName] :
             {std::pair{"reimbursement", "报销审批"}, std::pair{"project payment", "项目付款审批"},
              std::pair{"general payment", "综合付款审批"}, std::pair{"project", "项目立项审批"},
              std::pair{"labour report", "用工核算审批"}, std::pair{"settlement", "项目结算审批"}}) {
            // The kinds are plain ASCII while the flow names are Chinese, hence the two different
            // conversions. Qt Test copies the row name, so the temporary string may end with the
            // statement.
            QTest::newRow((domain + kind).c_str())
                << av << QString::fromLatin1(kind) << QString::fromUtf8(flowName);
        }
    }
}

namespace {

// Where a new record of the kind is posted and listed in the tenant's domain, and a body its form
// sends (the first project of the tenant).
struct NewRecordRoute
{
    // Both paths carry the domain prefix already, so they can be passed to post and rawGet as they
    // are.
    QString save;
    QString list;
    Json body;
};

// The kinds are matched one by one and whatever is left falls through to the settlement at the
// end. The reimbursement kind lands there too, but its route is not used, as that kind goes
// through the expense form.
NewRecordRoute newRecordRoute(bool av, const QString &kind)
{
    const QString domain = av ? QStringLiteral("/av") : QStringLiteral("/erp");
    // Factory posts to the base path and av to a save path below it: "/project/payment" becomes
    // "/erp/project/payment" or "/av/project/payment/save". The list paths differ in the prefix
    // only.
    const auto saveOf = [&](const QString &base) {
        return domain + base + (av ? QStringLiteral("/save") : QString());
    };
    const Json project = av ? Json(2001) : Json(1001);
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // One body serves both payment kinds, which differ in their paths only. Amounts are sent as
    // text and the date with a time of day.
    const Json payment{{"projectId", project},
                       {"paymentAmount", "1200.00"},
                       {"paymentMethod", "cash"},
                       {"payeeName", "演示收款人"},
                       {"paymentStage", "final"},
                       {"feeType", "office"},
                       {"submitDate", today + " 09:00:00"}};
    if (kind == QLatin1String("project payment")) {
        return {saveOf(QStringLiteral("/project/payment")), domain + QStringLiteral("/project/payment/list"),
                payment};
    }
    if (kind == QLatin1String("general payment")) {
        return {saveOf(QStringLiteral("/admin/payment")), domain + QStringLiteral("/admin/payment/list"),
                payment};
    }
    if (kind == QLatin1String("project")) {
        return {saveOf(QStringLiteral("/project")), domain + QStringLiteral("/project/list"),
                Json{{"projectName", "暂停流程演示项目"},
                     {"clientId", av ? 1 : 2},
                     {"initialProjectAmount", "12000.00"},
                     {"establishDate", today + " 00:00:00"}}};
    }
    if (kind == QLatin1String("labour report")) {
        // Json::array makes the items an array holding one worker. A bare brace list of such name
        // and value pairs would be read as an object instead.
        return {saveOf(QStringLiteral("/production/report")),
                domain + QStringLiteral("/production/report/list"),
                Json{{"projectId", project},
                     {"reportDate", today + " 00:00:00"},
                     {"sceneType", "site_install"},
                     {"items", Json::array({{{"userName", "马超"},
                                             {"workType", "tuner"},
                                             {"employmentType", "daily"},
                                             {"skillLevel", "senior"},
                                             {"normalShiftCount", "1"},
                                             {"overtimeHours", "0"},
                                             {"normalUnitPrice", "800"}}})}}};
    }
    return {saveOf(QStringLiteral("/project/settlement")),
            domain + QStringLiteral("/project/settlement/list"),
            Json{{"projectId", project},
                 {"settlementDate", today + " 00:00:00"},
                 {"finalReceivableAmount", "5000.00"}}};
}

} // namespace

// Suspended in 流程定义, a flow takes no new record of its kind: the service refuses the submission
// with its text (the expense form says why) and nothing is stored; activated again, the next one goes
// into approval.
void TestDemoExpenseFlows::aSuspendedFlowTakesNoNewApplication()
{
    QFETCH(bool, av);
    QFETCH(QString, kind);
    QFETCH(QString, flowName);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    ApiClient::setManagementClientForTesting(world.fixture.client.get());
    const ApiOperations operations = world.operations();
    const TodoApi todo = TodoApi::of(*world.fixture.client, world.fixture.scope());
    const auto applications = [&todo] {
        // The total is read and not the number of items, so the count is not capped by the page
        // size of ten. A failed read gives -1, which is told apart from an empty list at 0.
        const auto mine = awaitOutcome(todo.pageByCurrent({}, 1, 10));
        return mine.value ? mine.value->total : qint64(-1);
    };
    const bool expense = kind == QLatin1String("reimbursement");
    const NewRecordRoute route = newRecordRoute(av, kind);
    const auto listed = [&] {
        // Reimbursements are counted through the applications alone; the constant 0 keeps the
        // comparisons below the same for every kind.
        if (expense) {
            return qint64(0);
        }
        const auto page =
            awaitOutcome(operations.rawGet(route.list, {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                        {QStringLiteral("pageSize"), QStringLiteral("10")}}));
        // A failed read and an answer without a total both give -1, which the check on records
        // turns into a failure before any flow is suspended.
        return page.value ? qint64(page.value->value("total", -1)) : qint64(-1);
    };
    // The submission: whether it was accepted and the text it gave.
    const auto submit = [&]() -> std::pair<bool, QString> {
        // Each call builds a new form and controller, so the second submission does not carry over
        // anything from the refused one.
        if (expense) {
            return submitPlainApplication(world);
        }
        const auto saved = awaitOutcome(operations.post(route.save, route.body));
        if (!saved.value) {
            return {false, failureOf(saved.error)};
        }
        return {saved.value->success, saved.value->message};
    };
    // Every published definition starts active, the one of this kind among them.
    const auto definitions = awaitOutcome(operations.rawGet(
        QStringLiteral("/workflow/definition/list"), {{QStringLiteral("pageSize"), QStringLiteral("50")}}));
    QVERIFY2(definitions.value, qPrintable(failureOf(definitions.error)));
    QString definitionId;
    // The loop finds the id by the flow's name and checks on the way that it starts active;
    // otherwise the refusal below could come from an earlier suspension.
    for (const Json &row : definitions.value->value("rows", Json::array())) {
        if (QString::fromStdString(row.value("flowName", std::string())) == flowName) {
            definitionId = QString::fromStdString(row.value("id", std::string()));
            QCOMPARE(row.value("activityStatus", Json()), Json(1));
        }
        // This flow is checked to be active as well, although none of the data rows submits to it.
        if (row.value("flowName", std::string()) == "费用申请审批") {
            QCOMPARE(row.value("activityStatus", Json()), Json(1));
        }
    }
    // No definition of that name leaves the id empty, and the path below would then address no
    // definition at all.
    QVERIFY(!definitionId.isEmpty());
    const QString path = QStringLiteral("/workflow/definition/active/") + definitionId;

    // Both counts are taken before the suspension, so they are the base for the refused and for
    // the accepted submission.
    const qint64 before = applications();
    const qint64 records = listed();
    QVERIFY(records >= 0);
    QVERIFY(!awaitOutcome(operations.put(path, Json{{"active", false}})).error);
    const auto refused = submit();
    QVERIFY(!refused.first);
    // The text names the flow, for instance 流程定义【报销审批】已挂起，不能发起流程. Comparing it in full tells this
    // refusal from another failure, such as a form that did not load.
    QCOMPARE(refused.second, QStringLiteral("流程定义【%1】已挂起，不能发起流程").arg(flowName));
    // The two counts cover two traces a refused submission could leave: a task among the user's
    // applications and a stored record in the list of its kind.
    QCOMPARE(applications(), before);
    QCOMPARE(listed(), records);

    // The same path with the opposite flag lifts the suspension, and the same kind of submission
    // is repeated, so the flag is the only thing that changed between refusal and acceptance.
    QVERIFY(!awaitOutcome(operations.put(path, Json{{"active", true}})).error);
    const auto accepted = submit();
    QVERIFY2(accepted.first, qPrintable(accepted.second));
    QCOMPARE(applications(), before + 1);
    // The conditional takes the type qint64 from records + 1, which matches the type of listed(),
    // as QCOMPARE expects both sides to be of one type.
    QCOMPARE(listed(), expense ? 0 : records + 1);
    ApiClient::setManagementClientForTesting(nullptr);
}

// The test class with Q_OBJECT is defined in this source and not in a header, which is why its
// generated moc code is included right after the main function.
APP_TEST_MAIN(TestDemoExpenseFlows)
#include "test_demo_expense_flows.moc"
