/*
 * Drives the desktop expense controller through its own delegate and repository against the
 * service of a test world, then checks both what the controller reports and which requests
 * arrived. A test usually loads the loan first, builds a draft from it, and hands that draft to
 * one of the save calls together with the attachment rows. The order matters because the loan sits
 * in the controller and goes into every draft it builds. Faults registered on the service delay or
 * refuse a reply, which is how late answers, retries and overlapping saves are produced.
 */
#include "core/forms/attachment_row.h"
#include "core/time/app_clock.h"
#include "features/expenses/desktop_expense_apply_controller.h"
#include "features/expenses/expense_apply_controller.h"
#include "features/expenses/expense_apply_repository.h"

#include "features/expenses/expense_apply_world.h"
#include "service/fault.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Builds the same chain for nearly every test: the client of the world, a shared repository, the
// delegate, and the desktop controller around it. The caller owns the returned pointer, and
// deleting it deletes the delegate too. The repository uses the client of the world, so the world
// has to be declared before the controller and outlive it.
DesktopExpenseApplyController *factoryController(ExpenseApplyWorld &world)
{
    auto repository = std::make_shared<ExpenseApplyRepository>(*world.fixture.client);
    return new DesktopExpenseApplyController(new ExpenseApplyController(repository));
}

// The path serves as name and row id as well, so rows in one list need different paths to stay
// distinguishable. A row without an ossId stands for a file the service has not stored.
DesktopExpenseAttachment attachment(const QString &path, UploadStatus status,
                                    const std::optional<QString> &ossId,
                                    const std::optional<QString> &errorText = std::nullopt)
{
    DesktopExpenseAttachment row;
    row.localPath = path;
    row.name = path;
    row.status = status;
    row.ossId = ossId;
    row.errorText = errorText;
    row.id = path;
    return row;
}

DesktopExpenseDraftValues values(const ExpenseProjectVo &project)
{
    DesktopExpenseDraftValues drafted;
    drafted.project = project;
    // The blanks around the name are deliberate: the expected bodies carry it without them, which
    // shows that buildDraft trims it.
    drafted.reimbursementUserName = QStringLiteral(" 演示管理员 ");
    drafted.actualExpense = Decimal::fromText(QStringLiteral("100"));
    drafted.invoiceStatus = DesktopExpenseOption{QStringLiteral("issued"), QStringLiteral("已开")};
    drafted.invoiceType = DesktopExpenseOption{QStringLiteral("normal"), QStringLiteral("普票")};
    drafted.taxRate = DesktopExpenseOption{QStringLiteral("3"), QStringLiteral("3%")};
    return drafted;
}

ExpenseProjectVo project1006()
{
    // The fields are filled by position, with the project name before the project number. The
    // request body writes them the other way round, so compare against the keys in draft_data()
    // when changing this.
    return {"1006", "松江大学城食堂翻新", "XM1006", "上海松江教育后勤有限公司", "孙丽华", "1106", "朱红梅"};
}

} // namespace

// Test functions with a _data partner run once per row. init() and cleanup() surround each of
// those runs, so no row inherits a clock from the one before.
class TestExpenseApplyController final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void optionListsLoadOnceAndRetryAFailure();
    void latestLoanWins();
    void loanFailureKeepsItsMessage();
    void editLoanSurvivesALateReply();
    void draft_data();
    void draft();
    void refusesFilesNotUploaded_data();
    void refusesFilesNotUploaded();
    void sendsTheTrimmedIds();
    void refusesASecondSave();
    void readsForEdit();
    void disposesTheDelegateItWasGiven();
};

void TestExpenseApplyController::init()
{
    // A fixed time makes the reimbursementDate of a new draft predictable. The 42 milliseconds
    // check the padding, since the body must end in 05.042 and not in 05.42.
    AppClock::setSource([] { return QDateTime(QDate(2026, 12, 19), QTime(10, 30, 5, 42)); });
}

void TestExpenseApplyController::cleanup()
{
    AppClock::resetSource();
}

