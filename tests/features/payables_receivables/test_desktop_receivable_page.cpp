/*
 * Drives the receivable board page through its widgets, over a seeded local service, and checks
 * both what the page shows and what it sends. Each test builds its own world, which holds the
 * service, a controller on the service's repository and a page that gets pointers to the
 * controller and the context. A test opens the page, clicks or types, waits for the controller to
 * settle, then compares table rows, card values and dialog texts with the queries and bodies
 * recorded by the routes. Loading is asynchronous, so nearly every step waits for a condition
 * before it reads a result.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/payables_receivables/desktop_receivable_controller.h"
#include "features/payables_receivables/pages/desktop_receivable_page.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/table/desktop_data_table.h"

#include "receivable_world.h"
#include "support/list_page_world.h"
#include "support/query_values.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDate>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <memory>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The fixture's applications with this year's submission times ("104" stays in
// the year before), so the board's opening year holds three of them.
InvoiceApplyRoutesSeed thisYearsApplications()
{
    // Works on a copy of the fixture's seed and swaps only the first four characters of each time,
    // so month, day and hour stay as seeded. With the current year as Y, "2025-03-01" becomes
    // "(Y-1)-03-01" and a time of another year moves to Y. That keeps the expected rows the same
    // whatever year the tests run in.
    InvoiceApplyRoutesSeed seed = InvoiceApplyListFixture::seed();
    const std::string year = std::to_string(QDate::currentDate().year());
    const std::string before = std::to_string(QDate::currentDate().year() - 1);
    for (InvoiceApplyDomainSeed *domain : {&seed.factory, &seed.av}) {
        for (OrderedJson &application : domain->applications) {
            // A missing createTime is read as an empty string, and substr(4) throws
            // std::out_of_range on fewer than four characters, so every seeded application needs a
            // time that starts with a four-digit year.
            const std::string time = application.value("createTime", std::string());
            const bool older = time.rfind("2025", 0) == 0;
            application["createTime"] = (older ? before : year) + time.substr(4);
        }
    }
    return seed;
}

// The page itself is held by the base, which is destroyed after the members declared here. The
// service is declared before the controller, so it is built first and destroyed last, as the
// controller works on its repository.
struct ReceivablePageWorld : ListPageWorldSupport<DesktopReceivablePage>
{
    ReceivableWorld service;
    std::unique_ptr<DesktopReceivableController> controller;
    DesktopWorkspaceContextController context;
    bool canViewDetail = true;
    bool canMarkReceipt = true;

    // The export repository exists only in an av world; otherwise the controller is given nullptr
    // in its place. The controller is made in the body because it needs the finished service.
    explicit ReceivablePageWorld(bool av = false)
        : service(av, receivableTestSeed(), thisYearsApplications())
    {
        controller = std::make_unique<DesktopReceivableController>(
            service.av ? service.av->receivableExport() : nullptr, service.repository());
    }

    // The page holds raw pointers to the controller and the context. Left to the base's
    // destructor, it would outlive both, so it is deleted here while they still exist.
    ~ReceivablePageWorld() { page.reset(); }

    // The two rights are read at the moment of the call, so a test that wants other rights must
    // set them before open().
    DesktopReceivablePageInputs inputs()
    {
        DesktopReceivablePageInputs result;
        result.controller = controller.get();
        result.context = &context;
        result.mayExport = true;
        result.canViewDetail = canViewDetail;
        result.canMarkReceipt = canMarkReceipt;
        return result;
    }

    // Waits until the list, the summary and the issuers have all stopped loading. The condition
    // also holds before a load has begun, so it belongs after the action that starts one.
    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isSummaryLoading() &&
                   !controller->isLoadingIssuers();
        });
    }

    // Waits for the issuers to be there, not merely for their loading to have ended: the loading
    // flags alone could also be false before the first request. The seed must therefore hold at
    // least one issuer.
    bool open()
    {
        return showPage(inputs(), [this] {
            return !controller->isLoading() && !controller->isSummaryLoading() &&
                   !controller->issuers().isEmpty();
        });
    }

    void press(const QString &name)
    {
        auto *button = find<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY2(button->isEnabled(), qPrintable(name));
        button->click();
    }

    // Keeps the order of the table's rows, so comparing the result with a list checks the sorting
    // as well as the filtering.
    QStringList rowIds() const
    {
        QStringList ids;
        for (const DesktopTableRowData &row : page->table()->rows()) {
            ids.append(row.id);
        }
        return ids;
    }

    // The wait's own result is not needed: on a timeout the pointer is still null, and the calling
    // test has to verify it.
    DesktopModalDialog *waitForDialog(const QString &name)
    {
        DesktopModalDialog *dialog = nullptr;
        waitUntil([&] { return (dialog = shownDialog(name)) != nullptr; });
        return dialog;
    }

    // Setting a line edit's text from code does not count as an edit in Qt, so textEdited is
    // emitted by hand for each bound, as typing would do. A null QString leaves that bound blank.
    void typeBounds(const QString &minimum, const QString &maximum)
    {
        DesktopNumberRangeFilter *range = page->numberRangeFilter();
        range->minimum()->setText(minimum);
        emit range->minimum()->textEdited(minimum);
        range->maximum()->setText(maximum);
        emit range->maximum()->textEdited(maximum);
    }

    // Opens the receipt dialog of the row's detail.
    DesktopModalDialog *openReceipt(const QString &id)
    {
        page->openDetail(id);
        // Comparing the id matters as well as having a detail, since the controller might still
        // hold the one of another row.
        if (!waitUntil([&] { return controller->detail() && controller->detail()->invoiceApplyId == id; })) {
            return nullptr;
        }
        QAbstractButton *mark = nullptr;
        // The button is looked up anew on each try, because it may appear only after the detail
        // has arrived. It must be enabled too: click() on a disabled button does nothing, and the
        // dialog would never open.
        if (!waitUntil([&] {
                return (mark = find<QAbstractButton>(QStringLiteral("receivable-mark-receipt"))) &&
                       mark->isEnabled();
            })) {
            return nullptr;
        }
        mark->click();
        return waitForDialog(QStringLiteral("receivable-receipt-dialog"));
    }

    void chooseMode(DesktopModalDialog *dialog, const QString &mode)
    {
        // The mode is recognised by the end of the radio's object name, such as "partial" or
        // "full". The search runs over all buttons of the dialog, so the ancestor check keeps it
        // to those inside the mode group. A failed QVERIFY leaves only this helper, not the
        // calling test; there, the wait for the mode's effect fails next.
        auto *modes = dialog->findChild<DesktopOptionRadios *>(QStringLiteral("receivable-receipt-mode"));
        QVERIFY(modes);
        for (QAbstractButton *radio : dialog->findChildren<QAbstractButton *>()) {
            if (radio->parent() && modes->isAncestorOf(radio) && radio->objectName().endsWith(mode)) {
                radio->click();
            }
        }
    }
};

} // namespace

// The receivable board page: the totals and the issuer overview with their
// taps, the amount range checked before any search, the detail with its
// mark-receipt button, the receipt dialog with its refusals and the retry of
// the pending request, and the shots of what users see.
class TestDesktopReceivablePage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of their declaration, but each makes its own world, so
    // none relies on what another left behind.
    void opensWithTotalsAndIssuers();
    void refusesAnAmountRangeUnsent();
    void filtersByATappedTotal();
    void togglesAnIssuerCard();
    void showsTheDetail();
    void refusesAReceiptAmountInTheDialog();
    void retriesTheFailedReceipt();
    void showsAFullReceiptWaiting();
};

// The three totals have to agree with each other as well as with the seed: 5500.50 invoiced less
// 2200.00 received leaves 3300.50 unreceived.
void TestDesktopReceivablePage::opensWithTotalsAndIssuers()
{
    ReceivablePageWorld world;
    QVERIFY(world.open());
    // Application "104" is missing because its time lies in the previous year, outside the period
    // the board opens with.
    QCOMPARE(world.rowIds(),
             (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}));
    QCOMPARE(world.cell(QStringLiteral("101"), QStringLiteral("invoiceAmount")), QStringLiteral("3500.50"));
    QCOMPARE(world.cell(QStringLiteral("101"), QStringLiteral("receivedAmount")), QStringLiteral("1000.00"));
    QCOMPARE(world.find<DesktopMetricCard>(QStringLiteral("receivable-summary-invoice"))->valueText(),
             QStringLiteral("5500.50"));
    QCOMPARE(world.find<DesktopMetricCard>(QStringLiteral("receivable-summary-received"))->valueText(),
             QStringLiteral("2200.00"));
    QCOMPARE(world.find<DesktopMetricCard>(QStringLiteral("receivable-summary-unreceived"))->valueText(),
             QStringLiteral("3300.50"));
    // The controller can be done before the issuer cards are drawn, so the texts are collected
    // only after the first issuer's name is visible.
    QVERIFY(waitUntil([&] {
        return shownTexts(world.page.get())
            .contains(QString::fromStdString(InvoiceApplyListFixture::firstIssuerName));
    }));
    const QStringList texts = shownTexts(world.page.get());
    QVERIFY(texts.contains(QStringLiteral("按开票主体统计")));
    QVERIFY(texts.contains(QString::fromStdString(InvoiceApplyListFixture::firstIssuerName)));
    // The disabled issuer has no receivable this year: its entry shows zeros.
    QVERIFY(texts.contains(QString::fromStdString(InvoiceApplyListFixture::disabledIssuerName)));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("receivable_board.png")));
}

void TestDesktopReceivablePage::refusesAnAmountRangeUnsent()
{
    ReceivablePageWorld world;
    QVERIFY(world.open());
    // Counted after opening, so that the two refused searches below can be shown to have added no
    // list request.
    const std::size_t reads = world.service.routes->queries("list").size();
    world.typeBounds(QStringLiteral("-1"), QString());
    world.page->search();
    QCOMPARE(world.page->rangeRefusal(), QStringLiteral("请输入非负金额"));
    // Editing the bounds clears the earlier refusal at once, before another search. The new pair
    // is refused for its order: each bound is valid alone, but 500 is greater than 100.
    world.typeBounds(QStringLiteral("500"), QStringLiteral("100"));
    QCOMPARE(world.page->rangeRefusal(), QString());
    world.page->search();
    QCOMPARE(world.page->rangeRefusal(), QStringLiteral("最小金额不能大于最大金额"));
    QCOMPARE(world.service.routes->queries("list").size(), reads);
    // The typed bounds stay.
    QCOMPARE(world.page->numberRangeFilter()->minimum()->text(), QStringLiteral("500"));
    QCOMPARE(world.page->numberRangeFilter()->maximum()->text(), QStringLiteral("100"));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("receivable_refused_range.png")));
    // A valid range goes through after the refusals. Row "101", with 3500.50, lies above 1500 and
    // drops out.
    world.typeBounds(QStringLiteral("100"), QStringLiteral("1500"));
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.rowIds(), (QStringList{QStringLiteral("102"), QStringLiteral("103")}));
    // The last recorded query is the search just made. Its bounds are the typed texts, "100" and
    // not "100.00".
    const ServiceFields sent = world.service.routes->queries("list").back();
    QCOMPARE(valueOf(sent, QStringLiteral("beginInvoiceAmount")), QStringLiteral("100"));
    QCOMPARE(valueOf(sent, QStringLiteral("endInvoiceAmount")), QStringLiteral("1500"));
}

// A total's card works as a switch: the first tap sets the amount scope and the second takes it
// away again.
void TestDesktopReceivablePage::filtersByATappedTotal()
{
    ReceivablePageWorld world;
    QVERIFY(world.open());
    auto *received = world.find<DesktopMetricCard>(QStringLiteral("receivable-summary-received"));
    QVERIFY(received);
    received->click();
    QVERIFY(world.idle());
    QCOMPARE(valueOf(world.service.routes->queries("list").back(), QStringLiteral("amountScope")),
             QStringLiteral("received"));
    QCOMPARE(world.rowIds(), (QStringList{QStringLiteral("101"), QStringLiteral("103")}));
    // The issuer totals keep every issuer while a scope is chosen.
    QVERIFY(shownTexts(world.page.get())
                .contains(QString::fromStdString(InvoiceApplyListFixture::secondIssuerName)));
    // The card is looked up again instead of reusing the pointer, so the test does not depend on
    // the same widget surviving the reload.
    received = world.find<DesktopMetricCard>(QStringLiteral("receivable-summary-received"));
    received->click();
    QVERIFY(world.idle());
    // "<absent>" stands for a field the query does not carry. Clearing the scope thus leaves the
    // field out and does not send it empty.
    QCOMPARE(valueOf(world.service.routes->queries("list").back(), QStringLiteral("amountScope")),
             QStringLiteral("<absent>"));
    QCOMPARE(world.rowIds().size(), qsizetype(3));
}

// One tap on an issuer's amount sets two filters together, the issuer and the amount scope; a
// second tap on the same card must clear both.
void TestDesktopReceivablePage::togglesAnIssuerCard()
{
    ReceivablePageWorld world;
    QVERIFY(world.open());
    // The card's object name carries the issuer's id and the scope, and the query below must hold
    // the same two values, "12" and "unreceived".
    const QString name = QStringLiteral("receivable-issuer-12-unreceived");
    QVERIFY(world.find<DesktopMetricCard>(name));
    world.find<DesktopMetricCard>(name)->click();
    QVERIFY(world.idle());
    const ServiceFields chosen = world.service.routes->queries("list").back();
    QCOMPARE(valueOf(chosen, QStringLiteral("invoiceIssuerId")), QStringLiteral("12"));
    QCOMPARE(valueOf(chosen, QStringLiteral("amountScope")), QStringLiteral("unreceived"));
    QCOMPARE(world.rowIds(), QStringList{QStringLiteral("102")});
    // Every issuer stays listed, the tapped card marked.
    // The cards take the board's state once the event loop runs: marked, and tappable again.
    QVERIFY(waitUntil([&] {
        // Searched for inside the wait, since the reload may replace the card. It has to be
        // enabled as well as selected, or the second click below would have no effect.
        auto *card = world.find<DesktopMetricCard>(name);
        return card && card->isSelected() && card->isEnabled();
    }));
    QVERIFY(world.find<DesktopMetricCard>(QStringLiteral("receivable-issuer-11-unreceived")));
    world.find<DesktopMetricCard>(name)->click();
    QVERIFY(world.idle());
    const ServiceFields cleared = world.service.routes->queries("list").back();
    QCOMPARE(valueOf(cleared, QStringLiteral("invoiceIssuerId")), QStringLiteral("<absent>"));
    QCOMPARE(valueOf(cleared, QStringLiteral("amountScope")), QStringLiteral("<absent>"));
    QCOMPARE(world.rowIds().size(), qsizetype(3));
}

void TestDesktopReceivablePage::showsTheDetail()
{
    ReceivablePageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("101"));
    // Three waits follow the order in which things appear: the detail in the controller, the
    // dialog on the page, then the dialog's content. Reading the texts earlier could find a dialog
    // still without its sections.
    QVERIFY(waitUntil([&] { return world.controller->detail().has_value(); }));
    QVERIFY(waitUntil([&] { return world.page->detailDialog() != nullptr; }));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QVERIFY(waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("批次基础信息")); }));
    const QStringList texts = shownTexts(dialog);
    for (const QString &text :
         {QStringLiteral("应收明细详情"), QStringLiteral("开票类目"), QStringLiteral("回款记录"),
          QStringLiteral("项目信息"), QStringLiteral("项目应收总金额"), QStringLiteral("8000.00"),
          QStringLiteral("400.00")}) {
        QVERIFY2(texts.contains(text), qPrintable(text));
    }
    auto *mark = world.find<QAbstractButton>(QStringLiteral("receivable-mark-receipt"));
    QVERIFY(mark);
    QCOMPARE(mark->text(), QStringLiteral("标记回款"));
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("receivable_detail.png")));
}

void TestDesktopReceivablePage::refusesAReceiptAmountInTheDialog()
{
    ReceivablePageWorld world;
    QVERIFY(world.open());
    DesktopModalDialog *dialog = world.openReceipt(QStringLiteral("101"));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("选择回款方式"));
    world.chooseMode(dialog, QStringLiteral("partial"));
    auto *amount = dialog->findChild<DesktopTextInput *>(QStringLiteral("receipt-amount"));
    QVERIFY(waitUntil([&] { return amount && amount->isVisible(); }));
    // Three decimals are one too many. The text is set without any complaint being expected yet;
    // the refusal comes with the confirm click, and no receipt body may reach the service.
    amount->setText(QStringLiteral("12.345"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确认回款"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil(
        [&] { return shownTexts(dialog).contains(QStringLiteral("请输入最多两位小数的回款金额")); }));
    QVERIFY(world.service.routes->bodies("partial-receipt").empty());
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("receivable_receipt_refused_amount.png")));
    // The amount corrected, its refusal goes.
    QTest::keyClick(amount->lineEdit(), Qt::Key_Backspace);
    // The backspace removes the last digit, so "12.345" becomes "12.34", which has the two
    // decimals allowed. The message must go by this edit alone, without another confirm.
    QVERIFY(waitUntil(
        [&] { return !shownTexts(dialog).contains(QStringLiteral("请输入最多两位小数的回款金额")); }));
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.shownDialog(QStringLiteral("receivable-receipt-dialog")); }));
}

void TestDesktopReceivablePage::retriesTheFailedReceipt()
{
    ReceivablePageWorld world;
    QVERIFY(world.open());
    // The failure is set for one method and path and is used up by the first request, so the retry
    // of the same request succeeds. It has to be in place before the dialog sends anything.
    world.service.routes->change([](ReceivableRoutesSeed &seed) {
        seed.failOnce["POST /erp/finance/query/receivable/101/partial-receipt"] = "回款服务繁忙，请稍后重试";
    });
    DesktopModalDialog *dialog = world.openReceipt(QStringLiteral("101"));
    QVERIFY(dialog);
    world.chooseMode(dialog, QStringLiteral("partial"));
    auto *amount = dialog->findChild<DesktopTextInput *>(QStringLiteral("receipt-amount"));
    QVERIFY(waitUntil([&] { return amount && amount->isVisible(); }));
    amount->setText(QStringLiteral("20"));
    dialog->confirmButton()->click();
    // The label turns as the request is kept, its failure shows once the reply came.
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->text() == QStringLiteral("重试原请求"); }));
    // The texts are joined so that the message is also found as part of a longer text; contains()
    // on the list would match only a whole entry.
    QVERIFY(waitUntil([&] {
        return shownTexts(dialog)
            .join(QLatin1Char('\n'))
            .contains(QStringLiteral("回款服务繁忙，请稍后重试"));
    }));
    // While a request waits for its retry the amount is locked, so the retry cannot send anything
    // other than what was first confirmed.
    QVERIFY(!amount->isEnabled());
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("receivable_receipt_retry.png")));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.shownDialog(QStringLiteral("receivable-receipt-dialog")); }));
    QVERIFY(world.idle());
    // The failed attempt is recorded too, which makes two bodies, and they must be equal. The row
    // still counts the receipt once: 1000.00 plus 20 gives 1020.00, not 1040.00.
    const std::vector<OrderedJson> sent = world.service.routes->bodies("partial-receipt");
    QCOMPARE(sent.size(), std::size_t(2));
    QCOMPARE(sent[0], sent[1]);
    QCOMPARE(world.cell(QStringLiteral("101"), QStringLiteral("receivedAmount")), QStringLiteral("1020.00"));
    // The open detail is read again after the payment as well, so it must come to show three
    // receipt records without being reopened.
    QVERIFY(waitUntil([&] {
        return world.controller->detail() && world.controller->detail()->receiptRecords.size() == 3;
    }));
}

// A full receipt is not booked directly but sent for approval. The test types no amount, and the
// state to wait for afterwards is the pending mark, not a higher received amount.
void TestDesktopReceivablePage::showsAFullReceiptWaiting()
{
    ReceivablePageWorld world;
    QVERIFY(world.open());
    DesktopModalDialog *dialog = world.openReceipt(QStringLiteral("102"));
    QVERIFY(dialog);
    world.chooseMode(dialog, QStringLiteral("full"));
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->text() == QStringLiteral("提交审批"); }));
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("全部回款将提交审批，最终状态以审批结果为准。")));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.shownDialog(QStringLiteral("receivable-receipt-dialog")); }));
    QVERIFY(world.idle());
    // The pending mark arrives with the detail read after the submit, so the controller is waited
    // for first and the button that shows it second.
    QVERIFY(waitUntil(
        [&] { return world.controller->detail() && world.controller->detail()->receiptMarkPending; }));
    auto *mark = world.find<QAbstractButton>(QStringLiteral("receivable-mark-receipt"));
    QVERIFY(waitUntil([&] {
        return (mark = world.find<QAbstractButton>(QStringLiteral("receivable-mark-receipt"))) &&
               mark->text() == QStringLiteral("审批中");
    }));
    // A disabled button keeps a second receipt from being started while the first awaits approval.
    QVERIFY(!mark->isEnabled());
}

// The test class is declared in this source file, so its moc output has to be included here, after
// the class, for the slots to be found.
APP_TEST_MAIN(TestDesktopReceivablePage)
#include "test_desktop_receivable_page.moc"
