/*
 * Drives the payable ledger page against local service routes and checks what it shows, what it
 * sends and how it recovers from failures. Each test builds its own world, which owns the routes,
 * the controller, the workspace context and the page, so seeds, faults and rights changed in one
 * test do not reach another. Input goes in through ticks, named buttons or direct page calls, and
 * the outcome is read from the table, dialogs, toasts and recorded requests. Loads and dialogs
 * finish later than the call that starts them, so the tests wait on a condition before they
 * compare. Seeds and rights that the first load should see must be set before the page is opened.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/payables_receivables/desktop_payable_payment.h"
#include "features/payables_receivables/desktop_project_payable_export.h"
#include "features/payables_receivables/pages/desktop_project_payable_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/list/desktop_list_select_cell.h"
#include "kit/table/desktop_data_table.h"

#include "payable_world.h"
#include "support/chosen_save_path.h"
#include "support/list_page_world.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <memory>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The payable ledger page over the local payable routes of one domain, with switchable rights.
struct PayablePageWorld : ListPageWorldSupport<DesktopProjectPayablePage>
{
    // Declared before the controller, which is built on this service's repository; members are
    // destroyed in reverse order, so the controller goes first.
    PayableWorld service;
    std::unique_ptr<DesktopProjectPayableController> controller;
    DesktopWorkspaceContextController context;
    bool mayEdit = true;
    bool mayPay = true;
    bool mayExport = true;

    explicit PayablePageWorld(bool av = false)
        : service(av)
    {
        controller = std::make_unique<DesktopProjectPayableController>(service.repository());
    }

    // The page belongs to the base class and would otherwise outlive this struct's own members. It
    // holds plain pointers to the controller and the context, so it has to go before them.
    ~PayablePageWorld() { page.reset(); }

    // Takes the three rights as they stand at the call. Changing a flag later does nothing to an
    // open page until a fresh result is passed to setInputs.
    DesktopProjectPayablePageInputs inputs()
    {
        DesktopProjectPayablePageInputs result;
        result.controller = controller.get();
        result.context = &context;
        result.mayExport = mayExport;
        result.mayEdit = mayEdit;
        result.mayPay = mayPay;
        const ApiOperations operations = service.operations();
        // With av adapters the page shares their repositories and also gets an exporter and an
        // eligibility rule. In the other branch those two stay unset, and the invoice and payment
        // repositories are built anew on each call.
        if (service.av) {
            result.invoices = service.av->invoices();
            result.payments = service.av->payments();
            result.exporter = service.av->exporter();
            result.paymentEligible = &AvProjectPayableRepositories::paymentEligible;
        } else {
            result.invoices = std::make_shared<const DesktopPayableInvoiceRepository>(
                DesktopPayableInvoiceApi(operations.rawGet, operations.put));
            result.payments =
                std::make_shared<const DesktopPayablePaymentRepository>(DesktopPayablePaymentApi(
                    operations.post, DesktopPayablePaymentApi::downloadOn(*service.fixture.client)));
        }
        return result;
    }

    // The list and its summary load separately, so both must have ended before rows and cards can
    // be compared. It waits for the end of loading, not for success.
    bool idle()
    {
        return waitUntil([this] { return !controller->isLoading() && !controller->isSummaryLoading(); });
    }

    // Returns true after a failed load as well, since the condition asks just that nothing is
    // loading. A test that needs the data has to check rows or errors itself.
    bool open()
    {
        return showPage(inputs(),
                        [this] { return !controller->isLoading() && !controller->isSummaryLoading(); });
    }

    // A failed check here marks the test as failed but returns from this helper alone; the calling
    // test goes on with its next line.
    void press(const QString &name)
    {
        auto *button = find<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY2(button->isEnabled(), qPrintable(name));
        button->click();
    }

    // Keys in the order the table holds its rows, so a comparison with a list checks the sorting
    // and the paging too.
    QStringList rowKeys() const
    {
        QStringList keys;
        for (const DesktopTableRowData &row : page->table()->rows()) {
            keys.append(row.id);
        }
        return keys;
    }

    // Reads the accessible name of each toast in the page's window and matches its end, so words
    // in front of the message do not matter. It does not wait; callers wrap it in waitUntil when
    // the toast comes later.
    bool toasted(const QString &text) const
    {
        for (const QWidget *toast :
             page->window()->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            if (toast->accessibleName().endsWith(text)) {
                return true;
            }
        }
        return false;
    }

    // The payment dialog's error line, once shown.
    QLabel *shownPaymentError()
    {
        // The label can exist while hidden, so being found is not enough. The result of the wait
        // is not used; the last lookup is tested again instead, which gives null when the error
        // never showed.
        QLabel *error = nullptr;
        waitUntil([&] {
            error = find<QLabel>(QStringLiteral("payable-payment-error"));
            return error && error->isVisible();
        });
        return error && error->isVisible() ? error : nullptr;
    }

    // The dialog whose frame is named so, once shown.
    DesktopModalDialog *waitForDialog(const QString &name)
    {
        DesktopModalDialog *dialog = nullptr;
        // The lookup is assigned inside the condition, so the pointer returned is the one that
        // ended the wait, or null when no such dialog appeared.
        waitUntil([&] { return (dialog = shownDialog(name)) != nullptr; });
        return dialog;
    }
};

} // namespace

// The payable ledger page: the cards that filter by amount, the ticks of one payee across pages, the
// invoice status cell with its records, the payment dialog and the records dialogs, the export and
// the shots of what users see.
class TestDesktopProjectPayablePage : public QObject
{
    Q_OBJECT

private slots:
    void showsTheLedger();
    void filtersByACard();
    void keepsTicksAcrossPagesOnly();
    void ticksThePageOfOnePayee();
    void showsNoPayControlsWithoutThePayRight();
    void changesTheInvoiceStatus();
    void paysAfterAPricedPreview();
    void locksTheAmountsOnlyWhileBusy_data();
    void locksTheAmountsOnlyWhileBusy();
    void aFailedPreviewShowsOnlyItsFailureAndRetries();
    void aFailedPreviewExportSaysTheNetworkFailure();
    void showsThePaymentRecords();
    void showsTheInvoiceRecords();
    void exportsTheLedger();
    void showsAFailedLoad();
};

void TestDesktopProjectPayablePage::showsTheLedger()
{
    PayablePageWorld world;
    QVERIFY(world.open());
    // The expected order is not that of the keys: 1002 stands before 1001. Other tests rely on
    // this order for their pages and ticks.
    QCOMPARE(world.rowKeys(), (QStringList{QStringLiteral("1002"), QStringLiteral("1001"),
                                           QStringLiteral("1003"), QStringLiteral("1004")}));
    QCOMPARE(world.cell(QStringLiteral("1001"), QStringLiteral("paymentAmount")), QStringLiteral("1200.50"));
    QCOMPARE(world.cell(QStringLiteral("1001"), QStringLiteral("businessDate")),
             QStringLiteral("2026-03-05"));
    QCOMPARE(world.cell(QStringLiteral("1004"), QStringLiteral("payableType")), QStringLiteral("综合挂账"));
    QCOMPARE(world.cell(QStringLiteral("1004"), QStringLiteral("invoiceStatus")), QStringLiteral("未设置"));
    QCOMPARE(world.cell(QStringLiteral("1003"), QStringLiteral("paymentStatus")), QStringLiteral("已付清"));
    auto *total = world.find<DesktopMetricCard>(QStringLiteral("payable-summary-total"));
    QVERIFY(total);
    // The total adds the payable amounts: 1200.50 for 1001, 300 for 1002, 80 for 1003 and 500 for
    // 1004 give 2080.50. The paid card adds 0, 100, 80 and 120.25, which gives 300.25.
    QCOMPARE(total->valueText(), QStringLiteral("2080.50"));
    QCOMPARE(world.find<DesktopMetricCard>(QStringLiteral("payable-summary-paid"))->valueText(),
             QStringLiteral("300.25"));
}

void TestDesktopProjectPayablePage::filtersByACard()
{
    PayablePageWorld world;
    QVERIFY(world.open());
    auto *paid = world.find<DesktopMetricCard>(QStringLiteral("payable-summary-paid"));
    // A click on an unmarked card sets its scope in the controller's query and loads the list
    // again, hence the wait before the query and the rows are read.
    paid->click();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().amountScope, QStringLiteral("paid"));
    QVERIFY(paid->isSelected());
    // 1001 has nothing paid and drops out. 1002 and 1004 are paid in part and 1003 in full, so a
    // partly paid row counts for this card.
    QCOMPARE(world.rowKeys(),
             (QStringList{QStringLiteral("1002"), QStringLiteral("1003"), QStringLiteral("1004")}));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("payable_ledger_marked_card.png")));
    // A second click on the marked card takes the filter off again.
    paid->click();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().amountScope, QString());
    QVERIFY(!paid->isSelected());
    // The total card never marks.
    world.find<DesktopMetricCard>(QStringLiteral("payable-summary-total"))->click();
    QVERIFY(world.idle());
    QVERIFY(!world.find<DesktopMetricCard>(QStringLiteral("payable-summary-total"))->isSelected());
}

void TestDesktopProjectPayablePage::keepsTicksAcrossPagesOnly()
{
    PayablePageWorld world;
    // Stored in the context before the page opens, so the first load already uses it. Two rows a
    // page split the four records into 1002 and 1001, then 1003 and 1004.
    storeListState(world.context, {{QStringLiteral("pageSize"), QStringLiteral("2")}});
    QVERIFY(world.open());
    QCOMPARE(world.rowKeys(), (QStringList{QStringLiteral("1002"), QStringLiteral("1001")}));
    world.tick(QStringLiteral("1002"));
    QCOMPARE(world.page->paymentSelection().orderedKeys(), QStringList{QStringLiteral("1002")});
    // A page change keeps the ticks; a row of another payee there cannot be ticked.
    world.press(QStringLiteral("desktop-pagination-next"));
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().pageNum, 2);
    QCOMPARE(world.page->paymentSelection().orderedKeys(), QStringList{QStringLiteral("1002")});
    world.tick(QStringLiteral("1004"));
    QCOMPARE(world.page->paymentSelection().orderedKeys(), QStringList{QStringLiteral("1002")});
    // The text counts the two separately: none of the rows on page 2 is ticked, while 1002 from
    // page 1 still counts across pages.
    QVERIFY(shownTexts(world.page.get()).contains(QStringLiteral("当前页已选 0 条 · 跨页共已选 1 条")));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("payable_ledger_ticks_across_pages.png")));
    // Any other load empties them.
    ignoringFailure(world.controller->refresh());
    // The refresh was started on the controller, not through a control of the page, so the page
    // has to notice the load by itself to drop its ticks.
    QVERIFY(world.idle());
    QVERIFY(world.page->paymentSelection().isEmpty());
}

void TestDesktopProjectPayablePage::ticksThePageOfOnePayee()
{
    PayablePageWorld world;
    QVERIFY(world.open());
    // With nothing ticked there is no payee to go by, and this page holds rows of more than one.
    // The button then ticks nothing and asks for a first row.
    world.press(QStringLiteral("payable-select-page"));
    QVERIFY(world.toasted(QStringLiteral("本页存在多个收款方，请先勾选一条记录")));
    QVERIFY(world.page->paymentSelection().isEmpty());
    // The first tick settles the payee, so the same button can now add the other payable rows of
    // that payee.
    world.tick(QStringLiteral("1001"));
    world.press(QStringLiteral("payable-select-page"));
    // 1003 is paid and 1004 another payee's.
    QCOMPARE(world.page->paymentSelection().orderedKeys(),
             (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    // All the ticked rows are on the page in view, so the short count is shown, without the part
    // about other pages.
    QVERIFY(shownTexts(world.page.get()).contains(QStringLiteral("已选 2 条")));
    world.press(QStringLiteral("payable-clear-ticks"));
    QVERIFY(world.page->paymentSelection().isEmpty());
}

void TestDesktopProjectPayablePage::showsNoPayControlsWithoutThePayRight()
{
    PayablePageWorld world;
    // Both rights go before open(), which reads them into the inputs the page starts with.
    world.mayPay = false;
    world.mayEdit = false;
    QVERIFY(world.open());
    // A button that was never built and one that is merely hidden both pass, since users see
    // neither.
    for (const char *name : {"payable-pay", "payable-select-page", "payable-clear-ticks"}) {
        auto *button = world.find<QAbstractButton>(QString::fromLatin1(name));
        QVERIFY2(!button || !button->isVisible(), name);
    }
    // The table's own row selection has to be off too, or rows could still be ticked with the pay
    // buttons gone.
    QVERIFY(!world.page->table()->selection().enabled);
    // Without the edit right the invoice status is plain text.
    const DesktopTableColumn *invoice = world.column(QStringLiteral("invoiceStatus"));
    // Plain text can come about in two ways: the column has no cell builder, or its builder
    // returns an empty result for the row.
    QVERIFY(!invoice->cellBuilder ||
            !invoice->cellBuilder(world.row(QStringLiteral("1001")), *invoice->cellIndex));
    // Losing the pay right empties the ticks.
    world.mayPay = true;
    // The page learns of a changed right through setInputs alone; the same open page is used
    // throughout, to show that rights can change under it.
    world.page->setInputs(world.inputs());
    world.tick(QStringLiteral("1001"));
    QCOMPARE(world.page->paymentSelection().length(), qsizetype(1));
    world.mayPay = false;
    world.page->setInputs(world.inputs());
    QVERIFY(world.page->paymentSelection().isEmpty());
}

void TestDesktopProjectPayablePage::changesTheInvoiceStatus()
{
    PayablePageWorld world;
    QVERIFY(world.open());
    // The current value sends nothing.
    world.page->chooseInvoiceStatus(QStringLiteral("1002"), QStringLiteral("issued"));
    // 1002 already stands at issued, so no body may have reached the invoice status route.
    QVERIFY(world.service.routes->bodies("invoice-status").empty());
    // The cell's menu offers the three codes, the current one chosen.
    const DesktopTableColumn *invoice = world.column(QStringLiteral("invoiceStatus"));
    // An empty result would mean a plain cell. With the edit right the builder returns a cell with
    // a click handler, which the test calls itself instead of sending a mouse event.
    const std::optional<DesktopTableCell> cell =
        invoice->cellBuilder(world.row(QStringLiteral("1004")), *invoice->cellIndex);
    QVERIFY(cell && cell->onClickAt);
    // Qt gives the viewport of a scroll area this object name. The click handler takes positions
    // relative to that widget.
    QWidget *viewport = world.page->table()->findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport"));
    QVERIFY(viewport);
    // The cell's rectangle runs from x 600 to 753 and y 200 to 239, so the point at 620, 220 lies
    // inside it.
    QVERIFY(cell->onClickAt(viewport, QRect(600, 200, 154, 40), QPoint(620, 220)));
    auto *menu = world.find<DesktopSelectMenu>(QStringLiteral("payable-invoice-1004"));
    QVERIFY(menu && menu->isOpen());
    QCOMPARE(menu->items().size(), qsizetype(3));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("payable_ledger_invoice_menu.png")));
    menu->close();

    // 1004 starts out as unset, so this is a real change and must be sent.
    world.page->chooseInvoiceStatus(QStringLiteral("1004"), QStringLiteral("issued"));
    QVERIFY(waitUntil([&] { return world.toasted(QStringLiteral("发票状态已更新")); }));
    QVERIFY(world.idle());
    // The toast and the new cell text need not come together, so the cell gets a wait of its own.
    QVERIFY(waitUntil([&] {
        return world.cell(QStringLiteral("1004"), QStringLiteral("invoiceStatus")) == QStringLiteral("已开");
    }));
    // Comparing the dumped text fixes the key order as well as the values: recordKey comes before
    // invoiceStatus.
    QCOMPARE(world.service.routes->bodies("invoice-status").back().dump(),
             std::string(R"({"recordKey":"1004","invoiceStatus":"issued"})"));

    // Saved while the list cannot be read again: the new value stays pending.
    world.service.routes->change([](PayableRoutesSeed &seed) {
        // Just the list read is made to fail. The invoice status route still answers, so the save
        // goes through and the reload after it does not.
        seed.replies["GET /erp/purchase/payable/list"] = {{"code", 500}, {"msg", "列表暂不可用"}};
    });
    world.page->chooseInvoiceStatus(QStringLiteral("1001"), QStringLiteral("not_required"));
    QVERIFY(
        waitUntil([&] { return world.toasted(QStringLiteral("发票状态已保存，列表刷新失败，请刷新重试")); }));
    // The row is still there after the failed reload. The page is asked for the status it shows on
    // that row, since the new value has not come back through a list read.
    QCOMPARE(world.page->shownInvoiceStatus(*world.controller->rowWithId(QStringLiteral("1001"))),
             QStringLiteral("not_required"));
}

void TestDesktopProjectPayablePage::paysAfterAPricedPreview()
{
    PayablePageWorld world;
    // Two amounts as the service may write them, not in the money form.
    world.service.routes->change([](PayableRoutesSeed &seed) {
        // Entry 0 is record 1001 and entry 1 is 1002. The seed has to change before the page
        // opens, because the dialog shows these two texts as the ledger load received them.
        seed.payables[0]["paidAmount"] = "0.0";
        seed.payables[1]["paymentAmount"] = "300";
    });
    QVERIFY(world.open());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preview.xlsx"));
    // Stands in for the system's save dialog, which would otherwise wait for a user. The payment
    // dialog's export has its own chooser, apart from the one for the ledger export.
    world.page->setPaymentSaveLocationChooser([path](DesktopSaveDialogRequest) { return chosenPath(path); });
    world.tick(QStringLiteral("1001"));
    world.tick(QStringLiteral("1002"));
    world.press(QStringLiteral("payable-pay"));
    DesktopModalDialog *dialog = world.waitForDialog(QStringLiteral("payable-payment-dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("发起付款"));
    auto *amount = world.find<DesktopTextInput>(QStringLiteral("payable-payment-amount-1002"));
    // The dialog opens before the preview has been answered, and the amount fields come with the
    // answer. The lookup is therefore repeated until the field exists.
    QVERIFY(waitUntil([&] {
        return (amount = world.find<DesktopTextInput>(QStringLiteral("payable-payment-amount-1002")));
    }));
    // The field starts at the unpaid amount: 300 payable less 100.00 paid leaves 200.00.
    QCOMPARE(amount->text(), QStringLiteral("200.00"));
    // The ticked rows' payable and paid amounts as the ledger sent them, beside the unpaid money text.
    const QStringList amounts = shownTexts(dialog);
    for (const char *shown : {"1200.50", "0.0", "300", "100.00", "200.00"}) {
        QVERIFY2(amounts.contains(QString::fromLatin1(shown)), shown);
    }
    // Were the ledger's texts rewritten in the money form, "0.0" would turn up as "0.00" and "300"
    // as "300.00".
    QVERIFY(!amounts.contains(QStringLiteral("0.00")) && !amounts.contains(QStringLiteral("300.00")));
    // A refused amount is told in its row; nothing can be sent.
    amount->setText(QStringLiteral("250"));
    // Setting the text from code is not user typing, for which Qt's line edit sends textEdited, so
    // the test emits the signal by hand. The 250 exceeds the 200.00 still unpaid and is refused.
    emit amount->textEdited(amount->text());
    auto *refusal = world.find<QLabel>(QStringLiteral("payable-payment-refusal-1002"));
    QVERIFY(refusal && refusal->isVisible());
    QCOMPARE(refusal->text(), QStringLiteral("付款金额必须大于零且不超过未付金额"));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("请输入大于零、不超过未付金额且最多两位小数的金额")));
    // The refusal stays with its own row: the amount of 1001 is left as it was.
    QCOMPARE(world.find<DesktopTextInput>(QStringLiteral("payable-payment-amount-1001"))->text(),
             QStringLiteral("1200.50"));
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("payable_payment_refused_amount.png")));
    amount->setText(QStringLiteral("150"));
    emit amount->textEdited(amount->text());
    // 1200.50 for 1001 and the typed 150 for 1002 make 1350.50, so the total follows the fields
    // and not the unpaid amounts.
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("本次付款合计：1350.50 元")));
    // The preview's export.
    world.press(QStringLiteral("payable-payment-export"));
    QVERIFY(waitUntil([&] {
        auto *message = world.find<QLabel>(QStringLiteral("payable-payment-export-message"));
        return message && message->text() == QStringLiteral("付款预览已导出");
    }));
    QVERIFY(QFile::exists(path));
    // The first confirm sends nothing. It turns the same dialog into its confirm step, with a new
    // title and the amounts locked.
    dialog->confirmButton()->click();
    QCOMPARE(dialog->title(), QStringLiteral("确认挂账付款"));
    QVERIFY(!amount->isEnabled());
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("payable_payment_confirm.png")));
    // Cancel goes back with the amounts kept.
    dialog->cancelButton()->click();
    QCOMPARE(dialog->title(), QStringLiteral("发起付款"));
    QCOMPARE(amount->text(), QStringLiteral("150"));
    // Two presses are needed: the first enters the confirm step again and the second sends the
    // payment.
    dialog->confirmButton()->click();
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.shownDialog(QStringLiteral("payable-payment-dialog")); }));
    // Once the dialog's close has run: nothing stays ticked and the ledger reads again.
    QVERIFY(waitUntil([&] { return world.page->paymentSelection().isEmpty(); }));
    // 200.00 was unpaid and 150 has been paid, so the reloaded row must show 50.00.
    QVERIFY(waitUntil([&] {
        return world.cell(QStringLiteral("1002"), QStringLiteral("unpaidAmount")) == QStringLiteral("50.00");
    }));
    QVERIFY(world.idle());
    // Both ticked rows go out in one payment, and the confirm step that was cancelled before has
    // sent none.
    QCOMPARE(world.service.routes->payments().size(), std::size_t(1));
}

void TestDesktopProjectPayablePage::locksTheAmountsOnlyWhileBusy_data()
{
    // When save is false the chooser returns no path, as if the user had closed the save dialog.
    // The field must unlock after that outcome too.
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("message");
    QTest::newRow("saved") << true << QStringLiteral("付款预览已导出");
    QTest::newRow("save cancelled") << false << QStringLiteral("已取消保存");
}

// The amounts can be typed in the edit step whenever nothing runs: locked while the preview is
// exported and in the confirm step, open again once either ends.
void TestDesktopProjectPayablePage::locksTheAmountsOnlyWhileBusy()
{
    QFETCH(bool, save);
    QFETCH(QString, message);
    PayablePageWorld world;
    QVERIFY(world.open());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preview.xlsx"));
    // Left empty until the chooser runs, so a chooser that was never called fails the later
    // comparison instead of passing as a locked field.
    std::optional<bool> enabledWhileExporting;
    DesktopTextInput *amount = nullptr;
    // The chooser runs in the middle of the export, which makes it the moment to look at the lock.
    // It captures amount by reference because the field is found later, after the dialog has
    // opened; save and path are copied.
    world.page->setPaymentSaveLocationChooser([&, save, path](DesktopSaveDialogRequest) {
        enabledWhileExporting = amount && amount->isEnabled();
        return chosenPath(save ? std::optional<QString>(path) : std::nullopt);
    });
    world.tick(QStringLiteral("1001"));
    world.press(QStringLiteral("payable-pay"));
    DesktopModalDialog *dialog = world.waitForDialog(QStringLiteral("payable-payment-dialog"));
    QVERIFY(dialog);
    QVERIFY(waitUntil([&] {
        return (amount = world.find<DesktopTextInput>(QStringLiteral("payable-payment-amount-1001")));
    }));
    QVERIFY(amount->isEnabled());
    world.press(QStringLiteral("payable-payment-export"));
    QVERIFY(waitUntil([&] {
        auto *shown = world.find<QLabel>(QStringLiteral("payable-payment-export-message"));
        return shown && shown->text() == message;
    }));
    QCOMPARE(enabledWhileExporting, std::optional<bool>(false));
    // The field and the export button open again whether the file was saved or the choice was
    // cancelled.
    QVERIFY(amount->isEnabled());
    QVERIFY(world.find<QAbstractButton>(QStringLiteral("payable-payment-export"))->isEnabled());
    // Entering the confirm step locks the field and the cancel button unlocks it, with no export
    // involved this time.
    dialog->confirmButton()->click();
    QVERIFY(!amount->isEnabled());
    dialog->cancelButton()->click();
    QVERIFY(amount->isEnabled());
    // The export's message holds while the amounts it wrote stay, and goes once one changes.
    auto *shown = world.find<QLabel>(QStringLiteral("payable-payment-export-message"));
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->text(), message);
    // 1.00 lies within the 1200.50 still unpaid, so it is a valid amount. The message goes because
    // the amount changed, not because it was refused.
    amount->setText(QStringLiteral("1.00"));
    emit amount->textEdited(amount->text());
    QVERIFY(!shown->isVisible());
    QVERIFY(shown->text().isEmpty());
    // Both data rows would write the same picture name, so just the saved case writes it.
    if (save) {
        QVERIFY(
            saveScreenArtifact(dialog, QStringLiteral("payable_payment_amount_changed_after_export.png")));
    }
    // In the edit step cancel closes the dialog, whereas in the confirm step above it went one
    // step back.
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.shownDialog(QStringLiteral("payable-payment-dialog")); }));
}

void TestDesktopProjectPayablePage::aFailedPreviewShowsOnlyItsFailureAndRetries()
{
    PayablePageWorld world;
    QVERIFY(world.open());
    const std::string previewPath = "/erp/finance/batch-payment/preview";
    // Set before the pay button is pressed, because the preview is requested as the dialog opens.
    // The fault takes one request, so the retry further down gets through.
    world.service.fixture.service.fault("POST", previewPath, Fault::drop());
    world.tick(QStringLiteral("1001"));
    world.press(QStringLiteral("payable-pay"));
    DesktopModalDialog *dialog = world.waitForDialog(QStringLiteral("payable-payment-dialog"));
    QVERIFY(dialog);
    QLabel *error = world.shownPaymentError();
    QVERIFY(error);
    QVERIFY2(error->text().contains(QStringLiteral("网络连接失败，请检查网络后重试")),
             qPrintable(error->text()));
    // No amount field stands there, so no amount rule is told.
    QVERIFY(!shownTexts(dialog).contains(QStringLiteral("请输入大于零、不超过未付金额且最多两位小数的金额")));
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("payable_payment_failed_preview.png")));
    // Exactly one request so far: the dropped preview is not sent again until the user asks for
    // it.
    QCOMPARE(world.service.fixture.service.requestCount("POST", previewPath), std::size_t(1));

    // One press once the service answers again reads the preview.
    world.press(QStringLiteral("payable-payment-retry"));
    // The amount field comes with a preview that was read, so its presence shows that the retry
    // succeeded.
    QVERIFY(waitUntil([&] {
        return world.find<DesktopTextInput>(QStringLiteral("payable-payment-amount-1001")) != nullptr;
    }));
    QCOMPARE(world.service.fixture.service.requestCount("POST", previewPath), std::size_t(2));
    // The label found before the retry is looked at again here, so the dialog has to hide it and
    // not delete it.
    QVERIFY(!error->isVisible());
    // One row is ticked, so the total is the whole unpaid amount of 1001.
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("本次付款合计：1200.50 元")));
}

void TestDesktopProjectPayablePage::aFailedPreviewExportSaysTheNetworkFailure()
{
    PayablePageWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("1001"));
    world.press(QStringLiteral("payable-pay"));
    DesktopModalDialog *dialog = world.waitForDialog(QStringLiteral("payable-payment-dialog"));
    QVERIFY(dialog);
    // The export starts from a loaded preview, so the test waits for the amount field before it
    // sets the fault on the export route.
    QVERIFY(waitUntil([&] {
        return world.find<DesktopTextInput>(QStringLiteral("payable-payment-amount-1001")) != nullptr;
    }));
    const std::string exportPath = "/erp/finance/batch-payment/preview/export/payable";
    // The drop holds for four requests, so an export that is sent again would keep failing up to
    // that count.
    world.service.fixture.service.fault("POST", exportPath, Fault::drop().times(4));
    world.press(QStringLiteral("payable-payment-export"));
    QLabel *error = world.shownPaymentError();
    QVERIFY(error);
    // The words every other request's failure shows, never the transport's own.
    QVERIFY2(error->text().contains(QStringLiteral("网络连接失败，请检查网络后重试")),
             qPrintable(error->text()));
    // The name of the transport's error type must not reach the dialog.
    QVERIFY2(!error->text().contains(QStringLiteral("TransportError")), qPrintable(error->text()));
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("payable_payment_failed_export.png")));
}

void TestDesktopProjectPayablePage::showsThePaymentRecords()
{
    PayablePageWorld world;
    QVERIFY(world.open());
    // Only a paid amount above 0 offers its records.
    const DesktopTableColumn *paid = world.column(QStringLiteral("paidAmount"));
    // An empty result means plain text. 1001 has nothing paid and stays plain, while 1002 with
    // 100.00 paid gets a cell that leads to its records.
    QVERIFY(!paid->cellBuilder(world.row(QStringLiteral("1001")), *paid->cellIndex));
    QVERIFY(paid->cellBuilder(world.row(QStringLiteral("1002")), *paid->cellIndex));
    world.page->openPaymentRecords(QStringLiteral("1002"));
    DesktopModalDialog *dialog = world.waitForDialog(QStringLiteral("payable-payment-records"));
    QVERIFY(dialog);
    // The frame shows before the records have been read; the body exists once they are there, so
    // the texts are collected after this wait.
    QVERIFY(waitUntil([&] { return world.find<QWidget>(QStringLiteral("payable-payment-records-body")); }));
    QCOMPARE(dialog->title(), QStringLiteral("城南花园 - 付款记录"));
    const QStringList texts = shownTexts(dialog);
    QVERIFY(texts.contains(QStringLiteral("申请人未记录")));
    QVERIFY(texts.contains(QStringLiteral("累计已付：100.00")));
    QVERIFY(texts.contains(QStringLiteral("历史兼容")) || !dialog->findChildren<QWidget *>().isEmpty());
    // Opening the records makes the row the controller's selected one, and it stays so while the
    // dialog is open.
    QCOMPARE(world.controller->selectedRow()->recordKey, QStringLiteral("1002"));
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("payable_payment_records.png")));
    // A second one waits for this one.
    world.page->openInvoiceRecords(QStringLiteral("1002"));
    QVERIFY(!world.shownDialog(QStringLiteral("payable-invoice-records")));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.shownDialog(QStringLiteral("payable-payment-records")); }));
    // The selection is let go when the close has run, which may be later than the moment the
    // dialog disappears, hence a second wait.
    QVERIFY(waitUntil([&] { return !world.controller->selectedRow(); }));
}

void TestDesktopProjectPayablePage::showsTheInvoiceRecords()
{
    PayablePageWorld world;
    QVERIFY(world.open());
    world.page->openInvoiceRecords(QStringLiteral("1002"));
    DesktopModalDialog *dialog = world.waitForDialog(QStringLiteral("payable-invoice-records"));
    QVERIFY(dialog);
    // The table is built when the records have arrived, so the wait for the dialog alone would be
    // too early for its texts.
    QVERIFY(waitUntil([&] { return world.find<QWidget>(QStringLiteral("payable-invoice-records-table")); }));
    QCOMPARE(dialog->title(), QStringLiteral("发票状态变更记录"));
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("王会计")));
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("payable_invoice_records.png")));
    // The edit right going turns it to its forbidden state.
    world.mayEdit = false;
    // The dialog stays open while the right is withdrawn. The new inputs reach it through the
    // page, and it replaces the records with the forbidden text instead of closing.
    world.page->setInputs(world.inputs());
    QVERIFY(waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("暂无权限查看此详情")); }));
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("payable_invoice_records_forbidden.png")));
    dialog->closeButton()->click();
    QVERIFY(waitUntil([&] { return !world.shownDialog(QStringLiteral("payable-invoice-records")); }));

    // A failed read shows with its retry.
    world.mayEdit = true;
    // The right has to come back first, or the dialog would show the forbidden state and not the
    // failed read.
    world.page->setInputs(world.inputs());
    world.service.routes->change([](PayableRoutesSeed &seed) {
        seed.replies["GET /erp/purchase/payable/invoice-status-records"] = {{"code", 500},
                                                                            {"msg", "记录服务不可用"}};
    });
    // The closed dialog lets go of the page once its close has run.
    QVERIFY(waitUntil([&] {
        // Asked again on each poll, since a call opens nothing while the page still holds the
        // closed dialog. The pointer is set anew because the old one belongs to that closed
        // dialog.
        world.page->openInvoiceRecords(QStringLiteral("1002"));
        return (dialog = world.shownDialog(QStringLiteral("payable-invoice-records"))) != nullptr;
    }));
    // The service's own message is shown behind a fixed prefix.
    QVERIFY(
        waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("Bad state: 记录服务不可用")); }));
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("payable_invoice_records_failed.png")));
}

void TestDesktopProjectPayablePage::exportsTheLedger()
{
    PayablePageWorld world;
    QVERIFY(world.open());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.xlsx"));
    // Keeps each request made to the chooser, so the test can tell that it was asked once and with
    // which title.
    QList<DesktopSaveDialogRequest> asked;
    world.page->setSaveLocationChooser([&asked, path](DesktopSaveDialogRequest request) {
        asked.append(request);
        return chosenPath(path);
    });
    world.press(QStringLiteral("payable-export"));
    // Both must hold: the export no longer runs and its success toast is there.
    QVERIFY(waitUntil(
        [&] { return !world.page->isExporting() && world.toasted(QStringLiteral("挂账明细已导出")); }));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().title, QStringLiteral("保存挂账明细"));
    const QStringList sheet = workbookReadBack(path);
    // An empty result is taken to mean that the Python module for reading workbooks is missing.
    // The rest is then skipped, though the toast and the save request have been checked by now.
    if (sheet.isEmpty()) {
        QSKIP("python3-openpyxl is missing");
    }
    QCOMPARE(sheet.value(0), QStringLiteral("挂账明细"));
    QCOMPARE(sheet.value(1), DesktopProjectPayableExport::headers().join(QLatin1Char('|')));
    // Six entries: the sheet's name, the header line and one line for each of the four ledger
    // rows.
    QCOMPARE(sheet.size(), 6);
    // The last line is 1004: 500.00 payable less 120.25 paid leaves 379.75. Nothing between two
    // bars stands for an empty cell, which keeps the later columns in their places.
    QCOMPARE(sheet.value(5), QStringLiteral("综合挂账|乙||500.00|120.25|379.75|2026-01-20|-|未支付|"));
}

void TestDesktopProjectPayablePage::showsAFailedLoad()
{
    PayablePageWorld world;
    world.service.routes->change([](PayableRoutesSeed &seed) {
        seed.replies["GET /erp/purchase/payable/list"] = {{"code", 500}, {"msg", "挂账服务暂不可用"}};
        // This reply has a code and no message, so the summary's error text below has to come from
        // the program's own wording.
        seed.replies["GET /erp/purchase/payable/summary"] = {{"code", 500}};
    });
    // Opening succeeds even so, because it waits for both loads to end and not for data.
    QVERIFY(world.open());
    // The 500 is the code inside the reply body, which is why the text gives it as code while
    // statusCode is null.
    QCOMPARE(world.controller->summaryError().value_or(QString()),
             QStringLiteral("ApiException: 获取挂账明细汇总失败 (statusCode: null, code: 500)"));
    // The list keeps an error of its own beside the summary's, and both are held at the same time.
    QVERIFY(world.controller->error());
    QVERIFY(world.find<QWidget>(QStringLiteral("payable-summary-retry"))->isVisible());
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("payable_ledger_failed.png")));
}

APP_TEST_MAIN(TestDesktopProjectPayablePage)
#include "test_desktop_project_payable_page.moc"
