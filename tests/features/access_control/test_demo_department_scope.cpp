/*
 * Signs in to the demo service as one tenant at a time, reads that tenant's department scope
 * configuration through the API and compares its tenant id and state with the data row. It then
 * wraps the loaded configuration in a draft and validates it untouched, so demo data that could
 * not be saved again as it stands fails here.
 */
#include "core/errors.h"
#include "features/system_records/department_scope/desktop_department_scope_api.h"

#include "support/demo_tenant_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// Each demo tenant has a department business isolation configuration its administrator may open in
// scripts/run: the factory tenant's is being prepared, the av tenant's runs.
class TestDemoDepartmentScope final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantHasAConfiguration_data();
    void eachTenantHasAConfiguration();
};

void TestDemoDepartmentScope::eachTenantHasAConfiguration_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("tenant");
    QTest::addColumn<QString>("state");
    QTest::newRow("factory") << false << QStringLiteral("000001") << QStringLiteral("PREPARING");
    QTest::newRow("av") << true << QStringLiteral("000002") << QStringLiteral("ACTIVE");
}

void TestDemoDepartmentScope::eachTenantHasAConfiguration()
{
    QFETCH(bool, av);
    QFETCH(QString, tenant);
    QFETCH(QString, state);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    // The callback grants every kind and action locally, so the eligibility answer below depends
    // on what the service says about the signed-in user.
    const DesktopDepartmentScopeApi api(
        DesktopSystemAccessApi::scoped(*world.fixture.client, *world.fixture.scope(),
                                       [](SystemAccessKind, SystemAccessAction) { return true; }));
    const auto eligible = awaitOutcome(api.eligible());
    QVERIFY2(eligible.value, qPrintable(eligible.error ? failureListText(eligible.error) : QString()));
    QVERIFY(*eligible.value);
    const auto config = awaitOutcome(api.config(std::nullopt));
    QVERIFY2(config.value, qPrintable(config.error ? failureListText(config.error) : QString()));
    QCOMPARE(config.value->tenantId, tenant);
    QCOMPARE(config.value->state, state);
    DepartmentScopeDraft draft(*config.value);
    QString refusal;
    // validate() reports a refusal by throwing. Keeping its text lets the comparison below print
    // the reason when it fails; an empty string means nothing was refused.
    try {
        draft.validate();
    } catch (...) {
        refusal = failureListText(std::current_exception());
    }
    QCOMPARE(refusal, QString());
}

APP_TEST_GUILESS_MAIN(TestDemoDepartmentScope)
#include "test_demo_department_scope.moc"
