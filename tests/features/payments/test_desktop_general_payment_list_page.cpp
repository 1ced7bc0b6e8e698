/*
 * Opens the general payment list page inside a test world, drives it through its filters, buttons
 * and dialogs, and checks both what it shows and which requests reached the scripted service. A
 * test prepares stored state, faults or changed replies before world.open(), because the opening
 * itself already reads the list, the fee type labels and the total. Work is asynchronous, so tests
 * wait with world.idle(), awaitOutcome() or waitUntil() before they compare. Several tests run for
 * both the factory and the av variant, which differ in their service paths.
 */
#include "features/approvals/pages/desktop_approval_section.h"
#include "general_payment_list_page_world.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/detail/desktop_detail_section.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/list_page/desktop_list_detail_content.h"
#include "kit/list_page/desktop_list_total_card.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/table/desktop_table_width_resolver.h"

#include "service/fault.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace {

// Id of the payment at index 0 of the generated list, also used as the last part of its detail and
// delete paths.
const QString first = QStringLiteral("890001");

// The shown delete question.
DesktopModalDialog *deleteDialog(GeneralPaymentListPageWorld &world)
{
    return world.shownDialog(QStringLiteral("general-payment-delete-dialog"));
}

// Flattens the options to "code=label" texts, so that one comparison covers codes, labels and
// order; the pair office and 办公 becomes "office=办公".
QStringList optionsOf(DesktopSelectFilter *filter)
{
    QStringList options;
    for (const auto &option : filter->options()) {
        options.append(option.first + QLatin1Char('=') + option.second);
    }
    return options;
}

} // namespace

// Qt Test calls the private slots in declaration order and feeds a slot from the slot of the same
// name ending in _data. Each test builds its own world, so a fault, a stored filter or a deletion
// in one cannot reach the next.
class TestDesktopGeneralPaymentListPage final : public QObject
{
    Q_OBJECT

private slots:
    void firstOpening_data();
    void firstOpening();
    void feeTypeFilterMergesTheLabels();
    void failedLabelsOfferARetry();
    void failedTotalOffersARetry();
    void resetReturnsToTheFirstQuery();
    void hiddenApprovalStatusIsAbsent();
    void detailShowsThePayment_data();
    void detailShowsThePayment();
    void detailFallsBackToTheRow();
    void deleteQuotesThePayee();
    void sentDeleteReloadsAfterALostRight();
    void columnsReachTheActions_data();
    void columnsReachTheActions();
};

void TestDesktopGeneralPaymentListPage::firstOpening_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("total");
    // 23 payments of 800.50 + 20 × i: 23471.50; the av service sends its own two-place text.
    QTest::newRow("factory") << false << "23471.50";
    QTest::newRow("av") << true << "23471.50";
}

