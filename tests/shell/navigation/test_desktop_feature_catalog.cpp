/*
 * Checks the static feature catalog and the navigation catalog that filters it for a signed-in
 * scope. The first tests pin down entries, their order, permissions and workspace ids. The later
 * ones fill an AccessWorld and ask which features open, which actions are allowed and which
 * sections show. Access combines menu, permissions, capabilities, business domain and, for some
 * worker pages, the console. DesktopNavigationCatalog rebuilds when one of these sources notifies,
 * so most tests build it first, load the contexts and then query it.
 */
#include "core/errors.h"
#include "shell/navigation/desktop_feature_catalog.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/worker_console/desktop_worker_console_stand_in.h"

#include "access_world.h"
#include "fake_worker_console.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// Lets the enum be used as a data column and read back with QFETCH.
Q_DECLARE_METATYPE(DesktopFeatureDomainPolicy)

namespace {

using A = DesktopFeatureAction;

QStringList codesOf(const QList<DesktopFeatureSpec> &specs)
{
    QStringList codes;
    for (const DesktopFeatureSpec &spec : specs) {
        codes.append(spec.code);
    }
    return codes;
}

// Every code the menu resolver can grant.
QStringList everyMenuCode()
{
    QStringList codes;
    for (const auto &pair : DesktopMenuResolver::componentFeatures()) {
        codes.append(pair.second);
    }
    return codes;
}

// Listed one by one because a wildcard, which works for permissions, grants no capability.
const QStringList everyCapability = {
    QStringLiteral("project_payment"),    QStringLiteral("admin_payment"),
    QStringLiteral("project_cost_entry"), QStringLiteral("performance_bonus"),
    QStringLiteral("material_issue"),     QStringLiteral("inventory_ledger"),
    QStringLiteral("production_report")};

// A plain function taking a pointer, so the coroutine keeps its own copy of the argument and does
// not depend on the lambda that started it. The counter must outlive the task.
QCoro::Task<void> countReload(int *count)
{
    ++*count;
    co_return;
}

QCoro::Task<void> failingReload()
{
    throw StateError(QStringLiteral("reload failed"));
    // Not reached, but co_return is what makes this function a coroutine. Without it the exception
    // would leave the call itself instead of being stored in the task and rethrown to whoever
    // awaits it.
    co_return;
}

} // namespace

class TestDesktopFeatureCatalog final : public QObject
{
    Q_OBJECT

private slots:
    void catalogIsFourRunsInOrder();
    void entries_data();
    void entries();
    void actionPermissionsAndImplicitActions();
    void workspaceIds();
    void findTrimsAndFormEntriesNeverOpen();
    void systemManagementEntries();
    void wildcardGrantsMappedActionsOnly();
    void blankAndPaddedActionPermissions();
    void nothingOpensWhileASourceLoads();
    void failedSourceIsAnAccessError_data();
    void failedSourceIsAnAccessError();
    void sourcesOfAnotherScopeGrantNothing();
    void domainPolicies();
    void workerConsoleDecidesItsThreePages();
    void ledgerPagesFollowTheInventoryMenu();
    void sectionsGroupVisibleFeaturesInFixedOrder();
    void visibilityAnswersFromTheLastRebuild();
    void constructionNeedsTheThreeContexts();
    void refreshReloadsThenLoadsTheWorkerMenu();
    void refreshSwallowsFailures();
    void disposeStopsRebuilding();
};

void TestDesktopFeatureCatalog::catalogIsFourRunsInOrder()
{
    // The runs are 0 to 65, 66 to 69, 70 to 82 and 83 to 95, that is 66 + 4 + 13 + 13 = 96
    // entries. Inserting an entry shifts the indexes checked below.
    const QList<DesktopFeatureSpec> all = DesktopFeatureCatalog::all();
    QCOMPARE(all.size(), 96);
    QCOMPARE(all.at(0).code, QStringLiteral("todo_apply"));
    QCOMPARE(all.at(65).code, QStringLiteral("base_cost_entry_type"));
    QCOMPARE(codesOf(all.mid(66, 4)),
             (QStringList{QStringLiteral("av_customer_ranking"), QStringLiteral("av_business_dashboard"),
                          QStringLiteral("av_warning_configuration"),
                          QStringLiteral("av_warning_notifications")}));
    QCOMPARE(all.at(70).code, QStringLiteral("system_user_management"));
    QCOMPARE(all.at(82).code, QStringLiteral("system_push_send_records"));
    // The same code as index 0: the last run repeats codes of earlier ones, so a code alone does
    // not identify an entry, and a lookup has to settle on one of them.
    QCOMPARE(all.at(83).code, QStringLiteral("todo_apply"));
    QCOMPARE(all.last().code, QStringLiteral("business_dashboard"));
    for (int index = 0; index < all.size(); ++index) {
        const DesktopFeatureSpec &spec = all.at(index);
        // Position and flag must agree: the first three runs can be opened from navigation, the
        // last run cannot.
        QCOMPARE(spec.navigable, index < 83);
        QVERIFY(spec.implemented);
        QCOMPARE(spec.accessEvidence, DesktopFeatureAccessEvidence::confirmed);
        QVERIFY(DesktopFeatureCatalog::sectionTitles().contains(spec.group));
        // Entries of the last run depend on a menu under their own code, with no override, no
        // implicit action and no domain limit.
        if (index >= 83) {
            QVERIFY(spec.requiresMenu);
            QVERIFY(spec.implicitActions.isEmpty());
            QCOMPARE(spec.domainPolicy, DesktopFeatureDomainPolicy::shared);
            QVERIFY(!spec.menuCode);
        }
        // Every av variant lives in the av domain only.
        if (index < 83 && spec.code.startsWith(QStringLiteral("av_"))) {
            QCOMPARE(spec.domainPolicy, DesktopFeatureDomainPolicy::avOnly);
        }
    }
    QCOMPARE(DesktopFeatureCatalog::sectionTitles(),
             (QStringList{"我的任务", "项目管理", "生产管理", "付款申请", "财务管理", "工人端管理",
                          "智慧中台", "消息", "基础设置", "工作流", "系统管理"}));
}

