/*
 * Exercises the expense application form, both as a tab and inside a dialog, against a local
 * service whose answers can be delayed or made to fail. Choosing a project loads the reimbursee's
 * loan, and the typed expense less that loan gives the amount that is saved. The tests feed the
 * form through its own methods and widgets, then compare the shown texts and the single error
 * notice with the bodies that reached the routes. A fault has to be set before the action that
 * sends its request. Attachments upload in the background, and the tests follow them through the
 * list model.
 */
#include "core/forms/attachment_list_model.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"

#include "features/expenses/expense_apply_page_world.h"
#include "service/fault.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <QtCore/QTemporaryDir>

namespace {

// Looks the field up by its object name: "tax-rate" becomes "expense-tax-rate-field". A missing
// field gives a marker text instead of a crash and stays distinct from a field that has no error.
QString fieldError(const ExpenseApplyPageWorld &world, const QString &stem)
{
    auto *field = world.find<DesktopFormField>(QStringLiteral("expense-") + stem + QStringLiteral("-field"));
    return field ? field->error() : QStringLiteral("<no field>");
}

// Reads a readonly input as the user sees it, under "expense-" plus the stem with no suffix. The
// marker for a missing input makes a comparison fail with a readable text.
QString readonlyShown(const ExpenseApplyPageWorld &world, const QString &stem)
{
    auto *input = world.find<DesktopReadonlyInput>(QStringLiteral("expense-") + stem);
    return input ? input->shownText() : QStringLiteral("<no input>");
}

} // namespace

// Qt Test runs the slots in the order declared here. A slot with a partner ending in _data runs
// once for each row which that partner adds, and a failure is reported under the row's name.
class TestDesktopExpenseApplyPage final : public QObject
{
    Q_OBJECT

private slots:
    void modes_data();
    void modes();
    void refusesWithTheFirstFailingCheck_data();
    void refusesWithTheFirstFailingCheck();
    void loanAndAmount();
    void actualExpenseKeepsOnlyAnAmount_data();
    void actualExpenseKeepsOnlyAnAmount();
    void selectsMarkOnlyAChange();
    void failedEditLoadRetries();
    void editKeepsTheRecordsReimbursee();
    void projectPicker();
    void attachments();
    void attachmentsStayUsableWhileTheyUpload();
    void dialogAsksBeforeDiscarding();
};

void TestDesktopExpenseApplyPage::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("success");
    QTest::newRow("new") << "new"
                         << "新增报销申请"
                         << "提交报销申请"
                         << "报销申请已提交";
    // Edit and resubmit share one title, so the button text and the success notice are what tell
    // the two modes apart.
    QTest::newRow("edit") << "edit"
                          << "修改报销申请"
                          << "保存报销申请"
                          << "报销申请已更新";
    QTest::newRow("resubmit") << "resubmit"
                              << "修改报销申请"
                              << "重新提交报销申请"
                              << "报销申请已重新提交";
}

