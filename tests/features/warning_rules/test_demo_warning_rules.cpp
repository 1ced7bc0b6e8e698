/*
 * Checks the warning rules of a demo service for two tenants, the factory one and the av one, with
 * the same test bodies. A signed-in world supplies the client, a helper puts the fitting
 * repository under a controller, and the tests load, edit and save drafts through it. Results are
 * then read through a second controller on the same world, which shows what the service kept. The
 * order matters: load first, then switch to the template tab, then select a package, since the
 * template drafts follow the latest selection.
 */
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
    // Both gates handed to the controller, and to the av repository, answer true, so neither holds
    // back reading or saving in these tests.
    const std::function<bool()> yes = [] { return true; };
    std::shared_ptr<const DesktopWarningRuleRepository> repository;
    // Both branches end in the same base pointer, so the tests need not know which repository they
    // run on.
    if (world.av) {
        // The client is passed as a plain pointer and stays owned by the fixture. The tests
        // declare the world before their controllers, so it is destroyed after them.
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
    void eachRuleNamesWhereItsValuesComeFrom_data();
    void eachRuleNamesWhereItsValuesComeFrom();
};

void TestDemoWarningRules::eachTenantsMenuLeadsToItsWarningConfiguration_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("otherFeature");
    // Plain string literals may fill QString columns, because QtTest's stream operator stores a
    // const char * as a QString.
    QTest::newRow("factory") << false << "warning_configuration"
                             << "av_warning_configuration";
    QTest::newRow("av") << true << "av_warning_configuration"
                        << "warning_configuration";
}

// Resolves the menu from the routes the service really returns. Each tenant must have its own
// feature and lack the other's, so a menu offering both would fail.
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
    // The expected values differ by tenant: the first rule's threshold is 30 for factory and 15
    // for av, with 4 and 3 packages.
    QTest::newRow("factory") << false << "30" << 4;
    QTest::newRow("av") << true << "15" << 3;
}

// Takes one controller through both tabs: a tenant rule is changed and saved, then a package
// template, and a second controller must find both changes. The drafts are addressed by position,
// so the test also relies on the order in which the service lists them.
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
    // Keeps each rule's source as it was before saving; the loop after the save compares against
    // this list position by position.
    QStringList sources;
    bool unitless = false;
    for (const DesktopWarningRuleDraft &draft : tenant.drafts) {
        sources.append(draft.rule().sourceType);
        unitless = unitless || !draft.rule().hasThreshold();
    }
    // At least one of the six rules must come without a threshold.
    QVERIFY(unitless);
    // Six rules have to cover four sources, so each source must appear at least once; the failing
    // source is printed as the message.
    for (const char *source : {"default", "system_template", "package_template", "tenant_config"}) {
        QVERIFY2(sources.contains(QString::fromLatin1(source)), source);
    }

    // An empty optional leaves that part of the draft alone: here the enabled flag stays and the
    // threshold becomes 12.
    controller->update(1, std::nullopt, QStringLiteral("12"));
    // Comparing with a filled optional also fails when the save ended in an error and carries no
    // value.
    QCOMPARE(awaitOutcome(controller->save()).value, std::optional<bool>(true));
    QCOMPARE(controller->tenantState().drafts.at(1).threshold(), QStringLiteral("12"));
    QCOMPARE(controller->tenantState().drafts.at(1).rule().sourceType, QStringLiteral("tenant_config"));
    // The page sends every rule; only the one changed becomes the tenant's own.
    for (int index = 0; index < controller->tenantState().drafts.size(); ++index) {
        if (index != 1) {
            QCOMPARE(controller->tenantState().drafts.at(index).rule().sourceType, sources.at(index));
        }
    }

    // From here on update() and save() act on the template drafts, no longer on the tenant's
    // rules.
    QVERIFY(awaitOutcome(controller->selectTab(true)).done);
    QVERIFY2(!controller->packagesError(), qPrintable(controller->packagesError().value_or(QString())));
    QCOMPARE(controller->packages().size(), packages);
    // These four drafts are the ones shown before this test selects a package; selecting one
    // replaces them.
    QCOMPARE(controller->templateState().drafts.size(), 4);
    QVERIFY(awaitOutcome(controller->selectPackage(QStringLiteral("102"))).done);
    QCOMPARE(controller->templateState().drafts.at(0).threshold(), QStringLiteral("20"));
    // The reverse of the earlier edit: the rule is switched off and its threshold left as it is.
    controller->update(0, false, std::nullopt);
    QCOMPARE(awaitOutcome(controller->save()).value, std::optional<bool>(true));

    // Another session of the tenant reads what was saved.
    std::unique_ptr<DesktopWarningRuleController> again = demoWarningRules(world);
    QVERIFY(awaitOutcome(again->ensureLoaded()).done);
    QCOMPARE(again->tenantState().drafts.at(1).threshold(), QStringLiteral("12"));
    QVERIFY(awaitOutcome(again->selectTab(true)).done);
    QVERIFY(awaitOutcome(again->selectPackage(QStringLiteral("102"))).done);
    // The tab and the package must be selected again, as the new controller starts without the
    // first one's selection.
    QCOMPARE(again->templateState().drafts.at(0).enabled(), false);
}

