/*
 * Opens the real wage and performance pages on a scripted service, works them through their
 * buttons, filters and dialogs, and checks what they show, send and store. DetailPageWorld ties
 * the parts together: the seeded routes answer the controller's reads, the page shows the
 * controller's state, and a payment made in the dialog marks the seeded details as paid, so that
 * the next read returns them changed. Rights, faults and stored filters have to be set before the
 * page is opened, because it reads them while starting. Since loading runs in the background, the
 * tests wait for a state before they compare it.
 */
#include "core/async/ignoring_failure.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/finance_details/av_financial_detail_repositories.h"
#include "features/finance_reports/desktop_financial_performance_controller.h"
#include "features/finance_reports/desktop_financial_wage_controller.h"
#include "features/finance_reports/pages/desktop_financial_detail_pages.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_choice_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_metric_card.h"

#include "features/finance_actions/desktop_financial_batch_payment.h"
#include "finance_detail_world.h"
#include "service/fault.h"
#include "service/receivable_routes.h"
#include "support/list_page_world.h"
#include "support/screen_artifact.h"
#include "support/select_filter_choice.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <memory>

namespace {

// The default range of the pages is the year of this clock, 2026-01-01 to 2026-12-31, which the
// context tests expect word for word.
const QDateTime pageNow = QDateTime(QDate(2026, 12, 19), QTime(10, 0));

// 25 wage items (every fifth paid, one without a normal price) and 14 bonuses over two projects, with
// the batch payment of details marking them paid; the av tenant's routes hold them in an av world.
FinanceDetailRoutesSeed pageSeed(bool av)
{
    FinanceDetailRoutesSeed seed;
    // The index decides each trait. Odd rows belong to 王建国 and even ones to 李卫东, which makes two
    // workers; every third row from the first is a carpenter. Indexes 4, 9, 14, 19 and 24 are
    // paid, so ids 304, 309, 314, 319 and 324 cannot be ticked and 20 rows stay payable. The tests
    // choose their ids by this pattern.
    for (int i = 0; i < 25; ++i) {
        nlohmann::ordered_json item = wageItem(std::to_string(300 + i), std::to_string(200 + i) + ".5");
        item["userName"] = i % 2 ? "王建国" : "李卫东";
        item["workType"] = i % 3 ? "welder" : "carpenter";
        if (i % 5 == 4) {
            item["paymentStatus"] = "paid";
            item["paymentApplyId"] = "9001";
        }
        // Id 301 has just an overtime price, to show the unit price column falling back to it.
        if (i == 1) {
            item["normalUnitPrice"] = nullptr;
            item["overtimeUnitPrice"] = "12.5";
        }
        seed.factory.wageItems.push_back(item);
    }
    // Seven bonuses belong to each project: the even indexes to 301 with 12.345, the odd ones to
    // 302 with 800. Indexes 3, 7 and 11 are paid. The three decimals of 12.345 make rounding
    // visible in the cell.
    for (int i = 0; i < 14; ++i) {
        nlohmann::ordered_json item =
            bonusItem(std::to_string(600 + i), i % 2 ? "800" : "12.345", i % 2 ? "302" : "301");
        if (i % 4 == 3) {
            item["paymentStatus"] = "paid";
        }
        if (i == 2) {
            item["remark"] = "";
        }
        seed.factory.bonusItems.push_back(item);
    }
    seed.factory.projects = {{{"projectId", "301"}, {"projectName", "滨江项目"}},
                             {{"projectId", "302"}, {"projectName", "城南项目"}}};
    // The same rows move to the av side as a whole, so both kinds of world share ids and amounts.
    if (av) {
        std::swap(seed.factory, seed.av);
    }
    return seed;
}

// One world for both pages, with the page, controller, row, repository and API types as
// parameters. The base holds the page, and as it depends on a template parameter its members are
// reached through this->. The order of the fields is part of the design: the controller reads
// through the adapter or the service, and the adapter uses the client of the service, so these are
// declared first and destroyed last.
template <typename Page, typename Controller, typename Row, typename Repository, typename Api>
struct DetailPageWorld : ListPageWorldSupport<Page>
{
    // Derived from the row type, so that the payment type and the av read code cannot disagree
    // with the page being tested.
    static constexpr bool wages = std::is_same_v<Row, DesktopFinancialWageRow>;

    bool av;
    FinanceDetailWorld service;
    std::shared_ptr<FinancialBatchPaymentState> payments;
    // An av world reads and pays through the finance details' av adapter, every right granted.
    std::unique_ptr<AvFinancialDetailRepositories> adapter;
    std::unique_ptr<Controller> controller;
    DesktopWorkspaceContextController context;
    // Copied into the page's inputs by inputs(), so a test has to change these two before it opens
    // the page.
    bool mayRead = true;
    bool mayPay = true;

    explicit DetailPageWorld(bool inAv = false)
        : av(inAv)
        , service(pageSeed(inAv), inAv ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory)
    {
        FinancialBatchPaymentSeed seed;
        // The payment routes are given the payable details of the list routes, so both sides know
        // the same ids. When a payment succeeds, onPaid writes it back into the list routes;
        // without that the reload after a payment would still show the rows as unpaid. The
        // callback captures the routes and the flag, not the world itself.
        seed.details = service.routes->payableDetails(av);
        seed.onPaid = [routes = service.routes, inAv](const std::string &type,
                                                      const std::vector<std::string> &ids) {
            routes->markPaid(inAv, type, ids);
        };
        payments = installFinancialBatchPaymentRoutes(service.fixture.service, std::move(seed));
        ApiOperations::RawGet read = service.read();
        // In an av world the plain read function is replaced before the controller is built, so
        // the repository is created around the adapter's function from the start.
        if (av) {
            const auto granted = [](const QString &) { return true; };
            adapter = std::make_unique<AvFinancialDetailRepositories>(
                AvFinancialDetailChecks{granted, granted, granted, granted}, *service.fixture.scope(),
                *service.fixture.registry, service.fixture.client.get());
            read = adapter->readFunction(wages ? AvFinancialDetailCodes::wage
                                               : AvFinancialDetailCodes::performance);
        }
        controller = std::make_unique<Controller>(nullptr, std::make_shared<const Repository>(Api(read)),
                                                  [] { return pageNow; });
    }
    // The page is a member of the base, which is destroyed after the members of this class. Left
    // to that order, the page would outlive the controller and the context it holds pointers to,
    // so it is closed here first.
    ~DetailPageWorld() { this->page.reset(); }

