#include "core/decimal.h"
#include "core/json.h"
#include "features/expenses/desktop_financial_reimbursement_controller.h"
#include "features/finance_details/av_financial_detail_repositories.h"
#include "features/finance_reports/desktop_financial_performance_controller.h"
#include "features/finance_reports/desktop_financial_wage_controller.h"
#include "features/payables_receivables/desktop_financial_batch_payment.h"

#include "support/demo_tenant_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <map>

namespace {

// The page's payment as the batch payment dialog ends it: the submit of the ids.
QCoro::Task<bool> demoDetailPay(std::shared_ptr<const DesktopFinancialBatchPaymentRepository> payments,
                                QStringList ids)
{
    co_await payments->submit(std::move(ids));
    co_return true;
}

struct DetailWorld
{
    DemoTenantWorld demo;
    std::unique_ptr<AvFinancialDetailRepositories> adapter;

    explicit DetailWorld(bool av)
        : demo(av)
    {
        if (av) {
            const auto yes = [](const QString &) { return true; };
            adapter = std::make_unique<AvFinancialDetailRepositories>(
                AvFinancialDetailChecks{yes, yes, yes, yes}, *demo.fixture.scope(), *demo.fixture.registry,
                demo.fixture.client.get());
        }
    }

    ApiOperations::RawGet read(const QString &code) const
    {
        return adapter ? adapter->readFunction(code) : demo.operations().rawGet;
    }

    std::shared_ptr<const DesktopFinancialBatchPaymentRepository>
    payments(DesktopFinancialBatchPaymentType type) const
    {
        return std::make_shared<const DesktopFinancialBatchPaymentRepository>(
            type, adapter ? DesktopFinancialBatchPaymentApi(type, adapter->paymentPostFunction(),
                                                            adapter->paymentDownloadFunction())
                          : DesktopFinancialBatchPaymentApi(type, demo.operations().post));
    }
};

// Loads, checks the summary against every row of the filter, pays one payable row of page 1 and one
// of page 2 and checks that the paid and unpaid totals moved by their amounts.
template <typename Controller, typename Api, typename AmountOf, typename IdOf>
void paysAcrossPages(Controller &list, const Api &api, AmountOf amountOf, IdOf idOf, const DetailWorld &world,
                     DesktopFinancialBatchPaymentType type)
{
    QVERIFY(awaitOutcome(list.load()).done);
    QVERIFY2(!list.error(), qPrintable(list.error().value_or(QString())));
    QVERIFY2(list.total() > 10, qPrintable(QString::number(list.total())));
    const auto before = *list.summary();
    auto everything = list.query();
    everything.pageSize = 100;
    const auto all = awaitOutcome(api.list(everything));
    QVERIFY(all.value);
    Decimal total;
    Decimal paid;
    for (const auto &row : all.value->rows) {
        const Decimal amount = Decimal::fromText(amountOf(row).value_or(QStringLiteral("0")));
        total += amount;
        if (row.paymentStatus == QLatin1String("paid")) {
            paid += amount;
        }
    }
    QCOMPARE(Decimal::fromText(*before.totalAmount).toFixed2(), total.toFixed2());
    QCOMPARE(Decimal::fromText(*before.paidAmount).toFixed2(), paid.toFixed2());
    QStringList picked;
    Decimal moved;
    for (const int page : {1, 2}) {
        QVERIFY(awaitOutcome(list.changePage(page, 10)).done);
        for (const auto &row : list.rows()) {
            if (row.canPay()) {
                const QString id = idOf(row);
                list.toggleSelection(id);
                picked.append(id);
                moved += Decimal::fromText(amountOf(row).value_or(QStringLiteral("0")));
                break;
            }
        }
    }
    QCOMPARE(list.selection(), picked);
    QCOMPARE(picked.size(), 2);
    const auto payments = world.payments(type);
    const auto result =
        awaitOutcome(list.paySelected([payments](QStringList ids) { return demoDetailPay(payments, ids); }));
    QVERIFY2(result.value && *result.value, qPrintable(failureOf(result.error)));
    QVERIFY(waitUntil([&] { return !list.isBusy() && !list.isSummaryLoading(); }));
    QCOMPARE(Decimal::fromText(*list.summary()->paidAmount).toFixed2(),
             (Decimal::fromText(*before.paidAmount) + moved).toFixed2());
    QCOMPARE(Decimal::fromText(*list.summary()->unpaidAmount).toFixed2(),
             (Decimal::fromText(*before.unpaidAmount) - moved).toFixed2());
}

} // namespace