void TestDesktopFeatureCatalog::entries_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("group");
    QTest::addColumn<DesktopDestination>("destination");
    QTest::addColumn<DesktopFeatureDomainPolicy>("domain");
    // An empty string stands for an entry that needs no menu; otherwise this is the menu code in
    // effect, whether set on the entry or taken from its own code.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QStringList>("capabilities");
    using D = DesktopDestination;
    using P = DesktopFeatureDomainPolicy;
    QTest::newRow("todo_wait") << "todo_wait"
                               << "我的待办"
                               << "我的任务" << D::approvalInbox << P::shared << ""
                               << QStringList{"workflow:instance:currentList"} << QStringList{};
    QTest::newRow("project_establish")
        << "project_establish"
        << "项目立项"
        << "项目管理" << D::projectEstablishList << P::shared << "project_establish"
        << QStringList{"erp:project:list"} << QStringList{};
    QTest::newRow("payment_project") << "payment_project"
                                     << "项目付款"
                                     << "付款申请" << D::projectPaymentList << P::shared << "payment_project"
                                     << QStringList{"erp:projectPayment:list"}
                                     << QStringList{"project_payment"};
    QTest::newRow("av_expense_apply") << "av_expense_apply"
                                      << "报销申请"
                                      << "项目管理" << D::reimbursementManagement << P::avOnly
                                      << "av_expense_apply" << QStringList{} << QStringList{};
    QTest::newRow("personal_performance")
        << "personal_performance"
        << "个人绩效"
        << "项目管理" << D::personalPerformance << P::shared << "personal_performance"
        << QStringList{"erp:workerPerformance:list"} << QStringList{"performance_bonus"};
    // The two ledger pages share title, group and destination but differ in domain, and only the
    // shared one needs a capability. Both hang on the menu of the inventory page rather than on a
    // menu of their own.
    QTest::newRow("av_inventory_ledger_page")
        << "av_inventory_ledger_page"
        << "库存流水"
        << "生产管理" << D::inventoryLedger << P::avOnly << "av_inventory" << QStringList{} << QStringList{};
    QTest::newRow("inventory_ledger_page") << "inventory_ledger_page"
                                           << "库存流水"
                                           << "生产管理" << D::inventoryLedger << P::shared << "inventory"
                                           << QStringList{} << QStringList{"inventory_ledger"};
    QTest::newRow("worker_profiles") << "worker_profiles"
                                     << "工人档案"
                                     << "工人端管理" << D::workerProfiles << P::shared << "worker_profiles"
                                     << QStringList{"erp:workerMember:list"} << QStringList{};
    QTest::newRow("av_worker_pre_register") << "av_worker_pre_register"
                                            << "工人预录"
                                            << "工人端管理" << D::avWorkerRoster << P::avOnly
                                            << "av_worker_pre_register" << QStringList{} << QStringList{};
    QTest::newRow("labor_accounting")
        << "labor_accounting"
        << "用工核算"
        << "财务管理" << D::laborAccountingList << P::shared << "labor_accounting" << QStringList{}
        << QStringList{"production_report"};
    // Guarded by a permission alone and limited to the factory domain.
    QTest::newRow("warning_notifications") << "warning_notifications"
                                           << "预警通知"
                                           << "消息" << D::warningNotifications << P::factoryOnly << ""
                                           << QStringList{"system:message:list"} << QStringList{};
    QTest::newRow("av_warning_configuration")
        << "av_warning_configuration"
        << "预警配置"
        << "智慧中台" << D::warningConfiguration << P::avOnly << "av_warning_configuration"
        << QStringList{"av:warningRule:list"} << QStringList{};
    QTest::newRow("workflow_definition")
        << "workflow_definition"
        << "流程定义"
        << "工作流" << D::workflowDefinition << P::shared << "workflow_definition"
        << QStringList{"workflow:definition:query"} << QStringList{};
    QTest::newRow("base_material_standard") << "base_material_standard"
                                            << "物料标准"
                                            << "基础设置" << D::materialStandard << P::shared
                                            << "base_material_standard" << QStringList{} << QStringList{};
    QTest::newRow("system_login_logs") << "system_login_logs"
                                       << "登录日志"
                                       << "系统管理" << D::systemLoginLogs << P::shared << "system_login_logs"
                                       << QStringList{"monitor:logininfor:list"} << QStringList{};
    QTest::newRow("warehouse_out_add")
        << "warehouse_out_add"
        << "出库申请"
        << "生产管理" << D::warehouseOutbound << P::shared << "warehouse_out_add" << QStringList{}
        << QStringList{"material_issue"};
}