// Checks the opening state first and then a search without matches in the same world, because the
// count of label reads has to stay at one across both.
void TestDesktopGeneralPaymentListPage::firstOpening()
{
    QFETCH(bool, av);
    QFETCH(QString, total);
    GeneralPaymentListPageWorld world(av);
    QVERIFY(world.open());
    // back() is the latest list request, so it is only read once open() has reported success.
    const ServiceRequest request = world.listRequests().back();
    QCOMPARE(request.queryValue("pageSize"), std::optional<std::string>("10"));
    QCOMPARE(request.queryValue("orderByColumn"), std::optional<std::string>("createTime"));
    QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeYear);
    QCOMPARE(world.columnTitles(), (QStringList{"费用类型", "付款金额", "付款方式", "收款人", "发票情况",
                                                "提交时间", "申请人", "审批状态", "操作"}));
    // A column without a sort handler cannot be sorted by the user; the applicant column must stay
    // that way while the fee type column offers sorting.
    QVERIFY(!world.column(QStringLiteral("createByName"))->onSort);
    QVERIFY(world.column(QStringLiteral("feeType"))->onSort);
    // The loaded label wins over the built-in one.
    QCOMPARE(world.cell(first, QStringLiteral("feeType")), QStringLiteral("日常开销"));
    QCOMPARE(world.cell(QStringLiteral("890002"), QStringLiteral("feeType")), QStringLiteral("办公"));
    QCOMPARE(world.cell(QStringLiteral("890004"), QStringLiteral("feeType")), QStringLiteral("差旅"));
    QCOMPARE(world.cell(first, QStringLiteral("paymentMethod")), QStringLiteral("电汇"));
    QCOMPARE(world.cell(first, QStringLiteral("invoiceStatus")), QStringLiteral("已开"));
    QCOMPARE(world.row(first).semanticLabel, QStringLiteral("日常开销"));
    // Everyday costs are green tags, the other fee types blue.
    const auto toneOf = [&world](const QString &id) {
        const DesktopTableColumn *feeType = world.column(QStringLiteral("feeType"));
        // Calls the column's own builder with the column's own cell index, the way to reach the
        // tag colour without painting. A missing cell or one without tags gives an invalid QColor,
        // so front() is never called on an empty list.
        const std::optional<DesktopTableCell> cell = feeType->cellBuilder(world.row(id), *feeType->cellIndex);
        return cell && !cell->tags.isEmpty() ? cell->tags.front().colors.fill : QColor();
    };
    QCOMPARE(toneOf(first), DesktopTableCellTag::tone(QString(), DesktopTagTone::Success).colors.fill);
    QCOMPARE(toneOf(QStringLiteral("890002")),
             DesktopTableCellTag::tone(QString(), DesktopTagTone::Primary).colors.fill);
    QCOMPARE(world.labelReads(), std::size_t(1));

    auto *summary = world.find<DesktopListTotalCard>(QStringLiteral("general-payment-summary"));
    QVERIFY(summary);
    QCOMPARE(summary->valueText(), total);

    // Nothing matches: the table's empty text; the labels are not read again.
    world.find<DesktopTextFilter>(QStringLiteral("general-payment-payee-filter"))
        ->setText(QStringLiteral("无此人"));
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.listRequests().back().queryValue("payeeName"), std::optional<std::string>("无此人"));
    QCOMPARE(world.page->table()->rows().size(), 0);
    // The empty text is looked for among all labels below the table, so the check does not depend
    // on an object name or on the label's position.
    const QList<QLabel *> labels = world.page->table()->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                        [](const QLabel *label) { return label->text() == QStringLiteral("暂无综合付款"); }));
    // The total comes from a request of its own, so its text is polled for instead of being
    // compared right after the list has settled.
    QVERIFY(waitUntil([&] { return summary->valueText() == QStringLiteral("0.00"); }));
    QCOMPARE(world.labelReads(), std::size_t(1));
}

// Shows the merge order of the filter's options. The built-in 日常 is replaced in place by the
// loaded 日常开销, travel is known only to the loaded labels and follows the built-in ones, and gift
// is in neither, so it is listed last under its bare code.
void TestDesktopGeneralPaymentListPage::feeTypeFilterMergesTheLabels()
{
    GeneralPaymentListPageWorld world;
    // Has to be stored before open(), since the page takes up its saved state while opening.
    storeListState(world.context, {{QStringLiteral("draft.feeType"), QStringLiteral("gift")}});
    QVERIFY(world.open());
    DesktopSelectFilter *feeType = world.selectFilter("general-payment-fee-type-filter");
    QVERIFY(feeType);
    // Built-in labels, the loaded ones over them and after them, then the stored draft's own code.
    QCOMPARE(optionsOf(feeType),
             (QStringList{"office=办公", "daily=日常开销", "rent=租赁", "travel=差旅", "gift=gift"}));
    QCOMPARE(feeType->value(), QStringLiteral("gift"));
    // A draft waits for the search.
    QVERIFY(chooseOption(feeType, QStringLiteral("travel")));
    // The choice has changed the filter but not the controller's query; only search() below
    // carries it over and sends it.
    QCOMPARE(world.controller->query().feeType, QString());
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.listRequests().back().queryValue("feeType"), std::optional<std::string>("travel"));
    QCOMPARE(world.controller->total(), 4);
}

