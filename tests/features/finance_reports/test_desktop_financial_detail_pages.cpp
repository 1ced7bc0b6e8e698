#include "core/async/ignoring_failure.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/finance_reports/desktop_financial_performance_controller.h"
#include "features/finance_reports/desktop_financial_wage_controller.h"
#include "features/finance_reports/pages/desktop_financial_detail_pages.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/forms/desktop_choice_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_metric_card.h"

#include "features/payables_receivables/desktop_financial_batch_payment.h"
#include "finance_detail_world.h"
#include "service/fault.h"
#include "service/receivable_routes.h"
#include "support/list_page_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <memory>

namespace {

const QDateTime pageNow = QDateTime(QDate(2026, 12, 19), QTime(10, 0));

// 25 wage items (every fifth paid, one without a normal price) and 14 bonuses over two projects, with
// the batch payment of details marking them paid.
FinanceDetailRoutesSeed pageSeed()
{
    FinanceDetailRoutesSeed seed;
    for (int i = 0; i < 25; ++i) {
        nlohmann::ordered_json item = wageItem(std::to_string(300 + i), std::to_string(200 + i) + ".5");
        item["userName"] = i % 2 ? "王建国" : "李卫东";
        item["workType"] = i % 3 ? "welder" : "carpenter";
        if (i % 5 == 4) {
            item["paymentStatus"] = "paid";
            item["paymentApplyId"] = "9001";
        }
        if (i == 1) {
            item["normalUnitPrice"] = nullptr;
            item["overtimeUnitPrice"] = "12.5";
        }
        seed.factory.wageItems.push_back(item);
    }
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
    return seed;
}

template <typename Page, typename Controller, typename Row, typename Repository, typename Api>
struct DetailPageWorld : ListPageWorldSupport<Page>
{
    FinanceDetailWorld service{pageSeed()};
    std::shared_ptr<FinancialBatchPaymentState> payments;
    std::unique_ptr<Controller> controller;
    DesktopWorkspaceContextController context;
    bool mayRead = true;
    bool mayPay = true;

    DetailPageWorld()
    {
        FinancialBatchPaymentSeed seed;
        seed.details = service.routes->payableDetails(false);
        seed.onPaid = [routes = service.routes](const std::string &type,
                                                const std::vector<std::string> &ids) {
            routes->markPaid(false, type, ids);
        };
        payments = installFinancialBatchPaymentRoutes(service.fixture.service, std::move(seed));
        controller = std::make_unique<Controller>(
            nullptr, std::make_shared<const Repository>(Api(service.read())), [] { return pageNow; });
    }
    ~DetailPageWorld() { this->page.reset(); }

    DesktopFinancialDetailPageInputs<Controller, Row> inputs()
    {
        DesktopFinancialDetailPageInputs<Controller, Row> result;
        result.controller = controller.get();
        result.context = &context;
        result.mayExport = true;
        result.mayRead = mayRead;
        result.mayPay = mayPay;
        // The world's client pays, as the shell's would.
        const auto type = std::is_same_v<Row, DesktopFinancialWageRow>
                              ? DesktopFinancialBatchPaymentType::wage
                              : DesktopFinancialBatchPaymentType::performance;
        const ApiOperations operations = ApiOperations::of(*service.fixture.client, service.fixture.scope());
        result.paymentRepository = std::make_shared<const DesktopFinancialBatchPaymentRepository>(
            type, DesktopFinancialBatchPaymentApi(type, operations.post,
                                                  DesktopFinancialBatchPaymentApi::downloadOn(
                                                      *service.fixture.client, service.fixture.scope())));
        return result;
    }

    bool idle()
    {
        return waitUntil([this] {
            return !controller->isBusy() && !controller->isSummaryLoading() && !controller->isSelectingAll();
        });
    }

    bool open()
    {
        return this->showPage(inputs(),
                              [this] { return !controller->isBusy() && !controller->isSummaryLoading(); });
    }

    QAbstractButton *button(const QString &name) const { return this->template find<QAbstractButton>(name); }

    QString cardValue(const QString &name) const
    {
        auto *card = this->template find<DesktopMetricCard>(name);
        return card ? card->valueText() : QStringLiteral("none");
    }