// The finance reports of both demo tenants: each detail list adds up from its rows over several pages
// and pays a selection across pages through the batch payment of details (the av tenant through its
// adapter, its reimbursement review too).
class TestDemoFinanceReportFlows final : public QObject
{
    Q_OBJECT

private slots:
    void wagesPayAcrossPages_data();
    void wagesPayAcrossPages();
    void everyWageIsItsShiftsAtTheLinePrice_data();
    void everyWageIsItsShiftsAtTheLinePrice();
    void performancePaysAcrossPages_data();
    void performancePaysAcrossPages();
    void theAvReviewPaysThroughTheAdapter();
};

void TestDemoFinanceReportFlows::wagesPayAcrossPages_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoFinanceReportFlows::wagesPayAcrossPages()
{
    QFETCH(bool, av);
    DetailWorld world(av);
    QVERIFY(world.demo.signedIn);
    const ApiOperations::RawGet read = world.read(AvFinancialDetailCodes::wage);
    DesktopFinancialWageController wages(
        {}, std::make_shared<const DesktopFinancialWageRepository>(DesktopFinancialWageApi(read)));
    awaitOutcome(wages.loadDictionaries());
    QVERIFY(wages.dictionaryErrors().isEmpty());
    QVERIFY(wages.dictionariesLoaded());
    paysAcrossPages(
        wages, DesktopFinancialWageApi(read),
        [](const DesktopFinancialWageRow &row) { return row.salaryAmount; },
        [](const DesktopFinancialWageRow &row) { return row.itemId; }, world,
        DesktopFinancialBatchPaymentType::wage);
}

void TestDemoFinanceReportFlows::everyWageIsItsShiftsAtTheLinePrice_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// A wage line is a labour line: its overtime shifts are paid at the line's own shift price, so what
// the page shows in 班数 times 单价 is 报工工资, on every line of the year.
void TestDemoFinanceReportFlows::everyWageIsItsShiftsAtTheLinePrice()
{
    QFETCH(bool, av);
    DetailWorld world(av);
    QVERIFY(world.demo.signedIn);
    const DesktopFinancialWageApi api(world.read(AvFinancialDetailCodes::wage));
    DesktopFinancialWageQuery everything = DesktopFinancialWageQuery::currentYear();
    everything.pageSize = 100;
    const auto all = awaitOutcome(api.list(everything));
    QVERIFY2(all.value, qPrintable(failureOf(all.error)));
    QVERIFY(all.value->rows.size() > 10);
    // Every line pays a worker of the tenant's 工人档案 at the worker's shift price (the lines named the
    // same eight people in both tenants, none of them a worker of either).
    const auto members = awaitOutcome(world.demo.operations().rawGet(
        av ? QStringLiteral("/av/worker/members/list") : QStringLiteral("/erp/worker/members/list"),
        {{QStringLiteral("pageNum"), QStringLiteral("1")},
         {QStringLiteral("pageSize"), QStringLiteral("100")}}));
    QVERIFY2(members.value, qPrintable(failureOf(members.error)));
    std::map<QString, QString> workerPrices;
    for (const Json &member : members.value->value("rows", Json::array())) {
        const std::string status = member.value("auditStatus", std::string());
        if (member.value("normalUnitPrice", Json()).is_string() && status != "pending" &&
            status != "rejected") {
            workerPrices[QString::fromStdString(member.value("workerNameSnapshot", std::string()))] =
                QString::fromStdString(member["normalUnitPrice"].get<std::string>());
        }
    }
    QVERIFY(workerPrices.size() >= 2);
    int withOvertime = 0;
    for (const DesktopFinancialWageRow &row : all.value->rows) {
        QVERIFY(row.normalUnitPrice && row.salaryAmount);
        const auto worker = workerPrices.find(row.userName);
        QVERIFY2(worker != workerPrices.end(), qPrintable(row.userName));
        QCOMPARE(Decimal::fromText(*row.normalUnitPrice), Decimal::fromText(worker->second));
        const Decimal overtime = Decimal::fromText(row.overtimeShiftCount.value_or(QStringLiteral("0")));
        if (!overtime.isZero()) {
            ++withOvertime;
            QCOMPARE(Decimal::fromText(row.overtimeUnitPrice.value_or(QString())),
                     Decimal::fromText(*row.normalUnitPrice));
        }
        QVERIFY2((Decimal::fromText(row.shiftCount()) * Decimal::fromText(*row.normalUnitPrice)).toFixed2() ==
                     Decimal::fromText(*row.salaryAmount).toFixed2(),
                 qPrintable(row.userName + QLatin1Char(' ') + row.shiftCount() + QLatin1String(" × ") +
                            *row.normalUnitPrice + QLatin1String(" ≠ ") + *row.salaryAmount));
    }
    QVERIFY(withOvertime > 0);
}

