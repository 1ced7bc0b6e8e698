/*
 * Runs one HTTPS demo service for the whole class and takes each demo account from the start-up
 * through sign-in, main screen and sidebar to sign-out. The data function makes one row per
 * account, and the account's business type decides which project feature and company name are
 * expected. Captcha answers and received sign-outs are read from the service's own routes, which
 * all rows share. The holders and the bootstrap outlive a row, so they are cleared when it ends.
 * Pictures of the screens are saved along the way under the account's name.
 */
#include "core/auth/auth_api.h"
#include "core/auth/auth_service.h"
#include "core/auth/desktop_auth_controller.h"
#include "core/config/build_environment.h"
#include "core/holders.h"
#include "kit/forms/desktop_button.h"
#include "shell/app/desktop_app.h"
#include "shell/app/desktop_bootstrap.h"
#include "shell/app/desktop_startup_app.h"
#include "shell/main/desktop_shell_page.h"
#include "shell/main/desktop_shell_top_bar.h"
#include "shell/main/desktop_sidebar.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/sign_in/desktop_login_page.h"

#include "service/demo/demo_people.h"
#include "service/demo/demo_routes.h"
#include "shell_test_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

// The demo service's accounts signing in through the real start-up, root, sign-in page, API client
// and encryption, over HTTPS.
class TestDemoSignIn final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void demoAccountsReachTheMainScreen_data();
    void demoAccountsReachTheMainScreen();

private:
    // Lives as long as the test object, so every row talks to the same running service and sees
    // the same route states.
    LocalService m_service{LocalService::Protocol::Https};
    DemoRoutes m_routes;
};

void TestDemoSignIn::initTestCase()
{
    m_routes = installDemoRoutes(m_service);
    m_service.start();
    // The client connects over HTTPS, so the authority behind the test certificate has to be known
    // to Qt before the first row sends a request.
    TestCertificateAuthority::shared().trustInQt();
}

void TestDemoSignIn::cleanupTestCase()
{
    m_service.stop();
}

// Qt Test calls this before the function of the same name without `_data`, which then runs once
// per row.
void TestDemoSignIn::demoAccountsReachTheMainScreen_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("domain");
    for (const DemoAccount &account : demoAccounts()) {
        QTest::newRow(account.username.c_str())
            << QString::fromStdString(account.username) << QString::fromStdString(account.password)
            << QString::fromStdString(account.businessType);
    }
}

