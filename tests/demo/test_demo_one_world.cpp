#include "core/decimal.h"
#include "core/files/desktop_oss_download.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/invoices/base/desktop_invoice_issuer_repository.h"
#include "features/payables_receivables/av_project_payable_repositories.h"
#include "features/payables_receivables/desktop_payable_payment.h"
#include "features/payables_receivables/desktop_payable_selection.h"
#include "features/payables_receivables/desktop_project_payable_api.h"
#include "service/file_routes.h"
#include "service/route_fields.h"
#include "service/workflow_routes.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#ifdef APP_HAS_QTPDF
#include <QtPdf/QPdfDocument>
#endif
#include <QtTest/QtTest>

#include <map>
#include <set>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Adds to the demo world what the tests here ask for repeatedly: the approval API bound to the
// signed-in scope, the path prefix of the domain, and the lookup of a waiting task by its record.
struct OneWorld : DemoTenantWorld
{
    using DemoTenantWorld::DemoTenantWorld;

    TodoApi todo() const { return TodoApi::of(*fixture.client, fixture.scope()); }
    // Goes in front of the business paths. Paths under /system are the same in both worlds and are
    // written without it.
    QString domain() const { return av ? QStringLiteral("/av") : QStringLiteral("/erp"); }

    // The waiting task of the business record, none when the user has none.
    std::optional<QString> waitingTask(const QString &businessId) const
    {
        // Reads one page of up to 100 tasks, so a task beyond that would count as not waiting. A
        // failed read also gives none, and the caller's QVERIFY on the result then reports it.
        const auto page = awaitOutcome(todo().pageByTaskWait({}, 1, 100));
        if (!page.value) {
            return std::nullopt;
        }
        for (const ApprovalTask &task : page.value->items) {
            // The task id is optional, so a matching entry without one is passed over instead of
            // being returned as an empty answer.
            if (task.businessId == businessId && task.taskId) {
                return task.taskId;
            }
        }
        return std::nullopt;
    }
};

// The tenant's ledger repository and payments: the factory routes, or the av adapters.
struct Ledger
{
    // Stays null in the factory world. It is declared before the repository and the payments it
    // hands out, so it is destroyed after them.
    std::unique_ptr<AvProjectPayableRepositories> avAdapters;
    std::shared_ptr<DesktopProjectPayableRepository> repository;
    std::shared_ptr<const DesktopPayablePaymentRepository> payments;
    // Holds the client's rule for which rows may be paid. The tests ask it about freshly loaded
    // rows, separately from what the service answers.
    DesktopPayableSelection selection;

    // The eligibility rule is chosen here because the av world has its own. An empty Eligibility
    // leaves DesktopPayableSelection to its default rule. The adapters receive a raw pointer to
    // the world's client, so the world must outlive the Ledger; the tests declare it first.
    explicit Ledger(OneWorld &world)
        : selection(world.av
                        ? DesktopPayableSelection::Eligibility(&AvProjectPayableRepositories::paymentEligible)
                        : DesktopPayableSelection::Eligibility())
    {
        if (world.av) {
            AvProjectPayableChecks checks;
            // Grants all four permissions, so a refusal seen in the av tests comes from the state
            // of the payable and not from a missing right.
            checks.view = checks.edit = checks.pay = checks.exportList = [] { return true; };
            avAdapters = std::make_unique<AvProjectPayableRepositories>(
                checks, *world.fixture.scope(), *world.fixture.registry, world.fixture.client.get());
            repository = avAdapters->repository();
            payments = avAdapters->payments();
        } else {
            // Both factory objects are built from the world's operations, the repository from all
            // of them and the payments from the post operation alone.
            repository = std::make_shared<DesktopProjectPayableRepository>(
                DesktopProjectPayableApi(world.operations()));
            payments = std::make_shared<const DesktopPayablePaymentRepository>(
                DesktopPayablePaymentApi(world.operations().post));
        }
    }

    // Loads the list again on each call, so the answer is the row as it stands now. Rows obtained
    // earlier are copies that do not change, which is why the tests call this after every step.
    // None means either that the load failed or that the key is not among the first 100 rows of
    // the current year.
    std::optional<DesktopProjectPayableRow> row(const QString &key) const
    {
        DesktopProjectPayableQuery query =
            DesktopProjectPayableQuery::currentYear(QDateTime::currentDateTime());
        query.pageSize = 100;
        const auto page = awaitOutcome(repository->loadPage(query));
        if (!page.value) {
            return std::nullopt;
        }
        for (const DesktopProjectPayableRow &row : page.value->rows) {
            if (row.recordKey == key) {
                return row;
            }
        }
        return std::nullopt;
    }

    // The first payable that may be paid and owes more than the amount.
    std::optional<DesktopProjectPayableRow> eligibleOwingMoreThan(const QString &amount) const
    {
        // The comparison is strict so that paying the amount leaves a remainder. For an amount of
        // 1000, a row owing 1000.00 is skipped and one owing 1000.01 is taken. Both sides are
        // compared as decimals because the amounts are kept as text.
        for (const DesktopProjectPayableRow &row : rows()) {
            if (selection.isEligible(row) &&
                Decimal::fromText(row.unpaidAmount) > Decimal::fromText(amount)) {
                return row;
            }
        }
        return std::nullopt;
    }

    // A failed load gives an empty list, so a test that picks its payable from here fails on its
    // own check that one was found.
    QList<DesktopProjectPayableRow> rows() const
    {
        DesktopProjectPayableQuery query =
            DesktopProjectPayableQuery::currentYear(QDateTime::currentDateTime());
        query.pageSize = 100;
        const auto page = awaitOutcome(repository->loadPage(query));
        return page.value ? page.value->rows : QList<DesktopProjectPayableRow>();
    }

    // Pays the amount of the payable through the payment dialog's controller; the error, if any.
    std::optional<QString> pay(const DesktopProjectPayableRow &row, const QString &amount)
    {
        // Uses the same controller as the dialog, with a permission callback that always agrees.
        // The controller lives only for this call, so nothing of one payment carries over to the
        // next.
        DesktopPayablePaymentController payment([] { return true; }, {}, payments);
        auto preview = payment.preview({row});
        // The preview has to finish without an error before submit is called. When it neither
        // finished nor left an error, the fixed text is returned, so that the caller does not read
        // an empty result as success.
        if (!waitForTask(preview) || payment.error()) {
            return payment.error().value_or(QStringLiteral("preview did not finish"));
        }
        // Submits one pair of record key and amount. The amount may be less than what the row
        // owes, which is how a part payment is made.
        const auto done = awaitOutcome(payment.submit({{row.recordKey, amount}}));
        // A missing value and a value of false both count as failure. The controller's own error
        // text is preferred, and the error of the awaited outcome is used when it has none.
        if (!done.value.value_or(false)) {
            return payment.error().value_or(failureOf(done.error));
        }
        // No text means success. Tests compare the result with an empty optional, so a failing
        // comparison has the error text at hand.
        return std::nullopt;
    }
};

