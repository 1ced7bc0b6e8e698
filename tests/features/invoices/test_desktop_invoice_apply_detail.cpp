/*
 * Checks the invoice application detail at three levels: the view computed from a list row and a
 * detail reply, the widgets built from such a view, and the dialog opened on a list page against a
 * fake service. The computed view takes its values from the detail and falls back to the row, and
 * the content builder turns its fields, lines and projects into titled sections. The dialog tests
 * each open their own page world, so injected faults and request counts do not carry over. In them
 * the application is loaded first and its approval afterwards, which is why the tests wait for
 * states and count approval history reads.
 */
#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/invoices/pages/desktop_invoice_apply_detail_content.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_items_table.h"
#include "kit/detail/desktop_detail_section.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/table/desktop_editable_table.h"
#include "kit/table/desktop_table_empty_state.h"

#include "invoice_apply_list_page_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Puts a table into one text, cells split by a bar and rows by a line break, so that one
// comparison covers row count, column order and content, and a failure prints the whole table.
QString joined(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows) {
        lines.append(row.join(QLatin1Char('|')));
    }
    return lines.join(QLatin1Char('\n'));
}

// Searches all descendants and keeps the order of the object tree. The tests compare the whole
// list, so a section added, dropped or created in another order fails them.
QStringList sectionTitles(const QWidget *root)
{
    QStringList titles;
    for (const DesktopDetailSection *section : root->findChildren<DesktopDetailSection *>()) {
        titles.append(section->title());
    }
    return titles;
}

// Goes through the same JSON reader as a list reply, so keys left out of the text take the
// defaults of fromJson.
DesktopInvoiceApplyListRow rowOf(const char *json)
{
    return DesktopInvoiceApplyListRow::fromJson(JsonText::parse(QByteArray(json)));
}

// Gives null while the dialog has no approval section. Callers look it up again on each turn of a
// wait, as the section may not be there when the dialog opens.
DesktopApprovalSection *approvalSectionOf(DesktopDetailDialog *dialog)
{
    return dialog->findChild<DesktopApprovalSection *>(QStringLiteral("desktop-approval-section"));
}

} // namespace

class TestDesktopInvoiceApplyDetail final : public QObject
{
    Q_OBJECT

private slots:
    void linesFallBackToTheRowSummaries();
    void rowStandsInForMissingKeys();
    void projectSection_data();
    void projectSection();
    void receivableTotal_data();
    void receivableTotal();
    void emptyProjectTableShowsNoData();
    void showsTheApplicationWithItsApproval();
    void approvalFailureRetries();
    void malformedDetailLoadsNoApproval();
    void scrollComesBackForTheSameRow();
    void lateDetailIsDropped();
    void deleteAndEditFromTheDialog();
};

void TestDesktopInvoiceApplyDetail::linesFallBackToTheRowSummaries()
{
    // Neither detail lines nor detail keys are given, so the lines come from the row's summaries.
    // Each is split at the slash and the pieces are joined by position: the second line takes 施工费,
    // 200.5, x, final and none. Known codes get their labels, the unknown type x stays as it is, 6
    // becomes 6%, and the remark, for which there is no summary, becomes a dash.
    const DesktopInvoiceApplyListRow row = rowOf(
        R"({"invoiceApplyId":"1","invoiceItemSummary":"设计费 / 施工费","invoiceTypeSummary":"special / x",
            "invoiceStageSummary":"advance / final","taxRateSummary":"6 / none",
            "invoiceAmountSummary":"100 / 200.5"})");
    const DesktopInvoiceApplyDetailView view = desktopInvoiceApplyDetailView(row, Json::object(), {}, {});
    QCOMPARE(joined(view.lines), QStringLiteral("设计费|100|专票|预付款|6%|-\n施工费|200.5|x|尾款|无|-"));

    // The detail's own lines win, blank texts as "-".
    DesktopInvoiceApplyDetailItem item;
    // No amount is set, so its cell must be a dash and not the row's 100. The rate already ends in
    // a percent sign and must not gain a second one, and a remark of one space counts as blank.
    item.invoiceItem = QStringLiteral("咨询费");
    item.invoiceType = QStringLiteral("not_required");
    item.invoiceStage = QStringLiteral("all_issued");
    item.taxRate = QStringLiteral("13%");
    item.remark = QStringLiteral(" ");
    const DesktopInvoiceApplyDetailView own = desktopInvoiceApplyDetailView(row, Json::object(), {item}, {});
    QCOMPARE(joined(own.lines), QStringLiteral("咨询费|-|无需发票|全款|13%|-"));
}