void TestDesktopGeneralPaymentListPage::failedLabelsOfferARetry()
{
    GeneralPaymentListPageWorld world;
    // Two failures are planned: the opening uses up the first and the explicit load() the second.
    // The read forced by the retry button is therefore the third and succeeds, which the counts of
    // 2 and 3 below rely on.
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_admin_fee_type",
                                Fault::envelopeCode(500, "字典服务不可用").times(2));
    QVERIFY(world.open());
    auto *retry = world.find<QWidget>(QStringLiteral("general-payment-fee-type-retry"));
    QVERIFY(retry && retry->isVisible());
    // Without labels the built-in ones still name their codes.
    QCOMPARE(world.cell(first, QStringLiteral("feeType")), QStringLiteral("日常"));
    QCOMPARE(optionsOf(world.selectFilter("general-payment-fee-type-filter")),
             (QStringList{"office=办公", "daily=日常", "rent=租赁"}));

    // Every load asks again until they loaded once; the retry forces a read.
    QVERIFY(awaitOutcome(world.controller->load()).done);
    QCOMPARE(world.labelReads(), std::size_t(2));
    QVERIFY(world.idle());
    auto *retryButton = world.find<DesktopButton>(QStringLiteral("general-payment-fee-type-retry"));
    QVERIFY(retryButton && retryButton->isVisible());
    QCOMPARE(retryButton->text(), QStringLiteral("费用类型加载失败，重试"));
    retryButton->click();
    QVERIFY(waitUntil([&] { return world.controller->feeTypeLabelsLoaded(); }));
    QCOMPARE(world.labelReads(), std::size_t(3));
    QVERIFY(waitUntil([&] {
        QWidget *note = world.find<QWidget>(QStringLiteral("general-payment-fee-type-retry"));
        // The note may be either removed or just hidden after success, and both count as gone.
        return !note || !note->isVisible();
    }));
    QCOMPARE(world.cell(first, QStringLiteral("feeType")), QStringLiteral("日常开销"));
}

// The total and the list fail independently: the card shows a dash and its notice appears, while
// the ten rows of the first page are there as usual.
void TestDesktopGeneralPaymentListPage::failedTotalOffersARetry()
{
    GeneralPaymentListPageWorld world;
    // Without times() or persistent() the fault is spent on the opening read, so the retry further
    // down gets the real sum.
    world.fixture.service.fault("GET", "/erp/admin/payment/amount-summary",
                                Fault::envelopeCode(500, "汇总服务不可用"));
    QVERIFY(world.open());
    auto *summary = world.find<DesktopListTotalCard>(QStringLiteral("general-payment-summary"));
    auto *notice = world.find<DesktopErrorNotice>(QStringLiteral("general-payment-summary-error"));
    QCOMPARE(summary->valueText(), QStringLiteral("-"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->message(), QStringLiteral("综合付款合计加载失败"));
    QCOMPARE(world.page->table()->rows().size(), 10);

    notice->findChild<DesktopButton *>()->click();
    // The failed flag alone could already be clear while the new read is still running, so the end
    // of loading is awaited as well.
    QVERIFY(waitUntil([&] { return !summary->isFailed() && !summary->isLoading(); }));
    QCOMPARE(summary->valueText(), QStringLiteral("23471.50"));
}

void TestDesktopGeneralPaymentListPage::resetReturnsToTheFirstQuery()
{
    GeneralPaymentListPageWorld world;
    QVERIFY(world.open());
    // Moves page size and sort away from their first values through the controller, so that the
    // reset has something to undo; the check for 50 proves the change took hold.
    QVERIFY(awaitOutcome(world.controller->changePage(2, 50)).done);
    QVERIFY(awaitOutcome(world.controller->toggleSort(QStringLiteral("paymentAmount"))).done);
    QCOMPARE(world.controller->query().pageSize, 50);
    world.page->reset();
    QVERIFY(world.idle());
    const DesktopGeneralPaymentListQuery &query = world.controller->query();
    QCOMPARE(query.pageSize, 10);
    QCOMPARE(query.pageNum, 1);
    QCOMPARE(query.orderByColumn, QStringLiteral("createTime"));
    QCOMPARE(query.isAsc, QStringLiteral("descending"));
    QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeYear);
    // The controller's query could be right without having been sent, so the last request is
    // checked too.
    QCOMPARE(world.listRequests().back().queryValue("pageSize"), std::optional<std::string>("10"));
}

// A stored approval filter must not keep narrowing the list when the policy hides that status,
// because the user could neither see nor clear it. The column, the filter and the request
// parameter are therefore checked separately.
void TestDesktopGeneralPaymentListPage::hiddenApprovalStatusIsAbsent()
{
    GeneralPaymentListPageWorld world(true);
    storeListState(world.context, {{QStringLiteral("approveStatus"), QStringLiteral("approved")}});
    DesktopGeneralPaymentListPageInputs inputs = world.inputs();
    inputs.policy = DesktopPaymentListPolicy::avReadOnly(false);
    QVERIFY(world.open(inputs));
    QVERIFY(!world.column(QStringLiteral("approveStatus")));
    // The nine titles of the first opening less the approval status.
    QCOMPARE(world.columnTitles().size(), 8);
    QVERIFY(!world.selectFilter("general-payment-approve-filter")->isVisible());
    // An empty optional means that the parameter is absent from the request, which differs from
    // sending it with an empty value.
    QCOMPARE(world.listRequests().back().queryValue("approveStatus"), std::optional<std::string>());
}