// Shared by the _data slots whose tests need both domains. The column name must stay "av", because
// the tests fetch it by that name with QFETCH.
void addDomains()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Where each kind of record is changed and deleted, as the client's forms and lists send it: a PUT of
// the path, in the av domain of its "/save" where the av form saves there.
struct RecordWrites
{
    // Looks the kind up among the world's approval kinds; a key that is not found there fails the
    // test.
    const char *businessKey;
    // Appended to the world's domain. A delete adds a slash and the record's id to it.
    const char *path;
    // Matters only in the av world and only for changes. Deletes go to the plain path in both
    // worlds.
    bool avSaves;
};

// For "project" a change goes to /erp/project in the factory world and to /av/project/save in the
// av world, while a delete goes to /av/project/ and the id. For "project_payment" the av change
// goes to /av/project/payment itself. A new kind of record is covered by adding a row here.
constexpr RecordWrites recordWrites[] = {
    {"project", "/project", true},
    {"project_cost_entry", "/project/cost-entry", true},
    {"project_payment", "/project/payment", false},
    {"admin_payment", "/admin/payment", false},
    {"project_settlement", "/project/settlement", true},
    {"reimbursement", "/reimbursement", true},
    {"invoice_apply", "/finance/invoice", true},
    {"production_report", "/production/report", true},
    {"material_issue", "/production/material-issue", true},
};

// These four states lock a record. An answer of false does not by itself mean the record is free:
// the test names the free states separately, and a status in neither group is left untested.
bool heldByApproval(const std::string &status)
{
    return status == "approving" || status == "pending" || status == "waiting" || status == "approved";
}

} // namespace

// The demo is one world per tenant: a payable's payment goes through approval and what stays unpaid
// may be paid again, every kind of record follows one approval-state rule, every file it hands out is
// a file of its kind at its own address, a bonus's approval answers as the service does, one default
// issuer, and every page of a tenant tells the same figures.
class TestDemoOneWorld final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, so both names have to be changed together.
    void aPartlyPaidPayableIsPaidInFull_data() { addDomains(); }
    void aPartlyPaidPayableIsPaidInFull();
    void anEndedApplicationReleasesItsPayable_data() { addDomains(); }
    void anEndedApplicationReleasesItsPayable();
    // Has its own table because it varies the ending of the application as well as the domain.
    void aReturnedApplicationSentAgainHoldsItsPayable_data();
    void aReturnedApplicationSentAgainHoldsItsPayable();
    void recordsInApprovalCannotBeChangedOrDeleted_data() { addDomains(); }
    void recordsInApprovalCannotBeChangedOrDeleted();
    void everySeededFileOpensAsItsKind_data() { addDomains(); }
    void everySeededFileOpensAsItsKind();
    void anUnpaidBonusHasNoApprovalYet_data() { addDomains(); }
    void anUnpaidBonusHasNoApprovalYet();
    void pushRecordsAreNewestFirst_data() { addDomains(); }
    void pushRecordsAreNewestFirst();
    void anEditInTheMenuTableReachesTheSessionsMenu_data() { addDomains(); }
    void anEditInTheMenuTableReachesTheSessionsMenu();
    void aSettlementHasOneDateEverywhere_data() { addDomains(); }
    void aSettlementHasOneDateEverywhere();
    // Has no _data slot, so it runs once, and it builds the factory world itself.
    void aResubmittedReimbursementsCardReadsTheRecord();
    void aReceiptFollowsOneRule_data() { addDomains(); }
    void aReceiptFollowsOneRule();
    void oneIssuerIsTheDefault_data() { addDomains(); }
    void oneIssuerIsTheDefault();
    void theTenantsPagesTellOneSetOfFigures_data() { addDomains(); }
    void theTenantsPagesTellOneSetOfFigures();
};

// Pay part of a payable, approve the application, pay the rest: while an application is under way
// the payable cannot be paid; once it is approved what stays unpaid can.
void TestDemoOneWorld::aPartlyPaidPayableIsPaidInFull()
{
    QFETCH(bool, av);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    Ledger ledger(world);
    const std::optional<DesktopProjectPayableRow> chosen =
        ledger.eligibleOwingMoreThan(QStringLiteral("1000"));
    QVERIFY(chosen);
    // Kept from before the first payment, since the later rows are checked against what was owed
    // then.
    const Decimal owed = Decimal::fromText(chosen->unpaidAmount);
    QCOMPARE(ledger.pay(*chosen, QStringLiteral("1000.00")), std::optional<QString>());

    // Under way: held by its application, which waits in 我的待办; nobody may pay it meanwhile.
    const std::optional<DesktopProjectPayableRow> held = ledger.row(chosen->recordKey);
    QVERIFY(held && !held->paymentApplyId.isEmpty());
    QVERIFY(!ledger.selection.isEligible(*held));
    // Applying only holds the payable; the amount moves when the application is approved.
    QCOMPARE(Decimal::fromText(held->unpaidAmount), owed);
    // Asks the payments repository directly, without the controller or the selection rule. The
    // refusal therefore has to come from behind the repository, even for a caller that skipped the
    // eligibility check.
    const auto refused = awaitOutcome(ledger.payments->preview({chosen->recordKey}));
    QVERIFY(refused.error);
    QVERIFY2(failureOf(refused.error).contains(QStringLiteral("挂账记录已在付款申请中")),
             qPrintable(failureOf(refused.error)));
    // The payable row carries the application's id, and that id is the business id under which the
    // approval task is found.
    const std::optional<QString> task = world.waitingTask(held->paymentApplyId);
    QVERIFY(task);
    const auto detail = awaitOutcome(world.todo().getBatchPaymentDetail(held->paymentApplyId));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    // Compared as text, so the detail must give the amount with its two decimals.
    QCOMPARE(RouteFields::fieldText(*detail.value, "totalAmount"), std::string("1000.00"));

    // Approved: the amounts moved and the payable is payable again for the rest.
    const auto approved = awaitOutcome(world.todo().completeApprovalTask(*task, {}));
    QVERIFY2(!approved.error, qPrintable(failureOf(approved.error)));
    const std::optional<DesktopProjectPayableRow> part = ledger.row(chosen->recordKey);
    QVERIFY(part);
    QCOMPARE(part->paymentApplyId, QString());
    // The approval takes off exactly what was applied for: a payable that owed 1500.00 now owes
    // 500.00.
    QCOMPARE(Decimal::fromText(part->unpaidAmount), owed - Decimal::fromText(u"1000"));
    QVERIFY(ledger.selection.isEligible(*part));
    const auto records = awaitOutcome(ledger.repository->loadPaymentRecords(chosen->recordKey));
    QVERIFY(records.value && !records.value->isEmpty());
    // The payment just approved is expected as the last record, after any the payable already had.
    QCOMPARE(Decimal::fromText(records.value->last().paymentAmount), Decimal::fromText(u"1000"));

    // Pays the whole remainder this time, using the amount of the reloaded row. The amount in the
    // first row is out of date by now.
    QCOMPARE(ledger.pay(*part, part->unpaidAmount), std::optional<QString>());
    const std::optional<DesktopProjectPayableRow> rest = ledger.row(chosen->recordKey);
    QVERIFY(rest);
    // The second payment is an application of its own, so its task is found through the id on the
    // reloaded row and not through the first one's.
    const std::optional<QString> second = world.waitingTask(rest->paymentApplyId);
    QVERIFY(second);
    QVERIFY(!awaitOutcome(world.todo().completeApprovalTask(*second, {})).error);
    const std::optional<DesktopProjectPayableRow> paid = ledger.row(chosen->recordKey);
    QVERIFY(paid);
    // Decimal() serves as zero. With nothing left to pay, the row must also turn to "paid" and
    // stop being eligible, unlike after the part payment.
    QCOMPARE(Decimal::fromText(paid->unpaidAmount), Decimal());
    QCOMPARE(paid->paymentStatus, QStringLiteral("paid"));
    QVERIFY(!ledger.selection.isEligible(*paid));
}