void TestDesktopFeatureCatalog::entries()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, group);
    QFETCH(DesktopDestination, destination);
    QFETCH(DesktopFeatureDomainPolicy, domain);
    QFETCH(QString, menu);
    QFETCH(QStringList, permissions);
    QFETCH(QStringList, capabilities);
    const std::optional<DesktopFeatureSpec> spec = DesktopFeatureCatalog::find(code);
    QVERIFY(spec);
    QCOMPARE(spec->title, title);
    QCOMPARE(spec->group, group);
    QCOMPARE(spec->destination, destination);
    QCOMPARE(spec->domainPolicy, domain);
    // An empty menu column demands that the entry opens without a menu, so the column checks the
    // flag as well as the code.
    QCOMPARE(spec->requiresMenu, !menu.isEmpty());
    if (spec->requiresMenu) {
        // An entry without its own menuCode falls back to its code: project_establish is expected
        // under "project_establish", while inventory_ledger_page has to name "inventory".
        QCOMPARE(spec->menuCode.value_or(spec->code), menu);
    }
    QCOMPARE(spec->permissions, permissions);
    QCOMPARE(spec->capabilities, capabilities);
}

void TestDesktopFeatureCatalog::actionPermissionsAndImplicitActions()
{
    // The result is dereferenced directly, so codes passed here must exist in the catalog.
    const auto spec = [](const char *code) { return *DesktopFeatureCatalog::find(QString::fromUtf8(code)); };
    // The whole map is compared, so an action added to or dropped from this entry fails here, not
    // only a changed permission string.
    QCOMPARE(spec("project_establish").actionPermissions,
             (DesktopFeatureSpec::ActionPermissions{{A::list, "erp:project:list"},
                                                    {A::create, "erp:project:add"},
                                                    {A::edit, "erp:project:edit"},
                                                    {A::delete_, "erp:project:remove"},
                                                    {A::export_, "erp:project:export"}}));
    QCOMPARE(spec("av_worker_pre_register").actionPermission(A::restrict),
             QStringLiteral("av:workerRoster:status"));
    // Implicit actions need no permission of their own. This entry combines both kinds: listing,
    // detail and export are implicit, while editing is mapped to a permission.
    QCOMPARE(spec("av_offset_dashboard").implicitActions, (QList<A>{A::list, A::detail, A::export_}));
    QCOMPARE(spec("av_offset_dashboard").actionPermission(A::edit), QStringLiteral("av:offsetRecord:submit"));
    QCOMPARE(spec("av_receivable_dashboard").implicitActions, (QList<A>{A::list, A::pay}));
    QCOMPARE(spec("wage_details").implicitActions, QList<A>{A::pay});
    QCOMPARE(spec("av_worker_clock_sites").implicitActions, QList<A>{});
    QCOMPARE(spec("system_user_management").actionPermission(A::importData),
             QStringLiteral("system:user:import"));
    QCOMPARE(spec("system_user_management").actionPermission(A::resetPassword),
             QStringLiteral("system:user:resetPwd"));
    // An action without a mapping yields no value, which differs from a mapping to a blank string:
    // the first may still be allowed as implicit, the second is denied.
    QVERIFY(!spec("system_role_management").actionPermission(A::resetPassword));
    // Two actions may rest on one permission; viewing a record's detail asks for the list
    // permission.
    QCOMPARE(spec("system_push_send_records").actionPermission(A::detail),
             QStringLiteral("system:appPush:list"));
    QVERIFY(!spec("av_project_cost_entry").actionPermission(A::export_));
}

void TestDesktopFeatureCatalog::workspaceIds()
{
    const auto id = [](const char *code) {
        return DesktopFeatureCatalog::find(QString::fromUtf8(code))->workspaceId;
    };
    QCOMPARE(id("todo_copy"), QStringLiteral("approval_inbox"));
    QCOMPARE(id("payment_project"), QStringLiteral("project_payment_workspace"));
    QCOMPARE(id("av_payment_general"), QStringLiteral("av_general_payment_workspace"));
    QCOMPARE(id("inventory_ledger_page"), QStringLiteral("inventory_ledger_workspace"));
    QCOMPARE(id("base_ratio"), QStringLiteral("base_ratio_workspace"));
    QCOMPARE(id("system_menu_management"), QStringLiteral("system_menu_management_workspace"));
    QCOMPARE(id("warehouse_in_add"), QStringLiteral("warehouse_in_form"));
}