void TestExpenseApplyController::optionListsLoadOnceAndRetryAFailure()
{
    ExpenseApplyWorld world;
    std::unique_ptr<DesktopExpenseApplyController> controller(factoryController(world));
    // The fault answers one request only. The first load therefore fails, the second reaches the
    // regular route and gets four rates, and the third finds the list already filled.
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_tax_rate",
                                Fault::envelopeCode(500, "维护中"));
    // done says that the task ended, not that it succeeded. The failure is visible in the list
    // that stays empty.
    QVERIFY(awaitOutcome(controller->loadTaxRates()).done);
    QVERIFY(controller->taxRates().isEmpty());
    QVERIFY(awaitOutcome(controller->loadTaxRates()).done);
    QCOMPARE(controller->taxRates().size(), 4);
    QVERIFY(awaitOutcome(controller->loadTaxRates()).done);
    QVERIFY(awaitOutcome(controller->loadProjects()).done);
    QVERIFY(awaitOutcome(controller->loadProjects()).done);
    QCOMPARE(controller->delegate()->projects().size(), 2);
    const std::vector<std::string> requests = world.routes->requests();
    // Three calls leave one entry here: the faulted request is not recorded by the routes, the
    // second one is, and the third sends nothing. A count of two would mean that a filled list is
    // loaded again.
    QCOMPARE(std::count(requests.begin(), requests.end(), "GET /system/dict/data/type/erp_tax_rate"), 1);
    QCOMPARE(std::count(requests.begin(), requests.end(), "GET /erp/selector/project/options"), 1);
}

void TestExpenseApplyController::latestLoanWins()
{
    ExpenseApplyWorld world;
    std::unique_ptr<DesktopExpenseApplyController> controller(factoryController(world));
    // Only project 1006 is slowed down, so its reply comes in after the one for 1007, although it
    // was asked for first.
    world.fixture.service.fault("GET", "/erp/reimbursement/project/1006/cash-loan-amount", Fault::delay(300));
    // The task is kept and not awaited yet. It runs up to its first suspension at once, so the
    // loading flag can be checked on the next line.
    QCoro::Task<void> first = controller->loadLoanAmount("1006", "演示管理员");
    QVERIFY(controller->isLoadingLoan());
    QVERIFY(!controller->loanResolved());
    QVERIFY(awaitOutcome(controller->loadLoanAmount("1007", "演示管理员")).done);
    QCOMPARE(controller->loanAmount()->toFixed2(), QStringLiteral("0.00"));
    // Waiting for the overtaken request is the point of the test. Project 1006 has a loan of
    // 150.00 for this person, and that amount would replace the 0.00 of project 1007 if the late
    // reply were still accepted.
    QVERIFY(awaitOutcome(std::move(first)).done);
    QCOMPARE(controller->loanAmount()->toFixed2(), QStringLiteral("0.00"));
    QVERIFY(!controller->isLoadingLoan());
    // The reimbursement is the expense minus the loan, here 12.345 - 0.00, and shows as 12.35 with
    // two decimals, so the half cent goes up.
    QCOMPARE(controller->reimbursementAmountFor(Decimal::fromText(QStringLiteral("12.345")))->toFixed2(),
             QStringLiteral("12.35"));
}

void TestExpenseApplyController::loanFailureKeepsItsMessage()
{
    ExpenseApplyWorld world;
    std::unique_ptr<DesktopExpenseApplyController> controller(factoryController(world));
    world.fixture.service.fault("GET", "/erp/reimbursement/project/*",
                                Fault::envelopeCode(500, "借款台账维护中"));
    QVERIFY(awaitOutcome(controller->loadLoanAmount("1006", "演示管理员")).done);
    // The text sent by the service is kept word for word and not replaced by a general message.
    QCOMPARE(controller->loanError(), std::optional<QString>(QStringLiteral("借款台账维护中")));
    QVERIFY(!controller->loanResolved());
    // Without a resolved loan there is no amount at all. Treating the unknown loan as zero would
    // offer the full expense for reimbursement.
    QVERIFY(!controller->reimbursementAmountFor(Decimal(1)));
}