// An application that ends without approval (withdrawn by its applicant) releases its payable
// unpaid; the clerk's application the tenant starts with holds its payable until the user approves it.
void TestDemoOneWorld::anEndedApplicationReleasesItsPayable()
{
    QFETCH(bool, av);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    Ledger ledger(world);
    std::optional<DesktopProjectPayableRow> seededHeld;
    std::optional<DesktopProjectPayableRow> open;
    // One pass picks two different rows: the first that already has an application and the first
    // that may be paid. Both are required below, so the tenant has to start with at least one of
    // each.
    for (const DesktopProjectPayableRow &row : ledger.rows()) {
        if (!row.paymentApplyId.isEmpty() && !seededHeld) {
            seededHeld = row;
        } else if (ledger.selection.isEligible(row) && !open) {
            open = row;
        }
    }
    QVERIFY(seededHeld && open);
    QCOMPARE(ledger.pay(*open, open->unpaidAmount), std::optional<QString>());
    const std::optional<DesktopProjectPayableRow> applied = ledger.row(open->recordKey);
    QVERIFY(applied && !applied->paymentApplyId.isEmpty());
    // Withdrawing takes the application's id, whereas approving takes the id of a task.
    QVERIFY(!awaitOutcome(world.todo().cancelProcessApply(applied->paymentApplyId)).error);
    const std::optional<DesktopProjectPayableRow> released = ledger.row(open->recordKey);
    QVERIFY(released && released->paymentApplyId.isEmpty());
    // Compared as text, so the released row must show its amount exactly as it did before the
    // application.
    QCOMPARE(released->unpaidAmount, open->unpaidAmount);
    QVERIFY(ledger.selection.isEligible(*released));

    // The seeded application was not made in this test, yet its task must wait with the signed-in
    // user for the approval to be possible.
    const std::optional<QString> task = world.waitingTask(seededHeld->paymentApplyId);
    QVERIFY2(task, qPrintable(seededHeld->paymentApplyId));
    QVERIFY(!awaitOutcome(world.todo().completeApprovalTask(*task, {})).error);
    const std::optional<DesktopProjectPayableRow> settled = ledger.row(seededHeld->recordKey);
    QVERIFY(settled && settled->paymentApplyId.isEmpty());
    // Reaches zero because the seeded application covers all that its payable still owes.
    QCOMPARE(Decimal::fromText(settled->unpaidAmount), Decimal());
}

void TestDemoOneWorld::aReturnedApplicationSentAgainHoldsItsPayable_data()
{
    // Crosses the two domains with the two endings, which gives four runs. "approves" chooses the
    // branch taken after the application has been sent again.
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("approves");
    QTest::newRow("factory, approved") << false << true;
    QTest::newRow("factory, withdrawn") << false << false;
    QTest::newRow("av, approved") << true << true;
    QTest::newRow("av, withdrawn") << true << false;
}

// A payment application the approver returns frees its payable while it waits with its applicant;
// sent again through the step the return opened, it holds the payable for the amount it was made with
// (nobody may pay it meanwhile), pays it once approved, and releases it unpaid when withdrawn.
void TestDemoOneWorld::aReturnedApplicationSentAgainHoldsItsPayable()
{
    QFETCH(bool, av);
    QFETCH(bool, approves);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    Ledger ledger(world);
    // More than 100 must be owed so that the approved run leaves a remainder; both endings check
    // that the payable can be paid again.
    const std::optional<DesktopProjectPayableRow> chosen =
        ledger.eligibleOwingMoreThan(QStringLiteral("100"));
    QVERIFY(chosen);
    const Decimal owed = Decimal::fromText(chosen->unpaidAmount);
    QCOMPARE(ledger.pay(*chosen, QStringLiteral("100.00")), std::optional<QString>());
    const std::optional<DesktopProjectPayableRow> applied = ledger.row(chosen->recordKey);
    QVERIFY(applied && !applied->paymentApplyId.isEmpty());
    // Copied out because the row loses the id once the application is returned, while the history,
    // the withdrawal and the later comparison still need it.
    const QString applyId = applied->paymentApplyId;
    const std::optional<QString> task = world.waitingTask(applyId);
    QVERIFY(task);
    // The return is given a reason text. It ends the approver's step, and the next reload must
    // show the payable without an application and with its debt unchanged.
    const auto returned = awaitOutcome(world.todo().rejectTask(*task, QStringLiteral("请核对付款金额")));
    QVERIFY2(!returned.error, qPrintable(failureOf(returned.error)));
    const std::optional<DesktopProjectPayableRow> waiting = ledger.row(chosen->recordKey);
    QVERIFY(waiting && waiting->paymentApplyId.isEmpty());
    QCOMPARE(Decimal::fromText(waiting->unpaidAmount), owed);

    // The step the return opened for the applicant sends it again.
    const auto history = awaitOutcome(world.todo().getFlowHistory(applyId));
    QVERIFY2(history.value, qPrintable(failureOf(history.error)));
    // Found through the flow history and not through the waiting list. If several nodes were
    // waiting, the last one would be used.
    std::optional<QString> resubmitTask;
    for (const FlowHistoryVo &node : history.value->list) {
        if (node.flowStatus == QLatin1String("waiting")) {
            resubmitTask = node.taskId;
        }
    }
    QVERIFY(resubmitTask);
    const auto resubmitted = awaitOutcome(world.todo().resubmitTask(*resubmitTask));
    QVERIFY2(!resubmitted.error, qPrintable(failureOf(resubmitted.error)));
    const std::optional<DesktopProjectPayableRow> held = ledger.row(chosen->recordKey);
    QVERIFY(held);
    // Sending it again continues the same application, so the payable is held under the id it had
    // before and not under a new one.
    QCOMPARE(held->paymentApplyId, applyId);
    QVERIFY(!ledger.selection.isEligible(*held));
    // The refusal must be the same as for a first application: a held payable is held whichever
    // way it got there.
    const auto refused = awaitOutcome(ledger.payments->preview({chosen->recordKey}));
    QVERIFY(refused.error);
    QVERIFY2(failureOf(refused.error).contains(QStringLiteral("挂账记录已在付款申请中")),
             qPrintable(failureOf(refused.error)));

    if (approves) {
        // Looked up afresh after the application was sent again; the task id from before the
        // return is not reused.
        const std::optional<QString> again = world.waitingTask(applyId);
        QVERIFY(again);
        const auto approved = awaitOutcome(world.todo().completeApprovalTask(*again, {}));
        QVERIFY2(!approved.error, qPrintable(failureOf(approved.error)));
    } else {
        const auto withdrawn = awaitOutcome(world.todo().cancelProcessApply(applyId));
        QVERIFY2(!withdrawn.error, qPrintable(failureOf(withdrawn.error)));
    }
    const std::optional<DesktopProjectPayableRow> ended = ledger.row(chosen->recordKey);
    QVERIFY(ended);
    QCOMPARE(ended->paymentApplyId, QString());
    // With 1500.00 owed, the approved run must leave 1400.00 and the withdrawn run the full
    // 1500.00.
    QCOMPARE(Decimal::fromText(ended->unpaidAmount), approves ? owed - Decimal::fromText(u"100") : owed);
    QVERIFY(ledger.selection.isEligible(*ended));
    // Only an approved application pays anything, so only that run looks for a payment record.
    if (approves) {
        const auto records = awaitOutcome(ledger.repository->loadPaymentRecords(chosen->recordKey));
        QVERIFY(records.value && !records.value->isEmpty());
        QCOMPARE(Decimal::fromText(records.value->last().paymentAmount), Decimal::fromText(u"100"));
    }
}