void TestDesktopGeneralPaymentListPage::detailShowsThePayment_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Follows one payment from its row into the detail and on to editing. The field texts are compared
// as a whole list, so a missing, extra or reordered field fails; a field without a value, such as
// the supplier here, still keeps its place as "供应商=".
void TestDesktopGeneralPaymentListPage::detailShowsThePayment()
{
    QFETCH(bool, av);
    GeneralPaymentListPageWorld world(av);
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, first));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QCOMPARE(dialog->objectName(), QStringLiteral("general-payment-detail-dialog"));
    QCOMPARE(dialog->title(), QStringLiteral("综合付款详情"));
    QStringList sections;
    for (const DesktopDetailSection *section : dialog->findChildren<DesktopDetailSection *>()) {
        sections.append(section->title());
    }
    QCOMPARE(sections, (QStringList{"付款信息", "票据信息", "备注信息"}));
    const QStringList fields = detailFieldTexts(dialog);
    QCOMPARE(fields, (QStringList{"费用类型=日常开销", "付款金额=800.50", "付款方式=电汇",
                                  "供应商=", "收款人=王五", "开户行=招商银行", "银行账号=6225 8800 1234 5678",
                                  "发票情况=已开", "发票类型=专票", "税点=6%", "备注=季度办公支出"}));
    auto *attachments = dialog->findChild<DesktopListDetailAttachments *>();
    QVERIFY(attachments);
    // File names and approval history arrive after the dialog is already open, so both are waited
    // for.
    QVERIFY(waitUntil([&] { return attachments->fileNames().size() == 2; }));
    QCOMPARE(attachments->fileNames(), (QStringList{"报销单.pdf", "收据照片.png"}));
    QVERIFY(waitUntil([&] { return world.historyReads(first) == 1; }));
    auto *section = dialog->findChild<DesktopApprovalSection *>();
    QVERIFY(waitUntil([&] { return section->state() == DesktopApprovalSection::State::Timeline; }));

    // Edit closes the detail and hands the payment on; the world records it in edited, where the
    // payee shows that the right one was passed.
    world.find<DesktopButton>(QStringLiteral("general-payment-detail-edit"))->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    QCOMPARE(world.edited.size(), 1);
    QCOMPARE(world.edited[0].payeeName, QStringLiteral("王五"));
}

// When the detail reply leaves out the fee type or the payee, the dialog takes them from the list
// row. The bank is shown empty instead, and invoice type and tax rate as "-".
void TestDesktopGeneralPaymentListPage::detailFallsBackToTheRow()
{
    using Json = GeneralPaymentListPageWorld::Json;
    std::vector<Json> payments = GeneralPaymentListPageWorld::generatePayments(2);
    payments[0].erase("attachmentUrl");
    GeneralPaymentListPageWorld world(false, payments);
    // Works on a copy of the payment, so the list goes on serving the full row while only the
    // detail reply for 890001 has gaps.
    world.routes->change([](GeneralPaymentRoutesSeed &seed) {
        Json detail = seed.payments[0];
        for (const char *key : {"feeType", "bankName", "invoiceType", "taxRate"}) {
            detail.erase(key);
        }
        // An explicit null is a different case from the keys erased above, and the row has to fill
        // in for both.
        detail["payeeName"] = nullptr;
        seed.replies["GET /erp/admin/payment/890001"] = Json{{"code", 200}, {"msg", "ok"}, {"data", detail}};
    });
    QVERIFY(world.open(world.inputs(false, false)));
    QVERIFY(openListDetail(world, first));
    const QStringList fields = detailFieldTexts(world.page->detailDialog());
    QVERIFY2(fields.contains(QStringLiteral("费用类型=日常开销")), qPrintable(fields.join(',')));
    QVERIFY(fields.contains(QStringLiteral("收款人=王五")));
    QVERIFY(fields.contains(QStringLiteral("开户行=")));
    QVERIFY(fields.contains(QStringLiteral("发票类型=-")));
    QVERIFY(fields.contains(QStringLiteral("税点=-")));
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("general-payment-detail-delete")));
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("general-payment-detail-edit")));
}