void TestDesktopInvoiceApplyDetail::rowStandsInForMissingKeys()
{
    const DesktopInvoiceApplyListRow row = rowOf(
        R"({"invoiceApplyId":"1","applyType":"no_project","invoiceTitle":"行抬头","invoiceIssuerName":"行主体",
                  "taxNo":"行税号","invoiceAmount":"10"})");
    // Covers the ways a key can be present or not. A null title and a missing applyType fall back
    // to the row, but an empty issuer is an answer of its own and shows as a dash, not as 行主体. The
    // numeric tax number becomes text, and the bank account, missing on both sides, is a dash.
    const Json detail = JsonText::parse(
        R"({"invoiceApplyId":"1","invoiceTitle":null,"invoiceIssuerName":"","taxNo":9131,"bankName":"招商银行",
            "invoiceAmount":12.50,"remark":"按节点"})");
    const DesktopInvoiceApplyDetailView view = desktopInvoiceApplyDetailView(row, detail, {}, {});
    QCOMPARE(view.baseFields, (QList<QPair<QString, QString>>{{"类型", "无项目开票"},
                                                              {"开票抬头", "行抬头"},
                                                              {"开票主体", "-"},
                                                              {"税号", "9131"},
                                                              {"开户行", "招商银行"},
                                                              {"银行账号", "-"}}));
    // The detail's 12.50 wins over the row's 10; being a JSON number, it is shown without its
    // trailing zero.
    QCOMPARE(view.invoiceAmount, QStringLiteral("12.5"));
    QCOMPARE(view.remark, QStringLiteral("按节点"));
    // The type is no_project and there are neither names nor related projects, so the section is
    // hidden and there is no receivable total at all.
    QVERIFY(!view.showsProjects);
    QVERIFY(!view.receivableTotal);
}

// The section is shown for a project application, given by code or by label, and otherwise when
// there are project names or related projects. The receivable total follows the same rule except
// that names alone do not bring it up, as the fourth row shows.
void TestDesktopInvoiceApplyDetail::projectSection_data()
{
    QTest::addColumn<QString>("applyType");
    QTest::addColumn<QString>("detailProjectNames");
    QTest::addColumn<int>("projects");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("receivableShown");
    QTest::newRow("no_project without projects or names") << "no_project"
                                                          << "" << 0 << false << false;
    QTest::newRow("project without projects") << "project"
                                              << "" << 0 << true << true;
    QTest::newRow("project by its label") << "项目开票"
                                          << "" << 0 << true << true;
    QTest::newRow("no_project with names") << "no_project"
                                           << "一号楼" << 0 << true << false;
    QTest::newRow("no_project with a related project") << "no_project"
                                                       << "" << 1 << true << true;
}