// Setting the loan by hand while a load is still running has to win over that load. The reply for
// 1006 would bring 150.00 some 200 ms later, yet the 300.00 must stay and the loading flag must
// not remain set.
void TestExpenseApplyController::editLoanSurvivesALateReply()
{
    ExpenseApplyWorld world;
    std::unique_ptr<DesktopExpenseApplyController> controller(factoryController(world));
    world.fixture.service.fault("GET", "/erp/reimbursement/project/*", Fault::delay(200));
    QCoro::Task<void> loading = controller->loadLoanAmount("1006", "演示管理员");
    controller->setLoanAmountForEdit(Decimal(300));
    QVERIFY(awaitOutcome(std::move(loading)).done);
    QCOMPARE(controller->loanAmount()->toFixed2(), QStringLiteral("300.00"));
    QVERIFY(!controller->isLoadingLoan());
}

// Each row holds the complete JSON text, so a missing key, an extra key or another key order fails
// the test. All three rows share the same sum: an expense of 100 minus a loan of 150 gives -50.0,
// and a negative amount is kept as it is.
void TestExpenseApplyController::draft_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("sent");
    QTest::newRow("new, issued")
        << "issued"
        << "  车费 " << false
        << R"({"projectId":"1006","projectNo":"XM1006","projectNameSnapshot":"松江大学城食堂翻新","clientNameSnapshot":"上海松江教育后勤有限公司",)"
           R"("clientPrincipalSnapshot":"孙丽华","projectManagerId":"1106","projectManagerNameSnapshot":"朱红梅",)"
           R"("reimbursementUserName":"演示管理员","reimbursementDate":"2026-12-19T10:30:05.042",)"
           R"("reimbursementAmount":-50.0,"loanAmount":150.0,"actualExpense":100.0,"invoiceStatus":"issued",)"
           R"("invoiceType":"normal","taxRate":"3","remark":"车费"})";
    // values() fills in type and tax rate for this row too. Their absence from the body therefore
    // comes from the status not_required, not from empty input. A remark made of blanks leaves out
    // its key and does not send an empty text.
    QTest::newRow("no invoice needed drops type and tax; a blank remark is none")
        << "not_required"
        << "   " << false
        << R"({"projectId":"1006","projectNo":"XM1006","projectNameSnapshot":"松江大学城食堂翻新","clientNameSnapshot":"上海松江教育后勤有限公司",)"
           R"("clientPrincipalSnapshot":"孙丽华","projectManagerId":"1106","projectManagerNameSnapshot":"朱红梅",)"
           R"("reimbursementUserName":"演示管理员","reimbursementDate":"2026-12-19T10:30:05.042",)"
           R"("reimbursementAmount":-50.0,"loanAmount":150.0,"actualExpense":100.0,"invoiceStatus":"not_required"})";
    // The date is the stored one and not the fixed clock time, and the type and both statuses at
    // the end come from the stored record, as the form has no input for them here. Project and
    // person are still taken from the form values.
    QTest::newRow("an edit keeps its id, date and what the service keeps")
        << "issued"
        << "" << true
        << R"({"reimbursementId":"6602","projectId":"1006","projectNo":"XM1006","projectNameSnapshot":"松江大学城食堂翻新",)"
           R"("clientNameSnapshot":"上海松江教育后勤有限公司","clientPrincipalSnapshot":"孙丽华","projectManagerId":"1106",)"
           R"("projectManagerNameSnapshot":"朱红梅","reimbursementUserName":"演示管理员",)"
           R"("reimbursementDate":"2026-12-06T18:30:00.000","reimbursementAmount":-50.0,"loanAmount":150.0,)"
           R"("actualExpense":100.0,"invoiceStatus":"issued","invoiceType":"normal","taxRate":"3",)"
           R"("reimbursementType":"project","approveStatus":"rejected","paymentStatus":"unpaid"})";
}