    // The page gets plain pointers to the controller and the context, which this world keeps
    // alive. The payment repository follows the same split as the reads: through the adapter in an
    // av world, and straight through the client otherwise.
    DesktopFinancialDetailPageInputs<Controller, Row> inputs()
    {
        DesktopFinancialDetailPageInputs<Controller, Row> result;
        result.controller = controller.get();
        result.context = &context;
        result.mayExport = true;
        result.mayRead = mayRead;
        result.mayPay = mayPay;
        // The world's client pays, as the shell's would.
        const auto type =
            wages ? DesktopFinancialBatchPaymentType::wage : DesktopFinancialBatchPaymentType::performance;
        if (adapter) {
            result.paymentRepository = std::make_shared<const DesktopFinancialBatchPaymentRepository>(
                type, DesktopFinancialBatchPaymentApi(type, adapter->paymentPostFunction(),
                                                      adapter->paymentDownloadFunction()));
            return result;
        }
        const ApiOperations operations = ApiOperations::of(*service.fixture.client, service.fixture.scope());
        result.paymentRepository = std::make_shared<const DesktopFinancialBatchPaymentRepository>(
            type, DesktopFinancialBatchPaymentApi(type, operations.post,
                                                  DesktopFinancialBatchPaymentApi::downloadOn(
                                                      *service.fixture.client, service.fixture.scope())));
        return result;
    }

    // Covers the list, the summary and the select-all walk, so a test can call it after any step
    // that may start one of them. Dictionaries and projects are not covered.
    bool idle()
    {
        return waitUntil([this] {
            return !controller->isBusy() && !controller->isSummaryLoading() && !controller->isSelectingAll();
        });
    }

    // Returns once the first list and summary are in. The project options may still be loading
    // then, which the slow options test relies on, so a test that needs projects or dictionary
    // labels waits for them itself.
    bool open()
    {
        return this->showPage(inputs(),
                              [this] { return !controller->isBusy() && !controller->isSummaryLoading(); });
    }

    QAbstractButton *button(const QString &name) const { return this->template find<QAbstractButton>(name); }

    // A missing card gives "none" in place of a crash, so that the comparison fails with a
    // readable value.
    QString cardValue(const QString &name) const
    {
        auto *card = this->template find<DesktopMetricCard>(name);
        return card ? card->valueText() : QStringLiteral("none");
    }

    // An absent label and an invisible one both read as "hidden", since a user cannot tell them
    // apart.
    QString label(const QString &name) const
    {
        auto *shown = this->template find<QLabel>(name);
        return shown && shown->isVisible() ? shown->text() : QStringLiteral("hidden");
    }

    // Searches the whole window, as toasts need not be children of the page. The text is matched
    // at the end of the accessible name, which leaves room for a prefix in front of the message.
    bool toasted(const QString &text) const
    {
        for (const QWidget *toast : this->page->window()->template findChildren<QWidget *>(
                 QStringLiteral("desktop-toast-semantics"))) {
            if (toast->accessibleName().endsWith(text)) {
                return true;
            }
        }
        return false;
    }