// Every kind of record the demo keeps: one in approval or approved is refused a change and a delete
// with the service's texts, whoever asks; a draft, returned or rejected one goes on to its route.
void TestDemoOneWorld::recordsInApprovalCannotBeChangedOrDeleted()
{
    QFETCH(bool, av);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    // The two counters show that both branches were really taken. Without them a world with no
    // matching records would pass unnoticed.
    int held = 0;
    int free = 0;
    for (const RecordWrites &kind : recordWrites) {
        const auto approval = world.demo.shared->approvalKinds.find(kind.businessKey);
        // Checked before the entry is used, since the lines below read the id key and the records
        // through it.
        QVERIFY2(approval != world.demo.shared->approvalKinds.end(), kind.businessKey);
        const QString path = world.domain() + QLatin1String(kind.path);
        // Each kind names its id field differently, so the name is taken from the kind and used
        // both to read the id and to build the body.
        const std::string idKey = approval->second.idKey;
        for (const OrderedJson &record : approval->second.records(av)) {
            const std::string status = RouteFields::fieldText(record, "approveStatus");
            const QString id = QString::fromStdString(RouteFields::fieldText(record, idKey.c_str()));
            // Names the kind, the record and its status in a failure message, because many records
            // pass through the same checks.
            const QByteArray what =
                (QLatin1String(kind.businessKey) + u' ' + id + u' ' + QString::fromStdString(status))
                    .toUtf8();
            if (heldByApproval(status)) {
                // The body holds the id and nothing else, so the refusal must be decided from the
                // stored record's state and not from the fields sent.
                Json body = Json::object();
                body[idKey] = id.toStdString();
                const auto changed = awaitOutcome(
                    operations.put(av && kind.avSaves ? path + QStringLiteral("/save") : path, body));
                // The refusal may arrive as a reply with a message or as an error. The text is
                // taken from whichever is present, and the user has to see the same words either
                // way.
                const QString changeText =
                    changed.value ? changed.value->message : failureMessage(changed.error);
                QVERIFY2(changeText == QStringLiteral("审批中或已通过的单据不能修改"), what.constData());
                const auto removed = awaitOutcome(operations.del(path + u'/' + id));
                const QString removeText =
                    removed.value ? removed.value->message : failureMessage(removed.error);
                QVERIFY2(removeText == QStringLiteral("审批中或已通过的单据不能删除"), what.constData());
                ++held;
            } else if (status == "not_submitted" || status == "returned" || status == "rejected" ||
                       status == "draft") {
                // A free record is only tried with a delete. The route may still refuse it for a
                // reason of its own; what must not appear is the approval refusal.
                const auto removed = awaitOutcome(operations.del(path + u'/' + id));
                const QString removeText =
                    removed.value ? removed.value->message : failureMessage(removed.error);
                QVERIFY2(!removeText.contains(QStringLiteral("审批中或已通过")), what.constData());
                ++free;
            }
        }
    }
    // These are totals over all kinds, not a minimum for each kind.
    QVERIFY(held >= 9);
    QVERIFY(free >= 3);

    // The form's own save of a settlement in approval, as the settlement form sends it.
    const auto settlements = world.demo.shared->approvalKinds.at("project_settlement").records(av);
    for (const OrderedJson &settlement : settlements) {
        if (!heldByApproval(RouteFields::fieldText(settlement, "approveStatus"))) {
            continue;
        }
        // Sends the full record with one amount changed, where the loop above sent only an id.
        // Both must meet the same refusal.
        Json body = settlement;
        body["finalReceivableAmount"] = "95000.00";
        // Follows the same rule as the table above: the av form saves under "/save" and the
        // factory form at the plain path.
        const QString path = world.domain() + (av ? QStringLiteral("/project/settlement/save")
                                                  : QStringLiteral("/project/settlement"));
        const auto saved = awaitOutcome(operations.put(path, body));
        QCOMPARE(saved.value ? saved.value->message : failureMessage(saved.error),
                 QStringLiteral("审批中或已通过的单据不能修改"));
    }
}

// Every file the approvals, the projects and the file list name downloads from the demo itself and
// opens with the library that reads its kind.
void TestDemoOneWorld::everySeededFileOpensAsItsKind()
{
    QFETCH(bool, av);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    // Approval files are kept separately for each domain, while the stored files added below come
    // from one place for both.
    const std::shared_ptr<WorkflowRoutesState> workflow =
        av ? world.demo.shared->avWorkflow : world.demo.shared->factoryWorkflow;
    QStringList ids;
    // Gathers the ids of both sources, so that one listing request can ask for all of them, joined
    // by commas.
    for (const OrderedJson &file : workflow->seed().ossFiles) {
        ids.append(QString::fromStdString(RouteFields::fieldText(file, "ossId")));
    }
    for (const StoredFile &file : world.demo.shared->files->seed().files) {
        ids.append(QString::fromStdString(file.ossId));
    }
    QVERIFY(ids.size() >= 5);
    const auto listed = awaitOutcome(world.todo().listOssFiles(ids.join(u',')));
    QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
    // Work folder for reading workbooks back. QTemporaryDir removes it with its contents when the
    // test ends.
    QTemporaryDir dir;
    int opened = 0;
    const QString own = world.fixture.service.baseUrl();
    DesktopOssDownload download(world.fixture.client.get());
    for (const OssFileVo &file : *listed.value) {
        const QString name = file.fileName;
        // The address must begin with the base URL of this world's own service, so a link that
        // leads anywhere else fails before the download.
        QVERIFY2(file.url.startsWith(own + QStringLiteral("/resource/oss/download/")), qPrintable(file.url));
        const auto bytes = awaitOutcome(download.get(file.ossId, *world.fixture.scope()));
        QVERIFY2(bytes.value, qPrintable(name + u' ' + failureOf(bytes.error)));
        const QByteArray content = *bytes.value;
        // The kind is judged by the ending of the name, and the comparison is case sensitive: a
        // name in capitals would fall through to the last branch.
        if (name.endsWith(u".pdf")) {
#ifdef APP_HAS_QTPDF
            // Declared before the document so that it outlives it, because the document reads from
            // it. The data must be set before opening, as QBuffer ignores setData while it is
            // open.
            QBuffer buffer;
            buffer.setData(content);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument pdf;
            pdf.load(&buffer);
            QVERIFY2(pdf.status() == QPdfDocument::Status::Ready && pdf.pageCount() >= 1, qPrintable(name));
#else
            // Without the PDF reader (a mingw build) the file is at least a whole PDF.
            QVERIFY2(content.startsWith("%PDF-") && content.trimmed().endsWith("%%EOF"), qPrintable(name));
#endif
        } else if (name.endsWith(u".png") || name.endsWith(u".jpg")) {
            // QImage finds the format from the content and not from the name, and gives a null
            // image when it cannot decode it. The width check also turns down a tiny placeholder.
            const QImage image = QImage::fromData(content);
            QVERIFY2(!image.isNull() && image.width() >= 16, qPrintable(name));
        } else if (name.endsWith(u".xlsx")) {
            // An empty read back is accepted, but one that has content needs at least two entries.
            // The check for "PK", the start of a zip archive and so of an xlsx file, applies
            // either way.
            const QStringList sheet = workbookReadBack(content, dir);
            QVERIFY2(sheet.isEmpty() || sheet.size() >= 2, qPrintable(name));
            QVERIFY2(content.startsWith("PK"), qPrintable(name));
        } else {
            // Other kinds have no reader here, so the content need only be present and not be a
            // zip archive under a different ending.
            QVERIFY2(!content.isEmpty() && !content.startsWith("PK"), qPrintable(name));
        }
        ++opened;
    }
    QCOMPARE(opened, int(listed.value->size()));
}

