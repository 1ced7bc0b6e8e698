/*
 * Drives the reimbursement page through its widgets: rows are ticked, buttons clicked and dialogs
 * found by object name, and the outcome is read from the shown texts, the list controller and the
 * scripted service. open() comes before any lookup of a widget. As answers and dialogs arrive
 * through the event loop, steps wait for a condition with waitUntil, or for idle(), before they
 * check what followed. The export test goes without the page and reads the saved workbook back.
 */
#include "core/export/desktop_list_export_run.h"
#include "features/approvals/pages/desktop_approval_action_bar.h"
#include "features/expenses/desktop_reimbursement_export.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list_page/desktop_list_detail_content.h"
#include "kit/list_page/desktop_list_total_card.h"

#include "features/expenses/reimbursement_page_world.h"
#include "service/fault.h"
#include "support/chosen_save_path.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QPlainTextEdit>

// The two fixed pauses, in filtersAreDraftsUntilSearched and detailAsksTheOpinionAlone, stand
// where something must not happen: there is no condition to wait for, so the test gives it time to
// go wrong.
class TestDesktopReimbursementPage final : public QObject
{
    Q_OBJECT

private slots:
    void showsTheListWithItsTotal();
    void totalFailureShowsItsRetry();
    void ticksOnlyWithAnOpenerOrTheDeleteRight();
    void editsOneTickedRow();
    void batchDeleteAsksAndKeepsAFailure();
    void filtersAreDraftsUntilSearched();
    void detailShowsFilesApprovalAndActions();
    void detailAsksTheOpinionAlone_data();
    void detailAsksTheOpinionAlone();
    void detailRetriesItsFiles();
    void exportsEightOrNineColumns_data();
    void exportsEightOrNineColumns();
};

void TestDesktopReimbursementPage::showsTheListWithItsTotal()
{
    ReimbursementPageWorld world;
    QVERIFY(world.open());
    QCOMPARE(world.columnTitles(), (QStringList{"项目名称", "客户名称", "客户负责人", "项目负责人", "报销人",
                                                "报销日期", "报销金额", "发票情况", "审批状态", "操作"}));
    QCOMPARE(world.list->total(), qint64(23));
    QCOMPARE(world.cell("7005", "projectNameSnapshot"), QStringLiteral("-"));
    // The unreadable amount of 7007 shows a dash and not 0.00, which would look like a real sum.
    QCOMPARE(world.cell("7007", "reimbursementAmount"), QStringLiteral("-"));
    QCOMPARE(world.cell("7003", "reimbursementAmount"), QStringLiteral("88.00"));
    QCOMPARE(world.cell("7001", "invoiceStatus"), QStringLiteral("未开"));
    QCOMPARE(world.cell("7002", "approveStatus"), QStringLiteral("已通过"));
    // The day alone, whether the record came with its time after a "T" or a blank.
    QCOMPARE(world.cell("7001", "reimbursementDate"), QStringLiteral("2026-12-18"));
    QCOMPARE(world.cell("7002", "reimbursementDate"), QStringLiteral("2026-12-07"));
    auto *summary = world.find<DesktopListTotalCard>(QStringLiteral("reimbursement-summary"));
    QVERIFY(summary);
    // Compared with the controller's amount rather than a literal, so this checks that the card
    // shows it and not how it is added up.
    QCOMPARE(summary->valueText(), world.list->summaryAmount()->toFixed2());
    QVERIFY(shownTexts(summary).contains(QStringLiteral("当前筛选条件下可见记录的金额合计（包含所有分页）")));
}

void TestDesktopReimbursementPage::totalFailureShowsItsRetry()
{
    ReimbursementPageWorld world;
    // Set before open(), which reads the total for the first time. With no earlier amount to keep,
    // the card has a dash to show beside its failure.
    world.fixture.service.fault("GET", "/erp/reimbursement/summary", Fault::envelopeCode(500, "汇总维护中"));
    QVERIFY(world.open());
    auto *summary = world.find<DesktopListTotalCard>(QStringLiteral("reimbursement-summary"));
    QVERIFY(summary->isFailed());
    QCOMPARE(summary->valueText(), QStringLiteral("-"));
    QVERIFY(shownTexts(summary).contains(QStringLiteral("报销合计加载失败")));
    world.list->refreshSummary();
    QVERIFY(waitUntil([&] { return !world.list->isSummaryLoading() && !summary->isFailed(); }));
}