    // Hidden dialogs are passed over, so null means that no modal dialog is showing, even if one
    // still exists as an object.
    DesktopModalDialog *visibleDialog() const
    {
        for (DesktopModalDialog *dialog :
             this->page->window()->template findChildren<DesktopModalDialog *>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    // Pays what is ticked through the batch payment dialog, with its shot.
    bool payTicked(const QString &name, const QString &shot)
    {
        button(name + QStringLiteral("-pay"))->click();
        DesktopModalDialog *dialog = nullptr;
        // The assignment inside the condition keeps the dialog that was found, so the steps below
        // work on the same one.
        if (!waitUntil([&] { return (dialog = visibleDialog()) != nullptr; })) {
            return false;
        }
        // The result is kept and not returned at once: the shot is taken first, so a dialog that
        // never becomes ready still leaves a picture behind.
        const bool ready = waitUntil([&] { return dialog->confirmButton()->isEnabled(); });
        if (!saveScreenArtifact(this->page.get(), shot) || !ready) {
            return false;
        }
        dialog->confirmButton()->click();
        // The second click follows at once, as an impatient user's would. It must not pay twice,
        // and the tests that count the "save" bodies expect exactly one after it.
        dialog->confirmButton()->click();
        return waitUntil([&] { return toasted(QStringLiteral("发起付款成功")); }) && idle();
    }
};

using WageWorld =
    DetailPageWorld<DesktopFinancialWagePage, DesktopFinancialWageController, DesktopFinancialWageRow,
                    DesktopFinancialWageRepository, DesktopFinancialWageApi>;
using BonusWorld = DetailPageWorld<DesktopFinancialPerformancePage, DesktopFinancialPerformanceController,
                                   DesktopFinancialPerformanceRow, DesktopFinancialPerformanceRepository,
                                   DesktopFinancialPerformanceApi>;

// The page context's filters as "key=value", sorted.
QStringList keptFilters(const DesktopWorkspaceContextController &context)
{
    QStringList kept;
    const DesktopWorkspaceContextSnapshot::Filters filters = context.snapshot().filters();
    // The filters are walked in key order, which is what makes the result sorted and lets whole
    // key lists be compared.
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        kept.append(it.key() + QLatin1Char('=') + it.value());
    }
    return kept;
}

QStringList keysOf(const QStringList &kept)
{
    QStringList keys;
    for (const QString &entry : kept) {
        // Cuts at the first equals sign, so a value that holds one itself does not disturb the
        // key.
        keys.append(entry.section(QLatin1Char('='), 0, 0));
    }
    return keys;
}

// Every key the pages keep whatever the change, beside the filters of their own.
QStringList withCommonKeys(QStringList keys)
{
    keys << QStringLiteral("applied") << QStringLiteral("pageSize") << QStringLiteral("beginDate")
         << QStringLiteral("endDate") << QStringLiteral("draft.beginDate") << QStringLiteral("draft.endDate")
         << QStringLiteral("timeScope.mode") << QStringLiteral("timeScope.anchor")
         << QStringLiteral("showFilters") << QStringLiteral("hiddenColumns");
    // The kept keys arrive in order, so the expected ones are sorted too. The lists are then
    // compared as a whole, which means that a key too many fails the test just as a missing one
    // does.
    keys.sort();
    return keys;
}

} // namespace

// The wage and performance pages: their cards, cells and tags, the ticks across pages with the
// select-all walk and the batch payment, the dictionary failure line, the read right, the bonus
// detail, with the shots of what users see.
class TestDesktopFinancialDetailPages final : public QObject
{
    Q_OBJECT

private slots:
    void wagesShowCardsCellsAndTags();
    void wagesTickAcrossPagesSelectAllAndPay();
    void aFailedDictionaryHoldsTheDownload();
    void withoutTheReadRightNothingIsRead();
    void bonusesShowTheirDetailAndPay();
    void bonusProjectFilterPicksAProject_data();
    void bonusProjectFilterPicksAProject();
    void avPagesTickAcrossPagesAndPay_data();
    void avPagesTickAcrossPagesAndPay();
    void wagesKeepTheirContext_data();
    void wagesKeepTheirContext();
    void bonusesKeepTheirContext_data();
    void bonusesKeepTheirContext();
    void pagesComeBackFromTheirContext_data();
    void pagesComeBackFromTheirContext();
};

void TestDesktopFinancialDetailPages::wagesShowCardsCellsAndTags()
{
    WageWorld world;
    QVERIFY(world.open());
    QVERIFY(waitUntil([&] { return world.controller->dictionariesLoaded(); }));
    QVERIFY(world.textFilter("wage-user") && world.textFilter("wage-project"));
    for (const char *key : {"wage-employmentType", "wage-sceneType", "wage-paymentStatus"}) {
        QVERIFY2(world.selectFilter(key), key);
    }
    // The 14 columns match the 14 headings of the wage workbook.
    QCOMPARE(DesktopFinancialWagePage::columnKeys().size(), 14);
    QCOMPARE(world.cardValue(QStringLiteral("financial-wage-summary-items")), QStringLiteral("25"));
    QCOMPARE(world.cardValue(QStringLiteral("financial-wage-summary-workers")), QStringLiteral("2"));
    QCOMPARE(world.cardValue(QStringLiteral("financial-wage-summary-projects")), QStringLiteral("1"));
    // 200.5 … 224.5 add up to 5312.50; every fifth (204.5, 209.5, …) paid.
    QCOMPARE(world.cardValue(QStringLiteral("financial-wage-summary-total")), QStringLiteral("5312.50"));
    QCOMPARE(world.cardValue(QStringLiteral("financial-wage-summary-paid")), QStringLiteral("1072.50"));
    // Two ways a label can go: the dictionary knows welder and gives 焊工, while carpenter is not in
    // it and shows as its own code. This is why the dictionaries are awaited first.
    QCOMPARE(world.cell(QStringLiteral("300"), QStringLiteral("workType")), QStringLiteral("carpenter"));
    QCOMPARE(world.cell(QStringLiteral("301"), QStringLiteral("workType")), QStringLiteral("焊工"));
    // The fallback to the overtime price 12.5, shown with two places. Cells round out amounts in
    // this way, while the workbook writes them as they were read.
    QCOMPARE(world.cell(QStringLiteral("301"), QStringLiteral("unitPrice")), QStringLiteral("12.50"));
    QCOMPARE(world.cell(QStringLiteral("300"), QStringLiteral("shiftCount")), QStringLiteral("1.50"));
    QCOMPARE(world.cell(QStringLiteral("300"), QStringLiteral("reportDate")), QStringLiteral("2026-03-05"));
    QCOMPARE(world.cell(QStringLiteral("300"), QStringLiteral("salaryAmount")), QStringLiteral("200.50"));
    QCOMPARE(world.cell(QStringLiteral("304"), QStringLiteral("paymentStatus")), QStringLiteral("已付"));
    QCOMPARE(world.cell(QStringLiteral("300"), QStringLiteral("paymentStatus")), QStringLiteral("未付"));
    // A card filters by payment status alone, from page 1.
    world.template find<DesktopMetricCard>(QStringLiteral("financial-wage-summary-unpaid"))->click();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().paymentStatus, QStringLiteral("unpaid"));
    // 25 rows less the five paid ones.
    QCOMPARE(world.controller->total(), qint64(20));
    QVERIFY(world.template find<DesktopMetricCard>(QStringLiteral("financial-wage-summary-unpaid"))
                ->isSelected());
    // The total card stands for "no payment filter", so clicking it clears the status and moves
    // the selected mark to itself.
    world.template find<DesktopMetricCard>(QStringLiteral("financial-wage-summary-total"))->click();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().paymentStatus, QString());
    QVERIFY(
        world.template find<DesktopMetricCard>(QStringLiteral("financial-wage-summary-total"))->isSelected());
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("financial_wage_page.png")));
}

