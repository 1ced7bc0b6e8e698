/*
 * Runs the dashboard and ranking repositories against a demo service signed in as either tenant,
 * and checks that the figures it serves can be read and agree with one another. Each test builds
 * its own DemoTenantWorld, requires signedIn before the first request and waits for asynchronous
 * results with awaitOutcome. The factory tenant goes through APIs built on world.operations(), the
 * av tenant through scoped repositories built from the fixture's scope, registry and client.
 * Amounts arrive as text and are turned into Decimal before they are added or compared.
 */
#include "core/decimal.h"
#include "features/dashboards/av_business_dashboard_repository.h"
#include "features/dashboards/av_customer_ranking_repository.h"
#include "features/dashboards/business_dashboard_repository.h"
#include "features/dashboards/desktop_business_dashboard_summary.h"
#include "features/dashboards/desktop_customer_ranking_repository.h"

#include "support/demo_tenant_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// The demo service shows both tenants figures on the business dashboard and customers in the ranking,
// in the forms each domain's readers accept.
class TestDemoDashboards final : public QObject
{
    Q_OBJECT

private slots:
    void factoryFigures();
    void avFigures();
    void periodsAddUp();
    void rankingsOfBothTenants_data();
    void rankingsOfBothTenants();
};

void TestDemoDashboards::factoryFigures()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    const BusinessDashboardRepository repository{BusinessDashboardApi(world.operations())};
    const auto summary = awaitOutcome(
        repository.getSummary(QStringLiteral("2026-01-01 00:00:00"), QStringLiteral("2026-12-31 23:59:59")));
    QVERIFY2(summary.value, qPrintable(failureMessage(summary.error)));
    // The factory repository yields a root object that fromRoot wraps before counts and amounts
    // can be read. The av summary in avFigures offers those accessors itself.
    const auto view = DesktopBusinessDashboardSummary::fromRoot(*summary.value);
    QVERIFY(view.projectCount() > 0);
    QCOMPARE(view.adminExpenseItems().size(), 4);
    // Compares text, so the order of the four items and the two decimals both matter: "36000"
    // would fail.
    QCOMPARE(view.adminExpenseItems().at(2)->amountText(), QStringLiteral("36000.00"));
}

void TestDemoDashboards::avFigures()
{
    DemoTenantWorld world(true);
    QVERIFY(world.signedIn);
    // client.get() is a bare pointer, so the world must outlive the repository. Declared first, it
    // is destroyed last.
    const auto repository = AvBusinessDashboardRepository::scoped(
        [] { return true; }, *world.fixture.scope(), *world.fixture.registry, world.fixture.client.get());
    // Asks for the summary without a start or an end of the period.
    const auto summary = awaitOutcome(repository->summary(std::nullopt, std::nullopt));
    QVERIFY2(summary.value, qPrintable(failureMessage(summary.error)));
    QVERIFY(summary.value->projectCount() > 0);
    // What is still to invoice is the projects' receivable less what was invoiced, as the ranking has it.
    const auto amount = [&summary](DashboardAmount which) {
        // Dereferences the outcome, so it may run only after the check of summary.value above.
        return Decimal::fromText(summary.value->amountText(which));
    };
    // For example, 100.00 receivable with 40.00 issued must leave 60.00 unissued.
    QCOMPARE(amount(DashboardAmount::totalUnissuedAmount),
             amount(DashboardAmount::totalReceivableAmount) - amount(DashboardAmount::totalIssuedAmount));
}