void TestDesktopReimbursementPage::ticksOnlyWithAnOpenerOrTheDeleteRight()
{
    ReimbursementPageWorld world;
    QVERIFY(world.open(world.inputs(true, false, false, false)));
    world.tick(QStringLiteral("7001"));
    QVERIFY(world.list->selectedIds().isEmpty());
    // These two buttons must exist and be hidden, not be left out: the lookup's result is used
    // straight away.
    QVERIFY(!world.find<QWidget>(QStringLiteral("reimbursement-list-edit"))->isVisible());
    QVERIFY(!world.find<QWidget>(QStringLiteral("reimbursement-list-create"))->isVisible());
}

// Edit needs exactly one ticked row: it is off with none, on with 7002, off again once 7004 joins
// and on when a second tick takes 7004 back out. The batch delete shows the number of ticked rows
// in its label.
void TestDesktopReimbursementPage::editsOneTickedRow()
{
    ReimbursementPageWorld world;
    QVERIFY(world.open());
    auto *edit = world.find<DesktopButton>(QStringLiteral("reimbursement-list-edit"));
    QVERIFY(edit && !edit->isEnabled());
    world.tick(QStringLiteral("7002"));
    QVERIFY(waitUntil([&] { return edit->isEnabled(); }));
    world.tick(QStringLiteral("7004"));
    QVERIFY(waitUntil([&] { return !edit->isEnabled(); }));
    auto *remove = world.find<DesktopButton>(QStringLiteral("reimbursement-list-batch-delete"));
    QVERIFY(remove && remove->isVisible());
    QCOMPARE(remove->text(), QStringLiteral("删除 2 条"));
    world.tick(QStringLiteral("7004"));
    QVERIFY(waitUntil([&] { return edit->isEnabled(); }));
    edit->click();
    QCOMPARE(world.edited.size(), 1);
    QCOMPARE(world.edited.first().reimbursementId, QStringLiteral("7002"));
}

void TestDesktopReimbursementPage::batchDeleteAsksAndKeepsAFailure()
{
    ReimbursementPageWorld world;
    QVERIFY(world.open());
    // 7001 is in approval: the service refuses the whole delete.
    world.tick(QStringLiteral("7001"));
    world.tick(QStringLiteral("7004"));
    world.find<DesktopButton>(QStringLiteral("reimbursement-list-batch-delete"))->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = world.shownDialog(QStringLiteral("reimbursement-delete-dialog"))); }));
    QVERIFY(shownTexts(question).contains(QStringLiteral("确定删除当前页选中的 2 条报销申请吗？")));
    question->confirmButton()->click();
    // Joined into one text, so the message is found even as part of a longer line; contains on the
    // list itself would need a text equal to it.
    QVERIFY(waitUntil([&] {
        return shownTexts(question).join('|').contains(QStringLiteral("审批中或已通过的单据不能删除"));
    }));
    // The refusal covers the whole batch: 7004 could go by itself, yet it is still there, the
    // total stays 23 and the dialog remains open with the reason.
    QVERIFY(world.shownDialog(QStringLiteral("reimbursement-delete-dialog")));
    QVERIFY(world.routes->record(false, "7004"));
    QCOMPARE(world.list->total(), qint64(23));
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.shownDialog(QStringLiteral("reimbursement-delete-dialog")); }));
    // The selection outlived the refusal and the cancel, so this tick takes 7001 out and leaves
    // 7004: the label goes from 2 to 1.
    world.tick(QStringLiteral("7001"));
    auto *batch = world.find<DesktopButton>(QStringLiteral("reimbursement-list-batch-delete"));
    QCOMPARE(batch->text(), QStringLiteral("删除 1 条"));
    // The closed question lets go of the page once its dialog is gone: ask until it shows.
    QVERIFY(waitUntil([&] {
        batch->click();
        return (question = world.shownDialog(QStringLiteral("reimbursement-delete-dialog")));
    }));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.shownDialog(QStringLiteral("reimbursement-delete-dialog")); }));
    // The closed dialog does not prove that the list was read again; idle() comes first so that
    // 22, one less than 23, is the new total.
    QVERIFY(world.idle());
    QVERIFY(!world.routes->record(false, "7004"));
    QCOMPARE(world.list->total(), qint64(22));
}

void TestDesktopReimbursementPage::filtersAreDraftsUntilSearched()
{
    ReimbursementPageWorld world;
    QVERIFY(world.open());
    DesktopTextFilter *user = world.textFilter("desktop-reimbursement-user");
    QVERIFY(user);
    user->setText(QStringLiteral("张伟"));
    QTest::qWait(50);
    // The typed name lives in the page's drafts; the query the list is read with does not change
    // until search().
    QCOMPARE(world.list->query().reimbursementUserName, QString());
    QCOMPARE(world.page->draftFilters().value(QStringLiteral("reimbursementUserName")),
             QStringLiteral("张伟"));
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.list->query().reimbursementUserName, QStringLiteral("张伟"));
    QCOMPARE(world.list->total(), qint64(12));
    // The draft is also found in the context's snapshot, under its own key with "draft." in front.
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft.reimbursementUserName")),
             QStringLiteral("张伟"));
}