void TestDesktopExpenseApplyPage::modes()
{
    QFETCH(QString, mode);
    ExpenseApplyPageWorld world;
    DesktopExpenseApplyPageOptions options = world.options();
    // Built for the same record as the edit mode but handed over only for a resubmission, where it
    // collects the snapshots checked at the end.
    auto resubmission = std::make_shared<FakeFormResubmission>(QStringLiteral("6602"));
    if (mode == "edit") {
        options.editBusinessId = QStringLiteral("6602");
    } else if (mode == "resubmit") {
        options.resubmit = resubmission;
    }
    int submitted = 0;
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopExpenseApplyPage *page = world.openTab(std::move(options));
    const QStringList texts = shownTexts(page);
    QFETCH(QString, title);
    QFETCH(QString, primary);
    QVERIFY2(texts.contains(title), qPrintable(texts.join('|')));
    QCOMPARE(page->frame()->actionBar()->submitButton()->text(), primary);
    // A new form starts empty and has to be filled before it can be saved. The other two modes
    // load record 6602, so here it is enough to check that its values arrived.
    if (mode == "new") {
        ExpenseApplyPageWorld::chooseProject(page);
        world.type(QStringLiteral("expense-actual-input"), QStringLiteral("100"));
        page->chooseInvoiceStatus(ExpenseApplyPageWorld::option("not_required", "无需"));
    } else {
        // These are the loaded record's own values. They give the saved amount below: 860.50 less
        // the loan of 80.50 is 780.
        QCOMPARE(page->project()->projectId, QStringLiteral("1006"));
        QCOMPARE(page->actualExpenseText(), QStringLiteral("860.50"));
        QCOMPARE(readonlyShown(world, "loan"), QStringLiteral("80.50"));
    }
    page->requestSubmit();
    QFETCH(QString, success);
    QVERIFY(waitUntil([&] { return submitted == 1; }));
    QCOMPARE(page->successNotice(), std::optional(success));
    QCOMPARE(world.saves, 1);
    if (mode == "new") {
        const auto created = world.routes->created(false);
        QCOMPARE(created.size(), std::size_t(1));
        // The project's loan is 150.00, so an expense of 100 gives -50; a negative amount is
        // saved, not cut to zero. Comparing the dumped JSON also proves that it goes out as a
        // number and not as a string.
        QCOMPARE(created.front()["reimbursementAmount"].dump(), std::string("-50.0"));
        QCOMPARE(created.front()["invoiceStatus"], "not_required");
        // With no invoice needed the type is left out of the body altogether, not sent as null or
        // empty.
        QVERIFY(!created.front().contains("invoiceType"));
    } else {
        const auto updated = world.routes->updated(false);
        QCOMPARE(updated.size(), std::size_t(1));
        // The saved name is the record's reimbursee, not the user who is signed in.
        QCOMPARE(updated.front()["reimbursementUserName"], "张伟");
        // The update carries the attachment ids as one string joined by commas, while the
        // resubmission snapshot below holds the same ids as a list of strings.
        QCOMPARE(updated.front()["attachmentUrl"], "11,12");
        QCOMPARE(updated.front()["reimbursementAmount"].dump(), std::string("780.0"));
    }
    if (mode == "resubmit") {
        QCOMPARE(resubmission->snapshots.size(), 1);
        QCOMPARE(resubmission->snapshots.front()["attachments"].dump(), std::string(R"(["11","12"])"));
    }
}

void TestDesktopExpenseApplyPage::refusesWithTheFirstFailingCheck_data()
{
    QTest::addColumn<bool>("invoiceRequired");
    // The setup is a small script of steps separated by semicolons. For example,
    // "project;actual=12.5;none" chooses a project, types 12.5 and picks the status that needs no
    // invoice. An empty notice means the save is expected to succeed.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("notice");
    QTest::newRow("nothing filled in, factory") << true << ""
                                                << "请选择项目名称";
    QTest::newRow("nothing filled in, av: the invoice is the gateway's") << false << ""
                                                                         << "请选择项目名称";
    // The earlier checks pass here, so the refusal reaches the invoice status. Together with the
    // rows above, this pins the order of the checks: the project comes before the invoice.
    QTest::newRow("a project and an expense, no invoice chosen") << true << "project;actual=12.5"
                                                                 << "请选择发票情况";
    QTest::newRow("no invoice needed leaves type and tax out") << true << "project;actual=12.5;none"
                                                               << "";
    // A loan still on its way and a loan that failed are refused with different notices, so the
    // user knows whether to wait or to ask for it again.
    QTest::newRow("the loan still loading") << true << "project;slowLoan;actual=1;none"
                                            << "借款金额正在查询，请稍后提交";
    QTest::newRow("the loan failed") << true << "project;failLoan;actual=1;none"
                                     << "请先查询借款金额";
    // The input holds no amount the check refuses: sixteen digits pasted are not taken at all.
    QTest::newRow("sixteen digits") << true << "project;actual=1234567890123456;none"
                                    << "请输入实际支出";
    // What the input takes, the check reads: ".5" is 0.50.
    QTest::newRow("a leading point") << true << "project;actual=.5;none"
                                     << "";
}