void TestDesktopFeatureCatalog::findTrimsAndFormEntriesNeverOpen()
{
    // Surrounding blanks are ignored, but letter case counts, as the next check shows.
    QCOMPARE(DesktopFeatureCatalog::find(QStringLiteral("  base_ratio ")).value().code,
             QStringLiteral("base_ratio"));
    QVERIFY(!DesktopFeatureCatalog::find(QStringLiteral("Base_Ratio")));
    QVERIFY(!DesktopFeatureCatalog::find(QStringLiteral("unknown_feature")));
    // Eleven form codes stand among the fixed entries, which are found first.
    QVERIFY(DesktopFeatureCatalog::find(QStringLiteral("project_cost_entry"))->navigable);
    // The code also belongs to a form, and the list destination proves that the navigable entry
    // was the one returned.
    QCOMPARE(DesktopFeatureCatalog::find(QStringLiteral("project_cost_entry"))->destination,
             DesktopDestination::projectCostEntryList);
    QVERIFY(!DesktopFeatureCatalog::find(QStringLiteral("warehouse_in_add"))->navigable);

    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    DesktopWorkerConsoleStandIn console;
    DesktopNavigationCatalog catalog(scope, &console);
    // Permissions and capabilities are granted in full, while the menu holds one component. That
    // component opens material_issue and must not open the warehouse forms along with it.
    world.loadAll(scope, {QStringLiteral("*:*:*")}, everyCapability,
                  AccessWorld::menuOf({QStringLiteral("erp/production/material-issue/index")}));
    QVERIFY(catalog.canEnterFeature(QStringLiteral("material_issue")));
    QVERIFY(!catalog.canEnterFeature(QStringLiteral("warehouse_out_add")));
    QVERIFY(!catalog.canEnterFeature(QStringLiteral("warehouse_in_add")));
    QVERIFY(!catalog.canPerformFeatureAction(QStringLiteral("warehouse_out_add"), A::create));
    QVERIFY(!catalog.canEnterFeature(QStringLiteral("unknown_feature")));
    // The navigation catalog trims the code it is asked about, just as find() does.
    QVERIFY(catalog.canEnterFeature(QStringLiteral(" material_issue ")));
}

void TestDesktopFeatureCatalog::systemManagementEntries()
{
    const QList<DesktopSystemManagementMenuEntry> &entries = DesktopFeatureCatalog::systemManagementEntries();
    // The same 13 pages that fill indexes 70 to 82 of the full catalog.
    QCOMPARE(entries.size(), 13);
    QCOMPARE(entries.first().code, QStringLiteral("system_user_management"));
    QCOMPARE(entries.first().listPermission(), QStringLiteral("system:user:list"));
    QCOMPARE(entries.at(10).component, QStringLiteral("system/oss/index"));
    QCOMPARE(entries.last().listPermission(), QStringLiteral("system:appPush:list"));
    // A code that is not an administration page gives an empty string rather than a guessed
    // permission.
    QVERIFY(DesktopSystemManagementMenuEntry::listPermissionOf(QStringLiteral("base_ratio")).isEmpty());
    for (const DesktopSystemManagementMenuEntry &entry : entries) {
        // Their components are what the menu resolver maps to them.
        QCOMPARE(DesktopMenuResolver::featureOfComponent(entry.component), entry.code);
        const DesktopFeatureSpec spec = *DesktopFeatureCatalog::find(entry.code);
        QCOMPARE(spec.permissions, QStringList{entry.listPermission()});
        // The list permission guards entering the page and is not repeated as an action. Asking
        // for the list action is therefore refused even to a user who can open the page.
        QVERIFY(!spec.actionPermission(A::list));
        QVERIFY(spec.implicitActions.isEmpty());
    }
}

void TestDesktopFeatureCatalog::wildcardGrantsMappedActionsOnly()
{
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    FakeWorkerConsole console;
    // These pages also need the console's consent. Without it they would stay closed despite the
    // wildcard, and the count of 54 below would not be reached.
    console.allow({QStringLiteral("worker_member_audit"), QStringLiteral("worker_profiles"),
                   QStringLiteral("worker_attendance")});
    DesktopNavigationCatalog catalog(scope, &console);
    world.loadAll(scope, {QStringLiteral("*:*:*")}, everyCapability,
                  AccessWorld::menuGranting(everyMenuCode()));

    int entered = 0;
    for (const DesktopFeatureSpec &spec : DesktopFeatureCatalog::all()) {
        // Form entries are skipped because most of their codes repeat a navigable entry, and
        // asking by code would answer for that one.
        if (!spec.navigable) {
            continue;
        }
        // The scope is a factory one, so shared and factory-only entries open and av-only entries
        // stay closed whatever else is granted.
        const bool expected = spec.domainPolicy != DesktopFeatureDomainPolicy::avOnly;
        QCOMPARE(catalog.canEnterFeature(spec.code), expected);
        entered += expected ? 1 : 0;
        for (A action : allDesktopFeatureActions()) {
            const std::optional<QString> permission = spec.actionPermission(action);
            // Mirrors the order of the rule: a mapped permission decides alone, where the wildcard
            // satisfies anything not blank, and the implicit list is consulted only when no
            // mapping exists.
            const bool allowed = expected && (permission ? !permission->trimmed().isEmpty()
                                                         : spec.implicitActions.contains(action));
            QCOMPARE(catalog.canPerformFeatureAction(spec.code, action), allowed);
        }
    }
    // Every entry outside the av domain: 41 fixed ones and the 13 administration pages.
    QCOMPARE(entered, 54);
    QVERIFY(!catalog.canPerformFeatureAction(QStringLiteral("system_user_management"), A::list));
    QVERIFY(catalog.canPerformFeatureAction(QStringLiteral("system_user_management"), A::importData));
    QVERIFY(!catalog.canPerformFeatureAction(QStringLiteral("base_material_standard"), A::list));

    // Capabilities know no wildcard.
    world.loadCapabilities(scope, {QStringLiteral("*:*:*")});
    QVERIFY(!catalog.canEnterFeature(QStringLiteral("payment_project")));
    QVERIFY(catalog.canEnterFeature(QStringLiteral("project_establish")));
}

