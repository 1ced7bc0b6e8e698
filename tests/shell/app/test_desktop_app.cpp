/*
 * Checks which page the application root shows as the management session changes: signed in,
 * signed out, restored from storage, replaced by another account, or only given new tokens.
 * `makeRoot` puts a real session registry and auth service over in-memory storage and gives the
 * root page factories that record what they build. The tests then act on the registry or the auth
 * service and look at the root's reaction, without calling the root to change pages. Storage is
 * new for each test, and the holders are emptied after it.
 */
#include "core/auth/auth_service.h"
#include "core/holders.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "shell/app/desktop_app.h"
#include "shell/navigation/desktop_router.h"

#include "shell_test_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The root lets replaced pages go with deleteLater; tests outside an event loop flush them.
bool flushedAndGone(const QPointer<QWidget> &widget)
{
    // A null receiver means the pending deletions of all objects are carried out. Used inside
    // `waitUntil`, this runs on each poll, so a page released later is caught too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !widget;
}

// Stands for the sign-out request: it succeeds at once with code 200 and needs no network.
QCoro::Task<ApiResponse> acceptedLogout(QString, Json)
{
    ApiResponse response;
    response.code = 200;
    response.success = true;
    co_return response;
}

// What the main screen factory built, in order. The guarded pointers turn null when a screen is
// deleted, while its scope stays readable.
struct ScreenRecord
{
    int made = 0;
    QList<QPointer<QWidget>> screens;
    QList<std::optional<ManagementDomainScope>> scopes;
};

} // namespace

class TestDesktopApp final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signInShowsTheMainScreenAndSignOutTheSignInPage();
    void storedSessionOpensTheMainScreenFirst();
    void newScopeReplacesTheScreenAndClosesItsDialogs();
    void refreshKeepsTheScreen();

private:
    DesktopApp *makeRoot(ScreenRecord &record, int &loginPages);

    std::unique_ptr<MemorySessionStorageFixture> m_storage;
    // Registered with the holder in `makeRoot` and not deleted by this class; the guarded pointer
    // turns null once the registry is gone.
    QPointer<SessionRegistry> m_registry;
};

void TestDesktopApp::init()
{
    m_storage = std::make_unique<MemorySessionStorageFixture>();
}

void TestDesktopApp::cleanup()
{
    // The registry works on the fixture's storage, so it is released before the fixture.
    Holders::releaseAll();
    m_storage.reset();
}

// Sessions are restored and the auth state is synchronized before the root is built, so a stored
// session already counts when the root picks its first page. The factories keep references to both
// arguments, which must therefore outlive the returned root; the caller owns it.
DesktopApp *TestDesktopApp::makeRoot(ScreenRecord &record, int &loginPages)
{
    auto *registry = new SessionRegistry(m_storage->storage);
    m_registry = registry;
    // QVERIFY leaves its function with a plain `return;`, which does not compile where a pointer
    // is returned, so it sits in a lambda. A failure is recorded, but `makeRoot` carries on.
    [&] { QVERIFY(!awaitOutcome(registry->restoreAll()).error); }();
    SessionRegistryHolder::registerInstance(registry);
    AuthApiOperations operations;
    operations.post = &acceptedLogout;
    AuthServiceHolder::registerInstance(
        new AuthService(registry, AuthLogoutApi(operations, AuthLogoutPayloadStyle::camelCase),
                        [](SessionRealm realm) { return realm == SessionRealm::management; }));
    AuthServiceHolder::forRealm().syncRuntimeAuth();
    auto mainScreens = [&record](const DesktopMainScreenArguments &arguments) -> QWidget * {
        auto *screen = new QWidget;
        screen->setObjectName(QStringLiteral("test-main-screen"));
        ++record.made;
        record.screens.append(screen);
        record.scopes.append(arguments.scope);
        return screen;
    };
    auto loginPage = [&loginPages]() -> QWidget * {
        ++loginPages;
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("test-login-page"));
        return page;
    };
    auto *root = new DesktopApp(nullptr, mainScreens, loginPage);
    root->resize(1200, 800);
    return root;
}