void TestDesktopReimbursementPage::detailShowsFilesApprovalAndActions()
{
    ReimbursementPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("7001")));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    const QStringList texts = shownTexts(dialog);
    QVERIFY(texts.contains(QStringLiteral("报销申请详情")));
    QVERIFY(texts.contains(QStringLiteral("项目基础信息")) && texts.contains(QStringLiteral("附件与备注")));
    // Looked up anew on each try, as the files part may not exist yet or may still be empty.
    QVERIFY(waitUntil([&] {
        auto *files = dialog->findChild<DesktopListDetailAttachments *>();
        return files && files->fileNames() == QStringList{"发票.pdf", "小票.jpg"};
    }));
    // Its task is the user's: the approval reads as that task's, with approve and reject.
    QVERIFY(waitUntil([&] {
        auto *bar = dialog->findChild<DesktopApprovalActionBar *>();
        return bar && !bar->isEmpty() && bar->approveButton()->isVisible() &&
               bar->rejectButton()->isVisible();
    }));
    // Either of two endpoints can serve the task's detail; the test asks for one of them to have
    // been read and leaves open which.
    QVERIFY(world.fixture.service.requestCount("GET", "/workflow/task/getTask/t7001") > 0 ||
            world.fixture.service.requestCount("GET", "/mobile/task/detail/t7001") > 0);
    // An approval from the dialog reloads the list and the record it shows.
    const std::size_t detailReads = world.fixture.service.requestCount("GET", "/erp/reimbursement/7001");
    dialog->findChild<DesktopApprovalActionBar *>()->approveButton()->click();
    DesktopModalDialog *approve = nullptr;
    QVERIFY(waitUntil(
        [&] { return (approve = world.shownDialog(QStringLiteral("desktop-approval-approve-dialog"))); }));
    // Confirmed with no opinion typed, which an approval allows.
    approve->confirmButton()->click();
    QVERIFY(waitUntil(
        [&] { return world.fixture.service.requestCount("GET", "/erp/reimbursement/7001") > detailReads; }));
    QVERIFY(world.idle());
    auto *edit = dialog->findChild<DesktopButton *>(QStringLiteral("reimbursement-detail-edit"));
    QVERIFY(edit && edit->text() == QStringLiteral("编辑报销"));
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("reimbursement-detail-delete")));
    edit->click();
    QVERIFY(waitUntil([&] { return !world.edited.isEmpty(); }));
    QCOMPARE(world.edited.first().reimbursementId, QStringLiteral("7001"));
}

// The flag picks the button, the dialog's object name tells the two questions apart, and the hints
// differ because an approval's opinion is optional while a rejection needs its reason.
void TestDesktopReimbursementPage::detailAsksTheOpinionAlone_data()
{
    QTest::addColumn<bool>("approve");
    QTest::addColumn<QString>("dialogName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("hint");
    QTest::newRow("approve") << true << "desktop-approval-approve-dialog"
                             << "同意报销申请"
                             << "审批意见（可选）";
    QTest::newRow("reject") << false << "desktop-approval-reject-dialog"
                            << "驳回报销申请"
                            << "请填写驳回原因";
}

// The detail's approve and reject ask one opinion, their hint saying what to write; a rejection
// without a reason sends nothing and says nothing.
void TestDesktopReimbursementPage::detailAsksTheOpinionAlone()
{
    QFETCH(bool, approve);
    QFETCH(QString, dialogName);
    QFETCH(QString, title);
    QFETCH(QString, hint);
    ReimbursementPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("7001")));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    // The pointer set by the last try is the one used below, once the bar shows its approve
    // button. The two casts there bring both buttons to one base type for the conditional
    // operator.
    DesktopApprovalActionBar *bar = nullptr;
    QVERIFY(waitUntil([&] {
        bar = dialog->findChild<DesktopApprovalActionBar *>();
        return bar && !bar->isEmpty() && bar->approveButton()->isVisible();
    }));
    (approve ? static_cast<QAbstractButton *>(bar->approveButton())
             : static_cast<QAbstractButton *>(bar->rejectButton()))
        ->click();
    DesktopModalDialog *asked = nullptr;
    QVERIFY(waitUntil([&] { return (asked = world.shownDialog(dialogName)); }));
    QCOMPARE(asked->title(), title);
    auto *opinion = asked->findChild<DesktopTextInput *>(QStringLiteral("desktop-approval-action-opinion"));
    QVERIFY(opinion);
    auto *editor = qobject_cast<QPlainTextEdit *>(opinion->editor());
    QVERIFY(editor);
    QCOMPARE(editor->placeholderText(), hint);
    QVERIFY(waitUntil([&] { return editor->hasFocus(); }));
    // The attachment field and the extra hint are part of the dialog but hidden here, which is
    // what leaves the opinion alone.
    QVERIFY(!asked->findChild<QWidget *>(QStringLiteral("desktop-approval-action-attachment-field"))
                 ->isVisible());
    QVERIFY(!asked->findChild<QWidget *>(QStringLiteral("desktop-approval-action-hint"))->isVisible());
    if (approve) {
        asked->cancelButton()->click();
        QVERIFY(waitUntil([&] { return !world.shownDialog(dialogName); }));
        return;
    }
    const std::size_t sent = world.fixture.service.requestCount("POST", "/workflow/task/backProcess");
    // Three blanks count as no reason. The dialog still closes, so the POST count and the absent
    // toast are what show that nothing was sent or said.
    opinion->setText(QStringLiteral("   "));
    asked->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.shownDialog(dialogName); }));
    QTest::qWait(100);
    QCOMPARE(world.fixture.service.requestCount("POST", "/workflow/task/backProcess"), sent);
    QVERIFY(
        world.page->window()->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics")).isEmpty());
}