void TestDesktopFeatureCatalog::blankAndPaddedActionPermissions()
{
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    world.loadAll(scope, {QStringLiteral("erp:x:add")}, {}, {});
    DesktopFeatureSpec spec;
    spec.code = QStringLiteral("probe");
    // With no menu and no entry permission required, canEnter() holds, and the action checks below
    // depend on the mappings alone.
    spec.requiresMenu = false;
    // Three cases in one map: a padded permission that is held, a blank one, and one that is not
    // held.
    spec.actionPermissions = {{A::create, QStringLiteral(" erp:x:add ")},
                              {A::edit, QStringLiteral("  ")},
                              {A::delete_, QStringLiteral("erp:x:remove")}};
    spec.implicitActions = {A::edit, A::list};
    const DesktopAccessSnapshot snapshot =
        DesktopAccessSnapshot::fromContexts(*world.capabilities, scope, *world.menu, *world.permissions);
    QVERIFY(spec.canEnter(snapshot));
    // The mapping is trimmed before it is compared, so " erp:x:add " matches the held "erp:x:add".
    QVERIFY(spec.canPerform(A::create, snapshot));
    // A blank mapping denies, even where the action is also implicit.
    QVERIFY(!spec.canPerform(A::edit, snapshot));
    QVERIFY(!spec.canPerform(A::delete_, snapshot));
    QVERIFY(spec.canPerform(A::list, snapshot));
    // Neither mapped nor implicit, which is a refusal by default.
    QVERIFY(!spec.canPerform(A::detail, snapshot));
    // The snapshot trims the question as well, so callers need not clean a code first.
    QVERIFY(snapshot.hasPermission(QStringLiteral(" erp:x:add")));
}

void TestDesktopFeatureCatalog::nothingOpensWhileASourceLoads()
{
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    DesktopWorkerConsoleStandIn console;
    DesktopNavigationCatalog catalog(scope, &console);
    // Contexts that have received nothing yet count as loading, not as failed.
    QVERIFY(catalog.isLoading());
    QVERIFY(!catalog.hasAccessError());
    world.loadMenu(scope, {});
    world.loadCapabilities(scope, {});
    world.permissions->beginLoading(scope, scope.tenantId());
    QVERIFY(!catalog.canEnterFeature(QStringLiteral("todo_wait")));
    QVERIFY(catalog.isLoading());
    QVERIFY(catalog.sections().isEmpty());
    world.loadPermissions(scope, {QStringLiteral("workflow:instance:currentList")});
    QVERIFY(catalog.canEnterFeature(QStringLiteral("todo_wait")));
    QVERIFY(!catalog.isLoading());
    QCOMPARE(catalog.sections().size(), 1);
    QCOMPARE(catalog.sections().first().title, QStringLiteral("我的任务"));
}

void TestDesktopFeatureCatalog::failedSourceIsAnAccessError_data()
{
    // An index into the contexts array of the test; the row order has to match the order there.
    QTest::addColumn<int>("failing");
    QTest::newRow("menu") << 0;
    QTest::newRow("permissions") << 1;
    QTest::newRow("capabilities") << 2;
}

void TestDesktopFeatureCatalog::failedSourceIsAnAccessError()
{
    QFETCH(int, failing);
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    DesktopWorkerConsoleStandIn console;
    DesktopNavigationCatalog catalog(scope, &console);
    world.loadAll(scope, {QStringLiteral("*:*:*")}, {}, {});
    // Some entries need only a permission, so the wildcard shows sections even with an empty menu.
    // This makes the empty list after the failure meaningful.
    QVERIFY(!catalog.sections().isEmpty());
    ScopeBoundContextBase *contexts[] = {world.menu, world.permissions, world.capabilities};
    // Replaces one ready source by a failed one through the shared base class; the other two
    // remain ready for the same scope.
    contexts[failing]->setFailed(std::make_exception_ptr(StateError(QStringLiteral("x"))), scope,
                                 scope.tenantId());
    // A failure closes the whole navigation instead of the entries that depend on the failed
    // source, and it is reported as an error rather than as loading.
    QVERIFY(catalog.hasAccessError());
    QVERIFY(!catalog.isLoading());
    QVERIFY(catalog.sections().isEmpty());
    QVERIFY(!catalog.canEnterFeature(QStringLiteral("todo_wait")));
}

