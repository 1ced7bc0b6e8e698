#include "core/decimal.h"
#include "features/finance_reports/desktop_personal_performance_columns.h"
#include "features/finance_reports/desktop_personal_performance_controller.h"
#include "features/finance_reports/desktop_personal_performance_export.h"
#include "features/finance_reports/desktop_personal_performance_repository.h"
#include "features/project_management/av_project_management_repositories.h"

#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// The demo's personal performance in each tenant, read as the shell reads it: the signed-in user's
// own bonuses of the year only, a total that adds up from the rows, the project options, and the
// approval of a payment that paid bonuses.
class TestDemoPersonalPerformance final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantListsTheUsersOwnBonuses_data();
    void eachTenantListsTheUsersOwnBonuses();
};

void TestDemoPersonalPerformance::eachTenantListsTheUsersOwnBonuses_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("payment");
    // The workbook's own cells: every field as stored (untrimmed, no "未设置"), the date as its day where
    // it reads as one, the amount as kept.
    QTest::addColumn<QStringList>("ownCells");
    const QStringList own{QStringLiteral("settlementDate"),     QStringLiteral("projectName"),
                          QStringLiteral("clientName"),         QStringLiteral("clientPrincipal"),
                          QStringLiteral("projectManagerName"), QStringLiteral("bonusAmount")};
    QTest::newRow("factory") << false << 3 << "4008.49"
                             << "6951" << own;
    // The av user's share of the settlements of 2003 and 2006 too, settled for the peers the offset board
    // sets off.
    QTest::newRow("av") << true << 5 << "5161.81"
                        << "8901" << own;
}

void TestDemoPersonalPerformance::eachTenantListsTheUsersOwnBonuses()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    std::shared_ptr<DesktopPersonalPerformanceRepository> repository;
    if (av) {
        adapter = std::make_unique<AvProjectManagementRepositories>(
            AvProjectManagementRights::readOnly(), *world.fixture.scope(), *world.fixture.registry,
            world.fixture.client.get());
        repository = std::make_shared<DesktopPersonalPerformanceRepository>(
            DesktopPersonalPerformanceApi(adapter->rawGetFunction()));
    } else {
        repository = std::make_shared<DesktopPersonalPerformanceRepository>(
            DesktopPersonalPerformanceApi(world.operations().rawGet));
    }
    DesktopPersonalPerformanceController controller(
        repository, [] { return QStringLiteral("1"); },
        [] { return QDateTime(QDate(2026, 12, 19), QTime(9, 0)); });
    QVERIFY(!awaitOutcome(controller.changePage(1, 50)).error);
    QVERIFY2(!controller.error(), qPrintable(controller.error().value_or(QString())));
    QFETCH(int, count);
    QCOMPARE(controller.rows().size(), count);
    QCOMPARE(controller.total(), count);
    QFETCH(QStringList, ownCells);
    compareExportWithTable(DesktopPersonalPerformanceColumns::columnTable(),
                           DesktopPersonalPerformanceExport(repository), controller.rows(), ownCells);
    if (QTest::currentTestFailed()) {
        return;
    }
    Decimal sum;
    bool paidWithAFlow = false;
    bool unpaid = false;
    QFETCH(QString, payment);
    for (const DesktopPersonalPerformanceRow &row : controller.rows()) {
        sum += Decimal::fromText(row.bonusAmount);
        paidWithAFlow = paidWithAFlow || row.paymentApplyId == payment;
        unpaid = unpaid || (row.paymentStatus == "unpaid" && row.paymentApplyId.isEmpty());
    }
    QFETCH(QString, total);
    QCOMPARE(controller.summary().totalAmount, total);
    QCOMPARE(sum.toFixed2(), total);
    QVERIFY(paidWithAFlow && unpaid);

    // The project filter narrows the list to the project's bonuses; the options come from the tenant's
    // projects.
    QVERIFY(!awaitOutcome(controller.loadProjects()).error);
    QVERIFY2(!controller.projectsError(), qPrintable(controller.projectsError().value_or(QString())));
    QVERIFY(!controller.projects().isEmpty());
    DesktopPersonalPerformanceQuery query = controller.query();
    for (const DesktopPersonalPerformanceProject &project : controller.projects()) {
        if (project.projectName == controller.rows().first().projectName) {
            query.projectId = project.projectId;
        }
    }
    QVERIFY(!query.projectId.isEmpty());
    QVERIFY(!awaitOutcome(controller.applyQuery(query)).error);
    QVERIFY(controller.total() >= 1 && controller.total() < count);

    // The payment's approval has its history.
    const auto history = awaitOutcome(
        world.fixture.client->get(QStringLiteral("/workflow/instance/flowHisTaskList/") + payment));
    QVERIFY2(history.value && history.value->success, qPrintable(failureMessage(history.error)));
}

APP_TEST_MAIN(TestDemoPersonalPerformance)
#include "test_demo_personal_performance.moc"