void TestDesktopInvoiceApplyDetail::projectSection()
{
    QFETCH(QString, applyType);
    QFETCH(QString, detailProjectNames);
    QFETCH(int, projects);
    QFETCH(bool, shown);
    QFETCH(bool, receivableShown);
    // The row always says no_project, so the rows of type project also prove that the detail's
    // applyType takes precedence.
    const DesktopInvoiceApplyListRow row = rowOf(R"({"invoiceApplyId":"1","applyType":"no_project"})");
    Json detail = {{"applyType", JsonText::toStd(applyType)},
                   {"projectNames", JsonText::toStd(detailProjectNames)}};
    QList<DesktopInvoiceApplyDetailProject> related;
    for (int index = 0; index < projects; ++index) {
        DesktopInvoiceApplyDetailProject project;
        project.projectNameSnapshot = QStringLiteral("一号楼");
        project.invoiceStatus = QStringLiteral("middle");
        project.finalReceivableAmount = QStringLiteral("5000.00");
        related.append(project);
    }
    const DesktopInvoiceApplyDetailView view = desktopInvoiceApplyDetailView(row, detail, {}, related);
    QCOMPARE(view.showsProjects, shown);
    QCOMPARE(view.receivableTotal.has_value(), receivableShown);
    if (projects > 0) {
        // The three dashes are project fields left unset. The table repeats the amount as sent,
        // 5000.00, while the total below is computed and so appears in its shortest form, 5000.
        QCOMPARE(joined(view.projects), QStringLiteral("一号楼|-|-|-|中期款|5000.00"));
        QCOMPARE(*view.receivableTotal, QStringLiteral("5000"));
    } else if (receivableShown) {
        // A present but empty total differs from an absent one: the field is shown, but there is
        // nothing to add up.
        QCOMPARE(*view.receivableTotal, QString());
    }
}

// The sum is decimal and exact, so 0.1 and 0.2 give 0.3, and trailing zeros go, so 100.00 and
// 200.50 give 300.5. One empty or unreadable amount empties the whole total instead of leaving a
// partial sum, and no projects give an empty text, not 0.
void TestDesktopInvoiceApplyDetail::receivableTotal_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("total");
    QTest::newRow("shortest exact form") << QStringList{"100.00", "200.50"} << "300.5";
    QTest::newRow("whole") << QStringList{"0.25", "0.75"} << "1";
    QTest::newRow("no binary rounding") << QStringList{"0.1", "0.2"} << "0.3";
    QTest::newRow("one empty") << QStringList{"100.00", ""} << "";
    QTest::newRow("one not a number") << QStringList{"100.00", "约200"} << "";
    QTest::newRow("none") << QStringList{} << "";
}

void TestDesktopInvoiceApplyDetail::receivableTotal()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, total);
    QList<DesktopInvoiceApplyDetailProject> projects;
    for (const QString &amount : amounts) {
        DesktopInvoiceApplyDetailProject project;
        project.finalReceivableAmount = amount;
        projects.append(project);
    }
    QCOMPARE(desktopInvoiceApplyReceivableTotal(projects), total);
}

void TestDesktopInvoiceApplyDetail::emptyProjectTableShowsNoData()
{
    // The view is filled in by hand, so only the builder is tested here, without a page, a
    // controller or a service.
    DesktopInvoiceApplyDetailView view;
    view.showsProjects = true;
    view.receivableTotal = QString();
    // Built without a parent, so the pointer owns the widget and deletes it at the end of the
    // test.
    std::unique_ptr<QWidget> content(buildDesktopInvoiceApplyDetailContent(view, nullptr));
    QCOMPARE(sectionTitles(content.get()),
             (QStringList{"批次基础信息", "开票类目", "关联项目", "汇总与备注"}));
    auto *empty =
        content->findChild<DesktopTableEmptyState *>(QStringLiteral("invoice-apply-detail-projects-empty"));
    QVERIFY(empty);
    QCOMPARE(empty->text(), QStringLiteral("暂无数据"));
    // The names are empty, so their widget must not be created beside the empty table.
    QVERIFY(!content->findChild<QWidget *>(QStringLiteral("invoice-apply-detail-project-names")));
    const QStringList fields = [&] {
        QStringList texts;
        for (const DesktopDetailField *field : content->findChildren<DesktopDetailField *>()) {
            texts.append(field->label() + QLatin1Char('=') + field->value());
        }
        return texts;
    }();
    // The empty total set above reaches the screen as a dash, under its label.
    QVERIFY(fields.contains(QStringLiteral("项目应收总金额=-")));

    // With names and no related projects the names follow the table.
    view.projectNames = QStringLiteral("一号楼 / 二号楼");
    // The same view is built a second time with only the names changed, so the difference in
    // widgets comes from them: the empty-table notice gives way to the names.
    std::unique_ptr<QWidget> named(buildDesktopInvoiceApplyDetailContent(view, nullptr));
    QVERIFY(
        !named->findChild<DesktopTableEmptyState *>(QStringLiteral("invoice-apply-detail-projects-empty")));
    QVERIFY(named->findChild<QWidget *>(QStringLiteral("invoice-apply-detail-project-names")));
}