void TestExpenseApplyController::draft()
{
    QFETCH(QString, status);
    QFETCH(QString, remark);
    QFETCH(bool, stored);
    QFETCH(QString, sent);
    ExpenseApplyWorld world;
    std::unique_ptr<DesktopExpenseApplyController> controller(factoryController(world));
    // buildDraft() takes the loan from the controller, so it has to be there before the draft is
    // made.
    QVERIFY(awaitOutcome(controller->loadLoanAmount("1006", "演示管理员")).done);
    DesktopExpenseDraftValues drafted = values(project1006());
    drafted.invoiceStatus = DesktopExpenseOption{status, status};
    drafted.remark = remark;
    if (stored) {
        const auto loaded = awaitOutcome(controller->loadForEdit("6602"));
        QVERIFY2(loaded.value, qPrintable(failureOf(loaded.error)));
        drafted.existing = loaded.value->draft;
        // The stored record has a loan of 80.50. The body is expected to carry the 150.0 set here,
        // which shows that the loan held by the controller counts and not the one in the existing
        // draft.
        controller->setLoanAmountForEdit(Decimal(150));
    }
    const DesktopExpenseDraft made = controller->buildDraft(drafted);
    QCOMPARE(QString::fromStdString(made.body.toJson().dump()), sent);
}

// One row per upload status that blocks a save. The second file carries an error text in all four
// rows, but only the failed status brings that text to the user; the others answer with the
// request to wait.
void TestExpenseApplyController::refusesFilesNotUploaded_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("still uploading") << int(UploadStatus::uploading) << "请等待附件上传完成";
    QTest::newRow("waiting") << int(UploadStatus::pending) << "请等待附件上传完成";
    QTest::newRow("a failed upload says why") << int(UploadStatus::failed) << "存储空间不足";
    QTest::newRow("over the limit") << int(UploadStatus::overLimit) << "请等待附件上传完成";
}

void TestExpenseApplyController::refusesFilesNotUploaded()
{
    QFETCH(int, status);
    ExpenseApplyWorld world;
    std::unique_ptr<DesktopExpenseApplyController> controller(factoryController(world));
    QVERIFY(awaitOutcome(controller->loadLoanAmount("1006", "演示管理员")).done);
    const DesktopExpenseDraft made = controller->buildDraft(values(project1006()));
    // The first file is finished, so a single unfinished one is enough to block the whole save.
    const QList<DesktopExpenseAttachment> rows = {
        attachment("/tmp/a.pdf", UploadStatus::success, QStringLiteral("11")),
        attachment("/tmp/b.pdf", UploadStatus(status), std::nullopt, QStringLiteral("存储空间不足"))};
    const auto submitted = awaitOutcome(controller->submit(made, rows));
    QVERIFY(submitted.value && !submitted.value->success);
    QTEST(submitted.value->message, "message");
    const auto updated = awaitOutcome(controller->update(made, rows));
    QTEST(updated.value->message, "message");
    // A resubmission reports the refusal as an error, while submit() and update() return a result
    // with a message. Callers have to handle both ways.
    const auto resubmitted = awaitOutcome(controller->updateForResubmit(made, rows));
    QTEST(failureMessage(resubmitted.error), "message");
    // The refusal must come before any traffic: nothing is created, nothing is updated and no file
    // is sent again.
    QVERIFY(world.routes->created(false).empty());
    QVERIFY(world.routes->updated(false).empty());
    QVERIFY(world.files->uploads().empty());
}

// The ids of the uploaded files are trimmed and joined with commas in row order, so " 11" and "12"
// become "11,12". The stored blank would otherwise end up inside the list.
void TestExpenseApplyController::sendsTheTrimmedIds()
{
    ExpenseApplyWorld world;
    std::unique_ptr<DesktopExpenseApplyController> controller(factoryController(world));
    QVERIFY(awaitOutcome(controller->loadLoanAmount("1006", "演示管理员")).done);
    const DesktopExpenseDraft made = controller->buildDraft(values(project1006()));
    const auto saved = awaitOutcome(
        controller->submit(made, {attachment("/tmp/a.pdf", UploadStatus::success, QStringLiteral(" 11")),
                                  attachment("/tmp/b.pdf", UploadStatus::success, QStringLiteral("12"))}));
    QVERIFY(saved.value && saved.value->success);
    QCOMPARE(world.routes->created(false).front()["attachmentUrl"], "11,12");
    // The same draft is sent again without files. The key has to be absent, which also shows that
    // the ids of the first save did not stick to the draft.
    const auto bare = awaitOutcome(controller->submit(made, {}));
    QVERIFY(bare.value && bare.value->success);
    QVERIFY(!world.routes->created(false).back().contains("attachmentUrl"));
}

