#include "features/warning_rules/av_warning_rule_repository.h"
#include "features/warning_rules/desktop_warning_rule_api.h"
#include "features/warning_rules/desktop_warning_rule_controller.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The tenant's rule controller: the factory routes, or the av repository over the session.
std::unique_ptr<DesktopWarningRuleController> demoWarningRules(DemoTenantWorld &world)
{
    const std::function<bool()> yes = [] { return true; };
    std::shared_ptr<const DesktopWarningRuleRepository> repository;
    if (world.av) {
        repository = AvWarningRuleRepository::scoped(yes, yes, *world.fixture.scope(),
                                                     *world.fixture.registry, world.fixture.client.get());
    } else {
        repository = std::make_shared<const DesktopWarningRuleRepository>(
            DesktopWarningRuleApi(ApiOperations::of(*world.fixture.client)));
    }
    return std::make_unique<DesktopWarningRuleController>(yes, yes, std::move(repository));
}

} // namespace

// The demo service gives both tenants their warning rules of every source, packages and templates,
// and keeps what is saved.
class TestDemoWarningRules final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantsMenuLeadsToItsWarningConfiguration_data();
    void eachTenantsMenuLeadsToItsWarningConfiguration();
    void eachTenantReadsAndKeepsItsRules_data();
    void eachTenantReadsAndKeepsItsRules();
};

void TestDemoWarningRules::eachTenantsMenuLeadsToItsWarningConfiguration_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("otherFeature");
    QTest::newRow("factory") << false << "warning_configuration"
                             << "av_warning_configuration";
    QTest::newRow("av") << true << "av_warning_configuration"
                        << "warning_configuration";
}

void TestDemoWarningRules::eachTenantsMenuLeadsToItsWarningConfiguration()
{
    QFETCH(bool, av);
    QFETCH(QString, feature);
    QFETCH(QString, otherFeature);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    QVERIFY(features.contains(feature));
    QVERIFY(!features.contains(otherFeature));
}

void TestDemoWarningRules::eachTenantReadsAndKeepsItsRules_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("contractThreshold");
    QTest::addColumn<int>("packages");
    QTest::newRow("factory") << false << "30" << 4;
    QTest::newRow("av") << true << "15" << 3;
}

void TestDemoWarningRules::eachTenantReadsAndKeepsItsRules()
{
    QFETCH(bool, av);
    QFETCH(QString, contractThreshold);
    QFETCH(int, packages);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    std::unique_ptr<DesktopWarningRuleController> controller = demoWarningRules(world);
    QVERIFY(awaitOutcome(controller->ensureLoaded()).done);
    const DesktopWarningRuleState &tenant = controller->tenantState();
    QVERIFY2(!tenant.error, qPrintable(tenant.error.value_or(QString())));
    QCOMPARE(tenant.drafts.size(), 6);
    QCOMPARE(tenant.drafts.at(0).threshold(), contractThreshold);
    QStringList sources;
    bool unitless = false;
    for (const DesktopWarningRuleDraft &draft : tenant.drafts) {
        sources.append(draft.rule().sourceType);
        unitless = unitless || !draft.rule().hasThreshold();
    }
    QVERIFY(unitless);
    for (const char *source : {"default", "system_template", "package_template", "tenant_config"}) {
        QVERIFY2(sources.contains(QString::fromLatin1(source)), source);
    }

    controller->update(1, std::nullopt, QStringLiteral("12"));
    QCOMPARE(awaitOutcome(controller->save()).value, std::optional<bool>(true));
    QCOMPARE(controller->tenantState().drafts.at(1).threshold(), QStringLiteral("12"));
    QCOMPARE(controller->tenantState().drafts.at(1).rule().sourceType, QStringLiteral("tenant_config"));

    QVERIFY(awaitOutcome(controller->selectTab(true)).done);
    QVERIFY2(!controller->packagesError(), qPrintable(controller->packagesError().value_or(QString())));
    QCOMPARE(controller->packages().size(), packages);
    QCOMPARE(controller->templateState().drafts.size(), 4);
    QVERIFY(awaitOutcome(controller->selectPackage(QStringLiteral("102"))).done);
    QCOMPARE(controller->templateState().drafts.at(0).threshold(), QStringLiteral("20"));
    controller->update(0, false, std::nullopt);
    QCOMPARE(awaitOutcome(controller->save()).value, std::optional<bool>(true));

    // Another session of the tenant reads what was saved.
    std::unique_ptr<DesktopWarningRuleController> again = demoWarningRules(world);
    QVERIFY(awaitOutcome(again->ensureLoaded()).done);
    QCOMPARE(again->tenantState().drafts.at(1).threshold(), QStringLiteral("12"));
    QVERIFY(awaitOutcome(again->selectTab(true)).done);
    QVERIFY(awaitOutcome(again->selectPackage(QStringLiteral("102"))).done);
    QCOMPARE(again->templateState().drafts.at(0).enabled(), false);
}

APP_TEST_MAIN(TestDemoWarningRules)
#include "test_demo_warning_rules.moc"