void TestDesktopFeatureCatalog::sourcesOfAnotherScopeGrantNothing()
{
    AccessWorld world;
    const ManagementDomainScope first = world.signIn(ManagementBusinessDomain::factory, QStringLiteral("u1"));
    // Loaded for the first user and left in place, so the contexts are ready but belong to another
    // scope when the second user's catalog is built.
    world.loadAll(first, {QStringLiteral("*:*:*")}, {}, {});
    const ManagementDomainScope second =
        world.signIn(ManagementBusinessDomain::factory, QStringLiteral("u2"));
    DesktopWorkerConsoleStandIn console;
    DesktopNavigationCatalog catalog(second, &console);
    QVERIFY(catalog.sections().isEmpty());
    QVERIFY(!catalog.canEnterFeature(QStringLiteral("todo_wait")));
    // Data of another scope is treated like data that has not arrived: no error, only loading.
    QVERIFY(catalog.isLoading());
    const DesktopAccessSnapshot snapshot = catalog.snapshot();
    // The snapshot drops the foreign data altogether, so its permissions are empty although the
    // context still holds the wildcard.
    QVERIFY(!snapshot.permissionsReady());
    QVERIFY(snapshot.permissions().isEmpty());
    QVERIFY(!snapshot.domain());

    // One source of the new scope is not enough while the others belong to the old one.
    world.loadMenu(second, {});
    QVERIFY(!catalog.canEnterFeature(QStringLiteral("todo_wait")));
    world.loadPermissions(second, {QStringLiteral("*:*:*")});
    world.loadCapabilities(second, {});
    QVERIFY(catalog.canEnterFeature(QStringLiteral("todo_wait")));
    QCOMPARE(catalog.snapshot().domain(), std::optional(ManagementBusinessDomain::factory));
}

void TestDesktopFeatureCatalog::domainPolicies()
{
    AccessWorld world;
    const ManagementDomainScope av = world.signIn(ManagementBusinessDomain::av);
    DesktopWorkerConsoleStandIn console;
    DesktopNavigationCatalog avCatalog(av, &console);
    // Both the av and the shared ranking are in the menu, so the checks below differ by domain
    // policy and not by menu.
    world.loadAll(av, {QStringLiteral("system:message:list")}, {},
                  AccessWorld::menuOf({QStringLiteral("av/dashboard/customer/index"),
                                       QStringLiteral("erp/dashboard/customer/index")}));
    QVERIFY(avCatalog.canEnterFeature(QStringLiteral("av_customer_ranking")));
    QVERIFY(avCatalog.canPerformFeatureAction(QStringLiteral("av_customer_ranking"), A::list));
    QVERIFY(!avCatalog.canPerformFeatureAction(QStringLiteral("av_customer_ranking"), A::export_));
    // Shared entries serve both domains; the factory-only one never opens in av.
    QVERIFY(avCatalog.canEnterFeature(QStringLiteral("customer_ranking")));
    QVERIFY(!avCatalog.canEnterFeature(QStringLiteral("warning_notifications")));
    // Ends this catalog's rebuilding before the contexts are refilled for a session of the other
    // domain.
    avCatalog.dispose();

    const ManagementDomainScope factory =
        world.signIn(ManagementBusinessDomain::factory, QStringLiteral("u2"));
    DesktopNavigationCatalog factoryCatalog(factory, &console);
    world.loadAll(factory, {QStringLiteral("system:message:list")}, {},
                  AccessWorld::menuOf({QStringLiteral("av/dashboard/customer/index")}));
    // The menu contains the very component that opened this page in the av domain, so the domain
    // is what closes it here.
    QVERIFY(!factoryCatalog.canEnterFeature(QStringLiteral("av_customer_ranking")));
    // The warnings need their permission and no menu entry.
    QVERIFY(factoryCatalog.canEnterFeature(QStringLiteral("warning_notifications")));
    world.loadPermissions(factory, {});
    QVERIFY(!factoryCatalog.canEnterFeature(QStringLiteral("warning_notifications")));
}

void TestDesktopFeatureCatalog::workerConsoleDecidesItsThreePages()
{
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    FakeWorkerConsole console;
    DesktopNavigationCatalog catalog(scope, &console);
    // Permission and menu are in place for worker_profiles, which leaves the console as the one
    // source still refusing it.
    world.loadAll(
        scope, {QStringLiteral("erp:workerMember:list")}, {},
        AccessWorld::menuGranting({QStringLiteral("worker_profiles"), QStringLiteral("worker_clock_sites")}));
    // True before the console has granted anything: asking for the worker menu must not depend on
    // the answer that loading it brings.
    QVERIFY(catalog.canLoadWorkerMenu());
    QVERIFY(!catalog.canEnterFeature(QStringLiteral("worker_profiles")));
    QVERIFY(!catalog.hasVisibleFeature(QStringLiteral("worker_profiles")));
    // Clock sites are not the console's to decide.
    QVERIFY(catalog.canEnterFeature(QStringLiteral("worker_clock_sites")));
    // The console notifies and the catalog rebuilds by itself; hasVisibleFeature() could not
    // change otherwise, as it answers from the last rebuild.
    console.allow({QStringLiteral("worker_profiles")});
    QVERIFY(catalog.canEnterFeature(QStringLiteral("worker_profiles")));
    QVERIFY(catalog.hasVisibleFeature(QStringLiteral("worker_profiles")));

    DesktopWorkerConsoleStandIn standIn;
    DesktopNavigationCatalog standInCatalog(scope, &standIn);
    // DesktopWorkerConsoleStandIn refuses the page the fake has just allowed, with the same
    // contexts loaded. Clock sites open under either console.
    QVERIFY(!standInCatalog.canEnterFeature(QStringLiteral("worker_profiles")));
    QVERIFY(standInCatalog.canEnterFeature(QStringLiteral("worker_clock_sites")));
}