// A refused save says the first failing check, in the checks' order, as the one notice above the form;
// no field shows an error of its own, and the notice stays while that check fails.
void TestDesktopExpenseApplyPage::refusesWithTheFirstFailingCheck()
{
    QFETCH(bool, invoiceRequired);
    QFETCH(QString, setup);
    QFETCH(QString, notice);
    ExpenseApplyPageWorld world;
    DesktopExpenseApplyPage *page = world.openTab(world.options(world.controller(invoiceRequired)));
    const QStringList steps = setup.split(';', Qt::SkipEmptyParts);
    // Both faults are set before the steps are played, because choosing the project sends the loan
    // request at once. The delay of 1500 ms far outlasts the short wait after the submit, so the
    // loan is still loading when the check runs.
    if (steps.contains("slowLoan")) {
        world.fixture.service.fault("GET", "/erp/reimbursement/project/*", Fault::delay(1500));
    }
    if (steps.contains("failLoan")) {
        world.fixture.service.fault("GET", "/erp/reimbursement/project/*",
                                    Fault::envelopeCode(500, "台账维护"));
    }
    for (const QString &step : steps) {
        if (step == "project") {
            page->chooseProject(ExpenseApplyPageWorld::project1006());
            // The wait ends when the loan request does, whether it succeeded or failed. The slow
            // row skips it on purpose, since it has to submit while the loan is loading.
            if (!steps.contains("slowLoan")) {
                QVERIFY(waitUntil([page] { return !page->controller()->isLoadingLoan(); }));
            }
        } else if (step.startsWith("actual=")) {
            // "actual=" is seven characters long, so "actual=12.5" types 12.5.
            world.type(QStringLiteral("expense-actual-input"), step.mid(7));
        } else if (step == "none") {
            page->chooseInvoiceStatus(ExpenseApplyPageWorld::option("not_required", "无需"));
        }
    }
    page->requestSubmit();
    // Gives a save sent in spite of the refusal some time to reach the service before the routes
    // are found empty.
    QTest::qWait(50);
    // A row without a notice expects success and ends here; what follows is about refusals.
    if (notice.isEmpty()) {
        QVERIFY(waitUntil([&] { return page->successNotice().has_value(); }));
        return;
    }
    QCOMPARE(page->errorNotice(), std::optional<QString>(notice));
    // A field that is not in the form counts as showing no error, since some of these fields
    // depend on the choices made so far.
    const QStringList stems{"project",        "actual",       "reimbursee", "loan",
                            "invoice-status", "invoice-type", "tax-rate",   "attachments"};
    for (const QString &stem : stems) {
        QVERIFY2(fieldError(world, stem).isEmpty() || fieldError(world, stem) == QStringLiteral("<no field>"),
                 qPrintable(stem));
    }
    QVERIFY(world.routes->created(false).empty());
    // This row also follows the notice to its end: it has to survive a mere click on the select
    // and go once the choice makes the check pass.
    if (notice == QStringLiteral("请选择发票情况")) {
        // Opening the select to choose mends nothing yet.
        auto *status = world.find<QWidget>(QStringLiteral("expense-invoice-status-input"));
        QVERIFY(status);
        QTest::mouseClick(status, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(page->errorNotice(), std::optional<QString>(notice));
        page->chooseInvoiceStatus(ExpenseApplyPageWorld::option("not_required", "无需"));
        QVERIFY(waitUntil([&] { return !page->errorNotice(); }));
    }
}

void TestDesktopExpenseApplyPage::loanAndAmount()
{
    ExpenseApplyPageWorld world;
    DesktopExpenseApplyPage *page = world.openTab(world.options());
    QCOMPARE(readonlyShown(world, "reimbursee"), QStringLiteral("演示管理员"));
    QCOMPARE(readonlyShown(world, "loan"), QStringLiteral("选择项目后带出"));
    QVERIFY(!world.find<DesktopFormField>(QStringLiteral("expense-client-name-field"))->isVisible());
    // The delay keeps the loan request open long enough for the loading text to be read. It has to
    // be set before the project is chosen.
    world.fixture.service.fault("GET", "/erp/reimbursement/project/*", Fault::delay(300));
    page->chooseProject(ExpenseApplyPageWorld::project1006());
    // Read without a wait: the loading text and the client's fields have to be there as soon as
    // the project is chosen, not once the loan arrives.
    QCOMPARE(readonlyShown(world, "loan"), QStringLiteral("查询中..."));
    QVERIFY(world.find<DesktopFormField>(QStringLiteral("expense-client-name-field"))->isVisible());
    QCOMPARE(readonlyShown(world, "client-principal"), QStringLiteral("孙丽华"));
    QVERIFY(waitUntil([&] { return readonlyShown(world, "loan") == QStringLiteral("150.00"); }));
    world.type(QStringLiteral("expense-actual-input"), QStringLiteral("100"));
    // 100 spent against a loan of 150.00 gives -50.00, so the amount may fall below zero.
    QCOMPARE(readonlyShown(world, "amount"), QStringLiteral("-50.00"));
    // Two changes: the project and the expense. The loan that arrives in between is not an edit by
    // the user and does not count.
    QCOMPARE(world.changes, 2);
}

void TestDesktopExpenseApplyPage::actualExpenseKeepsOnlyAnAmount_data()
{
    QTest::addColumn<QString>("typed");
    // What should be left in the input after the text has been typed one character at a time. A
    // refused character is dropped and the ones before it stay, so "0.125" ends as "0.12" and "-5"
    // as "5".
    QTest::addColumn<QString>("kept");
    QTest::newRow("three decimals") << "0.125"
                                    << "0.12";
    QTest::newRow("a letter ends it") << "1a"
                                      << "1";
    QTest::newRow("a sign is never taken") << "-5"
                                           << "5";
    QTest::newRow("a leading point") << ".5"
                                     << ".5";
    QTest::newRow("no sixteenth digit") << "1234567890123456"
                                        << "123456789012345";
}

void TestDesktopExpenseApplyPage::actualExpenseKeepsOnlyAnAmount()
{
    QFETCH(QString, typed);
    ExpenseApplyPageWorld world;
    DesktopExpenseApplyPage *page = world.openTab(world.options());
    auto *input = world.find<DesktopTextInput>(QStringLiteral("expense-actual-input"));
    // The characters go in singly, as from a keyboard, so each is accepted or refused by itself.
    // Inserting the text in one piece would test a paste, which is refused as a whole when it does
    // not fit.
    for (const QChar c : typed) {
        input->lineEdit()->insert(QString(c));
    }
    // QTEST compares with the "kept" column of the current row. The page's own value is checked
    // too, so the input and the page cannot drift apart.
    QTEST(input->text(), "kept");
    QTEST(page->actualExpenseText(), "kept");
}

void TestDesktopExpenseApplyPage::selectsMarkOnlyAChange()
{
    ExpenseApplyPageWorld world;
    // The test keeps the controller that the page uses, so the invoice types and tax rates chosen
    // below come from the very lists the page offers.
    DesktopExpenseApplyController *controller = world.controller();
    DesktopExpenseApplyPage *page = world.openTab(world.options(controller));
    page->chooseInvoiceStatus(ExpenseApplyPageWorld::option("issued", "已开"));
    QCOMPARE(world.changes, 1);
    // Choosing the option that is already set must not mark the form as changed, so the count
    // stays at one.
    page->chooseInvoiceStatus(ExpenseApplyPageWorld::option("issued", "已开"));
    QCOMPARE(world.changes, 1);
    // first() needs a list that is not empty, so the options must have been loaded by the time the
    // tab is open. The two choices take the count from one to three.
    page->chooseInvoiceType(controller->invoiceTypes().first());
    page->chooseTaxRate(controller->taxRates().first());
    QCOMPARE(world.changes, 3);
    page->chooseInvoiceStatus(ExpenseApplyPageWorld::option("not_required", "无需"));
    // Turning to a status without an invoice clears the type and the tax rate as well as hiding
    // them, so stale values cannot reach a save.
    QVERIFY(!page->invoiceType() && !page->taxRate());
    QVERIFY(!world.find<DesktopFormField>(QStringLiteral("expense-invoice-type-field"))->isVisible());
    page->chooseInvoiceStatus(ExpenseApplyPageWorld::option("issued", "已开"));
    // Going back to an issued invoice shows the field again but does not restore the old choice;
    // the user has to choose anew.
    QVERIFY(world.find<DesktopFormField>(QStringLiteral("expense-tax-rate-field"))->isVisible());
    QVERIFY(!page->taxRate());
}

void TestDesktopExpenseApplyPage::failedEditLoadRetries()
{
    ExpenseApplyPageWorld world;
    // Set before the tab opens, because the record is requested on opening. The test does not lift
    // the fault before the retry, which is expected to succeed: the fault is spent on the first
    // request.
    world.fixture.service.fault("GET", "/erp/reimbursement/6602", Fault::envelopeCode(500, "记录已锁定"));
    DesktopExpenseApplyPageOptions options = world.options();
    options.editBusinessId = QStringLiteral("6602");
    DesktopExpenseApplyPage *page = world.openTab(std::move(options));
    QVERIFY(waitUntil([&] { return page->editFailure().has_value(); }));
    // The service's message is shown inside the exception's text. The code 500 comes from the
    // reply's envelope, which is why the status code reads null.
    QCOMPARE(*page->editFailure(), QStringLiteral("ApiException: 记录已锁定 (statusCode: null, code: 500)"));
    auto *state = world.find<DesktopStateView>(QStringLiteral("expense-apply-state"));
    QVERIFY(state && state->isVisible());
    QCOMPARE(state->message(), *page->editFailure());
    auto *retry = state->findChild<DesktopButton *>();
    QVERIFY(retry && retry->text() == QStringLiteral("重试"));
    // With no record loaded there is nothing valid to save, so a submit in this state must not
    // send an update.
    page->requestSubmit();
    QVERIFY(world.routes->updated(false).empty());
    page->retryEditLoad();
    // The project is filled from the record, so its presence marks the end of the second load. The
    // failure has to be gone by then, or the form would stay hidden behind it.
    QVERIFY(waitUntil([&] { return page->project().has_value(); }));
    QVERIFY(!page->editFailure());
}

void TestDesktopExpenseApplyPage::editKeepsTheRecordsReimbursee()
{
    ExpenseApplyPageWorld world;
    DesktopExpenseApplyPageOptions options = world.options();
    options.editBusinessId = QStringLiteral("6602");
    DesktopExpenseApplyPage *page = world.openTab(std::move(options));
    QCOMPARE(page->reimbursee(), QStringLiteral("张伟"));
    QCOMPARE(readonlyShown(world, "reimbursee"), QStringLiteral("张伟"));
    QCOMPARE(page->invoiceType()->label, QStringLiteral("普票"));
    // The record's two attachments are put in the list on loading, so a later save keeps them.
    QCOMPARE(page->attachmentList()->rows().size(), 2);
    // Choosing the project again loads the loan of the record's reimbursee, not the editor's.
    ExpenseApplyPageWorld::chooseProject(page);
    // The loan depends on the reimbursee as well as on the project: a new form of the signed-in
    // user gets 150.00 for this project, the record's reimbursee 80.50.
    QCOMPARE(readonlyShown(world, "loan"), QStringLiteral("80.50"));
    // back() is the last request the service saw, so this holds only while the loan query is the
    // last thing that choosing a project sends.
    QCOMPARE(world.fixture.service.requests().back().queryValue("reimbursementUserName"),
             std::optional<std::string>("张伟"));
}

void TestDesktopExpenseApplyPage::projectPicker()
{
    ExpenseApplyPageWorld world;
    DesktopExpenseApplyPage *page = world.openTab(world.options());
    page->openProjectPicker();
    DesktopPickerDialog *picker = nullptr;
    // The picker is looked up on each try and tested for null first. It may be open while its
    // search still runs, so the wait also asks for a finished search with entries.
    QVERIFY(waitUntil([&] {
        picker = world.find<DesktopPickerDialog>(QStringLiteral("expense-project-picker"));
        return picker && !picker->isSearching() && !picker->entries().isEmpty();
    }));
    QVERIFY(shownTexts(picker).contains(QStringLiteral("选择项目")));
    QCOMPARE(picker->entries().first().detail, QStringLiteral("上海松江教育后勤有限公司 · 朱红梅"));
    // A row's object name ends in its project id, which lets the test click one project whatever
    // its place in the list.
    const QString row = QStringLiteral("expense-project-picker-row-1007");
    QVERIFY(waitUntil([&] { return world.find<QAbstractButton>(row); }));
    world.find<QAbstractButton>(row)->click();
    QVERIFY(waitUntil([&] { return page->project().has_value(); }));
    QCOMPARE(page->project()->projectName, QStringLiteral("浦东机场货运站维修"));
    // A project without a loan shows 0.00, which differs from the text shown before a project is
    // chosen.
    QVERIFY(waitUntil([&] { return readonlyShown(world, "loan") == QStringLiteral("0.00"); }));
    // Picking the project counts as one change, and the loan loaded after it adds none.
    QCOMPARE(world.changes, 1);
}

void TestDesktopExpenseApplyPage::attachments()
{
    ExpenseApplyPageWorld world;
    DesktopExpenseApplyPage *page = world.openTab(world.options());
    // The files are real because the uploads need something to read. The folder is deleted when
    // this object goes, so it has to last until the retry at the end is done.
    QTemporaryDir folder;
    QList<DesktopPickedLocalFile> picked;
    for (int i = 0; i < 7; ++i) {
        const QString path = folder.filePath(QStringLiteral("票据%1.pdf").arg(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4");
        file.close();
        // The size of 8 matches the eight bytes written above.
        picked.append(
            {path, QStringLiteral("票据%1.pdf").arg(i), 8, DesktopPickedFileStatus::ready, std::nullopt});
    }
    // The status and message are set by hand, while the file itself stays tiny. The list goes by
    // the status it is given.
    picked[1].status = DesktopPickedFileStatus::overLimit;
    picked[1].message = QStringLiteral("文件大小超过 20MB 限制");
    page->addPickedFiles(picked);
    AttachmentListModel *list = page->attachmentList();
    QVERIFY(waitUntil([&] { return !list->isRunning(); }));
    // Seven files are offered and five kept. The one over the limit takes one of the five places
    // but is not uploaded, so the service sees four uploads.
    QCOMPARE(list->rows().size(), 5);
    QCOMPARE(list->rows().at(1).status, UploadStatus::overLimit);
    QCOMPARE(world.files->uploads().size(), std::size_t(4));
    QVERIFY(shownTexts(page).contains(QStringLiteral("文件大小超过 20MB 限制")));
    // The list is full, so one more file is refused with a notice and not dropped silently.
    page->addPickedFiles({picked.last()});
    QCOMPARE(page->errorNotice(), std::optional<QString>(QStringLiteral("最多上传 5 个附件")));
    // The file over the limit holds the save until it goes.
    ExpenseApplyPageWorld::chooseProject(page);
    world.type(QStringLiteral("expense-actual-input"), QStringLiteral("1"));
    page->chooseInvoiceStatus(ExpenseApplyPageWorld::option("not_required", "无需"));
    page->requestSubmit();
    QVERIFY(waitUntil(
        [&] { return page->errorNotice() == std::optional<QString>(QStringLiteral("请等待附件上传完成")); }));
    // Row 1 is the file over the limit. With it gone the check passes, and the notice has to leave
    // without another submit.
    page->removeAttachment(list->rows().at(1).id);
    QVERIFY(waitUntil([&] { return !page->errorNotice(); }));
    // A failed upload says so, with its retry.
    world.files->change([](FileSeed &seed) { seed.uploadReply = FileSeed::UploadReply::Refused; });
    // Row 0 makes way for a fresh copy of the same file. New files join at the end, which is why
    // the failed one is read through last().
    page->removeAttachment(list->rows().at(0).id);
    page->addPickedFiles({picked.at(0)});
    QVERIFY(waitUntil([&] { return !list->isRunning(); }));
    QCOMPARE(list->rows().last().status, UploadStatus::failed);
    QVERIFY(shownTexts(page).contains(QStringLiteral("上传失败")));
    // The reason given by the storage appears as the page's notice, while the row shows the
    // general failure text.
    QCOMPARE(page->errorNotice(), std::optional<QString>(QStringLiteral("存储空间不足")));
    world.files->change([](FileSeed &seed) { seed.uploadReply = FileSeed::UploadReply::Object; });
    // The service has to answer normally again before the retry. The row is retried under its own
    // id and keeps its place at the end.
    page->retryAttachment(list->rows().last().id);
    QVERIFY(waitUntil([&] { return !list->isRunning() && list->rows().last().isReady(); }));
}

void TestDesktopExpenseApplyPage::attachmentsStayUsableWhileTheyUpload()
{
    ExpenseApplyPageWorld world;
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopExpenseApplyPage *page = world.openDialog(world.controller(), outcome);
    QVERIFY(page);
    QTemporaryDir folder;
    QList<DesktopPickedLocalFile> picked;
    for (const QString &name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4");
        file.close();
        // fileName() returns the full path the QFile was built with, so it fills the path, while
        // the bare name goes in as the shown one.
        picked.append({file.fileName(), name, 8, DesktopPickedFileStatus::ready, std::nullopt});
    }
    // Holds the first upload open for 400 ms, so that the checks and the removal below happen
    // while it is running.
    world.fixture.service.fault("POST", "/resource/oss/upload", Fault::delay(400));
    AttachmentListModel *list = page->attachmentList();
    page->addPickedFiles({picked.at(0)});
    QVERIFY(list->isUploading());
    // The dialog holds no lock meanwhile: a is removed, b added after it, waiting for its turn.
    auto *queue = world.find<DesktopAttachmentQueue>(QStringLiteral("expense-attachments"));
    QVERIFY(queue && queue->isQueueEnabled() && queue->isEnabled());
    QVERIFY(!page->frame()->isBusy());
    // A file can be taken out while its upload is under way. The second one then waits for its
    // turn, as its status shows, because the first request is still open.
    page->removeAttachment(list->rows().at(0).id);
    page->addPickedFiles({picked.at(1)});
    QCOMPARE(list->rows().size(), 1);
    QCOMPARE(AttachmentListModel::statusText(list->rows().at(0)), QStringLiteral("待上传"));
    QVERIFY(waitUntil([&] { return !list->isRunning(); }));
    QCOMPARE(list->rows().size(), 1);
    QCOMPARE(list->rows().at(0).name, QStringLiteral("b.pdf"));
    QVERIFY(list->rows().at(0).isReady());
    // Two uploads reached the service although one row is left: the removed file's request had
    // already gone out, and its answer must not bring the row back.
    QCOMPARE(world.files->uploads().size(), std::size_t(2));
}

void TestDesktopExpenseApplyPage::dialogAsksBeforeDiscarding()
{
    ExpenseApplyPageWorld world;
    auto untouched = std::make_shared<Outcome<bool>>();
    DesktopExpenseApplyPage *page = world.openDialog(world.controller(), untouched);
    QVERIFY(page);
    DesktopModalDialog *frame = page->dialogFrame();
    QVERIFY(shownTexts(frame).contains(QStringLiteral("新增报销申请")));
    QCOMPARE(frame->confirmButton()->text(), QStringLiteral("确定"));
    // An untouched form closes straight away, and the dialog's outcome is false, meaning that
    // nothing was saved.
    frame->cancelButton()->click();
    QVERIFY(waitUntil([&] { return untouched->done; }));
    QCOMPARE(untouched->value, std::optional<bool>(false));

    auto touched = std::make_shared<Outcome<bool>>();
    page = world.openDialog(world.controller(), touched);
    QVERIFY(page);
    // Choosing a project makes the form count as changed, which is what brings up the question
    // before closing.
    ExpenseApplyPageWorld::chooseProject(page);
    // Uses the close button where the untouched case used cancel, so both ways out of the dialog
    // are covered.
    page->dialogFrame()->closeButton()->click();
    checkDiscardAskedBeforeClosing(world, page->dialogFrame(), *touched,
                                   QStringLiteral("放弃新增报销申请？"));
}

APP_TEST_MAIN(TestDesktopExpenseApplyPage)
#include "test_desktop_expense_apply_page.moc"