    QString label(const QString &name) const
    {
        auto *shown = this->template find<QLabel>(name);
        return shown && shown->isVisible() ? shown->text() : QStringLiteral("hidden");
    }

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
        if (!waitUntil([&] { return (dialog = visibleDialog()) != nullptr; })) {
            return false;
        }
        const bool ready = waitUntil([&] { return dialog->confirmButton()->isEnabled(); });
        if (!saveScreenArtifact(this->page.get(), shot) || !ready) {
            return false;
        }
        dialog->confirmButton()->click();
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
};

void TestDesktopFinancialDetailPages::wagesShowCardsCellsAndTags()
{
    WageWorld world;
    QVERIFY(world.open());
    QVERIFY(waitUntil([&] { return world.controller->dictionariesLoaded(); }));
    QCOMPARE(DesktopFinancialWagePage::columnKeys().size(), 14);
    QCOMPARE(world.cardValue(QStringLiteral("financial-wage-summary-items")), QStringLiteral("25"));
    QCOMPARE(world.cardValue(QStringLiteral("financial-wage-summary-workers")), QStringLiteral("2"));
    QCOMPARE(world.cardValue(QStringLiteral("financial-wage-summary-projects")), QStringLiteral("1"));
    // 200.5 … 224.5 add up to 5312.50; every fifth (204.5, 209.5, …) paid.
    QCOMPARE(world.cardValue(QStringLiteral("financial-wage-summary-total")), QStringLiteral("5312.50"));
    QCOMPARE(world.cardValue(QStringLiteral("financial-wage-summary-paid")), QStringLiteral("1072.50"));
    QCOMPARE(world.cell(QStringLiteral("300"), QStringLiteral("workType")), QStringLiteral("carpenter"));
    QCOMPARE(world.cell(QStringLiteral("301"), QStringLiteral("workType")), QStringLiteral("焊工"));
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
    QCOMPARE(world.controller->total(), qint64(20));
    QVERIFY(world.template find<DesktopMetricCard>(QStringLiteral("financial-wage-summary-unpaid"))
                ->isSelected());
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
    ignoringFailure(world.controller->changePage(2, 10));
    QVERIFY(world.idle());
    world.tick(QStringLiteral("311"));
    QCOMPARE(world.controller->selection(), (QStringList{"300", "301", "311"}));
    QCOMPARE(world.label(QStringLiteral("financial-wage-selection-pages")),
             QStringLiteral("当前页已选 1 条 · 跨页共已选 3 条"));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("financial_wage_cross_page_selection.png")));

    world.button(QStringLiteral("financial-wage-select-all"))->click();
    QVERIFY(waitUntil([&] { return world.toasted(QStringLiteral("已全选 20 条可付款工资明细")); }));
    QVERIFY(world.idle());
    QCOMPARE(world.controller->selection().size(), 20);
    world.button(QStringLiteral("financial-wage-clear"))->click();
    QVERIFY(waitUntil([&] { return world.controller->selection().isEmpty(); }));

    world.tick(QStringLiteral("311"));
    world.tick(QStringLiteral("312"));
    QVERIFY(world.payTicked(QStringLiteral("financial-wage"),
                            QStringLiteral("financial_wage_batch_payment.png")));
    QVERIFY(world.controller->selection().isEmpty());
    QCOMPARE(world.cell(QStringLiteral("311"), QStringLiteral("paymentStatus")), QStringLiteral("已付"));
    QCOMPARE(world.payments->bodies("save").size(), std::size_t(1));
    QCOMPARE(world.payments->bodies("save").front()["businessType"].get<std::string>(), std::string("wage"));
}

void TestDesktopFinancialDetailPages::aFailedDictionaryHoldsTheDownload()
{
    WageWorld world;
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
    world.mayRead = false;
    world.page = std::make_unique<DesktopFinancialWagePage>(world.inputs());
    world.page->resize(1600, 1000);
    world.page->show();
    QVERIFY(waitUntil([&] {
        auto *notice = world.template find<QWidget>(QStringLiteral("financial-wage-no-access"));
        return notice && notice->isVisible();
    }));
    QTest::qWait(300);
    QCOMPARE(world.service.fixture.service.requestCount(), std::size_t(0));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("financial_wage_no_access.png")));
}