// The periods follow the clock, so the test checks relations between figures and no fixed amounts.
void TestDemoDashboards::periodsAddUp()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    const BusinessDashboardRepository repository{BusinessDashboardApi(world.operations())};
    const QDate today = QDate::currentDate();
    // Digits and colons in the format are literal. February 2026 is sent as 2026-02-01 00:00:00 to
    // 2026-02-28 23:59:59, which takes in both end days whole.
    const auto read = [&](QDate first, QDate last) {
        const auto summary =
            awaitOutcome(repository.getSummary(first.toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                                               last.toString(QStringLiteral("yyyy-MM-dd 23:59:59"))));
        // value() throws when the read failed and so stops the test. QVERIFY2 does not fit here,
        // because it returns without a value and this lambda has to return one.
        return DesktopBusinessDashboardSummary::fromRoot(summary.value.value());
    };
    const auto amount = [](const DesktopBusinessDashboardSummary &view, DashboardAmount which) {
        return Decimal::fromText(view.amountText(which));
    };
    const DesktopBusinessDashboardSummary year = read(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
    const DesktopBusinessDashboardSummary month =
        read(QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), today.daysInMonth()));
    // The same identities must hold for the long and the short period, so a figure that ignored
    // the requested dates would break them.
    for (const DesktopBusinessDashboardSummary *view : {&year, &month}) {
        QCOMPARE(amount(*view, DashboardAmount::totalProfitAmount),
                 amount(*view, DashboardAmount::totalReceivableAmount) -
                     amount(*view, DashboardAmount::totalCostAmount));
        QCOMPARE(amount(*view, DashboardAmount::totalReceivableAmount),
                 amount(*view, DashboardAmount::totalReceivedAmount) +
                     amount(*view, DashboardAmount::totalUnreceivedAmount));
        // Sums the listed expense items by hand; the total must equal the single enterprise
        // expense figure compared below.
        Decimal fees;
        for (const auto &item : view->adminExpenseItems()) {
            fees += Decimal::fromText(item->amountText());
        }
        QCOMPARE(amount(*view, DashboardAmount::enterpriseExpenseAmount), fees);
        QCOMPARE(amount(*view, DashboardAmount::totalPayableAmount),
                 amount(*view, DashboardAmount::totalPaidAmount) +
                     amount(*view, DashboardAmount::totalUnpaidAmount));
    }
    // A month holds fewer projects than its year.
    QVERIFY(amount(month, DashboardAmount::totalReceivableAmount) <
            amount(year, DashboardAmount::totalReceivableAmount));
    // The comparison is strict, so the demo year must hold at least one project outside the
    // current month, whichever month the test runs in.
    QVERIFY(month.projectCount() < year.projectCount());
}

void TestDemoDashboards::rankingsOfBothTenants_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoDashboards::rankingsOfBothTenants()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    // Both branches are brought to a pointer to the common base, so the checks below are the same
    // for either tenant.
    std::shared_ptr<DesktopCustomerRankingRepository> repository =
        av ? std::shared_ptr<DesktopCustomerRankingRepository>(
                 AvCustomerRankingRepository::scoped([] { return true; }, *world.fixture.scope(),
                                                     *world.fixture.registry, world.fixture.client.get()))
           : std::make_shared<DesktopCustomerRankingRepository>(
                 DesktopCustomerRankingApi(world.operations()));
    // One reading of the clock serves both queries, so they cannot fall on different sides of
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const auto all = awaitOutcome(
        repository->list(DesktopCustomerRankingQuery::current(now).withMode(CustomerRankTimeMode::all)));
    QVERIFY2(all.value, qPrintable(failureMessage(all.error)));
    // Besides checking the demo data, the size makes first() and last() below valid.
    QVERIFY(all.value->size() >= 7);
    // Ranked by the service: the first has the largest project amount.
    QVERIFY(*all.value->first().value(CustomerRankMetric::projectAmount) >=
            *all.value->last().value(CustomerRankMetric::projectAmount));
    // Customers established over a year ago are outside the current month's period.
    const auto month = awaitOutcome(
        repository->list(DesktopCustomerRankingQuery::current(now).withMode(CustomerRankTimeMode::month)));
    QVERIFY2(month.value, qPrintable(failureMessage(month.error)));
    QVERIFY(month.value->size() < all.value->size());
}

APP_TEST_GUILESS_MAIN(TestDemoDashboards)
#include "test_demo_dashboards.moc"