void TestDesktopInvoiceApplyDetail::showsTheApplicationWithItsApproval()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    const QString id = QStringLiteral("101");
    QVERIFY(openListDetail(world, id));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QCOMPARE(dialog->title(), QStringLiteral("发票申请详情"));
    QCOMPARE(sectionTitles(dialog), (QStringList{"批次基础信息", "开票类目", "关联项目", "汇总与备注"}));
    const QStringList fields = detailFieldTexts(dialog);
    // The first six fields are the basic section and are compared in order; the ones after it are
    // looked up by label and value wherever they stand.
    QCOMPARE(fields.mid(0, 6),
             (QStringList{"类型=项目开票", "开票抬头=上海智联科技有限公司", "开票主体=上海宏图科技有限公司",
                          "税号=91310000MA1K00101", "开户行=招商银行上海分行", "银行账号=6214830000000001"}));
    QVERIFY2(fields.contains(QStringLiteral("项目应收总金额=8000")),
             qPrintable(fields.join(QLatin1Char('|'))));
    QVERIFY(fields.contains(QStringLiteral("开票金额=3500.50")));
    QVERIFY(fields.contains(QStringLiteral("备注=按合同节点开票")));
    const auto *lines =
        dialog->findChild<DesktopDetailItemsTable *>(QStringLiteral("invoice-apply-detail-lines"));
    QVERIFY(lines);
    QCOMPARE(lines->table()->rows().size(), 2);
    const auto *projects =
        dialog->findChild<DesktopDetailItemsTable *>(QStringLiteral("invoice-apply-detail-projects"));
    QVERIFY(projects);
    QCOMPARE(projects->table()->rows().size(), 2);

    DesktopApprovalSection *section = nullptr;
    // The approval arrives after the application, so the wait asks for the timeline state and for
    // at least one entry in it. On a timeout the approval controller's error is printed.
    QVERIFY2(waitUntil([&] {
                 section = approvalSectionOf(dialog);
                 return section && section->state() == DesktopApprovalSection::State::Timeline &&
                        section->findChild<DesktopApprovalCommentTimelineItem *>();
             }),
             qPrintable(world.approval->error().value_or(QStringLiteral("no error"))));
    QCOMPARE(section->findChild<QLabel *>(QStringLiteral("desktop-approval-section-heading"))->text(),
             QStringLiteral("审批流程"));
    QCOMPARE(world.approval->currentEntry(),
             std::optional(ApprovalDetailEntry::business(id, QStringLiteral("invoice_apply"), true)));
    // Opening the dialog must read the history exactly once; a second read would mean the section
    // loads again when nothing has changed.
    QCOMPARE(approvalHistoryReads(world.fixture, id), std::size_t(1));

    // "删除申请" stands before "编辑申请".
    auto *remove = world.find<DesktopButton>(QStringLiteral("invoice-apply-detail-delete"));
    auto *edit = world.find<DesktopButton>(QStringLiteral("invoice-apply-detail-edit"));
    QVERIFY(remove && edit);
    QCOMPARE(remove->text(), QStringLiteral("删除申请"));
    QCOMPARE(edit->text(), QStringLiteral("编辑申请"));
    // Both positions are mapped into the dialog first, since a widget's own position is relative
    // to its parent and two buttons can have different parents.
    QVERIFY(remove->mapTo(dialog, QPoint()).x() < edit->mapTo(dialog, QPoint()).x());
    // Runs the event loop for a moment so that pending layout and painting happen before the
    // picture is taken.
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page->window(), QStringLiteral("invoice-apply-detail.png")));
    QScrollBar *bar = dialog->contentScrollArea()->verticalScrollBar();
    // Moves to the far end of the content, so the second picture shows what the first leaves below
    // its edge.
    bar->setValue(bar->maximum());
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(world.page->window(), QStringLiteral("invoice-apply-detail-approval.png")));
}