void TestDesktopFinancialDetailPages::bonusesShowTheirDetailAndPay()
{
    BonusWorld world;
    QVERIFY(world.open());
    QVERIFY(waitUntil([&] { return world.controller->projects().size() == 2; }));
    QCOMPARE(DesktopFinancialPerformancePage::columnKeys().size(), 9);
    QCOMPARE(world.cell(QStringLiteral("600"), QStringLiteral("bonusAmount")), QStringLiteral("12.35"));
    QCOMPARE(world.cell(QStringLiteral("600"), QStringLiteral("settlementDate")),
             QStringLiteral("2026-06-30"));
    QCOMPARE(world.cell(QStringLiteral("602"), QStringLiteral("remark")), QString());
    QCOMPARE(world.cardValue(QStringLiteral("financial-performance-summary-items")), QStringLiteral("14"));
    QVERIFY(openListDetail(world, QStringLiteral("601")));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QCOMPARE(dialog->title(), QStringLiteral("绩效明细查看"));
    QCOMPARE(detailFieldTexts(dialog).size(), 9);
    QCOMPARE(detailFieldTexts(dialog).value(6), QStringLiteral("绩效奖金=800.00"));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("financial_performance_detail.png")));
    dialog->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.visibleDialog(); }));

    world.tick(QStringLiteral("600"));
    ignoringFailure(world.controller->changePage(2, 10));
    QVERIFY(world.idle());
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
    QTest::newRow("loaded") << QStringLiteral("ok") << QStringLiteral("financial_performance_project_picker.png");
    QTest::newRow("loading") << QStringLiteral("slow") << QStringLiteral("financial_performance_project_loading.png");
    QTest::newRow("failed") << QStringLiteral("failed") << QStringLiteral("financial_performance_project_failed.png");
}

void TestDesktopFinancialDetailPages::bonusProjectFilterPicksAProject()
{
    QFETCH(QString, options);
    QFETCH(QString, screenshot);
    BonusWorld world;
    const char *const optionsPath = "/erp/selector/project/options";
    if (options == QStringLiteral("slow")) {
        world.service.fixture.service.fault("GET", optionsPath, Fault::delay(1500));
    } else if (options == QStringLiteral("failed")) {
        world.service.fixture.service.fault("GET", optionsPath, Fault::envelopeCode(500, "项目服务不可用"));
    }
    QVERIFY(world.open());
    auto *input = world.template find<DesktopChoiceInput>(QStringLiteral("financial-performance-project-input"));
    auto *spinner = world.template find<QWidget>(QStringLiteral("financial-performance-project-loading"));
    auto *retry = world.template find<DesktopIconButton>(QStringLiteral("financial-performance-project-retry"));
    auto *clear = world.template find<DesktopIconButton>(QStringLiteral("financial-performance-project-clear"));
    QVERIFY(input && spinner && retry && clear);
    QCOMPARE(input->displayText(), QStringLiteral("全部项目"));
    QVERIFY(!clear->isVisible());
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
        QCOMPARE(retry->toolTipText(), QStringLiteral("项目加载失败：项目服务不可用，点击重试"));
        QVERIFY(!spinner->isVisible());
        QVERIFY(saveScreenArtifact(world.page.get(), screenshot));
        // The retry loads them; the picker then offers them.
        retry->click();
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
    auto *search = world.template find<DesktopTextInput>(QStringLiteral("financial-performance-project-picker-search"));
    QVERIFY(search);
    QCOMPARE(search->lineEdit()->placeholderText(), QStringLiteral("搜索项目名称"));
    QTest::keyClicks(search->lineEdit(), QStringLiteral("城南"));
    QCOMPARE(picker->shownEntries().size(), 1);
    QVERIFY(saveScreenArtifact(world.page->window(), screenshot));
    const std::size_t reads = world.service.routes->queries("performance/list").size();
    picker->tap(QStringLiteral("302"));
    QVERIFY(waitUntil([&] { return input->displayText() == QLatin1String("城南项目"); }));
    QVERIFY(clear->isVisible());
    QCOMPARE(clear->toolTipText(), QStringLiteral("清除项目"));
    // Picking only changes the draft; the search applies it.
    QTest::qWait(50);
    QCOMPARE(world.service.routes->queries("performance/list").size(), reads);
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.cardValue(QStringLiteral("financial-performance-summary-items")), QStringLiteral("7"));
    clear->click();
    QCOMPARE(input->displayText(), QStringLiteral("全部项目"));
    QVERIFY(waitUntil([&] { return !clear->isVisible(); }));
}

APP_TEST_MAIN(TestDesktopFinancialDetailPages)
#include "test_desktop_financial_detail_pages.moc"