// Covers the two wordings of the question: deleting from the detail names the payee, deleting
// ticked rows gives their number. The second question is only read, not confirmed.
void TestDesktopGeneralPaymentListPage::deleteQuotesThePayee()
{
    GeneralPaymentListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, first));
    world.find<DesktopButton>(QStringLiteral("general-payment-detail-delete"))->click();
    QVERIFY(waitUntil([&] { return deleteDialog(world) != nullptr; }));
    DesktopModalDialog *dialog = deleteDialog(world);
    QCOMPARE(listDialogMessage(dialog), QStringLiteral("确定删除“王五”的综合付款吗？"));
    // The dialog may be destroyed once it closes. QPointer then turns null, whereas the plain
    // pointer would dangle inside the polling below.
    QPointer<DesktopModalDialog> confirmed(dialog);
    dialog->confirmButton()->click();
    QVERIFY(
        waitUntil([&] { return (!confirmed || !confirmed->isVisible()) && !world.page->isDetailOpen(); }));
    QVERIFY(world.idle());
    QCOMPARE(world.routes->deleted(), (std::vector<std::string>{"/erp/admin/payment/890001"}));
    // One of the 23 seeded payments is gone, so the reloaded total is 22.
    QCOMPARE(world.controller->total(), 22);

    // Read after the reload, so the ids ticked below belong to rows that still exist.
    const QList<DesktopTableRowData> rows = world.page->table()->rows();
    for (int i = 0; i < 3; ++i) {
        world.tick(rows[i].id);
    }
    world.find<DesktopButton>(QStringLiteral("general-payment-list-batch-delete"))->click();
    QVERIFY(waitUntil([&] { return deleteDialog(world) != nullptr; }));
    QCOMPARE(listDialogMessage(deleteDialog(world)), QStringLiteral("确定删除当前页选中的 3 条综合付款吗？"));
}

// The av delete was sent, and the right checked afterwards is gone: the question shows the refusal
// and the list is read again, without the deleted payment.
void TestDesktopGeneralPaymentListPage::sentDeleteReloadsAfterALostRight()
{
    GeneralPaymentListPageWorld world(true);
    QVERIFY(world.open());
    // Baseline for the count below, which allows exactly one further list read.
    const std::size_t reads = world.listRequests().size();
    world.tick(first);
    world.find<DesktopButton>(QStringLiteral("general-payment-list-batch-delete"))->click();
    QVERIFY(waitUntil([&] { return deleteDialog(world) != nullptr; }));
    DesktopModalDialog *dialog = deleteDialog(world);
    // The delay holds the answer back for 300 ms, which leaves time to withdraw the right while
    // the delete is under way.
    world.fixture.service.fault("DELETE", "/av/admin/payment/*", Fault::delay(300));
    dialog->confirmButton()->click();
    // Withdrawn only after the click: done earlier, the refusal could come before anything was
    // sent, and the test would no longer cover a delete that took effect.
    world.mayDelete = false;
    QVERIFY(waitUntil([&] { return listDialogMessage(dialog).contains(QStringLiteral("当前无删除权限")); }));
    QVERIFY(world.idle());
    QCOMPARE(world.routes->deleted(), (std::vector<std::string>{"/av/admin/payment/890001"}));
    QCOMPARE(world.listRequests().size(), reads + 1);
    QCOMPARE(world.controller->total(), 22);
    // The page is full again from the 22 remaining payments, and the deleted one no longer leads
    // it.
    QVERIFY(world.page->table()->rows().size() == 10 && world.page->table()->rows().front().id != first);
}

void TestDesktopGeneralPaymentListPage::columnsReachTheActions_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// The data columns take the width the pinned "操作" leaves them: no empty strip stands between the last
// data column and the actions on a wide window.
void TestDesktopGeneralPaymentListPage::columnsReachTheActions()
{
    QFETCH(bool, av);
    GeneralPaymentListPageWorld world(av);
    QVERIFY(world.open());
    const DesktopTableWidthResolution widths = world.page->table()->resolvedWidths();
    QVERIFY(widths.pinned.has_value());
    qreal laidOut = 0;
    // Joins the leading and the data column widths into one list; the pinned width is left out
    // because the actions stand outside the space being filled.
    for (const qreal width : widths.leading + widths.columns) {
        laidOut += width;
    }
    // One pixel of slack absorbs rounding when the width is divided among the columns.
    QVERIFY2(laidOut >= widths.usableWidth - 1,
             qPrintable(QStringLiteral("%1 of %2").arg(laidOut).arg(widths.usableWidth)));
    // The least widths stay what they were.
    QVERIFY(widths.columns.value(0) >= 120);
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it for the meta-object code to see the full class.
APP_TEST_MAIN(TestDesktopGeneralPaymentListPage)
#include "test_desktop_general_payment_list_page.moc"
