#include "features/dashboards/offset/av_offset_dashboard_repository.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// The demo service's av tenant has its offset dashboard under 财务 with peers on both sides and
// recorded offsets; the factory tenant's menu does not name it.
class TestDemoOffsetDashboard final : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheAvMenuNamesIt_data();
    void onlyTheAvMenuNamesIt();
    void theAvTenantHasBothSides();
    void anOffsetIsRecordedOnce();
};

void TestDemoOffsetDashboard::onlyTheAvMenuNamesIt_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoOffsetDashboard::onlyTheAvMenuNamesIt()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    QCOMPARE(features.contains(QStringLiteral("av_offset_dashboard")), av);
    QVERIFY(features.contains(QStringLiteral("invoice_apply")) ||
            features.contains(QStringLiteral("av_invoice_apply")));
}

void TestDemoOffsetDashboard::theAvTenantHasBothSides()
{
    DemoTenantWorld world(true);
    QVERIFY(world.signedIn);
    const AvOffsetDashboardRepository repository =
        AvOffsetDashboardRepository::scoped([] { return true; }, [] { return true; }, *world.fixture.scope(),
                                            *world.fixture.registry, world.fixture.client.get());
    const auto projects = awaitOutcome(repository.projects({}));
    QVERIFY2(projects.value, qPrintable(failureMessage(projects.error)));
    // The projects the tenant carried out for peers and has settled, an approved settlement behind
    // each (2003, 2006, 2009; 2012's settlement is a draft).
    QCOMPARE(projects.value->size(), 3);
    const auto payables = awaitOutcome(repository.payables({}));
    QVERIFY2(payables.value, qPrintable(failureMessage(payables.error)));
    QCOMPARE(payables.value->size(), 4);
    const auto records = awaitOutcome(repository.records(1));
    QVERIFY2(records.value, qPrintable(failureMessage(records.error)));
    QCOMPARE(records.value->total, qint64(3));
}

void TestDemoOffsetDashboard::anOffsetIsRecordedOnce()
{
    DemoTenantWorld world(true);
    QVERIFY(world.signedIn);
    const AvOffsetDashboardRepository repository =
        AvOffsetDashboardRepository::scoped([] { return true; }, [] { return true; }, *world.fixture.scope(),
                                            *world.fixture.registry, world.fixture.client.get());
    AvOffsetSubmitCommand command;
    // 光影舞台's settled project and the payable the tenant owes it, free again since their offset was
    // sent back.
    command.peerProfileId = QStringLiteral("7002");
    command.projectIds = {QStringLiteral("2003")};
    command.payableRecordKeys = {QStringLiteral("project_cost_entry-8211")};
    const auto submitted = awaitOutcome(repository.submit(command));
    QVERIFY2(submitted.value, qPrintable(failureMessage(submitted.error)));

    // The new record reads as one record, with its sides and totals.
    const auto records = awaitOutcome(repository.records(1));
    QVERIFY2(records.value, qPrintable(failureMessage(records.error)));
    QCOMPARE(records.value->total, qint64(4));
    const AvOffsetRecord &recorded = records.value->rows.first();
    QCOMPARE(recorded.offsetId, *submitted.value);
    QCOMPARE(recorded.peerName, QStringLiteral("光影舞台"));
    QCOMPARE(recorded.items.size(), 2);
    QCOMPARE(recorded.diffAmount, std::optional<QString>(QStringLiteral("68320.00")));

    // Both rows are offset now, and cannot be offset again.
    const auto projects = awaitOutcome(repository.projects({}));
    QVERIFY2(projects.value, qPrintable(failureMessage(projects.error)));
    for (const AvOffsetProject &project : *projects.value) {
        if (project.projectId == QLatin1String("2003")) {
            QCOMPARE(project.offsetStatus, QStringLiteral("offset"));
            QVERIFY(!project.selectable);
        }
    }
    const auto again = awaitOutcome(repository.submit(command));
    QCOMPARE(failureMessage(again.error), QStringLiteral("所选数据已冲账，不能重复冲账"));
    QCOMPARE(awaitOutcome(repository.records(1)).value->total, qint64(4));
}

APP_TEST_GUILESS_MAIN(TestDemoOffsetDashboard)
#include "test_demo_offset_dashboard.moc"