// 个人绩效's approval of a bonus no payment took yet reads the bonus alone, unpaid, with no approval;
// a paid one reads the payment that took it.
void TestDemoOneWorld::anUnpaidBonusHasNoApprovalYet()
{
    QFETCH(bool, av);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    // rawGet returns the whole reply, which is needed because this list has its rows at the top
    // level and not inside "data".
    const auto list = awaitOutcome(
        world.operations().rawGet(world.domain() + QStringLiteral("/finance/query/worker-performance/list"),
                                  {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                   {QStringLiteral("pageSize"), QStringLiteral("100")}}));
    QVERIFY2(list.value, qPrintable(failureOf(list.error)));
    const Json rows = list.value->value("rows", Json::array());
    int unpaid = 0;
    int applied = 0;
    for (const Json &row : rows) {
        const QString payment = QString::fromStdString(RouteFields::fieldText(row, "paymentApplyId"));
        const QString bonus = QString::fromStdString(RouteFields::fieldText(row, "bonusItemId"));
        // The detail route accepts either id. A bonus with an empty paymentApplyId is asked for by
        // its bonusItemId; once a payment has taken it, the payment's id is used.
        const QString id = payment.isEmpty() ? bonus : payment;
        const auto detail = awaitOutcome(world.todo().getBatchPaymentDetail(id));
        QVERIFY2(detail.value, qPrintable(id + u' ' + failureOf(detail.error)));
        const Json &data = *detail.value;
        QCOMPARE(RouteFields::fieldText(data, "businessType"), std::string("performance"));
        if (payment.isEmpty()) {
            QCOMPARE(RouteFields::fieldText(data, "paymentStatus"), std::string("unpaid"));
            // The history call must succeed and be empty. A failed call would not show that there
            // is no approval.
            const auto history = awaitOutcome(world.todo().getFlowHistory(id));
            QVERIFY2(history.value && history.value->list.isEmpty(), qPrintable(id));
            ++unpaid;
        } else {
            ++applied;
        }
    }
    // The seeded list has to contain both sorts, otherwise one of the two rules would go
    // unchecked.
    QVERIFY(unpaid >= 1);
    QVERIFY(applied >= 1);
}

// 推送发送记录 lists the newest send first.
void TestDemoOneWorld::pushRecordsAreNewestFirst()
{
    QFETCH(bool, av);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    const auto page = awaitOutcome(world.operations().rawGet(
        QStringLiteral("/system/app-push/send/page"), {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                       {QStringLiteral("pageSize"), QStringLiteral("50")}}));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    const Json rows = page.value->value("rows", Json::array());
    // Ensures there is enough to compare, since an empty or single-row list would count as
    // ordered.
    QVERIFY(rows.size() >= 10);
    for (std::size_t at = 1; at < rows.size(); ++at) {
        // Compares the times as text, which gives the order in time as long as they are written
        // year first with fixed widths. Equal times are allowed.
        QVERIFY2(RouteFields::fieldText(rows[at - 1], "createTime") >=
                     RouteFields::fieldText(rows[at], "createTime"),
                 RouteFields::fieldText(rows[at], "createTime").c_str());
    }
}

// The rows of a list reply: its "rows", or its data's.
Json rowsOf(const Json &body)
{
    // Rows at the top level win: a body with both forms gives the outer ones.
    if (body.contains("rows") && body["rows"].is_array()) {
        return body["rows"];
    }
    const Json data = body.value("data", Json::object());
    // Calling value() on JSON that is not an object throws, so a "data" that is an array or null
    // gives an empty list instead.
    return data.is_object() ? data.value("rows", Json::array()) : Json::array();
}

// 菜单管理 and the shell read one menu table: a page renamed, moved and hidden there is so in the menu
// the session is sent next, and the shell no longer offers it; the other pages stay as the table has them.
void TestDemoOneWorld::anEditInTheMenuTableReachesTheSessionsMenu()
{
    QFETCH(bool, av);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    const auto table = awaitOutcome(operations.get(QStringLiteral("/system/menu/list"), {}));
    QVERIFY2(table.value, qPrintable(failureOf(table.error)));
    // The page is recognised by its component path, because its name and position are what the
    // edit changes.
    const QString ledger =
        av ? QStringLiteral("av/purchase/payable/index") : QStringLiteral("erp/purchase/payable/index");
    Json page;
    int pages = 0;
    // Counts the records the router reply is expected to contain. Whether a page is visible plays
    // no part, since hidden pages are sent as well.
    for (const Json &record : table.value->data) {
        pages += RouteFields::fieldText(record, "menuType") == "C" &&
                         RouteFields::fieldText(record, "status") == "0"
                     ? 1
                     : 0;
        if (RouteFields::fieldText(record, "component") == ledger.toStdString()) {
            // Keeps the whole record, because it is sent back in full after the edit and the
            // untouched fields must keep their values.
            page = record;
        }
    }
    QVERIFY(page.is_object());
    const auto before = awaitOutcome(operations.get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY(before.value);
    int routed = 0;
    for (const Json &section : before.value->data) {
        // Counts the direct children of each section, so the comparison below expects pages to sit
        // exactly one level down.
        routed += int(section.value("children", Json::array()).size());
    }
    QCOMPARE(routed, pages);
    const QString feature = av ? QStringLiteral("av_project_payable") : QStringLiteral("project_payable");
    // Checked before the edit as well, so that the page's absence at the end can only be the
    // result of the edit.
    QVERIFY(DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(before.value->data)).contains(feature));

    // Changes three things at once, each with its own check below: the title, the place among its
    // siblings and whether it is shown. A "visible" of "1" is what makes the route hidden.
    page["menuName"] = "挂账台账";
    page["orderNum"] = 0;
    page["visible"] = "1";
    const auto saved = awaitOutcome(operations.put(QStringLiteral("/system/menu"), page));
    QVERIFY2(saved.value && saved.value->success, qPrintable(failureOf(saved.error)));
    // Asks again within the same world, without signing in anew, so the edit must show in the very
    // next reply.
    const auto after = awaitOutcome(operations.get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY(after.value);
    bool found = false;
    for (const Json &section : after.value->data) {
        const Json children = section.value("children", Json::array());
        // Walks by index because the position itself is checked: an order number of 0 must bring
        // the page to the front of its section.
        for (std::size_t at = 0; at < children.size(); ++at) {
            if (RouteFields::fieldText(children[at], "component") == ledger.toStdString()) {
                QCOMPARE(at, std::size_t(0));
                QCOMPARE(children[at]["meta"]["title"], Json("挂账台账"));
                QCOMPARE(children[at]["hidden"], Json(true));
                found = true;
            }
        }
    }
    // Without this the comparisons in the loop might never have run.
    QVERIFY(found);
    // The hidden page is still among the routes sent; it is the resolver that leaves it out of
    // what the shell offers.
    QVERIFY(!DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(after.value->data)).contains(feature));
}

