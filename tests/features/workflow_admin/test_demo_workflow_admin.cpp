#include "features/workflow_admin/desktop_workflow_category_api.h"
#include "features/workflow_admin/desktop_workflow_definition_controller.h"
#include "features/workflow_admin/desktop_workflow_spel_controller.h"

#include "support/demo_tenant_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

// The demo's workflow administration in both tenants, read through the real clients: categories three
// levels deep, definitions of both tabs over more than one page filtered as the service filters,
// expressions of both forms and both statuses, and a change kept for the next read.
class TestDemoWorkflowAdmin final : public QObject
{
    Q_OBJECT

private slots:
    void tenantsHoldEveryKind_data();
    void tenantsHoldEveryKind();
};

void TestDemoWorkflowAdmin::tenantsHoldEveryKind_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoWorkflowAdmin::tenantsHoldEveryKind()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto routers = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY(routers.value);
    const QString menu = QString::fromStdString(routers.value->data.dump());
    for (const char *component :
         {"workflow/category/index", "workflow/processDefinition/index", "workflow/spel/index"}) {
        QVERIFY2(menu.contains(QLatin1String(component)), component);
    }

    // Categories: three levels, and a name filter that leaves a child whose parent it drops.
    const DesktopWorkflowCategoryApi categories(world.operations());
    const auto all = awaitOutcome(categories.list());
    QVERIFY(all.value);
    QVERIFY(all.value->size() >= 9);
    const auto named = awaitOutcome(categories.list(QStringLiteral("出入库")));
    QCOMPARE(named.value->size(), qsizetype(1));
    QCOMPARE(named.value->front().parentId, QStringLiteral("120"));

    // Definitions: the published tab over two pages, the unpublished one, a category and its branch.
    const auto yes = [] { return true; };
    auto definitions = std::make_unique<DesktopWorkflowDefinitionController>(
        yes, yes,
        std::make_shared<const DesktopWorkflowDefinitionRepository>(
            DesktopWorkflowDefinitionApi::scoped(yes, yes, *world.fixture.scope(), *world.fixture.client)));
    QVERIFY(!awaitOutcome(definitions->load()).error);
    QCOMPARE(definitions->rows().size(), qsizetype(10));
    QVERIFY(definitions->total() > 10);
    QVERIFY(!awaitOutcome(definitions->applyQuery(
                              definitions->query().copyWith(1, std::nullopt, QStringLiteral("110"))))
                 .error);
    QCOMPARE(definitions->total(), qint64(6));
    QVERIFY(
        !awaitOutcome(definitions->applyQuery(definitions->query().copyWith(1, QString(), QString(), true)))
             .error);
    QVERIFY(definitions->total() >= 4);
    QVERIFY(!awaitOutcome(definitions->loadCategories()).error);
    QCOMPARE(definitions->categories().size(), all.value->size());
    // A draft may go; an active published flow is kept by the service.
    const QString draft = definitions->rows().front().id;
    QCOMPARE(callEnding([&] { return definitions->remove(draft); }), QStringLiteral("ok"));
    QVERIFY(!definitions->rowWithId(draft));

    // Expressions: both forms, both statuses.
    auto spels = std::make_unique<DesktopWorkflowSpelController>(
        DesktopWorkflowSpelRepository(DesktopWorkflowSpelApi(world.operations())));
    QVERIFY(!awaitOutcome(spels->load()).error);
    QStringList forms;
    QStringList statuses;
    for (const DesktopWorkflowSpel &spel : spels->rows()) {
        forms.append(spel.viewSpel.left(2));
        statuses.append(spel.status);
    }
    QVERIFY(forms.contains(QStringLiteral("#{")));
    QVERIFY(forms.contains(QStringLiteral("${")));
    QVERIFY(statuses.contains(QStringLiteral("0")));
    QVERIFY(statuses.contains(QStringLiteral("1")));
}

APP_TEST_MAIN(TestDemoWorkflowAdmin)
#include "test_demo_workflow_admin.moc"
