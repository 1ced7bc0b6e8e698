/*
 * Runs the desktop bootstrap against a BootstrapWorld, which logs each step, counts calls and can
 * be told to fail at a chosen point. The tests check the order of the steps, what ends up in the
 * global holders, what a failed attempt leaves behind and what a further attempt repeats or
 * replaces. The holders and the bootstrap's own memory of finished steps are shared by the whole
 * process, so they are reset around each test.
 */
#include "core/auth/auth_service.h"
#include "core/holders.h"
#include "core/runtime_context.h"
#include "core/session/portal_controller.h"
#include "core/tenant/capability_context.h"
#include "core/tenant/desktop_menu_context.h"
#include "core/tenant/desktop_menu_coordinator.h"
#include "core/tenant/management_capability_coordinator.h"
#include "core/tenant/management_permission_context.h"
#include "core/tenant/management_permission_coordinator.h"
#include "shell/app/desktop_bootstrap.h"

#include "shell_test_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

class TestDesktopBootstrap final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stepsRunInOrderAndFillTheHolders();
    void failedRestoreRegistersNothingAndARetrySucceeds();
    void failedWindowConfigurationIsTriedAgain();
    void environmentFailureFailsTheAttempt();
    void anotherAttemptReplacesWhatTheFormerRegistered();
    void storedSessionIsRestored();
};

void TestDesktopBootstrap::init()
{
    // The bootstrap remembers a configured window across runs, as the retry tests show by their
    // counts. Without this reset a test could inherit that and see no "window" step in its log.
    DesktopBootstrap::resetForTesting();
}

void TestDesktopBootstrap::cleanup()
{
    // QtTest calls this after a failed check as well, so objects registered by one test do not
    // reach the next one.
    Holders::releaseAll();
    DesktopBootstrap::resetForTesting();
}

void TestDesktopBootstrap::stepsRunInOrderAndFillTheHolders()
{
    BootstrapWorld world;
    // The outcome keeps completion, error and value apart; the value is read only after the first
    // two have been checked.
    const auto outcome = awaitOutcome(DesktopBootstrap::run(world.dependencies()));
    QVERIFY(outcome.done);
    QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(*outcome.value, world.notifications.get());
    // The whole list is compared, so a missing, repeated, extra or reordered step fails here.
    QCOMPARE(world.log, QStringList({"window", "notifications", "environment", "preferences",
                                     "session storage", "refresh gateway", "client"}));
    QCOMPARE(world.notificationClient->initializations, 1);

    QVERIFY(PortalControllerHolder::instance().isRestored());
    QCOMPARE(PortalControllerHolder::instance().activePortal(),
             std::optional<AppPortal>(AppPortal::management));
    QVERIFY(SessionRegistryHolder::instance().isRestored());
    QVERIFY(SessionRefreshCoordinatorHolder::tryInstance());
    // The contexts are registered but have loaded nothing, since no session was stored. The
    // coordinators checked below are started all the same.
    QCOMPARE(CapabilityContextHolder::instance().status(), ScopeLoadStatus::uninitialized);
    QCOMPARE(ManagementPermissionContextHolder::instance().status(), ScopeLoadStatus::uninitialized);
    QCOMPARE(DesktopMenuContextHolder::instance().status(), ScopeLoadStatus::uninitialized);
    QVERIFY(DesktopMenuCoordinatorHolder::instance().isStarted());
    QVERIFY(ManagementCapabilityCoordinatorHolder::instance().isStarted());
    QVERIFY(ManagementPermissionCoordinatorHolder::instance().isStarted());
    AuthService &auth = AuthServiceHolder::forRealm();
    QVERIFY(!auth.session());
    // With an empty storage the restore succeeds without a session, so the runtime context carries
    // no auth either.
    QVERIFY(!RuntimeContextHolder::current().auth);
}

void TestDesktopBootstrap::failedRestoreRegistersNothingAndARetrySucceeds()
{
    BootstrapWorld world;
    // The restore reads the session storage, so failing reads break the attempt at that step,
    // after the window and the notifications are done.
    world.storage.store->failReads = true;
    const auto failed = awaitOutcome(DesktopBootstrap::run(world.dependencies()));
    QVERIFY(failed.done);
    QVERIFY(failed.error);
    // tryInstance() is used because absence is the expected result here. A half-filled set of
    // holders would let later code find a registry that was never restored.
    QVERIFY(!SessionRegistryHolder::tryInstance());
    QVERIFY(!PortalControllerHolder::tryInstance());
    QVERIFY(!AuthServiceHolder::tryForRealm());

    world.storage.store->failReads = false;
    const auto retried = awaitOutcome(DesktopBootstrap::run(world.dependencies()));
    QVERIFY(retried.done);
    QVERIFY2(!retried.error, qPrintable(failureMessage(retried.error)));
    QVERIFY(SessionRegistryHolder::instance().isRestored());
    // Two runs, but one window configuration and one notification initialization: the retry keeps
    // what the failed attempt had already finished.
    QCOMPARE(world.windowConfigurations, 1);
    QCOMPARE(world.notificationClient->initializations, 1);
}