void TestDesktopFeatureCatalog::ledgerPagesFollowTheInventoryMenu()
{
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    DesktopWorkerConsoleStandIn console;
    DesktopNavigationCatalog catalog(scope, &console);
    // No permission is loaded at all: the inventory menu and the capability suffice to enter the
    // ledger, while export is refused.
    world.loadAll(scope, {}, {QStringLiteral("inventory_ledger")},
                  AccessWorld::menuOf({QStringLiteral("erp/production/inventory/index")}));
    QVERIFY(catalog.canEnterFeature(QStringLiteral("inventory_ledger_page")));
    QVERIFY(!catalog.canPerformFeatureAction(QStringLiteral("inventory_ledger_page"), A::export_));
    // The menu stays loaded, so losing the capability alone closes the page.
    world.loadCapabilities(scope, {});
    QVERIFY(!catalog.canEnterFeature(QStringLiteral("inventory_ledger_page")));

    // Material standards open on the menu alone; creating one needs its permission.
    world.loadAll(scope, {}, {}, AccessWorld::menuOf({QStringLiteral("erp/base/material/index")}));
    QVERIFY(catalog.canEnterFeature(QStringLiteral("base_material_standard")));
    QVERIFY(!catalog.canPerformFeatureAction(QStringLiteral("base_material_standard"), A::create));
    world.loadPermissions(scope, {QStringLiteral("erp:material:add")});
    QVERIFY(catalog.canPerformFeatureAction(QStringLiteral("base_material_standard"), A::create));
}

void TestDesktopFeatureCatalog::sectionsGroupVisibleFeaturesInFixedOrder()
{
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn(ManagementBusinessDomain::av);
    DesktopWorkerConsoleStandIn console;
    DesktopNavigationCatalog catalog(scope, &console);
    // Attached after construction, so the build done by the constructor is not counted.
    QSignalSpy spy(&catalog, &DesktopNavigationCatalog::changed);
    // The work notice entry stands in the message list before anything has loaded.
    QCOMPARE(catalog.messageEntries().size(), 1);
    QCOMPARE(catalog.messageEntries().first().id(), QStringLiteral("desktop_messages"));
    QCOMPARE(catalog.messageEntries().first().title(), QStringLiteral("工作通知"));
    world.loadAll(scope, {QStringLiteral("system:user:list")}, {},
                  AccessWorld::menuOf(
                      {QStringLiteral("system/user/index"), QStringLiteral("av/warning-notice/index"),
                       QStringLiteral("av/project/cost-entry/index"), QStringLiteral("av/project/index"),
                       QStringLiteral("av/project/payment/index")}));
    // One rebuild for each of the three contexts that loadAll() fills.
    QCOMPARE(spy.count(), 3);
    QStringList titles;
    for (const DesktopNavigationSection &section : catalog.sections()) {
        titles.append(section.title);
    }
    // Five components give four sections, since the project page and its cost entries share one.
    // Sections without a visible entry are left out.
    QCOMPARE(titles, (QStringList{"项目管理", "付款申请", "消息", "系统管理"}));
    const QList<DesktopNavigationEntry> &projects = catalog.sections().first().entries;
    QCOMPARE(projects.size(), 2);
    // Catalog order, not menu order.
    QCOMPARE(projects.at(0).id(), QStringLiteral("av_project_establish"));
    QCOMPARE(projects.at(0).destination(), DesktopDestination::projectEstablishList);
    QCOMPARE(projects.at(1).id(), QStringLiteral("av_project_cost_entry"));
    // The fixed work notice stays first, and the warning page opened by the menu follows it.
    QCOMPARE(catalog.messageEntries().size(), 2);
    QCOMPARE(catalog.messageEntries().at(1).id(), QStringLiteral("av_warning_notifications"));

    // Every rebuild notifies, also when nothing changed.
    world.loadPermissions(scope, {QStringLiteral("system:user:list")});
    QCOMPARE(spy.count(), 4);
}