void TestDemoSignIn::demoAccountsReachTheMainScreen()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, domain);
    DesktopBootstrap::resetForTesting();
    BootstrapWorld world;
    // Takes the place of the world's loopback client before the raw pointer below is read and
    // before any callback hands the client out; replacing it later would leave the lambdas with a
    // dangling pointer.
    world.client = std::make_unique<ApiClient>(SessionRealm::management,
                                               m_service.baseUrl() + QStringLiteral("/prod-api"),
                                               BuildSettings::compiled().managementClientId);
    ApiClient *client = world.client.get();
    PreferenceStore *preferences = world.preferences.get();
    // Called anew whenever the root needs a sign-in page, here at the start and after the
    // sign-out. The auth service is looked up at that moment, not when the lambda is made.
    auto loginPage = [client, preferences]() -> QWidget * {
        auto *controller = new DesktopAuthController(
            LoginRepository(AuthApi(AuthApiOperations::of(*client)), &AuthServiceHolder::forRealm()));
        return new DesktopLoginPage(controller, preferences);
    };
    // The main screen reads the profile and the company through the demo's client as well, as the
    // demo build's own process client would.
    auto mainScreen = [client](const DesktopMainScreenArguments &arguments) -> QWidget * {
        DesktopShellServices services;
        services.client = client;
        services.companyGet = [client](QString path) { return client->get(std::move(path)); };
        return new DesktopShellPage(arguments, std::move(services));
    };
    auto makeRoot = [loginPage, mainScreen](DesktopNotificationService *notifications) -> QWidget * {
        return new DesktopApp(notifications, mainScreen, loginPage);
    };
    // The access data (menus, permissions, capabilities) comes from the demo service as well.
    auto bootstrap = [&world, client] {
        DesktopBootstrapDependencies dependencies = world.dependencies();
        // The world's own callback throws on any tenant request, so it is replaced in this copy of
        // the dependencies.
        dependencies.tenantGet = [client](QString path) { return client->get(std::move(path)); };
        return DesktopBootstrap::run(std::move(dependencies));
    };
    // Declared after `world`, so it is destroyed first even when a check returns early; its
    // widgets use the world's client and preferences.
    auto startup = std::make_unique<DesktopStartupApp>(bootstrap, makeRoot);
    startup->resize(1440, 900);
    startup->show();
    QVERIFY(waitUntil([&] { return startup->phase() == DesktopStartupApp::Phase::succeeded; }));
    auto *root = qobject_cast<DesktopApp *>(startup->root());
    QVERIFY(root);
    // The world starts with fresh storage, so no session is restored and sign-in comes first.
    QCOMPARE(root->homePage()->objectName(), QStringLiteral("desktop-login-page"));

    auto *captchaBox = root->findChild<QAbstractButton *>(QStringLiteral("desktop-login-refresh-captcha"));
    // The captcha's button being enabled again is the sign that the request has ended; only then
    // does the service have an id to ask the answer for.
    QVERIFY(waitUntil([&] { return captchaBox->isEnabled(); }));
    const auto uuid = m_routes.auth->lastCaptchaUuid();
    QVERIFY(uuid);
    // The answer belongs to the captcha served last, so the captcha must not be refreshed between
    // this look-up and the submit.
    const auto answer = m_routes.auth->captchaAnswer(*uuid);
    QVERIFY(answer);

    root->findChild<QLineEdit *>(QStringLiteral("desktop-login-account"))->setText(username);
    root->findChild<QLineEdit *>(QStringLiteral("desktop-login-password"))->setText(password);
    root->findChild<QLineEdit *>(QStringLiteral("desktop-login-captcha"))
        ->setText(QString::fromStdString(*answer));
    root->findChild<QAbstractButton *>(QStringLiteral("desktop-login-agreement"))->click();
    root->findChild<DesktopButton *>(QStringLiteral("desktop-login-submit"))->click();

    QVERIFY(
        waitUntil([&] { return root->homePage()->objectName() == QStringLiteral("desktop-shell-page"); }));
    // The domain comes from the session the service granted, so this ties the account's business
    // type to the scope of the screen shown.
    QCOMPARE(businessDomainCode(root->scopeShown()->businessDomain()), domain);
    // `value(0)` gives an empty string for an empty list, so a name that was not stored shows up
    // as a failed comparison instead of an out-of-range access.
    QCOMPARE(preferences->getStringList(PreferenceKeys::recentUsernames).value(0), username);

    // The demo menu reaches the sidebar: the project area is there for both tenants.
    auto *shell = qobject_cast<DesktopShellPage *>(root->homePage());
    QVERIFY(shell);
    // Searched again on each poll, because the group does not have to exist yet when the shell
    // page appears.
    QVERIFY(waitUntil([&] {
        return shell->findChild<QWidget *>(QStringLiteral("desktop-sidebar-group-项目管理")) != nullptr;
    }));
    // Both tenants' accounts may establish, edit and delete projects.
    const QString projects = domain == QStringLiteral("av") ? QStringLiteral("av_project_establish")
                                                            : QStringLiteral("project_establish");
    // The wait is needed once, for the access data to arrive; the actions below are then checked
    // directly.
    QVERIFY(waitUntil([&] { return shell->state()->navigation()->canEnterFeature(projects); }));
    for (const DesktopFeatureAction action :
         {DesktopFeatureAction::create, DesktopFeatureAction::edit, DesktopFeatureAction::delete_}) {
        QVERIFY2(shell->state()->navigation()->canPerformFeatureAction(projects, action),
                 qPrintable(projects + QStringLiteral(" ") + QString::number(int(action))));
    }
    // The top bar names the signed-in user's company, never its failure.
    auto *company = shell->findChild<QLabel *>(QStringLiteral("desktop-company-badge-text"));
    QVERIFY(company);
    const QString companyName = QString::fromStdString(demoPeople(domain == QStringLiteral("av")).company);
    QVERIFY2(waitUntil([&] { return company->text() == companyName; }), qPrintable(company->text()));
    // Lets the event loop run briefly, so that pending layout and painting are done before the
    // picture is taken.
    QTest::qWait(50);
    QDir artefacts(QCoreApplication::applicationDirPath());
    // The pictures go beside the program's folder: a test in "build/bin" writes to
    // "build/artifacts".
    artefacts.cdUp();
    artefacts.mkpath(QStringLiteral("artifacts"));
    QVERIFY(startup->grab().toImage().save(artefacts.filePath(QStringLiteral("artifacts/demo-main-screen-") +
                                                              username + QStringLiteral(".png"))));
    // The finance section open, and the collapsed column where only the icons tell entries apart.
    auto *finance = shell->findChild<QAbstractButton *>(QStringLiteral("desktop-sidebar-group-财务管理"));
    QVERIFY(finance);
    finance->click();
    QVERIFY(waitUntil([&] { return shell->sidebar()->expandedSection() == QStringLiteral("财务管理"); }));
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(shell->sidebar(),
                               QStringLiteral("demo-sidebar-finance-") + username + QStringLiteral(".png")));
    shell->state()->toggleSidebar();
    // Polled until the final width is reached, since the picture below is meant to show the column
    // fully collapsed.
    QVERIFY(waitUntil([&] { return shell->sidebar()->width() == DesktopSidebar::collapsedWidth; }));
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(shell->sidebar(), QStringLiteral("demo-sidebar-collapsed-") + username +
                                                     QStringLiteral(".png")));
    // Triggers the menu's action directly, without opening the menu, which would need a popup on
    // screen.
    shell->topBar()->accountMenu()->findChild<QAction *>(QStringLiteral("desktop-account-logout"))->trigger();
    QVERIFY(
        waitUntil([&] { return root->homePage()->objectName() == QStringLiteral("desktop-login-page"); }));
    // The page can change before the request has reached the service, hence the wait. At least one
    // body is asked for, not exactly one, because the routes are shared by all rows.
    QVERIFY(waitUntil([&] { return m_routes.auth->logoutBodies().size() >= 1; }));

    // The order matters: the widgets go first, as they use the services in the holders, then the
    // holders, then the bootstrap's state, so the next row starts anew. The client and preferences
    // go last, with `world`.
    startup.reset();
    Holders::releaseAll();
    DesktopBootstrap::resetForTesting();
}

APP_TEST_MAIN(TestDemoSignIn)
#include "test_demo_sign_in.moc"
