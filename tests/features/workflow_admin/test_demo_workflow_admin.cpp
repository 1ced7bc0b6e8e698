/*
 * Runs the workflow clients, controllers and pages against a demo service, once for each of two
 * tenants. The first test goes from the menu through categories, definitions and expressions
 * without any widgets, and ends its definitions part by deleting a draft. The second puts
 * controllers behind real pages, waits for their tables to fill and saves a picture of each. Every
 * run builds its own world and signs in before anything is read.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/workflow_admin/desktop_workflow_category_api.h"
#include "features/workflow_admin/desktop_workflow_category_controller.h"
#include "features/workflow_admin/desktop_workflow_definition_controller.h"
#include "features/workflow_admin/desktop_workflow_spel_controller.h"
#include "features/workflow_admin/pages/desktop_workflow_category_page.h"
#include "features/workflow_admin/pages/desktop_workflow_definition_page.h"
#include "kit/table/desktop_data_table.h"

#include "support/demo_tenant_world.h"
#include "support/failure_text.h"
#include "support/screen_artifact.h"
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
    // Qt Test looks for a data function named after its test, so this forwards to the shared rows
    // and both tests cover the same tenants.
    void pagesShowTheTenant_data() { tenantsHoldEveryKind_data(); }
    void pagesShowTheTenant();
};

void TestDemoWorkflowAdmin::tenantsHoldEveryKind_data()
{
    // The column name and type must match the QFETCH in both tests, which looks the value up by
    // the name av.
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
    // The whole reply is searched as text, so a component is found at whatever depth of the menu
    // it sits.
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
    // QCOMPARE needs both sides to have the same type, hence the explicit qsizetype here and
    // qint64 for totals further down.
    QCOMPARE(named.value->size(), qsizetype(1));
    QCOMPARE(named.value->front().parentId, QStringLiteral("120"));

    // Definitions: the published tab over two pages, the unpublished one, a category and its branch.
    const auto yes = [] { return true; };
    auto definitions = std::make_unique<DesktopWorkflowDefinitionController>(
        yes, yes,
        std::make_shared<const DesktopWorkflowDefinitionRepository>(
            DesktopWorkflowDefinitionApi::scoped(yes, yes, *world.fixture.scope(), *world.fixture.client)));
    QVERIFY(!awaitOutcome(definitions->load()).error);
    // Ten rows with a total above ten show that the load returned one page and that a further page
    // exists.
    QCOMPARE(definitions->rows().size(), qsizetype(10));
    QVERIFY(definitions->total() > 10);
    // The new query starts from the current one and goes back to page 1, since a narrower result
    // may not reach the page shown before. The total of 6 counts matches, not rows on the page.
    QVERIFY(!awaitOutcome(definitions->applyQuery(
                              definitions->query().copyWith(1, std::nullopt, QStringLiteral("110"))))
                 .error);
    QCOMPARE(definitions->total(), qint64(6));
    // Empty strings are passed in place of the category 110 used just before, so that the
    // unpublished tab is read without that filter.
    QVERIFY(
        !awaitOutcome(definitions->applyQuery(definitions->query().copyWith(1, QString(), QString(), true)))
             .error);
    QVERIFY(definitions->total() >= 4);
    QVERIFY(!awaitOutcome(definitions->loadCategories()).error);
    // Both sides come from the same service without a filter, so the controller must end up with
    // as many categories as the direct call returned.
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
        // The first two characters tell the forms apart: an expression that starts with ${ is
        // recorded as just those two.
        forms.append(spel.viewSpel.left(2));
        statuses.append(spel.status);
    }
    QVERIFY(forms.contains(QStringLiteral("#{")));
    QVERIFY(forms.contains(QStringLiteral("${")));
    QVERIFY(statuses.contains(QStringLiteral("0")));
    QVERIFY(statuses.contains(QStringLiteral("1")));
}

// The category tree and the definitions as their pages show them over each tenant's demo.
void TestDemoWorkflowAdmin::pagesShowTheTenant()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto yes = [] { return true; };

    // The controller and context are declared before the page because the inputs carry plain
    // pointers to them, so they have to outlive it.
    DesktopWorkflowCategoryController categories{
        DesktopWorkflowCategoryRepository(DesktopWorkflowCategoryApi(world.operations()))};
    DesktopWorkspaceContextController categoryContext;
    DesktopWorkflowCategoryPageInputs categoryInputs;
    categoryInputs.controller = &categories;
    categoryInputs.context = &categoryContext;
    categoryInputs.access.read = categoryInputs.access.create = categoryInputs.access.edit = true;
    categoryInputs.access.remove = true;
    categoryInputs.access.canReadNow = categoryInputs.access.canCreateNow = yes;
    categoryInputs.access.canEditNow = categoryInputs.access.canDeleteNow = yes;
    // Export is the one action refused here; the others are allowed.
    categoryInputs.access.canExportNow = [] { return false; };
    {
        // The inputs are moved into the page and must not be read afterwards. The enclosing block
        // destroys this page before the definition page is built.
        DesktopWorkflowCategoryPage page(std::move(categoryInputs));
        page.resize(1400, 860);
        page.show();
        // Showing the page only starts its work, so the test waits for the restored state and for
        // at least nine rows before the picture is taken.
        QVERIFY(waitUntil([&] { return page.isRestored() && page.table()->rows().size() >= 9; }));
        // The file name depends on the tenant, so the second row doesn't overwrite the picture of
        // the first.
        QVERIFY(saveScreenArtifact(&page, av ? QStringLiteral("workflow-category-demo-av.png")
                                             : QStringLiteral("workflow-category-demo.png")));
    }

    auto definitions = std::make_unique<DesktopWorkflowDefinitionController>(
        yes, yes,
        std::make_shared<const DesktopWorkflowDefinitionRepository>(
            DesktopWorkflowDefinitionApi::scoped(yes, yes, *world.fixture.scope(), *world.fixture.client)));
    DesktopWorkspaceContextController definitionContext;
    DesktopWorkflowDefinitionPageInputs definitionInputs;
    // The unique_ptr keeps ownership, and being declared earlier it is destroyed after the page
    // that uses the pointer.
    definitionInputs.controller = definitions.get();
    definitionInputs.context = &definitionContext;
    definitionInputs.mayDelete = true;
    DesktopWorkflowDefinitionPage page(std::move(definitionInputs));
    page.resize(1400, 860);
    page.show();
    // Rows and categories are both awaited, as a full table alone doesn't show that the categories
    // have arrived.
    QVERIFY(waitUntil([&] {
        return page.isRestored() && page.table()->rows().size() == 10 && !definitions->categories().isEmpty();
    }));
    page.showTab(true);
    // An idle controller is not enough, because it may also be idle before the switch begins; the
    // query must show the unpublished tab as well.
    QVERIFY(waitUntil([&] { return !definitions->isLoading() && definitions->query().unpublished; }));
    QVERIFY(!page.table()->rows().isEmpty());
    QVERIFY(saveScreenArtifact(&page, av ? QStringLiteral("workflow-definition-demo-av.png")
                                         : QStringLiteral("workflow-definition-demo.png")));
}

// The class with Q_OBJECT lives in this source file, so the generated moc code has to be included
// below it.
APP_TEST_MAIN(TestDemoWorkflowAdmin)
#include "test_demo_workflow_admin.moc"