void TestDemoFinanceReportFlows::performancePaysAcrossPages_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoFinanceReportFlows::performancePaysAcrossPages()
{
    QFETCH(bool, av);
    DetailWorld world(av);
    QVERIFY(world.demo.signedIn);
    const ApiOperations::RawGet read = world.read(AvFinancialDetailCodes::performance);
    DesktopFinancialPerformanceController bonuses(
        {},
        std::make_shared<const DesktopFinancialPerformanceRepository>(DesktopFinancialPerformanceApi(read)));
    awaitOutcome(bonuses.loadProjects());
    QVERIFY2(!bonuses.projectsError(), qPrintable(bonuses.projectsError().value_or(QString())));
    QVERIFY(!bonuses.projects().isEmpty());
    paysAcrossPages(
        bonuses, DesktopFinancialPerformanceApi(read),
        [](const DesktopFinancialPerformanceRow &row) { return row.bonusAmount; },
        [](const DesktopFinancialPerformanceRow &row) { return row.bonusItemId; }, world,
        DesktopFinancialBatchPaymentType::performance);
    // A project of the options filters the bonuses to its own.
    DesktopFinancialPerformanceQuery one = bonuses.query();
    one.projectId = bonuses.projects().first().projectId;
    QVERIFY(awaitOutcome(bonuses.applyQuery(one)).done);
    QVERIFY(bonuses.total() > 0);
    for (const DesktopFinancialPerformanceRow &row : bonuses.rows()) {
        QCOMPARE(row.projectNameSnapshot, bonuses.projects().first().projectName);
    }
}

void TestDemoFinanceReportFlows::theAvReviewPaysThroughTheAdapter()
{
    DetailWorld world(true);
    QVERIFY(world.demo.signedIn);
    const ApiOperations operations = world.adapter->operationsFor(AvFinancialDetailCodes::reimbursement);
    DesktopFinancialReimbursementController review(
        nullptr, std::make_shared<const DesktopFinancialReimbursementRepository>(
                     DesktopFinancialReimbursementApi(operations)));
    QVERIFY(awaitOutcome(review.load()).done);
    QVERIFY2(!review.error(), qPrintable(review.error().value_or(QString())));
    QVERIFY(review.summary());
    const DesktopFinancialReimbursementSummary before = *review.summary();
    QStringList picked;
    Decimal moved;
    for (const DesktopFinancialReimbursementRow &row : review.rows()) {
        if (row.canPay()) {
            review.toggleSelection(row.id);
            picked.append(row.id);
            moved += Decimal::fromText(row.reimbursementAmount.value_or(QStringLiteral("0")));
            break;
        }
    }
    QCOMPARE(picked.size(), 1);
    const auto payments = world.payments(DesktopFinancialBatchPaymentType::reimbursement);
    const auto result = awaitOutcome(
        review.paySelected([payments](QStringList ids) { return demoDetailPay(payments, ids); }));
    QVERIFY2(result.value && *result.value, qPrintable(failureOf(result.error)));
    QVERIFY(waitUntil([&] { return !review.isBusy() && !review.isSummaryLoading(); }));
    QCOMPARE(Decimal::fromText(*review.summary()->paidAmount).toFixed2(),
             (Decimal::fromText(before.paidAmount.value_or(QStringLiteral("0"))) + moved).toFixed2());
}

APP_TEST_MAIN(TestDemoFinanceReportFlows)
#include "test_demo_finance_report_flows.moc"