// A settlement's day is the same in the settlement list, its detail and, for a peer's project, 同行看板.
void TestDemoOneWorld::aSettlementHasOneDateEverywhere()
{
    QFETCH(bool, av);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    const QueryParameters page = {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                  {QStringLiteral("pageSize"), QStringLiteral("100")}};
    const auto list =
        awaitOutcome(operations.rawGet(world.domain() + QStringLiteral("/project/settlement/list"), page));
    QVERIFY2(list.value, qPrintable(failureOf(list.error)));
    // Maps a project to the day of its approved settlement. Other settlements are compared with
    // their detail but not entered here, and a later approved one of the same project would
    // replace the earlier.
    std::map<std::string, std::string> settled;
    int read = 0;
    for (const Json &row : rowsOf(*list.value)) {
        // The first ten characters are the day, so a value with a time of day and one without it
        // still compare equal.
        const std::string day = RouteFields::fieldText(row, "settlementDate").substr(0, 10);
        const QString id = QString::fromStdString(RouteFields::fieldText(row, "settlementId"));
        const auto detail =
            awaitOutcome(operations.get(world.domain() + QStringLiteral("/project/settlement/") + id, {}));
        QVERIFY2(detail.value, qPrintable(id + u' ' + failureOf(detail.error)));
        QCOMPARE(RouteFields::fieldText(detail.value->data, "settlementDate").substr(0, 10), day);
        if (RouteFields::fieldText(row, "approveStatus") == "approved") {
            settled[RouteFields::fieldText(row, "projectId")] = day;
        }
        ++read;
    }
    QVERIFY(read >= 3);
    // The board is an av route, so the factory run ends after comparing the list with the details.
    if (!av) {
        return;
    }
    const auto board =
        awaitOutcome(operations.get(QStringLiteral("/av/offset-dashboard/project/list"), page));
    QVERIFY2(board.value, qPrintable(failureOf(board.error)));
    int compared = 0;
    for (const Json &row : board.value->data.value("rows", Json::array())) {
        const auto found = settled.find(RouteFields::fieldText(row, "projectId"));
        // Board projects without an approved settlement in the list have nothing to be compared
        // with. The count below makes sure that at least two were.
        if (found == settled.end()) {
            continue;
        }
        QCOMPARE(RouteFields::fieldText(row, "settlementDate").substr(0, 10), found->second);
        ++compared;
    }
    QVERIFY(compared >= 2);
}

// A returned reimbursement edited and sent again: its card in 我发起的 tells the amount it was sent with.
void TestDemoOneWorld::aResubmittedReimbursementsCardReadsTheRecord()
{
    // Fixed to the factory world; the records and the save path below are those of that domain
    // too.
    OneWorld world(false);
    QVERIFY(world.signedIn);
    const auto kind = world.demo.shared->approvalKinds.find("reimbursement");
    QVERIFY(kind != world.demo.shared->approvalKinds.end());
    // 6603, the user's own reimbursement returned to him, waits in 我发起的 for him to send it again.
    Json record;
    for (const Json &each : kind->second.records(false)) {
        if (RouteFields::fieldText(each, "reimbursementId") == "6603") {
            record = each;
        }
    }
    // Stays null when the seed has no such record, which stops the test here and not at a less
    // clear failure later.
    QVERIFY(record.is_object());
    // The step's task id is written out and not looked up, so this test depends on the seed
    // keeping both this id and the record's.
    const std::optional<QString> task = QStringLiteral("1861100000000006603");
    const QString id = QString::fromStdString(RouteFields::fieldText(record, "reimbursementId"));
    // The edit is saved before the application is sent again, because the card must show the
    // amount that was on the record when it was sent.
    record["reimbursementAmount"] = "800.55";
    const auto saved = awaitOutcome(world.operations().put(QStringLiteral("/erp/reimbursement"), record));
    QVERIFY2(saved.value && saved.value->success,
             qPrintable(saved.value ? saved.value->message : failureOf(saved.error)));
    const auto resubmitted = awaitOutcome(world.todo().resubmitTask(*task));
    QVERIFY2(!resubmitted.error, qPrintable(failureOf(resubmitted.error)));
    const auto again = awaitOutcome(world.todo().pageByCurrent({}, 1, 100));
    QVERIFY(again.value);
    bool told = false;
    for (const ApprovalTask &row : again.value->items) {
        if (row.businessId == id) {
            // Looks for the label and the value as one pair, so the right amount under another
            // label would not pass.
            QVERIFY2(row.cardFields.contains(
                         ApprovalTaskInfoItem{QStringLiteral("报销金额"), QStringLiteral("800.55")}),
                     qPrintable(row.cardTitle.value_or(QString())));
            told = true;
        }
    }
    QVERIFY(told);
}