void TestDesktopBootstrap::failedWindowConfigurationIsTriedAgain()
{
    BootstrapWorld world;
    // This is a number of failures, not a flag: the first configuration fails and the second one
    // goes through.
    world.failWindowConfigurations = 1;
    const auto failed = awaitOutcome(DesktopBootstrap::run(world.dependencies()));
    QVERIFY(failed.error);
    QCOMPARE(failureMessage(failed.error), QStringLiteral("no window"));
    // The step is logged even though it fails, and nothing after it has run.
    QCOMPARE(world.log, QStringList({"window"}));

    const auto retried = awaitOutcome(DesktopBootstrap::run(world.dependencies()));
    QVERIFY2(!retried.error, qPrintable(failureMessage(retried.error)));
    // One failed and one successful call make 2. A failed configuration must not be remembered as
    // done, or the retry would go on without a configured window.
    QCOMPARE(world.windowConfigurations, 2);
}

void TestDesktopBootstrap::environmentFailureFailsTheAttempt()
{
    BootstrapWorld world;
    world.failEnvironment = true;
    const auto failed = awaitOutcome(DesktopBootstrap::run(world.dependencies()));
    QVERIFY(failed.error);
    QCOMPARE(failureMessage(failed.error), QStringLiteral("environment refused"));
    // The last entry is the failing step itself, so preferences, storage and client were not
    // reached.
    QCOMPARE(world.log.last(), QStringLiteral("environment"));
    QVERIFY(!PortalControllerHolder::tryInstance());
}

void TestDesktopBootstrap::anotherAttemptReplacesWhatTheFormerRegistered()
{
    BootstrapWorld world;
    QVERIFY(!awaitOutcome(DesktopBootstrap::run(world.dependencies())).error);
    // A QPointer turns null when its object is destroyed, so the checks after the second run can
    // tell a deleted object from one that was merely replaced in its holder.
    QPointer<DesktopMenuCoordinator> menu = &DesktopMenuCoordinatorHolder::instance();
    QPointer<ManagementCapabilityCoordinator> capability = &ManagementCapabilityCoordinatorHolder::instance();
    QPointer<ManagementPermissionCoordinator> permission = &ManagementPermissionCoordinatorHolder::instance();
    QPointer<CapabilityContext> capabilityContext = &CapabilityContextHolder::instance();
    QPointer<SessionRegistry> registry = &SessionRegistryHolder::instance();
    QPointer<AuthService> auth = &AuthServiceHolder::forRealm();

    QVERIFY(!awaitOutcome(DesktopBootstrap::run(world.dependencies())).error);
    // The former objects must be gone once the second run has ended. A coordinator left alive
    // would keep working beside its successor.
    QVERIFY(!menu);
    QVERIFY(!capability);
    QVERIFY(!permission);
    QVERIFY(!capabilityContext);
    QVERIFY(!registry);
    QVERIFY(!auth);
    QVERIFY(DesktopMenuCoordinatorHolder::instance().isStarted());
    QCOMPARE(world.windowConfigurations, 1);
}

void TestDesktopBootstrap::storedSessionIsRestored()
{
    BootstrapWorld world;
    // The session has to be in the store before the run, as JSON text under the management key,
    // because the bootstrap reads it during its restore.
    world.storage.store->entries.insert(
        world.storage.managementKey(),
        QString::fromStdString(managementSession(QStringLiteral("u1")).toJson().dump()));
    QVERIFY(!awaitOutcome(DesktopBootstrap::run(world.dependencies())).error);
    QVERIFY(SessionRegistryHolder::instance().managementDomainScope());
    QVERIFY(RuntimeContextHolder::current().auth);
    // The token can only come from the stored entry, which shows that the session went from the
    // storage through the registry into the runtime context.
    QCOMPARE(RuntimeContextHolder::current().auth->accessToken, QStringLiteral("a1"));
}

APP_TEST_MAIN(TestDesktopBootstrap)
#include "test_desktop_bootstrap.moc"