void TestDesktopFinancialDetailPages::wagesTickAcrossPagesSelectAllAndPay()
{
    WageWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("300"));
    world.tick(QStringLiteral("301"));
    // A paid row cannot be ticked.
    world.tick(QStringLiteral("304"));
    QCOMPARE(world.label(QStringLiteral("financial-wage-selection-count")), QStringLiteral("已选 2 条"));
    // The change of page is started without being awaited, and idle() then waits for the reload.
    // Page 2 holds other rows, so the two ticks must be remembered by id and not by what is shown.
    ignoringFailure(world.controller->changePage(2, 10));
    QVERIFY(world.idle());
    world.tick(QStringLiteral("311"));
    QCOMPARE(world.controller->selection(), (QStringList{"300", "301", "311"}));
    QCOMPARE(world.label(QStringLiteral("financial-wage-selection-pages")),
             QStringLiteral("当前页已选 1 条 · 跨页共已选 3 条"));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("financial_wage_cross_page_selection.png")));

    // Three rows are ticked already, and all of them are among the 20 payable ones. The walk must
    // end with 20 ids, not 23, so an id that is already selected is not added twice.
    world.button(QStringLiteral("financial-wage-select-all"))->click();
    QVERIFY(waitUntil([&] { return world.toasted(QStringLiteral("已全选 20 条可付款工资明细")); }));
    QVERIFY(world.idle());
    QCOMPARE(world.controller->selection().size(), 20);
    world.button(QStringLiteral("financial-wage-clear"))->click();
    QVERIFY(waitUntil([&] { return world.controller->selection().isEmpty(); }));

    // Page 2 is still shown after the walk, so both rows can be ticked without changing the page.
    // Their indexes 11 and 12 are not among the paid ones.
    world.tick(QStringLiteral("311"));
    world.tick(QStringLiteral("312"));
    QVERIFY(world.payTicked(QStringLiteral("financial-wage"),
                            QStringLiteral("financial_wage_batch_payment.png")));
    QVERIFY(world.controller->selection().isEmpty());
    // Row 311 turns paid because the payment route marked it and the page read the list again. One
    // "save" body in the log shows that the second click in payTicked sent nothing more.
    QCOMPARE(world.cell(QStringLiteral("311"), QStringLiteral("paymentStatus")), QStringLiteral("已付"));
    QCOMPARE(world.payments->bodies("save").size(), std::size_t(1));
    QCOMPARE(world.payments->bodies("save").front()["businessType"].get<std::string>(), std::string("wage"));
}

void TestDesktopFinancialDetailPages::aFailedDictionaryHoldsTheDownload()
{
    WageWorld world;
    // Set before the page opens, because opening starts the dictionary load. The list itself is
    // not touched by this failure, which is why open() still succeeds.
    world.service.answer("GET /system/dict/data/type/erp_report_scene_type",
                         {{"code", 500}, {"msg", "字典服务繁忙"}});
    QVERIFY(world.open());
    QVERIFY(waitUntil([&] { return !world.controller->dictionaryErrors().isEmpty(); }));
    QVERIFY(waitUntil([&] {
        auto *notice = world.template find<QWidget>(QStringLiteral("financial-wage-dictionary-error"));
        return notice && notice->isVisible();
    }));
    auto *download = world.button(QStringLiteral("financial-wage-export"));
    QVERIFY(download);
    QVERIFY(!world.page->isExporting());
    // The scene shows its code where the label is missing.
    QCOMPARE(world.cell(QStringLiteral("300"), QStringLiteral("sceneType")), QStringLiteral("worker_clock"));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("financial_wage_dictionary_failure.png")));
    // The retry loads it.
    world.service.routes->change([](FinanceDetailRoutesSeed &seed) { seed.replies.clear(); });
    ignoringFailure(world.controller->loadDictionaries());
    QVERIFY(waitUntil([&] { return world.controller->dictionariesLoaded(); }));
    QVERIFY(waitUntil([&] {
        return world.cell(QStringLiteral("300"), QStringLiteral("sceneType")) == QStringLiteral("工人打卡");
    }));
}

void TestDesktopFinancialDetailPages::withoutTheReadRightNothingIsRead()
{
    WageWorld world;
    // Has to come before inputs(), which copies the right. The page is built and shown by hand, as
    // there is no first load whose end could be awaited.
    world.mayRead = false;
    world.page = std::make_unique<DesktopFinancialWagePage>(world.inputs());
    world.page->resize(1600, 1000);
    world.page->show();
    QVERIFY(waitUntil([&] {
        auto *notice = world.template find<QWidget>(QStringLiteral("financial-wage-no-access"));
        return notice && notice->isVisible();
    }));
    // Gives a late request time to arrive before the count is read. Zero covers the dictionaries
    // as well as the list and the summary.
    QTest::qWait(300);
    QCOMPARE(world.service.fixture.service.requestCount(), std::size_t(0));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("financial_wage_no_access.png")));
}