void TestExpenseApplyController::refusesASecondSave()
{
    ExpenseApplyWorld world;
    std::unique_ptr<DesktopExpenseApplyController> controller(factoryController(world));
    QVERIFY(awaitOutcome(controller->loadLoanAmount("1006", "演示管理员")).done);
    const DesktopExpenseDraft made = controller->buildDraft(values(project1006()));
    // The delay keeps the first save open long enough for the next two calls to run into it. The
    // request is still answered normally afterwards.
    world.fixture.service.fault("POST", "/erp/reimbursement", Fault::delay(300));
    QCoro::Task<DesktopExpenseSubmitResult> first = controller->submit(made, {});
    QVERIFY(controller->isSubmitting());
    const auto second = awaitOutcome(controller->submit(made, {}));
    QCOMPARE(second.value->message, QStringLiteral("提交报销申请失败"));
    // One save blocks the other kinds as well, and here the reason arrives as an error with its
    // own text.
    const auto updating = awaitOutcome(controller->updateForResubmit(made, {}));
    QCOMPARE(failureMessage(updating.error), QStringLiteral("正在保存"));
    const auto done = awaitOutcome(std::move(first));
    QVERIFY(done.value && done.value->success);
    // One created record proves that the refused call never got as far as the service.
    QCOMPARE(world.routes->created(false).size(), std::size_t(1));
    // The flag has to be cleared for the last part: a blocked call and a failure without text give
    // the same message, so the message alone could not tell them apart.
    QVERIFY(!controller->isSubmitting());
    // An empty text from the service leads to the general message for submitting.
    world.fixture.service.fault("POST", "/erp/reimbursement", Fault::envelopeCode(500, ""));
    const auto failed = awaitOutcome(controller->submit(made, {}));
    QCOMPARE(failed.value->message, QStringLiteral("提交报销申请失败"));
}

// Loading a stored record fills the form values and also keeps the record itself as a draft. The
// attachments come back as rows with their ids, and the stored loan of 80.50 is found in the body
// of that draft.
void TestExpenseApplyController::readsForEdit()
{
    ExpenseApplyWorld world;
    std::unique_ptr<DesktopExpenseApplyController> controller(factoryController(world));
    const auto loaded = awaitOutcome(controller->loadForEdit("6602"));
    QVERIFY2(loaded.value, qPrintable(failureOf(loaded.error)));
    QCOMPARE(loaded.value->reimbursementUserName, QStringLiteral("张伟"));
    QCOMPARE(loaded.value->actualExpense->toFixed2(), QStringLiteral("860.50"));
    QCOMPARE(loaded.value->invoiceType->value, QStringLiteral("normal"));
    QCOMPARE(loaded.value->attachments.size(), 2);
    QCOMPARE(loaded.value->attachments.first().ossId, std::optional<QString>(QStringLiteral("11")));
    QCOMPARE(loaded.value->draft.body.loanAmount->toFixed2(), QStringLiteral("80.50"));
}

void TestExpenseApplyController::disposesTheDelegateItWasGiven()
{
    ExpenseApplyWorld world;
    // The guarded pointer turns null when the object is destroyed, so the test can look at the
    // delegate after the controller is gone.
    QPointer<ExpenseApplyController> delegate =
        new ExpenseApplyController(std::make_shared<ExpenseApplyRepository>(*world.fixture.client));
    auto *controller = new DesktopExpenseApplyController(delegate);
    // Disposing and deleting are two steps. After dispose() the delegate is marked but still
    // alive, and only the delete that follows destroys it.
    controller->dispose();
    QVERIFY(delegate && delegate->isDisposed());
    delete controller;
    QVERIFY(!delegate);
}

// The class with Q_OBJECT is declared in a source file, so the generated .moc has to be included
// after it.
APP_TEST_MAIN(TestExpenseApplyController)
#include "test_expense_apply_controller.moc"