// Receipts follow one rule for seeded and new batches alike: a partial receipt is recorded at once, a
// full one waits for its mark's approval (审批中) and marks the batch received once approved.
void TestDemoOneWorld::aReceiptFollowsOneRule()
{
    QFETCH(bool, av);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    const QString base = world.domain() + QStringLiteral("/finance/query/receivable/");
    // The wide period keeps batches from being left out for their date, so seeded ones of any year
    // in that range are found.
    const QueryParameters page = {
        {QStringLiteral("pageNum"), QStringLiteral("1")},
        {QStringLiteral("pageSize"), QStringLiteral("100")},
        {QStringLiteral("params[beginTime]"), QStringLiteral("2000-01-01 00:00:00")},
        {QStringLiteral("params[endTime]"), QStringLiteral("2099-12-31 23:59:59")}};
    const auto list = awaitOutcome(operations.rawGet(base + QStringLiteral("list"), page));
    QVERIFY2(list.value, qPrintable(failureOf(list.error)));
    const auto detailOf = [&](const QString &id) {
        const auto detail = awaitOutcome(operations.get(base + id, {}));
        return detail.value ? detail.value->data : Json();
    };
    // The full receipt's items, as the receipt dialog builds them from the batch's projects.
    const auto itemsOf = [](const Json &detail) {
        // Translates a project's invoice status into the receipt status it gets. Three keep their
        // word; only "all_issued" becomes "all_received".
        static const std::map<std::string, std::string> received = {
            {"advance", "advance"}, {"middle", "middle"}, {"final", "final"}, {"all_issued", "all_received"}};
        Json items = Json::array();
        for (const Json &relation : detail.value("relationItems", Json::array())) {
            const auto status = received.find(RouteFields::fieldText(relation, "invoiceStatus"));
            // Relations with another status or without an id are left out. A relation "12" with
            // status "all_issued" becomes an item with relationId "12" and receiptStatus
            // "all_received".
            if (status != received.end() && !RouteFields::fieldText(relation, "relationId").empty()) {
                items.push_back({{"relationId", RouteFields::fieldText(relation, "relationId")},
                                 {"receiptStatus", status->second}});
            }
        }
        return items;
    };
    int seededPending = 0;
    QString open;
    for (const Json &row : rowsOf(*list.value)) {
        const QString id = QString::fromStdString(RouteFields::fieldText(row, "invoiceApplyId"));
        const Json detail = detailOf(id);
        // The fallback values in this test are chosen so that a missing field fails the check:
        // false where the mark should be pending, true where it should not. Here, while choosing a
        // batch, a missing field just counts as not pending.
        const bool pending = detail.value("receiptMarkPending", false);
        seededPending += pending ? 1 : 0;
        // Takes the first batch that nothing holds and that still lacks more than 100 cents, so
        // the receipt of 1 made below leaves a rest. A batch of 1.00 is skipped and one of 1.01
        // qualifies. It must also give items for the full receipt, unless it has no projects at
        // all.
        if (!pending && RouteFields::fieldText(detail, "receiptStatus") == "unreceived" &&
            RouteFields::centsOf(RouteFields::fieldText(detail, "unreceivedAmount")) > 100 &&
            open.isEmpty() &&
            (!itemsOf(detail).empty() || RouteFields::fieldText(detail, "applyType") == "no_project")) {
            open = id;
        }
    }
    QVERIFY(seededPending >= 1);
    QVERIFY(!open.isEmpty());

    // The batch may already have receipts, so the check below is for one more and not for exactly
    // one.
    const std::size_t before = detailOf(open).value("receiptRecords", Json::array()).size();
    Json partial = Json::object();
    partial["receiptAmount"] = 1;
    partial["idempotencyKey"] = "0123456789abcdef0123456789abcdef";
    const auto recorded =
        awaitOutcome(operations.post(base + open + QStringLiteral("/partial-receipt"), partial));
    QVERIFY2(recorded.value && recorded.value->success, qPrintable(failureOf(recorded.error)));
    // Read again after the partial receipt, so that the items of the full one are built from the
    // batch as it is now.
    Json detail = detailOf(open);
    QCOMPARE(detail.value("receiptRecords", Json::array()).size(), before + 1);
    QCOMPARE(detail.value("receiptMarkPending", true), false);

    const Json items = itemsOf(detail);
    Json full = Json::object();
    full["items"] = items;
    const auto marked = awaitOutcome(operations.put(base + open + QStringLiteral("/receipt-status"), full));
    QVERIFY2(marked.value && marked.value->success,
             qPrintable(marked.value ? marked.value->message : failureOf(marked.error)));
    // The mark has only been applied for at this point: the batch is pending and becomes received
    // when the mark is approved.
    QCOMPARE(detailOf(open).value("receiptMarkPending", false), true);
    const auto mine = awaitOutcome(world.todo().pageByCurrent({}, 1, 10));
    QVERIFY(mine.value && !mine.value->items.isEmpty());
    // Takes the first of the user's applications as the mark just sent, which relies on that list
    // putting the newest first.
    const QString markId = mine.value->items.front().businessId.value_or(QString());
    const std::optional<QString> task = world.waitingTask(markId);
    // The approval is carried out only when the mark waits with the signed-in user. Otherwise the
    // test ends with the pending state already checked.
    if (task) {
        QVERIFY(!awaitOutcome(world.todo().completeApprovalTask(*task, {})).error);
        const Json settled = detailOf(open);
        QCOMPARE(settled.value("receiptMarkPending", true), false);
        QCOMPARE(RouteFields::fieldText(settled, "receiptStatus"), std::string("all_received"));
    }
}

// The default issuer is one: an issuer created as the default, then another edited to be it, each
// takes the mark from the one before, as 开票主体 lists them.
void TestDemoOneWorld::oneIssuerIsTheDefault()
{
    QFETCH(bool, av);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    const DesktopInvoiceIssuerRepository issuers(world.operations());
    // Reads the list anew on each call and returns the names that carry the flag. A failed read
    // gives no names, which none of the comparisons below accept.
    const auto defaults = [&issuers]() {
        invoicebase::DesktopInvoiceIssuerQuery query;
        query.pageSize = 50;
        const auto page = awaitOutcome(issuers.list(query));
        QStringList names;
        for (const invoicebase::DesktopInvoiceIssuer &issuer :
             page.value ? page.value->rows : QList<invoicebase::DesktopInvoiceIssuer>()) {
            if (issuer.defaultFlag) {
                names.append(issuer.issuerName);
            }
        }
        return names;
    };
    QCOMPARE(defaults().size(), 1);
    invoicebase::DesktopInvoiceIssuer created;
    created.issuerName = QStringLiteral("新设开票主体有限公司");
    created.status = QStringLiteral("enabled");
    created.defaultFlag = true;
    created.orderNum = 9;
    const auto added = awaitOutcome(issuers.create(created));
    QVERIFY2(added.done && !added.error, qPrintable(failureOf(added.error)));
    // Comparing the whole list shows two things at once: the new issuer has the mark, and the
    // earlier default has lost it.
    QCOMPARE(defaults(), QStringList{created.issuerName});

    invoicebase::DesktopInvoiceIssuerQuery query;
    query.pageSize = 50;
    const auto page = awaitOutcome(issuers.list(query));
    QVERIFY2(page.value && page.value->rows.size() >= 2, qPrintable(failureOf(page.error)));
    // Must not pick the issuer just created, as it is already the default and editing it would
    // show nothing. When that one comes first the second is taken, hence the two rows required
    // above.
    invoicebase::DesktopInvoiceIssuer edited = page.value->rows.front().issuerName == created.issuerName
                                                   ? page.value->rows.at(1)
                                                   : page.value->rows.front();
    // Only the flag is changed; the other fields go back as the list gave them.
    edited.defaultFlag = true;
    const auto saved = awaitOutcome(issuers.update(edited));
    QVERIFY2(saved.done && !saved.error, qPrintable(failureOf(saved.error)));
    QCOMPARE(defaults(), QStringList{edited.issuerName});
}