void TestDesktopInvoiceApplyDetail::approvalFailureRetries()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    const QString id = QStringLiteral("103");
    // The fault is set before the dialog opens so that it meets the first history read. It is not
    // removed later, and the retry still has to succeed, so it must apply to one request only.
    world.fixture.service.fault("GET", "/workflow/instance/flowHisTaskList/103", Fault::status(500));
    QVERIFY(openListDetail(world, id));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    DesktopApprovalSection *section = nullptr;
    // Either failure state will do, as the test is about the retry and not about which part of the
    // approval failed.
    QVERIFY(waitUntil([&] {
        section = approvalSectionOf(dialog);
        return section && (section->state() == DesktopApprovalSection::State::Failed ||
                           section->state() == DesktopApprovalSection::State::HistoryFailed);
    }));
    // The application stays readable beside the failed approval.
    QVERIFY(detailFieldTexts(dialog).contains(QStringLiteral("开票抬头=A&B 联合体（上海）100%+#")));
    DesktopButton *retry = nullptr;
    // The button is found by its text and must be visible, so a retry button that exists but is
    // hidden in the current state is not clicked.
    for (DesktopButton *button : section->findChildren<DesktopButton *>()) {
        if (button->text() == QStringLiteral("重试") && button->isVisible()) {
            retry = button;
        }
    }
    QVERIFY(retry);
    retry->click();
    QVERIFY2(waitUntil([&] {
                 // Looked up afresh instead of reusing the old pointer, which would dangle if the
                 // retry rebuilt the section.
                 section = approvalSectionOf(dialog);
                 return section && section->state() == DesktopApprovalSection::State::Timeline;
             }),
             qPrintable(world.approval->error().value_or(QStringLiteral("no error"))));
    // The failed read counts as well: one from opening and one from the retry make two.
    QCOMPARE(approvalHistoryReads(world.fixture, id), std::size_t(2));
}

void TestDesktopInvoiceApplyDetail::malformedDetailLoadsNoApproval()
{
    InvoiceApplyListPageWorld world;
    // The reply is a success by its code, but its items are a text where a list of lines belongs,
    // so the error has to come from reading the data and not from the request. The seed is changed
    // before the page opens.
    world.routes.store->change([](InvoiceApplyRoutesSeed &seed) {
        seed.replies["GET /erp/finance/invoice/102"] = {
            {"code", 200}, {"data", {{"invoiceApplyId", "102"}, {"items", "技术服务费"}}}};
    });
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("102"));
    QVERIFY(world.idle());
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QVERIFY(waitUntil([&] { return dialog->state() == DesktopDetailDialogState::Error; }));
    QVERIFY2(world.controller->detailError()->contains(QStringLiteral("开票明细格式异常")),
             qPrintable(*world.controller->detailError()));
    // A read that must not happen can only be shown by giving it time: an approval started despite
    // the error would appear in the count after this wait.
    QTest::qWait(100);
    QCOMPARE(approvalHistoryReads(world.fixture, QStringLiteral("102")), std::size_t(0));
    QVERIFY(!world.approval->currentEntry());
}

