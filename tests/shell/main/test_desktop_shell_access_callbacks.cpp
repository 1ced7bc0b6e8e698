/*
 * Checks the access callbacks of a shell state, which answer whether a feature may be read or
 * acted on. Most of them return a function that is asked later, so the tests take these functions
 * first, then change the session, the menu or the state and ask the same functions again. The
 * rights come from a test registry that is signed in and loaded by hand, and no page is shown.
 */
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_router.h"

#include "shell/navigation/access_world.h"
#include "support/test_main.h"

#include <QtTest/QTest>

namespace {

using A = DesktopFeatureAction;

// Member order matters: the scope comes from signing in to `world`, and the state, which is given
// the router's address, is declared last and so destroyed first.
struct CallbackWorld
{
    explicit CallbackWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
        : scope(world.signIn(domain))
    {
        DesktopMainScreenArguments arguments{&router, {}, nullptr, scope};
        DesktopShellServices services;
        // Keeps the state from starting loads by itself, so the rights are those the test puts in.
        services.startLoads = false;
        state = std::make_unique<DesktopShellState>(arguments, services);
    }

    AccessWorld world;
    ManagementDomainScope scope;
    DesktopRouter router;
    std::unique_ptr<DesktopShellState> state;
};

} // namespace

// Each test builds its own world, so no sign-in, menu or disposal carries over to the next.
class TestDesktopShellAccessCallbacks final : public QObject
{
    Q_OBJECT

private slots:
    void scopedChecksRefuseOnceTheSessionChanged();
    void domainFeatureCodes_data();
    void domainFeatureCodes();
    void workflowDeleteNeedsEntering();
    void currentUserIdIsEmptyBeforeTheProfile();
};

void TestDesktopShellAccessCallbacks::scopedChecksRefuseOnceTheSessionChanged()
{
    CallbackWorld w;
    w.world.loadAll(w.scope, {QStringLiteral("*:*:*")}, {},
                    AccessWorld::menuGranting(
                        {QStringLiteral("base_ratio"), QStringLiteral("system_parameter_management")}));
    const DesktopShellAccessCallbacks &callbacks = w.state->callbacks();
    const auto read = callbacks.readCheck(QStringLiteral("base_ratio"));
    const auto edit = callbacks.actionCheck(QStringLiteral("base_ratio"), A::edit);
    // The last argument, false, leaves the session out of this check.
    const auto unscoped =
        callbacks.actionCheck(QStringLiteral("system_parameter_management"), A::create, false);
    const auto byCode = callbacks.codeReadCheck();
    const auto current = callbacks.sessionCurrent();
    QVERIFY(read());
    QVERIFY(edit());
    QVERIFY(unscoped());
    QVERIFY(byCode(QStringLiteral("base_ratio")));
    // Even the wildcard permission does not open a code that the menu did not grant.
    QVERIFY(!byCode(QStringLiteral("unknown_feature")));
    QVERIFY(current());

    // Another sign-in: the catalog still holds the old answers, the scoped checks refuse.
    w.world.signIn(ManagementBusinessDomain::factory, QStringLiteral("u2"));
    // The functions were made before the second sign-in and belong to the first scope, so they
    // refuse although no rights were loaded anew.
    QVERIFY(!read());
    QVERIFY(!edit());
    QVERIFY(!byCode(QStringLiteral("base_ratio")));
    QVERIFY(!current());
    // Still answers from the rights loaded earlier, as it is not tied to the session.
    QVERIFY(unscoped());
}

// The plain code stands for the factory domain; the av domain has the same two features under an
// av_ prefix.
void TestDesktopShellAccessCallbacks::domainFeatureCodes_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("clockSites");
    QTest::newRow("factory") << false << QStringLiteral("warning_configuration")
                             << QStringLiteral("worker_clock_sites");
    QTest::newRow("av") << true << QStringLiteral("av_warning_configuration")
                        << QStringLiteral("av_worker_clock_sites");
}

void TestDesktopShellAccessCallbacks::domainFeatureCodes()
{
    QFETCH(bool, av);
    QFETCH(QString, warning);
    QFETCH(QString, clockSites);
    CallbackWorld w(av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
    const DesktopShellAccessCallbacks &callbacks = w.state->callbacks();
    QCOMPARE(callbacks.isAv(), av);
    QCOMPARE(callbacks.domainFeature(QStringLiteral("warning_configuration")), warning);
    QCOMPARE(callbacks.domainFeature(QStringLiteral("worker_clock_sites")), clockSites);
    // The menu grants just the domain's own code, so in the av row the checks below pass only if
    // the mapped code is the one asked for.
    w.world.loadAll(w.scope, {QStringLiteral("*:*:*")}, {}, AccessWorld::menuGranting({warning}));
    const QString rules = callbacks.domainFeature(QStringLiteral("warning_configuration"));
    // The second pair of parentheses runs the check that the first one returns.
    QVERIFY(callbacks.readCheck(rules)());
    QVERIFY(callbacks.actionCheck(rules, DesktopFeatureAction::edit)());
}

void TestDesktopShellAccessCallbacks::workflowDeleteNeedsEntering()
{
    CallbackWorld w;
    w.world.loadAll(w.scope, {QStringLiteral("*:*:*")}, {},
                    AccessWorld::menuGranting({QStringLiteral("workflow_definition")}));
    const DesktopShellAccessCallbacks &callbacks = w.state->callbacks();
    const QString definitions = QStringLiteral("workflow_definition");
    const auto entering = callbacks.readCheck(definitions);
    const auto deleting = callbacks.enteredActionCheck(definitions, DesktopFeatureAction::delete_);
    QVERIFY(entering());
    QVERIFY(deleting());
    // Takes the menu entry away without loading permissions again, so deleting is refused because
    // the feature can no longer be entered.
    w.world.loadMenu(w.scope, {});
    QVERIFY(!entering());
    QVERIFY(!deleting());
}

void TestDesktopShellAccessCallbacks::currentUserIdIsEmptyBeforeTheProfile()
{
    CallbackWorld w;
    // Nothing has been loaded at this point, so the function answers an empty string rather than
    // failing.
    QCOMPARE(w.state->callbacks().currentUserId()(), QString());
    // After disposal every scoped check refuses.
    w.world.loadAll(w.scope, {QStringLiteral("*:*:*")}, {},
                    AccessWorld::menuGranting({QStringLiteral("base_ratio")}));
    const auto read = w.state->callbacks().readCheck(QStringLiteral("base_ratio"));
    QVERIFY(read());
    // The state is disposed but not yet destroyed; the check taken before has to notice this when
    // it is asked again.
    w.state->dispose();
    QVERIFY(!read());
}

APP_TEST_MAIN(TestDesktopShellAccessCallbacks)
#include "test_desktop_shell_access_callbacks.moc"