void TestDemoWarningRules::eachRuleNamesWhereItsValuesComeFrom_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// 预警配置 as a user reads it beside 套餐模板规则: a tenant rule the tenant's package (102) sets reads
// 套餐模板 with the package's values, one only the system default template sets reads 系统模板 with
// its values, one no template sets reads 代码默认; every package has a name; and a template saved for
// the package reaches the tenant's rule it governs.
void TestDemoWarningRules::eachRuleNamesWhereItsValuesComeFrom()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    std::unique_ptr<DesktopWarningRuleController> controller = demoWarningRules(world);
    QVERIFY(awaitOutcome(controller->ensureLoaded()).done);
    // A copy, so the tenant's rules stay comparable while the controller moves on to the
    // templates.
    const QList<DesktopWarningRuleDraft> tenant = controller->tenantState().drafts;
    QVERIFY(!tenant.isEmpty());
    QVERIFY(awaitOutcome(controller->selectTab(true)).done);
    QVERIFY(!controller->packages().isEmpty());
    for (const DesktopWarningPackage &package : controller->packages()) {
        QVERIFY2(!package.packageName.trimmed().isEmpty(), qPrintable(package.packageId));
    }
    // Taken before a package is selected, when the drafts are those of the system default
    // template. It has to be a copy, because selectPackage() below puts the package's drafts in
    // their place.
    const QList<DesktopWarningRuleDraft> system = controller->templateState().drafts;
    const QString tenantPackage = QStringLiteral("102");
    QVERIFY(awaitOutcome(controller->selectPackage(tenantPackage)).done);
    const QList<DesktopWarningRuleDraft> package = controller->templateState().drafts;
    QVERIFY(!system.isEmpty() && !package.isEmpty());
    // Looks a rule up by its warning type, as the lists may differ in length and order. No match
    // gives an empty optional, which the checks below use as "this template does not set the
    // rule".
    const auto find = [](const QList<DesktopWarningRuleDraft> &drafts,
                         const QString &type) -> std::optional<DesktopWarningRule> {
        for (const DesktopWarningRuleDraft &draft : drafts) {
            if (draft.rule().warningType == type) {
                return draft.rule();
            }
        }
        return std::nullopt;
    };
    // False when the template lacks the rule; otherwise the enabled flag and the offset must both
    // agree.
    const auto sameValues = [](const DesktopWarningRule &rule,
                               const std::optional<DesktopWarningRule> &from) {
        return from && from->enabled == rule.enabled && from->offsetValue == rule.offsetValue;
    };
    for (const DesktopWarningRuleDraft &draft : tenant) {
        const DesktopWarningRule &rule = draft.rule();
        const std::optional<DesktopWarningRule> fromPackage = find(package, rule.warningType);
        const std::optional<DesktopWarningRule> fromSystem = find(system, rule.warningType);
        // Kept in a named variable so that the pointer from constData() stays valid while the
        // checks use it as their message.
        const QByteArray what = (rule.warningName + QLatin1Char(' ') + rule.sourceType).toUtf8();
        if (rule.sourceType == QLatin1String("package_template")) {
            QVERIFY2(sameValues(rule, fromPackage), what.constData());
        } else if (rule.sourceType == QLatin1String("system_template")) {
            // The package goes before the system template: a rule may name the system template
            // just when the package does not set it, even if the values happen to agree.
            QVERIFY2(!fromPackage && sameValues(rule, fromSystem), what.constData());
        } else if (rule.sourceType == QLatin1String("default")) {
            QVERIFY2(!fromPackage && !fromSystem, what.constData());
        } else {
            // The remaining source is the tenant's own setting, whose values may differ from both
            // templates, so they are not compared.
            QCOMPARE(rule.sourceType, QStringLiteral("tenant_config"));
        }
    }
    const std::optional<DesktopWarningRule> invoice = find(tenant, QStringLiteral("invoice_overdue"));
    QVERIFY(invoice);
    QCOMPARE(invoice->sourceType, QStringLiteral("package_template"));
    // The starting point for the change below: the tenant's invoice rule follows the package with
    // an offset of 2.
    QCOMPARE(invoice->offsetValue, qint64(2));
    QVERIFY(invoice->enabled);

    // The package's invoice reminder set to three months is the tenant's at the next read.
    int at = 0;
    // update() takes a position, so the rule's index is searched for by type. If no draft matches,
    // the index ends equal to the size and the next check stops the test before the update.
    while (at < int(package.size()) &&
           package.at(at).rule().warningType != QLatin1String("invoice_overdue")) {
        ++at;
    }
    QVERIFY(at < int(package.size()));
    // Package 102 is still selected on the template tab, so this changes the package's rule and
    // not the tenant's. The text "3" comes back further down as the number 3 in offsetValue.
    controller->update(at, std::nullopt, QStringLiteral("3"));
    QCOMPARE(awaitOutcome(controller->save()).value, std::optional<bool>(true));
    std::unique_ptr<DesktopWarningRuleController> again = demoWarningRules(world);
    QVERIFY(awaitOutcome(again->ensureLoaded()).done);
    const std::optional<DesktopWarningRule> followed =
        find(again->tenantState().drafts, QStringLiteral("invoice_overdue"));
    QVERIFY(followed);
    // The source must still be the package: the tenant follows the template's new value and has
    // not gained a setting of its own.
    QCOMPARE(followed->sourceType, QStringLiteral("package_template"));
    QCOMPARE(followed->offsetValue, qint64(3));
}

// As the class uses Q_OBJECT inside a source file, its moc output has to be included after it.
APP_TEST_MAIN(TestDemoWarningRules)
#include "test_demo_warning_rules.moc"