void TestDesktopFinancialDetailPages::bonusesShowTheirDetailAndPay()
{
    BonusWorld world;
    QVERIFY(world.open());
    QVERIFY(waitUntil([&] { return world.controller->projects().size() == 2; }));
    QVERIFY(world.textFilter("financial-performance-user") && world.selectFilter("financial-payment"));
    QCOMPARE(DesktopFinancialPerformancePage::columnKeys().size(), 9);
    // 12.345 is rounded half up to two places, giving 12.35.
    QCOMPARE(world.cell(QStringLiteral("600"), QStringLiteral("bonusAmount")), QStringLiteral("12.35"));
    QCOMPARE(world.cell(QStringLiteral("600"), QStringLiteral("settlementDate")),
             QStringLiteral("2026-06-30"));
    // An empty remark stays an empty cell and gets no placeholder.
    QCOMPARE(world.cell(QStringLiteral("602"), QStringLiteral("remark")), QString());
    QCOMPARE(world.cardValue(QStringLiteral("financial-performance-summary-items")), QStringLiteral("14"));
    QVERIFY(openListDetail(world, QStringLiteral("601")));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QCOMPARE(dialog->title(), QStringLiteral("绩效明细查看"));
    // One field for each of the nine columns. Index 6, counted from zero, is the bonus, and id 601
    // has an odd index and so the amount 800.
    QCOMPARE(detailFieldTexts(dialog).size(), 9);
    QCOMPARE(detailFieldTexts(dialog).value(6), QStringLiteral("绩效奖金=800.00"));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("financial_performance_detail.png")));
    dialog->closeAction()->click();
    // The dialog has to be gone before the rows are ticked, and payTicked takes the first visible
    // dialog it finds for its own.
    QVERIFY(waitUntil([&] { return !world.visibleDialog(); }));

    world.tick(QStringLiteral("600"));
    ignoringFailure(world.controller->changePage(2, 10));
    QVERIFY(world.idle());
    // Index 10 is not one of the paid ones, and it stands on the second page of ten. The tick on
    // 600 has to survive the change of page.
    world.tick(QStringLiteral("610"));
    QCOMPARE(world.controller->selection(), (QStringList{"600", "610"}));
    QVERIFY(saveScreenArtifact(world.page.get(),
                               QStringLiteral("financial_performance_cross_page_selection.png")));
    QVERIFY(world.payTicked(QStringLiteral("financial-performance"),
                            QStringLiteral("financial_performance_batch_payment.png")));
    QCOMPARE(world.payments->bodies("save").front()["businessType"].get<std::string>(),
             std::string("performance"));
}

void TestDesktopFinancialDetailPages::bonusProjectFilterPicksAProject_data()
{
    // How the project options answer: "ok", "slow" (still loading) or "failed".
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("screenshot");
    QTest::addColumn<bool>("av");
    QTest::newRow("loaded") << QStringLiteral("ok")
                            << QStringLiteral("financial_performance_project_picker.png") << false;
    QTest::newRow("loaded (av)") << QStringLiteral("ok")
                                 << QStringLiteral("financial_performance_av_project_picker.png") << true;
    QTest::newRow("loading") << QStringLiteral("slow")
                             << QStringLiteral("financial_performance_project_loading.png") << false;
    QTest::newRow("failed") << QStringLiteral("failed")
                            << QStringLiteral("financial_performance_project_failed.png") << false;
}

void TestDesktopFinancialDetailPages::bonusProjectFilterPicksAProject()
{
    QFETCH(QString, options);
    QFETCH(QString, screenshot);
    QFETCH(bool, av);
    BonusWorld world(av);
    const char *const optionsPath = "/erp/selector/project/options";
    // The faults are placed before the page opens, since the page asks for the projects while
    // opening. The delay of 1500 ms is meant to outlast the first list load, so that open()
    // returns while the options are still on their way and the loading state can be seen.
    if (options == QStringLiteral("slow")) {
        world.service.fixture.service.fault("GET", optionsPath, Fault::delay(1500));
    } else if (options == QStringLiteral("failed")) {
        world.service.fixture.service.fault("GET", optionsPath, Fault::envelopeCode(500, "项目服务不可用"));
    }
    QVERIFY(world.open());
    auto *input =
        world.template find<DesktopChoiceInput>(QStringLiteral("financial-performance-project-input"));
    auto *spinner = world.template find<QWidget>(QStringLiteral("financial-performance-project-loading"));
    auto *retry =
        world.template find<DesktopIconButton>(QStringLiteral("financial-performance-project-retry"));
    auto *clear =
        world.template find<DesktopIconButton>(QStringLiteral("financial-performance-project-clear"));
    QVERIFY(input && spinner && retry && clear);
    QCOMPARE(input->displayText(), QStringLiteral("全部项目"));
    QVERIFY(!clear->isVisible());
    // While the options load, the input is inactive and a spinner shows; the list beside it is
    // usable already. Both change back once the two projects are in.
    if (options == QStringLiteral("slow")) {
        QVERIFY(world.controller->isProjectsLoading());
        QVERIFY(spinner->isVisible());
        QVERIFY(!input->isActive());
        QVERIFY(saveScreenArtifact(world.page.get(), screenshot));
        QVERIFY(waitUntil([&] { return world.controller->projects().size() == 2; }));
        QVERIFY(waitUntil([&] { return !spinner->isVisible() && input->isActive(); }));
        return;
    }
    if (options == QStringLiteral("failed")) {
        QVERIFY(waitUntil([&] { return retry->isVisible(); }));
        // The failure's own text stands between the two.
        QVERIFY(retry->toolTipText().startsWith(QStringLiteral("项目加载失败：")));
        QVERIFY(retry->toolTipText().contains(QStringLiteral("项目服务不可用")));
        QVERIFY(retry->toolTipText().endsWith(QStringLiteral("，点击重试")));
        QVERIFY(!spinner->isVisible());
        QVERIFY(saveScreenArtifact(world.page.get(), screenshot));
        // The retry loads them; the picker then offers them.
        retry->click();
        // The test does not lift the fault itself: the click alone is expected to load both
        // projects and to hide the retry button.
        QVERIFY(waitUntil([&] { return world.controller->projects().size() == 2 && !retry->isVisible(); }));
        return;
    }
    QVERIFY(waitUntil([&] { return world.controller->projects().size() == 2; }));
    QTest::mouseClick(input, Qt::LeftButton);
    DesktopPickerDialog *picker = nullptr;
    QVERIFY(waitUntil([&] {
        return (picker = world.template find<DesktopPickerDialog>(
                    QStringLiteral("financial-performance-project-picker"))) != nullptr;
    }));
    QCOMPARE(picker->shownEntries().size(), 2);
    auto *search =
        world.template find<DesktopTextInput>(QStringLiteral("financial-performance-project-picker-search"));
    QVERIFY(search);
    QCOMPARE(search->lineEdit()->placeholderText(), QStringLiteral("搜索项目名称"));
    picker->setKeyword(QStringLiteral("城南"));
    QCOMPARE(picker->shownEntries().size(), 1);
    // The shot takes the window and not the page, so that it includes the picker lying over the
    // page.
    QVERIFY(saveScreenArtifact(world.page->window(), screenshot));
    const std::size_t reads = world.service.routes->queries("performance/list").size();
    picker->tap(QStringLiteral("302"));
    QVERIFY(waitUntil([&] { return input->displayText() == QStringLiteral("城南项目"); }));
    QVERIFY(clear->isVisible());
    QCOMPARE(clear->toolTipText(), QStringLiteral("清除项目"));
    // Picking only changes the draft; the search applies it.
    QTest::qWait(50);
    // The short wait before this lets a wrongly sent request arrive, so an unchanged count means
    // that picking a project asked for nothing.
    QCOMPARE(world.service.routes->queries("performance/list").size(), reads);
    world.page->search();
    QVERIFY(world.idle());
    // Seven of the 14 bonuses, the odd indexes, belong to project 302.
    QCOMPARE(world.cardValue(QStringLiteral("financial-performance-summary-items")), QStringLiteral("7"));
    clear->click();
    // The text changes back at once, with no search in between, as clearing works on the draft
    // just as picking does.
    QCOMPARE(input->displayText(), QStringLiteral("全部项目"));
    QVERIFY(waitUntil([&] { return !clear->isVisible(); }));
}