void TestDesktopApp::signInShowsTheMainScreenAndSignOutTheSignInPage()
{
    ScreenRecord record;
    int loginPages = 0;
    // Declared after the record and the counter, so the root is destroyed before what its
    // factories refer to.
    std::unique_ptr<DesktopApp> root(makeRoot(record, loginPages));
    root->show();
    QCOMPARE(root->homePage()->objectName(), QStringLiteral("test-login-page"));
    QCOMPARE(root->router()->destination(), DesktopDestination::workbench);
    int resets = 0;
    // Connected after the root is built, so only notifications from the sign-in onwards count;
    // exactly one is expected.
    connect(root->router(), &ChangeNotifier::changed, this, [&resets] { ++resets; });

    QVERIFY(!awaitOutcome(m_registry->save(managementSession(QStringLiteral("u1")))).error);
    QCOMPARE(root->homePage()->objectName(), QStringLiteral("test-main-screen"));
    QCOMPARE(record.scopes.last(), m_registry->managementDomainScope());
    QCOMPARE(resets, 1);

    // The sign-in page is back as soon as the removal starts, before the store has answered.
    auto signOut = AuthServiceHolder::forRealm().logout();
    QVERIFY(waitUntil([&] { return root->homePage()->objectName() == QStringLiteral("test-login-page"); }));
    QVERIFY(waitUntil([&] { return signOut.isReady(); }));
    QVERIFY(waitUntil([&] { return flushedAndGone(record.screens.first()); }));
    // One page from the start without a session and one from the sign-out.
    QCOMPARE(loginPages, 2);
}

void TestDesktopApp::storedSessionOpensTheMainScreenFirst()
{
    // A first registry writes the session and is disposed of and deleted before `makeRoot` creates
    // its own, so the session can reach the root only through the shared storage.
    auto *registry = new SessionRegistry(m_storage->storage);
    QVERIFY(!awaitOutcome(registry->save(managementSession(QStringLiteral("u1")))).error);
    registry->dispose();
    delete registry;

    ScreenRecord record;
    int loginPages = 0;
    std::unique_ptr<DesktopApp> root(makeRoot(record, loginPages));
    root->show();
    QCOMPARE(root->homePage()->objectName(), QStringLiteral("test-main-screen"));
    // Zero shows that the sign-in page was not even built for a moment.
    QCOMPARE(loginPages, 0);
}

void TestDesktopApp::newScopeReplacesTheScreenAndClosesItsDialogs()
{
    ScreenRecord record;
    int loginPages = 0;
    std::unique_ptr<DesktopApp> root(makeRoot(record, loginPages));
    root->show();
    QVERIFY(!awaitOutcome(m_registry->save(managementSession(QStringLiteral("u1")))).error);
    QPointer<QWidget> first = root->homePage();

    // The dialog is opened on the window of the first screen and left open, so that the change of
    // account has something to close.
    DesktopModalRoute *route =
        DesktopModalStack::forWindow(first)->push([](DesktopModalRoute *) { return new QWidget; });
    QVERIFY(route->isOpen());
    // Both the subject and the business domain change here, "u1" in factory to "u2" in av, so the
    // scope is a different one.
    QVERIFY(!awaitOutcome(m_registry->save(managementSession(QStringLiteral("u2"), QStringLiteral("a2"),
                                                             ManagementBusinessDomain::av)))
                 .error);
    QVERIFY(waitUntil([&] { return flushedAndGone(first); }));
    // One screen for each of the two scopes; more would mean a needless rebuild.
    QCOMPARE(record.made, 2);
    QCOMPARE(root->homePage(), record.screens.last().data());
    QCOMPARE(record.scopes.last()->businessDomain(), ManagementBusinessDomain::av);
    QVERIFY(DesktopModalStack::existingFor(root.get())->routes().isEmpty());
}

void TestDesktopApp::refreshKeepsTheScreen()
{
    ScreenRecord record;
    int loginPages = 0;
    std::unique_ptr<DesktopApp> root(makeRoot(record, loginPages));
    root->show();
    QVERIFY(!awaitOutcome(m_registry->save(managementSession(QStringLiteral("u1")))).error);
    const int key = root->navigatorKey();
    const SessionSnapshot current = *m_registry->sessionFor(SessionRealm::management);
    // Saves only if the revision is still the one passed in. Nothing changes the session between
    // reading it and this call, so the result must be true.
    const auto refreshed = awaitOutcome(m_registry->saveIfUnchanged(
        current.copyWithTokens(QStringLiteral("a9"), QStringLiteral("r9"), 7200, 604800, current.clientId),
        m_registry->revisionFor(SessionRealm::management)));
    QVERIFY(refreshed.value.value_or(false));
    // New tokens for the same subject and domain leave the scope as it was: no second screen is
    // built, the navigator key stays, and the first screen is still alive.
    QCOMPARE(record.made, 1);
    QCOMPARE(root->navigatorKey(), key);
    QVERIFY(record.screens.first());
}

APP_TEST_MAIN(TestDesktopApp)
#include "test_desktop_app.moc"