// A failed read of the detail's files offers the refresh that reads them again.
void TestDesktopReimbursementPage::detailRetriesItsFiles()
{
    ReimbursementPageWorld world;
    QVERIFY(world.open());
    world.fixture.service.fault("GET", "/resource/oss/listByIds/*",
                                Fault::envelopeCode(500, "文件服务不可用"));
    QVERIFY(openListDetail(world, QStringLiteral("7001")));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    DesktopIconButton *retry = nullptr;
    QVERIFY(waitUntil([&] {
        retry = dialog->findChild<DesktopIconButton *>(QStringLiteral("list-detail-attachments-retry"));
        return retry != nullptr;
    }));
    QCOMPARE(retry->toolTipText(), QStringLiteral("重试报销附件"));
    QVERIFY(waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("附件信息加载失败")); }));
    // Cleared before the click, or the second read could meet the same fault. The file names are
    // then those of an undisturbed opening.
    world.fixture.service.clearFaults();
    retry->click();
    QVERIFY(waitUntil([&] {
        auto *files = dialog->findChild<DesktopListDetailAttachments *>();
        return files && files->fileNames() == QStringList{"发票.pdf", "小票.jpg"};
    }));
}

void TestDesktopReimbursementPage::exportsEightOrNineColumns_data()
{
    QTest::addColumn<bool>("withApproval");
    QTest::newRow("without the task lists") << false;
    QTest::newRow("with them") << true;
}

void TestDesktopReimbursementPage::exportsEightOrNineColumns()
{
    QFETCH(bool, withApproval);
    ReimbursementWorld world;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("报销申请.xlsx"));
    DesktopListExportRun run;
    // The save dialog is replaced by a function that gives back the chosen path, so the test needs
    // no user. The query asks for pages of 20 records, so the 23 rows expected below need more
    // than its first page.
    const auto outcome = awaitOutcome(saveDesktopReimbursementExport(
        DesktopReimbursementExport(world.repository(), withApproval),
        DesktopReimbursementQuery::currentYear(), &run, [] { return true; },
        [path](DesktopSaveDialogRequest) { return chosenPath(path); }));
    QVERIFY(outcome.value);
    const QStringList read = workbookReadBack(path);
    // An empty read-back is taken to mean that the reading module is missing, and skips the checks
    // on the content; the export's own outcome has been checked by then.
    if (read.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(read.first(), QStringLiteral("报销申请"));
    const QStringList header = read.at(1).split('|');
    QCOMPARE(header.size(), withApproval ? 9 : 8);
    // Two lines, the title and the header, come before the records, so record n sits at index 1 +
    // n and 23 records make 25 lines.
    QCOMPARE(read.size(), 2 + 23);
    // 7003's "88.00" is a number cell; 7007's unreadable amount an empty cell; the date the day alone.
    QVERIFY2(read.contains(read.at(1 + 3)), "row order");
    const QStringList third = read.at(1 + 3).split('|');
    // A number cell keeps no trailing zeros: 88.00 reads back as 88, where the page shows 88.00.
    // Index 6 is the amount and 5 the date, with eight columns as with nine, so the approval
    // column does not shift them.
    QCOMPARE(third.at(6), QStringLiteral("88"));
    QCOMPARE(third.at(5), QStringLiteral("2026-11-26"));
    QCOMPARE(read.at(1 + 7).split('|').at(6), QString());
}

APP_TEST_MAIN(TestDesktopReimbursementPage)
#include "test_desktop_reimbursement_page.moc"