void TestDesktopFinancialDetailPages::avPagesTickAcrossPagesAndPay_data()
{
    QTest::addColumn<bool>("wages");
    QTest::newRow("wages") << true;
    QTest::newRow("bonuses") << false;
}

// In the av domain both pages read the av twins through the adapter, tick across pages and pay them
// through the adapter's payment routes.
void TestDesktopFinancialDetailPages::avPagesTickAcrossPagesAndPay()
{
    QFETCH(bool, wages);
    // Generic, because the two worlds are separate types. The first id stands on page 1 and the
    // second on page 2, so the selection has to span pages, and the paid state is checked on the
    // second one, whose page is still shown. The name serves both the widget names, with dashes,
    // and the file names of the shots, with underscores.
    const auto run = [](auto &world, const QString &name, const QString &first, const QString &second) {
        const QString shot = QString(name).replace(QLatin1Char('-'), QLatin1Char('_'));
        QVERIFY(world.open());
        world.tick(first);
        ignoringFailure(world.controller->changePage(2, 10));
        QVERIFY(world.idle());
        world.tick(second);
        QCOMPARE(world.controller->selection(), (QStringList{first, second}));
        QCOMPARE(world.label(name + QStringLiteral("-selection-pages")),
                 QStringLiteral("当前页已选 1 条 · 跨页共已选 2 条"));
        QVERIFY(saveScreenArtifact(world.page.get(), shot + QStringLiteral("_av_cross_page_selection.png")));
        // Each list or summary query so far must have gone to the av routes. Searching backwards
        // from position 0 can match at the start alone, so this is a test of the prefix. Other
        // requests, such as dictionaries, are passed over.
        for (const ServiceRequest &request : world.service.fixture.service.requests()) {
            if (request.path.find("/finance/query/") != std::string::npos) {
                QVERIFY2(request.path.rfind("/av/", 0) == 0, request.path.c_str());
            }
        }
        QVERIFY(world.payTicked(name, shot + QStringLiteral("_av_batch_payment.png")));
        QVERIFY(world.controller->selection().isEmpty());
        QCOMPARE(world.cell(second, QStringLiteral("paymentStatus")), QStringLiteral("已付"));
        QCOMPARE(world.payments->bodies("save").size(), std::size_t(1));
    };
    if (wages) {
        WageWorld world(true);
        run(world, QStringLiteral("financial-wage"), QStringLiteral("300"), QStringLiteral("311"));
        // A dictionary the av tenant fails to answer shows its line there too.
        world.service.answer("GET /system/dict/data/type/erp_report_scene_type",
                             {{"code", 500}, {"msg", "字典服务繁忙"}});
        // The failing answer is set after the payment run, so that ticking and paying are done
        // before the dictionary breaks, and the load is started by hand.
        ignoringFailure(world.controller->loadDictionaries());
        QVERIFY(waitUntil([&] {
            auto *notice = world.template find<QWidget>(QStringLiteral("financial-wage-dictionary-error"));
            return notice && notice->isVisible();
        }));
        QVERIFY(
            saveScreenArtifact(world.page.get(), QStringLiteral("financial_wage_av_dictionary_failure.png")));
    } else {
        BonusWorld world(true);
        run(world, QStringLiteral("financial-performance"), QStringLiteral("600"), QStringLiteral("610"));
        // Row 611 is one of the paid bonuses: its detail opens all the same, and its odd index
        // gives 800.00.
        QVERIFY(openListDetail(world, QStringLiteral("611")));
        QCOMPARE(detailFieldTexts(world.page->detailDialog()).value(6), QStringLiteral("绩效奖金=800.00"));
        QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("financial_performance_av_detail.png")));
    }
}

