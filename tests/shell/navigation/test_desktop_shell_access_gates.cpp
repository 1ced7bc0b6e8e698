/*
 * Signs in a test session with chosen permissions, menu components and capabilities and checks
 * what DesktopShellAccessGates lets through. Shell wires world, scope, catalog and gates together,
 * and its load swaps the access of the session while the same gates go on answering. The page
 * gates for system tools, menus, directories and user access need a current shell, the page in the
 * menu and the right for the action. Further tests cover the AV capability set, the worker menu
 * load that starts when access is gained, and the signature strings made from action checks.
 */
#include "core/errors.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_shell_access_gates.h"
#include "shell/navigation/system_access_vocabulary.h"

#include "access_world.h"
#include "fake_worker_console.h"
#include "support/test_main.h"

#include <QtTest/QTest>

#include <memory>

// These let the two enums travel through the data columns of toolsGate_data and QFETCH. They have
// to stand outside any namespace and ahead of that use.
Q_DECLARE_METATYPE(SystemToolsKind)
Q_DECLARE_METATYPE(SystemToolsAction)

namespace {

// This is the default menu of Shell::load, so a test that varies only the permissions is not
// stopped by a missing system page.
const QStringList systemComponents = {
    QStringLiteral("system/user/index"),        QStringLiteral("system/role/index"),
    QStringLiteral("system/menu/index"),        QStringLiteral("system/dept/index"),
    QStringLiteral("system/post/index"),        QStringLiteral("system/dict/index"),
    QStringLiteral("system/notice/index"),      QStringLiteral("monitor/operlog/index"),
    QStringLiteral("monitor/logininfor/index"), QStringLiteral("system/oss/index"),
    QStringLiteral("system/client/index"),      QStringLiteral("system/appPush/index")};

// A shell's gates over a catalog of a fresh session, with hooks that record what they were told.
struct Shell
{
    // The steps build on each other: signing in gives the scope, the catalog needs the scope and
    // the console, and the gates need all three.
    explicit Shell(ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
    {
        scope.emplace(world.signIn(domain));
        catalog = std::make_unique<DesktopNavigationCatalog>(*scope, &console);
        DesktopShellAccessGates::Hooks hooks;
        // The hook reads the field at each call, so a test can set current to false after the
        // gates are built. It holds the address of this Shell, which therefore has to stay where
        // it was built.
        hooks.isCurrent = [this] { return current; };
        gates = std::make_unique<DesktopShellAccessGates>(*scope, catalog.get(), &console, hooks);
    }

    // Calling it again replaces the earlier access and keeps the gates, so tests can show that an
    // answer follows the session. Note that loadAll takes the capabilities before the menu, the
    // other way round from here.
    void load(const QStringList &permissions, const QStringList &components = systemComponents,
              const QStringList &capabilities = {})
    {
        world.loadAll(*scope, permissions, capabilities, AccessWorld::menuOf(components));
    }

    // Members are destroyed in reverse order, so the gates go before the catalog, and both go
    // before the scope, console and world they were built on. Keep that order when adding fields.
    AccessWorld world;
    FakeWorkerConsole console;
    // It is optional because the scope exists only after the sign-in in the constructor body.
    std::optional<ManagementDomainScope> scope;
    std::unique_ptr<DesktopNavigationCatalog> catalog;
    std::unique_ptr<DesktopShellAccessGates> gates;
    bool current = true;
};

} // namespace

class TestDesktopShellAccessGates final : public QObject
{
    Q_OBJECT

private slots:
    void domainHelpers();
    void avGuardedActionGate();
    void toolsGate_data();
    void toolsGate();
    void toolsKindsOfferTheirActions();
    void menuDirectoryAndAccessGates();
    void aShellThatIsNotCurrentDeniesEverything();
    void avCapabilitySet();
    void syncAccessLoadsStartsLoadsOnGain();
    void syncAccessLoadsNeedsACurrentShell();
    void signaturesAnswerEveryActionInOrder();
};

void TestDesktopShellAccessGates::domainHelpers()
{
    Shell factory;
    QVERIFY(!factory.gates->isAv());
    // The factory domain keeps the code as it is, while the AV domain puts av_ in front, so
    // warning_notifications becomes av_warning_notifications.
    QCOMPARE(factory.gates->domainFeature(QStringLiteral("payment_project")),
             QStringLiteral("payment_project"));
    Shell av(ManagementBusinessDomain::av);
    QVERIFY(av.gates->isAv());
    QCOMPARE(av.gates->domainFeature(QStringLiteral("warning_notifications")),
             QStringLiteral("av_warning_notifications"));
}

void TestDesktopShellAccessGates::avGuardedActionGate()
{
    const QString inventory = QStringLiteral("av_inventory");
    Shell factory;
    factory.load({});
    // The session has no rights and cannot even enter the inventory feature, yet the next check
    // passes: outside the AV domain this gate holds nothing back.
    QVERIFY(!factory.catalog->canEnterFeature(QStringLiteral("inventory")));
    QVERIFY(factory.gates->avGuardedActionAllowed(inventory, DesktopFeatureAction::create));

    Shell av(ManagementBusinessDomain::av);
    av.load({}, {QStringLiteral("av/production/inventory/index")});
    // Having the page in the menu is not enough; the action needs its own right too.
    QVERIFY(!av.gates->avGuardedActionAllowed(inventory, DesktopFeatureAction::create));
    av.load({QStringLiteral("av:inventoryLedger:add")}, {QStringLiteral("av/production/inventory/index")});
    QVERIFY(av.gates->avGuardedActionAllowed(inventory, DesktopFeatureAction::create));
    // The add right covers create alone and does not spill over to delete.
    QVERIFY(!av.gates->avGuardedActionAllowed(inventory, DesktopFeatureAction::delete_));
}

void TestDesktopShellAccessGates::toolsGate_data()
{
    QTest::addColumn<SystemToolsKind>("kind");
    QTest::addColumn<SystemToolsAction>("action");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("allowed");
    using K = SystemToolsKind;
    using T = SystemToolsAction;
    const QString loginList = QStringLiteral("monitor:logininfor:list");
    const QString operList = QStringLiteral("monitor:operlog:list");
    QTest::newRow("login logs read") << K::loginLogs << T::read << QStringList{loginList} << true;
    QTest::newRow("login logs read without list right") << K::loginLogs << T::read << QStringList{} << false;
    QTest::newRow("login logs unlock")
        << K::loginLogs << T::unlock << QStringList{loginList, "monitor:logininfor:unlock"} << true;
    QTest::newRow("login logs unlock without its right")
        << K::loginLogs << T::unlock << QStringList{loginList} << false;
    // The wildcard grants rights but no new actions: login logs have no detail, so the answer
    // stays no even with everything permitted.
    QTest::newRow("login logs detail is never offered")
        << K::loginLogs << T::detail << QStringList{"*:*:*"} << false;
    QTest::newRow("files export is never offered") << K::files << T::export_ << QStringList{"*:*:*"} << false;
    QTest::newRow("files download") << K::files << T::download << QStringList{"*:*:*"} << true;
    // Clean and delete on the operation logs both hang on the remove right, as this row and the
    // next show; the export right does not stand in for it.
    QTest::newRow("operation logs clean")
        << K::operationLogs << T::clean << QStringList{operList, "monitor:operlog:remove"} << true;
    QTest::newRow("operation logs delete")
        << K::operationLogs << T::delete_ << QStringList{operList, "monitor:operlog:remove"} << true;
    QTest::newRow("operation logs clean without remove")
        << K::operationLogs << T::clean << QStringList{operList, "monitor:operlog:export"} << false;
    QTest::newRow("operation logs detail")
        << K::operationLogs << T::detail << QStringList{operList, "monitor:operlog:query"} << true;
    // Push record details need no more than the list right, whereas the operation log row above
    // brings a query right for its detail.
    QTest::newRow("push records detail")
        << K::pushRecords << T::detail << QStringList{"system:appPush:list"} << true;
    QTest::newRow("push records delete is never offered")
        << K::pushRecords << T::delete_ << QStringList{"*:*:*"} << false;
    QTest::newRow("clients edit") << K::clients << T::edit
                                  << QStringList{"system:client:list", "system:client:edit"} << true;
}

void TestDesktopShellAccessGates::toolsGate()
{
    QFETCH(SystemToolsKind, kind);
    QFETCH(SystemToolsAction, action);
    QFETCH(QStringList, permissions);
    QFETCH(bool, allowed);
    Shell shell;
    // The menu holds the system pages by default, so the permissions and the kind of page decide
    // the outcome.
    shell.load(permissions);
    QCOMPARE(shell.gates->toolsAllowed(kind, action), allowed);
}

void TestDesktopShellAccessGates::toolsKindsOfferTheirActions()
{
    using K = SystemToolsKind;
    using T = SystemToolsAction;
    const QList<K> kinds = {K::operationLogs, K::loginLogs, K::files, K::clients, K::pushRecords};
    // Turns the question round and returns the kinds that support an action. They come in the
    // order of the list above, so the expected lists must keep that order.
    const auto offering = [&](T action) {
        QList<K> found;
        for (K kind : kinds) {
            if (SystemToolsKinds::supports(kind, action)) {
                found.append(kind);
            }
        }
        return found;
    };
    QCOMPARE(offering(T::read), kinds);
    QCOMPARE(offering(T::detail), (QList<K>{K::operationLogs, K::pushRecords}));
    QCOMPARE(offering(T::create), QList<K>{K::clients});
    // Push records are missing here, which is why the wildcard row for deleting them in
    // toolsGate_data expects a refusal.
    QCOMPARE(offering(T::delete_), (QList<K>{K::operationLogs, K::loginLogs, K::files, K::clients}));
    QCOMPARE(offering(T::clean), (QList<K>{K::operationLogs, K::loginLogs}));
    QCOMPARE(offering(T::export_), (QList<K>{K::operationLogs, K::loginLogs, K::clients}));
    QCOMPARE(offering(T::unlock), QList<K>{K::loginLogs});
    QCOMPARE(offering(T::upload), QList<K>{K::files});
    // Dictionary data has no feature of its own but comes under dictionary management, though it
    // has its own id key.
    QCOMPARE(SystemDirectoryKinds::featureCode(SystemDirectoryKind::dictionaryData),
             QStringLiteral("system_dictionary_management"));
    QCOMPARE(SystemDirectoryKinds::idKey(SystemDirectoryKind::dictionaryData), QStringLiteral("dictCode"));
    QCOMPARE(SystemDirectoryKinds::routeSegment(SystemDirectoryKind::dictionaryTypes),
             QStringLiteral("dict/type"));
}

void TestDesktopShellAccessGates::menuDirectoryAndAccessGates()
{
    Shell shell;
    shell.load({QStringLiteral("system:menu:list"), QStringLiteral("system:menu:add"),
                QStringLiteral("system:dict:list"), QStringLiteral("system:dict:export"),
                QStringLiteral("system:user:list"), QStringLiteral("system:user:import"),
                QStringLiteral("system:role:list")});
    // The reference stays good across the later loads, because load changes the session and not
    // the gates object.
    const DesktopShellAccessGates &gates = *shell.gates;
    QVERIFY(gates.menuAllowed(SystemMenuAction::read));
    QVERIFY(gates.menuAllowed(SystemMenuAction::create));
    QVERIFY(!gates.menuAllowed(SystemMenuAction::delete_));
    // The system:dict rights serve both dictionary kinds: the list right opens the data, and the
    // export right works for the types.
    QVERIFY(gates.directoryAllowed(SystemDirectoryKind::dictionaryData, SystemDirectoryAction::read));
    QVERIFY(gates.directoryAllowed(SystemDirectoryKind::dictionaryTypes, SystemDirectoryAction::export_));
    QVERIFY(!gates.directoryAllowed(SystemDirectoryKind::dictionaryTypes, SystemDirectoryAction::edit));
    // The post page is in the menu, but none of the rights loaded above belongs to it.
    QVERIFY(!gates.directoryAllowed(SystemDirectoryKind::posts, SystemDirectoryAction::read));
    QVERIFY(gates.systemAccessAllowed(SystemAccessKind::users, SystemAccessAction::importUsers));
    QVERIFY(!gates.systemAccessAllowed(SystemAccessKind::users, SystemAccessAction::resetPassword));
    QVERIFY(gates.systemAccessAllowed(SystemAccessKind::roles, SystemAccessAction::read));

    // The wildcard grants mapped actions only: roles have no password reset, departments no export.
    shell.load({QStringLiteral("*:*:*")});
    QVERIFY(!gates.systemAccessAllowed(SystemAccessKind::roles, SystemAccessAction::resetPassword));
    QVERIFY(gates.systemAccessAllowed(SystemAccessKind::users, SystemAccessAction::resetPassword));
    QVERIFY(!gates.directoryAllowed(SystemDirectoryKind::departments, SystemDirectoryAction::export_));
    QVERIFY(gates.directoryAllowed(SystemDirectoryKind::notices, SystemDirectoryAction::delete_));

    // Without the menu entry nothing of the page is allowed, whatever the rights.
    shell.load({QStringLiteral("*:*:*")}, {});
    // The empty component list replaced the default menu, so even the wildcard has no page left to
    // apply to.
    QVERIFY(!gates.menuAllowed(SystemMenuAction::read));
    QVERIFY(!gates.systemAccessAllowed(SystemAccessKind::users, SystemAccessAction::read));
}

void TestDesktopShellAccessGates::aShellThatIsNotCurrentDeniesEverything()
{
    Shell shell;
    shell.load({QStringLiteral("*:*:*")});
    // This first yes proves that the access itself is in place, so the refusals below can come
    // only from the current flag.
    QVERIFY(shell.gates->menuAllowed(SystemMenuAction::read));
    shell.current = false;
    QVERIFY(!shell.gates->menuAllowed(SystemMenuAction::read));
    QVERIFY(!shell.gates->toolsAllowed(SystemToolsKind::files, SystemToolsAction::read));
    QVERIFY(!shell.gates->directoryAllowed(SystemDirectoryKind::departments, SystemDirectoryAction::read));
    QVERIFY(!shell.gates->systemAccessAllowed(SystemAccessKind::users, SystemAccessAction::read));
    // The domain helpers do not ask.
    QVERIFY(
        shell.gates->avGuardedActionAllowed(QStringLiteral("av_inventory"), DesktopFeatureAction::create));
}

void TestDesktopShellAccessGates::avCapabilitySet()
{
    Shell shell(ManagementBusinessDomain::av);
    // Turns the outcome into text: the message of a StateError, or an empty string when the call
    // succeeds. That way the different reasons for a failure can be told apart.
    const auto failure = [&]() -> QString {
        try {
            shell.gates->avCapabilitySet();
        } catch (const StateError &error) {
            return error.message();
        }
        return QString();
    };
    // Nothing has been loaded yet, so asking too early ends in an error and not in an empty set.
    QCOMPARE(failure(), QStringLiteral("套餐能力尚未加载，请重新进入页面"));
    shell.load({}, {}, {QStringLiteral("attachment_optional"), QStringLiteral("remark_optional")});
    const ErpCapabilitySet set = shell.gates->avCapabilitySet();
    QVERIFY(set.has(QStringLiteral("attachment_optional")));
    QVERIFY(set.has(QStringLiteral("remark_optional")));

    // Capabilities loaded for another scope do not count.
    const ManagementDomainScope other =
        shell.world.signIn(ManagementBusinessDomain::av, QStringLiteral("u2"));
    // The shell keeps the scope of its first sign-in. Once the capabilities belong to u2 they no
    // longer match it, and the message is the same as before the first load.
    shell.world.loadCapabilities(other, {QStringLiteral("attachment_optional")});
    QCOMPARE(failure(), QStringLiteral("套餐能力尚未加载，请重新进入页面"));

    // This step comes last because it takes away the context that the cases above rely on. The
    // error now names the missing context and not capabilities that were not loaded.
    CapabilityContextHolder::release();
    QCOMPARE(failure(), QStringLiteral("CapabilityContext has not been initialized."));
}

void TestDesktopShellAccessGates::syncAccessLoadsStartsLoadsOnGain()
{
    Shell shell;
    // Without access the call starts nothing, so the counter begins at 0.
    shell.gates->syncAccessLoads();
    QCOMPARE(shell.console.loads, 0);

    const QStringList rights = {QStringLiteral("erp:workerMember:list")};
    shell.load(rights, {QStringLiteral("erp/worker/profile")});
    shell.gates->syncAccessLoads();
    shell.gates->syncAccessLoads();
    // Two calls with unchanged access make one load: what counts is the step from no access to
    // access, not the access itself.
    QCOMPARE(shell.console.loads, 1);
    QVERIFY(shell.gates->workerMenuLoadable());

    // Losing access and regaining it starts the load again.
    shell.load({});
    // The default menu has no worker page, so both the page and the right are gone. Syncing at
    // this point lets the gates see the loss, and the next gain then counts as new and takes the
    // loads from 1 to 2.
    shell.gates->syncAccessLoads();
    QVERIFY(!shell.gates->workerMenuLoadable());
    shell.load(rights, {QStringLiteral("erp/worker/profile")});
    shell.gates->syncAccessLoads();
    QCOMPARE(shell.console.loads, 2);
}

void TestDesktopShellAccessGates::syncAccessLoadsNeedsACurrentShell()
{
    Shell shell;
    // The right and the page are both there, so the missing load can be blamed only on the shell
    // not being current.
    shell.load({QStringLiteral("*:*:*")}, {QStringLiteral("erp/worker/profile")});
    shell.current = false;
    shell.gates->syncAccessLoads();
    QCOMPARE(shell.console.loads, 0);
    QVERIFY(!shell.gates->workerMenuLoadable());
}

void TestDesktopShellAccessGates::signaturesAnswerEveryActionInOrder()
{
    // The parameter type of the std::function decides which set of actions is asked; the signature
    // then holds one answer for each of them.
    const std::function<bool(SystemDirectoryAction)> directory = [](SystemDirectoryAction action) {
        return action == SystemDirectoryAction::read || action == SystemDirectoryAction::export_;
    };
    // Read is the first of the five directory actions and export the last, so a check that allows
    // these two gives true at both ends.
    QCOMPARE(systemActionSignature(directory), QStringLiteral("true,false,false,false,true"));
    const std::function<bool(SystemMenuAction)> menus = [](SystemMenuAction) { return true; };
    QCOMPARE(systemActionSignature(menus), QStringLiteral("true,true,true,true"));
    const std::function<bool(SystemToolsAction)> tools = [](SystemToolsAction action) {
        return action == SystemToolsAction::download;
    };
    // The tools have ten actions and download is the last, hence nine times false and then true.
    // Reordering the actions would change the text even with the same rights.
    QCOMPARE(systemActionSignature(tools),
             QStringLiteral("false,false,false,false,false,false,false,false,false,true"));
    // Without a check nothing is allowed.
    QCOMPARE(systemActionSignature(std::function<bool(SystemAccessAction)>()),
             QStringLiteral("false,false,false,false,false,false,false"));
}

APP_TEST_MAIN(TestDesktopShellAccessGates)
#include "test_desktop_shell_access_gates.moc"