// One tenant tells one set of figures on every page: 支出看板's 报销支出 is what 报销明细 totals; 经营数据
// counts the projects by the status 项目立项 lists (a project its approved settlement settled is 已结算,
// or 已完结 once closed) and knows what is still to invoice exactly, as 客户排名 has it; 应收看板's row and
// detail tell one receipt mark (a partial receipt marks nothing: the batch stays 未标记 until a full
// receipt's approval marks it); 挂账明细 tells every payment status in its own words.
void TestDemoOneWorld::theTenantsPagesTellOneSetOfFigures()
{
    QFETCH(bool, av);
    OneWorld world(av);
    QVERIFY(world.signedIn);
    const QString d = world.domain();
    // The figures cover the current calendar year, so the projects counted further down are
    // limited to the same year.
    const QString year = QString::number(QDate::currentDate().year());
    const QString begin = year + QStringLiteral("-01-01 00:00:00");
    const QString end = year + QStringLiteral("-12-31 23:59:59");
    // A failed read gives a null value, which has no "data" and so fails the first check below.
    const auto read = [&world](const QString &path, const QueryParameters &query) {
        const auto body = awaitOutcome(world.operations().rawGet(path, query));
        return body.value ? *body.value : Json();
    };
    // Routes may send an amount as text or as a number. Text is taken as it is and a number
    // through its JSON form, so "12.50" and 12.5 become the same decimal value.
    const auto money = [](const Json &value) {
        return Decimal::fromText(
            QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump()));
    };
    // Hides the function of the same name above for the rest of this test and reads the same two
    // reply forms.
    const auto rowsOf = [](const Json &body) {
        const Json rows = body.value("rows", Json());
        return rows.is_array() ? rows : body.value("data", Json::object()).value("rows", Json::array());
    };
    const QueryParameters period{{QStringLiteral("params[beginTime]"), begin},
                                 {QStringLiteral("params[endTime]"), end}};

    const Json board = read(d + QStringLiteral("/finance/query/payable/summary"), period);
    // Starts from the same period and narrows it to completed and approved reimbursements, the
    // ones whose total the board must show.
    QueryParameters reviewed = period;
    reviewed.append({QStringLiteral("status"), QStringLiteral("completed")});
    reviewed.append({QStringLiteral("approveStatus"), QStringLiteral("approved")});
    const Json review = read(d + QStringLiteral("/reimbursement/summary"), reviewed);
    // Must come before the lookups by key: reading a missing key of a const JSON object with [] is
    // undefined in nlohmann.
    QVERIFY2(board.contains("data") && review.contains("data"),
             qPrintable(QString::fromStdString(board.dump())));
    QCOMPARE(money(board["data"].value("reimbursementPayableAmount", Json())),
             money(review["data"].value("totalAmount", Json())));

    // The same two bounds under the parameter names the dashboard routes take.
    const QueryParameters days{{QStringLiteral("beginDate"), begin}, {QStringLiteral("endDate"), end}};
    const Json dashboard = read(d + QStringLiteral("/dashboard/summary"), days).value("data", Json::object());
    const Json projects = rowsOf(
        read(d + QStringLiteral("/project/list"), {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                   {QStringLiteral("pageSize"), QStringLiteral("500")}}));
    const Json settlements = rowsOf(read(d + QStringLiteral("/project/settlement/list"),
                                         {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                          {QStringLiteral("pageSize"), QStringLiteral("500")}}));
    // Collected from all listed settlements whatever their year, as a project of this year is only
    // looked up in it by id.
    std::set<std::string> settledBySettlements;
    for (const Json &settlement : settlements) {
        if (RouteFields::fieldText(settlement, "approveStatus") == "approved") {
            settledBySettlements.insert(RouteFields::fieldText(settlement, "projectId"));
        }
    }
    QVERIFY(!settledBySettlements.empty());
    std::map<std::string, long long> byStatus;
    std::set<std::string> settledOrClosed;
    for (const Json &project : projects) {
        // A project belongs to the year in which it was established, which the first four
        // characters of the date give.
        if (RouteFields::fieldText(project, "establishDate").substr(0, 4) != year.toStdString()) {
            continue;
        }
        const std::string status = RouteFields::fieldText(project, "projectStatus");
        ++byStatus[status];
        if (status == "settled" || status == "closed") {
            settledOrClosed.insert(RouteFields::fieldText(project, "projectId"));
        }
    }
    // The fallback of -1 keeps a missing count from passing as zero, since the map gives 0 for a
    // status no project has. Writing it as a long long also gives both sides of QCOMPARE the same
    // type.
    QCOMPARE(dashboard.value("settledProjectCount", -1LL), byStatus["settled"]);
    QCOMPARE(dashboard.value("closedProjectCount", -1LL), byStatus["closed"]);
    // Checked in one direction only: a settled or closed project needs an approved settlement, but
    // an approved settlement does not have to show up among this year's projects.
    for (const std::string &id : settledOrClosed) {
        QVERIFY2(settledBySettlements.count(id) > 0, id.c_str());
    }
    // Must be present and true; a missing field reads as null and fails.
    QCOMPARE(dashboard.value("unissuedAmountExact", Json()), Json(true));
    const Json ranking =
        read(d + QStringLiteral("/dashboard/customer-rank/list"), days).value("data", Json::array());
    Decimal unissued;
    // Adds up every ranked customer, so the totals agree only when the ranking leaves out nobody
    // with something still to invoice.
    for (const Json &customer : ranking) {
        unissued += money(customer.value("unissuedAmount", Json()));
    }
    // The same figure is reached in two ways. With customers at 300.00 and 200.50 the total must
    // be 500.50, and with 2000.00 receivable and 1499.50 issued the difference must be 500.50 as
    // well.
    QCOMPARE(money(dashboard.value("totalUnissuedAmount", Json())), unissued);
    QCOMPARE(money(dashboard.value("totalUnissuedAmount", Json())),
             money(dashboard.value("totalReceivableAmount", Json())) -
                 money(dashboard.value("totalIssuedAmount", Json())));

    const QueryParameters everything{{QStringLiteral("pageNum"), QStringLiteral("1")},
                                     {QStringLiteral("pageSize"), QStringLiteral("500")}};
    int partlyReceived = 0;
    for (const Json &batch : rowsOf(read(d + QStringLiteral("/finance/query/receivable/list"), everything))) {
        const std::string id = RouteFields::fieldText(batch, "invoiceApplyId");
        const std::string mark = RouteFields::fieldText(batch, "receiptStatus");
        // Picks batches with money on both sides: 1.00 received and 99.00 open qualifies, while
        // one with nothing received or nothing open does not.
        if (money(batch.value("receivedAmount", Json())) > Decimal() &&
            money(batch.value("unreceivedAmount", Json())) > Decimal()) {
            ++partlyReceived;
            QCOMPARE(QString::fromStdString(mark), QStringLiteral("unreceived"));
            const Json detail =
                read(d + QStringLiteral("/finance/query/receivable/") + QString::fromStdString(id), {})
                    .value("data", Json::object());
            QCOMPARE(QString::fromStdString(RouteFields::fieldText(detail, "receiptStatus")),
                     QString::fromStdString(mark));
            // Both pages must also agree on the sum received, so a detail that shows the right
            // mark but ignores the partial receipt fails.
            QCOMPARE(money(detail.value("receivedAmount", Json())),
                     money(batch.value("receivedAmount", Json())));
        }
    }
    // Relies on the seed having at least one partly received batch; without it the loop would
    // check nothing.
    QVERIFY(partlyReceived > 0);

    for (const Json &payable : rowsOf(read(d + QStringLiteral("/purchase/payable/list"), everything))) {
        const std::string status = RouteFields::fieldText(payable, "paymentStatus");
        // Only these two words are allowed, and "paid" requires that nothing is owed. A partly
        // paid payable therefore has to read "unpaid".
        QVERIFY2(status == "paid" || status == "unpaid",
                 (RouteFields::fieldText(payable, "recordKey") + " " + status).c_str());
        if (status == "paid") {
            QCOMPARE(money(payable.value("unpaidAmount", Json())), Decimal());
        }
    }
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file. It
// carries this file's name, so renaming the file means changing it too.
APP_TEST_MAIN(TestDemoOneWorld)
#include "test_demo_one_world.moc"