void TestDesktopFinancialDetailPages::wagesKeepTheirContext_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("kept");
    // The first day of the clock's year, which is the default range where a test sets none.
    const QString year = QStringLiteral("beginDate=2026-01-01 00:00:00");
    // The applied name is trimmed while its draft keeps the space as typed: " 王" is searched as
    // "王", but the field still shows what the user wrote. Filters left alone are written too, with
    // an empty value, so a reader can tell an empty filter from a missing key.
    QTest::newRow("search") << "search"
                            << QStringList{"applied=true",
                                           "userName=王",
                                           "draft.userName= 王",
                                           "projectNameSnapshot=",
                                           "draft.employmentType=",
                                           year,
                                           "endDate=2026-12-31 23:59:59",
                                           "draft.beginDate=2026-01-01 00:00:00",
                                           "draft.endDate=2026-12-31 23:59:59",
                                           "timeScope.mode=year",
                                           "pageSize=10"};
    // Typing is kept at once, before any search, and applies nothing.
    QTest::newRow("typed") << "typed" << QStringList{"userName=", "draft.userName= li"};
    // A chosen option changes the draft alone. The applied mark is written nonetheless, since it
    // marks the whole set as written by the page.
    QTest::newRow("draft only") << "draft"
                                << QStringList{"applied=true", "sceneType=", "draft.sceneType=team_report"};
    // A card applies its filter at once, so the applied value and the draft change together.
    QTest::newRow("payment card") << "card"
                                  << QStringList{"paymentStatus=unpaid", "draft.paymentStatus=unpaid", year};
    QTest::newRow("filters hidden") << "hide" << QStringList{"showFilters=false", "hiddenColumns="};
}

// Every change writes the same whole set of the page's keys: the applied filters, their drafts, the
// range as "beginDate" and "endDate", the applied mark, and never the list core's own range names.
void TestDesktopFinancialDetailPages::wagesKeepTheirContext()
{
    QFETCH(QString, change);
    QFETCH(QStringList, kept);
    WageWorld world;
    QVERIFY(world.open());
    if (change == QLatin1String("search")) {
        world.textFilter("wage-user")->setText(QStringLiteral(" 王"));
        world.page->search();
    } else if (change == QLatin1String("typed")) {
        // Typed key by key into the line edit, the way a user would, because this row is about
        // saving while typing. The other texts are set directly.
        QTest::keyClicks(world.textFilter("wage-user")->input()->lineEdit(), QStringLiteral(" li"));
    } else if (change == QLatin1String("draft")) {
        // The scene options come from a dictionary, so the choice has to wait until it is loaded.
        QVERIFY(waitUntil([&] { return world.controller->dictionariesLoaded(); }));
        QVERIFY(chooseOption(world.selectFilter("wage-sceneType"), QStringLiteral("team_report")));
    } else if (change == QLatin1String("card")) {
        world.template find<DesktopMetricCard>(QStringLiteral("financial-wage-summary-unpaid"))->click();
    } else {
        world.button(QStringLiteral("financial-wage-toggle-filters"))->click();
    }
    QVERIFY(world.idle());
    const QStringList written = keptFilters(world.context);
    // Five filters, their five drafts and the ten common keys, 20 in all, whichever change was
    // made. A key with another name for the range, such as "beginTime", would break the equality.
    QCOMPARE(keysOf(written),
             withCommonKeys({"userName", "projectNameSnapshot", "employmentType", "sceneType",
                             "paymentStatus", "draft.userName", "draft.projectNameSnapshot",
                             "draft.employmentType", "draft.sceneType", "draft.paymentStatus"}));
    for (const QString &entry : kept) {
        // The message names the entry that is missing and prints the whole set, as a bare check
        // would just say false.
        QVERIFY2(written.contains(entry), qPrintable(entry + QStringLiteral(" in ") + written.join(", ")));
    }
}

void TestDesktopFinancialDetailPages::bonusesKeepTheirContext_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("kept");
    // Unlike the wage page, this one keeps the trailing space in the applied user too, so "赵六 "
    // appears twice in the same form.
    QTest::newRow("search") << "search"
                            << QStringList{"applied=true",
                                           "user=赵六 ",
                                           "draft.user=赵六 ",
                                           "project=",
                                           "draft.beginDate=2026-01-01 00:00:00",
                                           "endDate=2026-12-31 23:59:59"};
    // Picking a project leaves the applied one empty until a search.
    QTest::newRow("project drafted") << "project" << QStringList{"project=", "draft.project=302", "payment="};
    QTest::newRow("payment card") << "card" << QStringList{"payment=paid", "draft.payment=paid"};
}

// The performance page keeps its filters as "user", "project" and "payment" with their drafts.
void TestDesktopFinancialDetailPages::bonusesKeepTheirContext()
{
    QFETCH(QString, change);
    QFETCH(QStringList, kept);
    BonusWorld world;
    QVERIFY(world.open());
    QVERIFY(waitUntil([&] { return world.controller->projects().size() == 2; }));
    if (change == QLatin1String("search")) {
        world.textFilter("financial-performance-user")->setText(QStringLiteral("赵六 "));
        world.page->search();
    } else if (change == QLatin1String("project")) {
        QTest::mouseClick(
            world.template find<DesktopChoiceInput>(QStringLiteral("financial-performance-project-input")),
            Qt::LeftButton);
        DesktopPickerDialog *picker = nullptr;
        QVERIFY(waitUntil([&] {
            return (picker = world.template find<DesktopPickerDialog>(
                        QStringLiteral("financial-performance-project-picker"))) != nullptr;
        }));
        picker->tap(QStringLiteral("302"));
        // Waits for the context itself, since a draft starts no load and idle() could return
        // before the draft is stored.
        QVERIFY(waitUntil([&] {
            return world.context.snapshot().filters().value(QStringLiteral("draft.project")) ==
                   QStringLiteral("302");
        }));
    } else {
        world.template find<DesktopMetricCard>(QStringLiteral("financial-performance-summary-paid"))->click();
    }
    QVERIFY(world.idle());
    const QStringList written = keptFilters(world.context);
    // Three filters with their drafts and the ten common keys, 16 in all.
    QCOMPARE(keysOf(written),
             withCommonKeys({"user", "project", "payment", "draft.user", "draft.project", "draft.payment"}));
    for (const QString &entry : kept) {
        QVERIFY2(written.contains(entry), qPrintable(entry + QStringLiteral(" in ") + written.join(", ")));
    }
}