void TestDesktopInvoiceApplyDetail::scrollComesBackForTheSameRow()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("101")));
    QScrollBar *bar = world.page->detailDialog()->contentScrollArea()->verticalScrollBar();
    // The bar must reach beyond 40 first, because a scroll bar cuts a value down to its maximum
    // and a smaller offset would then be stored.
    QVERIFY(waitUntil([&] { return bar->maximum() > 40; }));
    // The dialog follows its scroll once the opening offset was put back after the frame.
    QTest::qWait(100);
    bar->setValue(40);
    world.page->detailDialog()->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    // Closing the dialog is what leaves the offset in the page's context; reopening row 101 reads
    // it back from there.
    QCOMPARE(world.context.snapshot().detailScrollOffset(), 40.0);

    QVERIFY(openListDetail(world, QStringLiteral("101")));
    // The bar is fetched again after reopening, since the earlier pointer belongs to the dialog
    // that was closed.
    bar = world.page->detailDialog()->contentScrollArea()->verticalScrollBar();
    QVERIFY(waitUntil([&] { return bar->value() == 40; }));
    world.page->detailDialog()->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));

    // Another row starts at the top.
    QVERIFY(openListDetail(world, QStringLiteral("103")));
    // Leaves time for an offset to be put back late, so that a wrongly restored 40 would be seen
    // here and not missed.
    QTest::qWait(50);
    QCOMPARE(world.page->detailDialog()->contentScrollArea()->verticalScrollBar()->value(), 0);
}

void TestDesktopInvoiceApplyDetail::lateDetailIsDropped()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    // The reply is held for 300 ms, long enough to close the dialog while the request is still on
    // its way.
    world.fixture.service.fault("GET", "/erp/finance/invoice/104", Fault::delay(300));
    world.page->openDetail(QStringLiteral("104"));
    // The dialog opens at once, before its data has arrived; otherwise there would be nothing to
    // close.
    QVERIFY(world.page->isDetailOpen());
    world.page->detailDialog()->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    // Waits past the 300 ms delay, so the late reply has had time to arrive before the counts are
    // checked. A shorter wait would let the test pass without the reply ever being handled.
    QTest::qWait(500);
    QVERIFY(world.idle());
    // The reply came after the dialog closed: no approval was read for it.
    QCOMPARE(approvalHistoryReads(world.fixture, QStringLiteral("104")), std::size_t(0));
    QVERIFY(!world.approval->currentEntry());
}

void TestDesktopInvoiceApplyDetail::deleteAndEditFromTheDialog()
{
    InvoiceApplyListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("103")));
    world.find<DesktopButton>(QStringLiteral("invoice-apply-detail-delete"))->click();
    auto *question = world.find<DesktopModalDialog>(QStringLiteral("invoice-apply-delete-dialog"));
    QVERIFY(question);
    // The title stands in the question unchanged, so its ampersand, percent sign, plus and hash
    // must not be escaped or swallowed.
    QCOMPARE(listDialogMessage(question), QStringLiteral("确定删除“A&B 联合体（上海）100%+#”的发票申请吗？"));
    // Cancelling the question leaves the detail open.
    question->cancelButton()->click();
    // The closed route's layer goes at the next deferred deletion.
    QTRY_VERIFY(!world.find<DesktopModalDialog>(QStringLiteral("invoice-apply-delete-dialog")));
    QVERIFY(world.page->isDetailOpen());

    // Confirming deletes, closes the question and then the detail.
    world.find<DesktopButton>(QStringLiteral("invoice-apply-detail-delete"))->click();
    question = world.shownDialog(QStringLiteral("invoice-apply-delete-dialog"));
    QVERIFY(question);
    question->confirmButton()->click();
    // The detail closes by itself once the deletion is through, with no further click.
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    QVERIFY(world.idle());
    // Compares the whole list of delete requests, so it also proves that the cancelled question
    // sent none and the confirmed one sent exactly one.
    QCOMPARE(world.routes.list->deleted(), std::vector<std::string>{"/erp/finance/invoice/103"});
    QVERIFY(!world.controller->rowIds().contains(QStringLiteral("103")));

    // "编辑申请" closes the dialog and hands the row over.
    QVERIFY(openListDetail(world, QStringLiteral("101")));
    world.find<DesktopButton>(QStringLiteral("invoice-apply-detail-edit"))->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    // Exactly one row must have been handed over, which also makes front() below valid.
    QCOMPARE(world.edited.size(), 1);
    QCOMPARE(world.edited.front().invoiceApplyId, QStringLiteral("101"));
}

APP_TEST_MAIN(TestDesktopInvoiceApplyDetail)
#include "test_desktop_invoice_apply_detail.moc"