void TestDesktopFeatureCatalog::visibilityAnswersFromTheLastRebuild()
{
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    DesktopWorkerConsoleStandIn console;
    DesktopNavigationCatalog catalog(scope, &console);
    world.loadAll(scope, {QStringLiteral("erp:baseRatio:list")}, {},
                  AccessWorld::menuOf({QStringLiteral("erp/base/ratio/index")}));
    QVERIFY(catalog.hasVisibleFeature(QStringLiteral(" base_ratio ")));
    {
        // Silences the context's signals, so its data changes without a rebuild. This is the only
        // way here to tell live answers from stored ones.
        const QSignalBlocker blocker(world.permissions);
        world.loadPermissions(scope, {});
    }
    // canEnterFeature() reads the contexts at the time of the call, so it sees the lost
    // permission. hasVisibleFeature() still reports the sections built while the permission was
    // held.
    QVERIFY(!catalog.canEnterFeature(QStringLiteral("base_ratio")));
    QVERIFY(catalog.hasVisibleFeature(QStringLiteral("base_ratio")));
}

void TestDesktopFeatureCatalog::constructionNeedsTheThreeContexts()
{
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    DesktopWorkerConsoleStandIn console;
    // Gives the error message, or an empty string if construction succeeds, so a missing exception
    // shows up as a failed comparison.
    const auto failure = [&]() -> QString {
        try {
            DesktopNavigationCatalog catalog(scope, &console);
        } catch (const StateError &error) {
            return error.message();
        }
        return QString();
    };
    ManagementPermissionContextHolder::release();
    CapabilityContextHolder::release();
    DesktopMenuContextHolder::release();
    // The contexts are asked for in a fixed order and the first missing one is named. Registering
    // them one at a time moves the message on to the next.
    QCOMPARE(failure(), QStringLiteral("ManagementPermissionContext has not been initialized."));
    ManagementPermissionContextHolder::registerInstance(new ManagementPermissionContext);
    QCOMPARE(failure(), QStringLiteral("CapabilityContext has not been initialized."));
    CapabilityContextHolder::registerInstance(new CapabilityContext);
    QCOMPARE(failure(), QStringLiteral("DesktopMenuContext has not been initialized."));
}

void TestDesktopFeatureCatalog::refreshReloadsThenLoadsTheWorkerMenu()
{
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    FakeWorkerConsole console;
    int reloads = 0;
    DesktopNavigationCatalog catalog(scope, &console, [&reloads] { return countReload(&reloads); });
    QVERIFY(awaitOutcome(catalog.refresh()).done);
    QCOMPARE(reloads, 1);
    // Nothing is loaded yet, so the catalog may not load the worker menu, and refresh() ends after
    // the reload.
    QCOMPARE(console.loads, 0);
    world.loadAll(scope, {QStringLiteral("erp:workerAttendance:list")}, {},
                  AccessWorld::menuGranting({QStringLiteral("worker_attendance")}));
    QVERIFY(awaitOutcome(catalog.refresh()).done);
    QCOMPARE(reloads, 2);
    // The attendance permission and its menu entry make the worker menu loadable, so this refresh
    // reaches the console after reloading.
    QCOMPARE(console.loads, 1);
}

void TestDesktopFeatureCatalog::refreshSwallowsFailures()
{
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    DesktopWorkerConsoleStandIn console;
    DesktopNavigationCatalog failing(scope, &console, [] { return failingReload(); });
    const Outcome<void> outcome = awaitOutcome(failing.refresh());
    QVERIFY(outcome.done);
    // The exception is thrown inside the reload task, yet the caller of refresh() sees an ordinary
    // completion.
    QVERIFY(!outcome.error);

    // The process's coordinators are not there: the default reload fails and is swallowed.
    DesktopNavigationCatalog defaults(scope, &console);
    const Outcome<void> defaultOutcome = awaitOutcome(defaults.refresh());
    QVERIFY(defaultOutcome.done);
    QVERIFY(!defaultOutcome.error);
    // Called directly, the same reload does report its error. This shows that the swallowing
    // happens in refresh() and not in the reload itself.
    const Outcome<void> direct = awaitOutcome(DesktopNavigationCatalog::reloadProcessAccessSources());
    QCOMPARE(failureMessage(direct.error),
             QStringLiteral("DesktopMenuCoordinator has not been initialized."));
}

void TestDesktopFeatureCatalog::disposeStopsRebuilding()
{
    AccessWorld world;
    const ManagementDomainScope scope = world.signIn();
    DesktopWorkerConsoleStandIn console;
    DesktopNavigationCatalog catalog(scope, &console);
    QSignalSpy spy(&catalog, &DesktopNavigationCatalog::changed);
    catalog.dispose();
    // The wildcard would open several entries of a live catalog, as other tests show; here it
    // produces neither a signal nor a section.
    world.loadAll(scope, {QStringLiteral("*:*:*")}, {}, {});
    QCOMPARE(spy.count(), 0);
    QVERIFY(catalog.sections().isEmpty());
    int reloads = 0;
    DesktopNavigationCatalog disposed(scope, &console, [&reloads] { return countReload(&reloads); });
    disposed.dispose();
    // Refreshing after dispose() still completes, so a caller awaiting it is not left hanging, but
    // the reload function is not called.
    QVERIFY(awaitOutcome(disposed.refresh()).done);
    QCOMPARE(reloads, 0);
}

APP_TEST_MAIN(TestDesktopFeatureCatalog)
#include "test_desktop_feature_catalog.moc"