void TestDesktopFinancialDetailPages::pagesComeBackFromTheirContext_data()
{
    QTest::addColumn<bool>("wages");
    QTest::addColumn<bool>("marked");
    // Applied: the worker (or user) "王"/"赵六" with the unpaid filter in March, 20 a page; drafted:
    // other texts and February; widths of 200 and 40.
    QTest::newRow("wages applied") << true << true;
    QTest::newRow("wages without the mark") << true << false;
    QTest::newRow("bonuses applied") << false << true;
    QTest::newRow("bonuses without the mark") << false << false;
}

// A reopened page applies what its context holds only under the applied mark; its drafts come from
// the kept drafts (wages: only with the mark), widths below 48 are dropped, and the kept state is
// written back under the same keys.
void TestDesktopFinancialDetailPages::pagesComeBackFromTheirContext()
{
    QFETCH(bool, wages);
    QFETCH(bool, marked);
    // The two pages store the same filters under different keys, so the names are chosen here and
    // the rest of the test is shared.
    const QString name = wages ? QStringLiteral("userName") : QStringLiteral("user");
    const QString payment = wages ? QStringLiteral("paymentStatus") : QStringLiteral("payment");
    // Applied and drafted values differ on purpose, March against February and "王" against "李 ",
    // so a mix-up of the two shows at once. The width of 200 is usable, while 40 lies under the
    // lower limit of 48.
    DesktopWorkspaceContextSnapshot::Filters filters{
        {name, QStringLiteral("王")},
        {QStringLiteral("draft.") + name, QStringLiteral("李 ")},
        {payment, QStringLiteral("unpaid")},
        {QStringLiteral("beginDate"), QStringLiteral("2026-03-01 00:00:00")},
        {QStringLiteral("endDate"), QStringLiteral("2026-03-31 23:59:59")},
        {QStringLiteral("draft.beginDate"), QStringLiteral("2026-02-01 00:00:00")},
        {QStringLiteral("draft.endDate"), QStringLiteral("2026-02-28 23:59:59")},
        {QStringLiteral("pageSize"), QStringLiteral("20")},
        {QStringLiteral("showFilters"), QStringLiteral("false")},
        {QStringLiteral("columnWidth.userName"), QStringLiteral("200")},
        {QStringLiteral("columnWidth.paymentStatus"), QStringLiteral("40")},
    };
    // The mark is the one difference between the two kinds of row; the rest of the stored state is
    // the same.
    if (marked) {
        filters.insert(QStringLiteral("applied"), QStringLiteral("true"));
    }
    const auto check = [&](auto &world, const char *userFilter) {
        // Stored before the page opens, as the page restores its state while starting. Storing it
        // later would leave the page with its defaults.
        storeListState(world.context, filters, 1);
        QVERIFY(world.open());
        const auto &query = world.controller->query();
        QCOMPARE(query.userName, marked ? QStringLiteral("王") : QString());
        QCOMPARE(query.paymentStatus, marked ? QStringLiteral("unpaid") : QString());
        // Without the mark the stored 20 is ignored as well, and the size falls back to 10, just
        // as the range falls back to the whole year.
        QCOMPARE(query.pageSize, marked ? 20 : 10);
        QCOMPARE(query.beginTime.value_or(QString()),
                 marked ? QStringLiteral("2026-03-01 00:00:00") : QStringLiteral("2026-01-01 00:00:00"));
        // Drafts: the wages only beside the mark; the bonuses always, else the controller's.
        const bool drafted = marked || !wages;
        QCOMPARE(world.textFilter(userFilter)->text(), drafted ? QStringLiteral("李 ") : QString());
        // February alone is not a whole year, so a restored draft shows as a custom range. An
        // unrestored one stays at the year of the clock.
        QCOMPARE(world.page->timeScope().mode(), drafted ? QStringLiteral("custom") : QStringLiteral("year"));
        // The hidden filter panel and the column width come back with or without the mark: they
        // are how the page looks and not what it asks for.
        QVERIFY(!world.page->filtersShown());
        QCOMPARE(world.page->table()->columnWidths().value(QStringLiteral("userName")), qreal(200));
        QVERIFY(!world.page->table()->columnWidths().contains(QStringLiteral("paymentStatus")));
        // Saving writes the mark even where the stored state had none, so a set without it turns
        // into a marked one the first time it is written back. The dropped width of 40 is not
        // written again.
        world.page->savePageState();
        const QStringList written = keptFilters(world.context);
        // Kept in a variable because the checks below take a plain pointer into it, which has to
        // stay valid while they run.
        const QByteArray shown = written.join(QStringLiteral(", ")).toUtf8();
        QVERIFY2(written.contains(QStringLiteral("applied=true")), shown.constData());
        // Widths are written with one decimal, so the stored "200" comes back as "200.0".
        QVERIFY2(written.contains(QStringLiteral("columnWidth.userName=200.0")), shown.constData());
        QVERIFY(!keysOf(written).contains(QStringLiteral("columnWidth.paymentStatus")));
        QVERIFY(!keysOf(written).contains(QStringLiteral("beginTime")));
        QVERIFY(!keysOf(written).contains(QStringLiteral("draft.beginTime")));
        QVERIFY(written.contains(QStringLiteral("draft.") + name + QStringLiteral("=") +
                                 (drafted ? QStringLiteral("李 ") : QString())));
    };
    if (wages) {
        // Built inside the branch, so that just the world of the tested page exists, and its page
        // is closed when the branch ends.
        WageWorld world;
        check(world, "wage-user");
    } else {
        BonusWorld world;
        check(world, "financial-performance-user");
    }
}

APP_TEST_MAIN(TestDesktopFinancialDetailPages)
#include "test_desktop_financial_detail_pages.moc"
