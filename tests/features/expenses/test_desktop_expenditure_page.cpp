/*
 * Drives the expenditure board page against a local service that answers from seeded rows and
 * records the requests it receives. A test builds its own world of service, controller, context
 * and policy, opens the page in it and acts through the page's methods or widgets. The checks then
 * compare two sides: what the page shows, and which queries or bodies reached the routes. Loading
 * runs asynchronously, so a test waits for the controller, and often for the widgets after it,
 * before it reads a result. Rights and policy have to be set before the page is built, because
 * they go in with its inputs.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/expenses/desktop_expenditure_controller.h"
#include "features/expenses/pages/desktop_expenditure_page.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/table/desktop_data_table.h"

#include "expenditure_world.h"
#include "support/list_page_world.h"
#include "support/query_values.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDate>
#include <QtTest/QtTest>

#include <memory>

namespace {

// These three codes together open the whole board: the full-policy test counts twelve cards with
// them and finds both the cost type and the invoice column.
QSet<QString> fullCodes()
{
    return {QStringLiteral("project_cost_entry"), QStringLiteral("production_report"),
            QStringLiteral("performance_bonus")};
}

// The board's rows dated this year, so the opening year shows them all.
ExpenditureRoutesSeed thisYearsExpenditures()
{
    ExpenditureRoutesSeed seed = expenditureTestSeed();
    const std::string year = std::to_string(QDate::currentDate().year());
    for (nlohmann::ordered_json &row : seed.rows) {
        const std::string date = row.value("businessDate", std::string());
        // Only the first four characters, the year, are replaced: "2020-03-05" becomes the current
        // year followed by "-03-05". A seeded row needs a date of at least four characters, since
        // substr(4) throws on a shorter or missing one.
        row["businessDate"] = year + date.substr(4);
    }
    return seed;
}

// Owns what the page borrows. The service is declared before the controller because the controller
// is built from its repositories, and members are destroyed in the reverse order, so the
// controller goes before the service.
struct ExpenditurePageWorld : ListPageWorldSupport<DesktopExpenditurePage>
{
    ExpenditureWorld service;
    std::unique_ptr<DesktopExpenditureController> controller;
    DesktopWorkspaceContextController context;
    // A test that wants another policy or fewer rights changes these fields between building the
    // world and opening the page.
    DesktopExpenditurePolicy policy{fullCodes()};
    bool mayRead = true;
    bool mayEdit = true;

    explicit ExpenditurePageWorld(bool av = false)
        : service(av, thisYearsExpenditures())
    {
        controller =
            std::make_unique<DesktopExpenditureController>(service.exportRepository(), service.repository());
    }

    // The page lives in the base class, whose members outlive the ones declared here. It holds raw
    // pointers to the controller and the context, so it has to be destroyed first.
    ~ExpenditurePageWorld() { page.reset(); }

    // Gathers the page's inputs from the fields as they stand at the time of the call. The
    // controller and the context are passed as borrowed pointers and stay owned by the world.
    DesktopExpenditurePageInputs inputs()
    {
        DesktopExpenditurePageInputs result;
        result.controller = controller.get();
        result.context = &context;
        result.mayExport = true;
        result.mayRead = mayRead;
        result.mayEdit = mayEdit;
        result.policy = policy;
        result.invoices = service.invoices();
        return result;
    }

    // Waits until none of the controller's five kinds of work is running and returns whether that
    // came about. The result goes back to the caller because a QVERIFY in here would leave only
    // this helper, not the test.
    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isSummaryLoading() &&
                   !controller->isInvoiceBusy() && !controller->isLoadingMethods() &&
                   !controller->isLoadingCostTypes();
        });
    }

    // Shows the page and waits for the rows, the summary and the payment methods. The total must
    // rise above zero, so this cannot open an empty board. Cost types and invoice work are not
    // waited for; a test that depends on those calls idle() afterwards.
    bool open()
    {
        return showPage(inputs(), [this] {
            return !controller->isLoading() && !controller->isSummaryLoading() && controller->total() > 0 &&
                   !controller->isLoadingMethods();
        });
    }

    QStringList rowIds() const
    {
        QStringList ids;
        for (const DesktopTableRowData &row : page->table()->rows()) {
            ids.append(row.id);
        }
        return ids;
    }

    // The keys come from the object names: the prefix is 17 characters long, so
    // "expenditure-card-unpaid" gives "unpaid". The reduced-policy test compares the whole list,
    // so the order in which the cards are found counts too.
    QStringList cardKeys() const
    {
        QStringList keys;
        for (DesktopMetricCard *card : page->findChildren<DesktopMetricCard *>()) {
            if (card->objectName().startsWith(QStringLiteral("expenditure-card-"))) {
                keys.append(card->objectName().mid(17));
            }
        }
        return keys;
    }
};

} // namespace

// The expenditure board page over the local service: the policy's cards, filters and columns under a
// full and a reduced capability set, a card's filter, the read right withheld, an invoice status saved
// in its cell with the board held meanwhile, its history, the detail and the shots users see.
class TestDesktopExpenditurePage final : public QObject
{
    Q_OBJECT

private slots:
    void opensUnderAFullPolicy();
    void opensUnderAReducedPolicy();
    void showsNothingWithoutTheReadRight();
    void filtersByACard();
    void savesAnInvoiceStatusInItsCell();
    void showsTheInvoiceHistory();
    void aFailedHistoryOffersItsRetry();
    void showsTheDetail();
    void showsAnOptionErrorWithItsRetry();
    void refusesAnAmountRangeInAToast_data();
    void refusesAnAmountRangeInAToast();
};

void TestDesktopExpenditurePage::opensUnderAFullPolicy()
{
    ExpenditurePageWorld world;
    QVERIFY(world.open());
    QCOMPARE(world.rowIds().size(), 8);
    QCOMPARE(world.cardKeys().size(), 12);
    // The amount is compared as shown text, so a lost trailing zero, 10000.6, would fail as well
    // as a wrong sum.
    QCOMPARE(world.find<DesktopMetricCard>(QStringLiteral("expenditure-card-all"))->valueText(),
             QStringLiteral("10000.60"));
    QVERIFY(world.find<DesktopMetricCard>(QStringLiteral("expenditure-card-all"))->isSelected());
    QCOMPARE(world.cell(QStringLiteral("r1"), QStringLiteral("expenseAmount")), QStringLiteral("1200.50"));
    QCOMPARE(world.cell(QStringLiteral("r6"), QStringLiteral("costType")), QStringLiteral("人工费"));
    QCOMPARE(world.cell(QStringLiteral("r4"), QStringLiteral("paymentMethod")), QStringLiteral("银行转账"));
    QVERIFY(world.columnTitles().contains(QStringLiteral("成本类型")));
    QVERIFY(world.columnTitles().contains(QStringLiteral("发票情况")));
    // The policy loaded the cost types with the board; the sort went as the board's default.
    QCOMPARE(world.service.routes->queries("cost-types").size(), std::size_t(1));
    // back() is the latest list query. There is at least one by now, since open() succeeds only
    // after rows have been counted.
    QCOMPARE(valueOf(world.service.routes->queries("list").back(), QStringLiteral("orderByColumn")),
             QStringLiteral("businessDate"));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("expenditure_board_full.png")));
    world.page->resize(1600, 600);
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("expenditure_board_low_window.png")));
}

void TestDesktopExpenditurePage::opensUnderAReducedPolicy()
{
    ExpenditurePageWorld world(true);
    // The policy has to be replaced before open(), which reads it when it gathers the inputs.
    world.policy = DesktopExpenditurePolicy({QStringLiteral("project_payment")});
    QVERIFY(world.open());
    QCOMPARE(world.cardKeys(), (QStringList{"all", "paid", "unpaid", "projectPayment", "payableTotal",
                                            "projectPayable", "cash", "bankTransfer"}));
    QVERIFY(!world.columnTitles().contains(QStringLiteral("成本类型")));
    QVERIFY(world.columnTitles().contains(QStringLiteral("发票情况")));
    // Without the cost type column its options are not merely hidden: the request for them is not
    // sent at all.
    QVERIFY(world.service.routes->queries("cost-types").empty());
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("expenditure_board_reduced.png")));
}

void TestDesktopExpenditurePage::showsNothingWithoutTheReadRight()
{
    ExpenditurePageWorld world;
    world.mayRead = false;
    // The page is built by hand because open() waits for a total above zero, which cannot come
    // when no list is read.
    world.page = std::make_unique<DesktopExpenditurePage>(world.inputs());
    world.page->resize(1600, 1000);
    world.page->show();
    QVERIFY(waitUntil(
        [&] { return shownTexts(world.page.get()).contains(QStringLiteral("当前不可读取支出看板")); }));
    // Checked after the notice has appeared, so the page has had its chance to send an opening
    // query.
    QVERIFY(world.service.routes->queries("list").empty());
}

void TestDesktopExpenditurePage::filtersByACard()
{
    ExpenditurePageWorld world;
    QVERIFY(world.open());
    world.find<DesktopMetricCard>(QStringLiteral("expenditure-card-unpaid"))->click();
    // The click has to raise a loading flag before it returns. Otherwise idle() would pass at once
    // and the check below would read the query sent on opening, which is not the filtered one.
    QVERIFY(world.idle());
    QCOMPARE(valueOf(world.service.routes->queries("list").back(), QStringLiteral("paymentStatus")),
             QStringLiteral("unpaid"));
    QCOMPARE(world.rowIds().size(), 4);
    // The card is looked up again on each try, so the test holds no pointer to a card that a
    // reload might replace.
    QVERIFY(waitUntil([&] {
        return world.find<DesktopMetricCard>(QStringLiteral("expenditure-card-unpaid"))->isSelected();
    }));
    // The card and the payment status select are two views of one filter, so a click on the card
    // has to move the select as well.
    QCOMPARE(world.page->selectDraft(QStringLiteral("paymentStatus")), QStringLiteral("unpaid"));
}

void TestDesktopExpenditurePage::savesAnInvoiceStatusInItsCell()
{
    ExpenditurePageWorld world;
    QVERIFY(world.open());
    world.page->chooseInvoiceStatus(QStringLiteral("r1"), QStringLiteral("unissued"));
    QVERIFY(world.idle());
    // The status it has already is never sent.
    QVERIFY(world.service.payables->bodies("invoice-status").empty());
    world.page->chooseInvoiceStatus(QStringLiteral("r1"), QStringLiteral("issued"));
    // Both checks run without a wait: the save has to mark the controller busy and block the board
    // within the call itself, leaving no gap for a second choice.
    QVERIFY(world.controller->isInvoiceBusy());
    QVERIFY(world.page->isBlocked());
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("expenditure_invoice_saving.png")));
    QVERIFY(world.idle());
    QCOMPARE(world.service.payables->bodies("invoice-status").size(), std::size_t(1));
    // An idle controller does not yet mean a refreshed table, so the new label is waited for
    // separately.
    QVERIFY(waitUntil([&] {
        return world.cell(QStringLiteral("r1"), QStringLiteral("invoiceStatus")) == QStringLiteral("已开");
    }));
    QVERIFY(!world.page->isBlocked());
    // A wage row never offers the choice.
    world.page->chooseInvoiceStatus(QStringLiteral("r4"), QStringLiteral("issued"));
    QVERIFY(world.idle());
    // The count is still one, from r1, so the choice on r4 sent nothing.
    QCOMPARE(world.service.payables->bodies("invoice-status").size(), std::size_t(1));
}

void TestDesktopExpenditurePage::showsTheInvoiceHistory()
{
    ExpenditurePageWorld world;
    QVERIFY(world.open());
    world.page->openInvoiceHistory(QStringLiteral("r2"));
    DesktopModalDialog *dialog = nullptr;
    // The inner parentheses mark the assignment as intended. The lambda stores the dialog and the
    // wait ends once the pointer is not null.
    QVERIFY(waitUntil(
        [&] { return (dialog = world.shownDialog(QStringLiteral("expenditure-invoice-history"))); }));
    // The dialog can appear before its records have loaded. This text belongs to a record, as the
    // failed-load test shows by its absence, so it marks the end of the load.
    QVERIFY(waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("补开")); }));
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("发票状态变更记录")));
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("expenditure_invoice_history.png")));
}

void TestDesktopExpenditurePage::aFailedHistoryOffersItsRetry()
{
    ExpenditurePageWorld world;
    QVERIFY(world.open());
    // The reply is keyed by method and path and replaces the seeded answer. It is set before the
    // dialog opens, because opening it sends the request.
    world.service.payables->change([](PayableRoutesSeed &seed) {
        seed.replies["GET /erp/purchase/payable/invoice-status-records"] = {{"code", 500},
                                                                            {"msg", "记录服务不可用"}};
    });
    world.page->openInvoiceHistory(QStringLiteral("r2"));
    DesktopModalDialog *dialog = nullptr;
    QVERIFY(waitUntil(
        [&] { return (dialog = world.shownDialog(QStringLiteral("expenditure-invoice-history"))); }));
    QVERIFY(
        waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("Bad state: 记录服务不可用")); }));
    QVERIFY(!shownTexts(dialog).contains(QStringLiteral("补开")));
    // Dropping the replaced replies brings the seeded records back. This has to happen before the
    // retry is clicked, or the second request would fail like the first.
    world.service.payables->change([](PayableRoutesSeed &seed) { seed.replies.clear(); });
    QAbstractButton *retry = nullptr;
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        // Hidden buttons are skipped, so the retry counts as found only if a user could see it.
        if (button->isVisible() && button->text() == QStringLiteral("重试变更记录")) {
            retry = button;
        }
    }
    QVERIFY(retry);
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("expenditure_invoice_history_failed.png")));
    retry->click();
    QVERIFY(waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("补开")); }));
}

void TestDesktopExpenditurePage::showsTheDetail()
{
    ExpenditurePageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("r6"));
    // There are two waits: first for the dialog, then for a text of the row itself. The list of
    // texts is taken once after both, so it does not catch a half-filled detail.
    QVERIFY(waitUntil([&] { return world.page->detailDialog() != nullptr; }));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QVERIFY(waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("丁劳务")); }));
    const QStringList texts = shownTexts(dialog);
    for (const QString &text :
         {QStringLiteral("支出明细查看"), QStringLiteral("成本类型"), QStringLiteral("人工费"),
          QStringLiteral("发票情况"), QStringLiteral("12.00")}) {
        QVERIFY2(texts.contains(text), qPrintable(text));
    }
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("expenditure_detail.png")));
}

void TestDesktopExpenditurePage::showsAnOptionErrorWithItsRetry()
{
    ExpenditurePageWorld world;
    // The fault has to be in place before open(), since the payment methods are requested while
    // the page opens. The rows must still load, because open() also waits for a total above zero.
    world.service.routes->change([](ExpenditureRoutesSeed &seed) {
        seed.replies["GET /system/dict/data/type/erp_payment_method"] = {{"code", 500},
                                                                         {"msg", "字典服务不可用"}};
    });
    QVERIFY(world.open());
    QVERIFY(world.idle());
    QVERIFY(waitUntil([&] {
        const QStringList texts = shownTexts(world.page.get());
        // A part match is enough here, as the service's message may stand inside a longer text.
        return std::any_of(texts.begin(), texts.end(), [](const QString &text) {
            return text.contains(QStringLiteral("字典服务不可用"));
        });
    }));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("expenditure_filter_option_error.png")));
}

void TestDesktopExpenditurePage::refusesAnAmountRangeInAToast_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("refusal");
    // Each bound of the first row is a valid amount and only the pair is refused, 100 being above
    // 50. The second row leaves the upper bound empty, so there is no pair to compare and the sign
    // alone is at fault.
    QTest::newRow("lower above upper") << "100"
                                       << "50"
                                       << "金额下限不能大于上限";
    QTest::newRow("a negative lower bound") << "-1"
                                            << ""
                                            << "金额区间须为非负数字";
}

// A refused amount range is told in an error toast: nothing is read, the page context keeps what it
// held and the bounds stay as typed.
void TestDesktopExpenditurePage::refusesAnAmountRangeInAToast()
{
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(QString, refusal);
    ExpenditurePageWorld world;
    QVERIFY(world.open());
    // open() does not wait for all of the controller's work, so the page is brought to rest before
    // the query count and the snapshot are taken as the baseline.
    QVERIFY(world.idle());
    const std::size_t reads = world.service.routes->queries("list").size();
    const DesktopWorkspaceContextSnapshot before = world.context.snapshot();
    DesktopNumberRangeFilter *range = world.page->numberRangeFilter();
    QVERIFY(range);
    range->minimum()->setText(minimum);
    range->maximum()->setText(maximum);
    world.page->search();
    // The toast is looked for in the page's window and matched by its ending, so text in front of
    // the refusal does not matter. Waiting for it first gives the unchanged query count below its
    // meaning.
    QVERIFY(waitUntil([&] { return toastEndingIn(world.page->window(), refusal); }));
    QVERIFY(world.page->rangeRefusal().isEmpty());
    // The inline refusal widget still exists but must stay hidden, so the same refusal is not told
    // twice.
    QVERIFY(!world.page->findChild<QWidget *>(QStringLiteral("expenditure-range-refusal"))->isVisible());
    QCOMPARE(world.service.routes->queries("list").size(), reads);
    const DesktopWorkspaceContextSnapshot after = world.context.snapshot();
    QVERIFY(after.filters() == before.filters());
    QCOMPARE(after.page(), before.page());
    QCOMPARE(after.selectedRowId(), before.selectedRowId());
    QCOMPARE(after.tableScrollOffset(), before.tableScrollOffset());
    QCOMPARE(range->minimum()->text(), minimum);
    QCOMPARE(range->maximum()->text(), maximum);
}

// The test class is declared in this source file, so its moc output is included at the end, after
// the class it describes.
APP_TEST_MAIN(TestDesktopExpenditurePage)
#include "test_desktop_expenditure_page.moc"
