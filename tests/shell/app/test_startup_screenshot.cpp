/*
 * Renders the startup screen and the sign-in page at 1440 by 900, saves pictures of them and
 * checks by pixel counts that text was really drawn. The startup screen is held in its pending
 * phase by a result that nobody completes. The sign-in page runs against a local HTTPS service
 * with demo routes, so the page, its controller, the client and the session registry work together
 * as they do in the app. The theme is applied once, before any window is created.
 */
#include "core/async/shared_result.h"
#include "core/auth/auth_service.h"
#include "core/auth/desktop_auth_controller.h"
#include "core/config/build_environment.h"
#include "core/holders.h"
#include "kit/style/desktop_app_theme.h"
#include "kit/style/desktop_theme_fonts.h"
#include "shell/app/desktop_app.h"
#include "shell/app/desktop_startup_app.h"
#include "shell/sign_in/desktop_login_page.h"

#include "service/demo/demo_routes.h"
#include "shell_test_world.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtGui/QRawFont>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace {

// Stays suspended for as long as nobody completes the result, which keeps the startup screen on
// its spinner.
QCoro::Task<DesktopNotificationService *> pendingForever(SharedResult<DesktopNotificationService *> result)
{
    co_return co_await result;
}

QString artefactPath(const QString &name)
{
    QDir folder(QCoreApplication::applicationDirPath());
    // The pictures go beside the folder of the test program: a program in /build/bin writes to
    // /build/artifacts. mkpath() also succeeds when the folder already exists.
    folder.cdUp();
    folder.mkpath(QStringLiteral("artifacts"));
    return folder.filePath(QStringLiteral("artifacts/") + name);
}

QImage capture(QWidget *window)
{
    // Under a real display server the screen's own pixels, else the widget drawn offscreen.
    if (QGuiApplication::platformName() == QStringLiteral("xcb") && window->screen()) {
        const QPixmap shot = window->screen()->grabWindow(window->winId());
        // A display server may refuse the grab and give a null pixmap; the widget is then drawn
        // offscreen as on other platforms.
        if (!shot.isNull()) {
            return shot.toImage();
        }
    }
    return window->grab().toImage();
}

// Pixels darker than the given grey, inside the rectangle.
int darkPixels(const QImage &image, const QRect &area, int below = 120)
{
    int dark = 0;
    // Clipping keeps pixel() inside the image. An area wholly outside gives an empty rectangle, so
    // the loops do not run and the count is 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // qGray() weighs the channels as (11 R + 16 G + 5 B) / 32. Text in 0x606266 gives 97
            // and counts as dark, while the page ground 0xF5F7FB gives 246 and does not.
            if (qGray(image.pixel(x, y)) < below) {
                ++dark;
            }
        }
    }
    return dark;
}

} // namespace

class TestStartupScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void themeFontCoversChinese();
    void startupScreen();
    void signInPage();
};

void TestStartupScreenshot::initTestCase()
{
    applyDesktopAppTheme(*qApp);
}

void TestStartupScreenshot::themeFontCoversChinese()
{
    // A raw font is one physical font without fallbacks. Drawn text could borrow a missing
    // character from another font and hide the gap.
    const QRawFont font = QRawFont::fromFont(DesktopThemeFonts::font(22));
    for (const QChar character : QStringLiteral("登录管理端正在恢复状态")) {
        QVERIFY2(font.supportsCharacter(character), qPrintable(QString(character)));
    }
}

void TestStartupScreenshot::startupScreen()
{
    SharedResult<DesktopNotificationService *> never;
    DesktopStartupApp app([never] { return pendingForever(never); },
                          [](DesktopNotificationService *) { return new QWidget; });
    app.resize(1440, 900);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // Exposed only means that the window is on screen; the extra time lets its content be painted
    // before the picture is taken.
    QTest::qWait(300);
    const QImage image = capture(&app);
    // The picture is in device pixels, so it is divided by the pixel ratio: at a ratio of 2, 2880
    // by 1800 becomes 1440 by 900.
    QCOMPARE(image.size() / image.devicePixelRatio(), QSize(1440, 900));
    QVERIFY(image.save(artefactPath(QStringLiteral("startup-screen.png"))));
    // The spinner's caption sits under the spinner in the middle of the page.
    QVERIFY(darkPixels(image, QRect(520, 380, 400, 160), 200) > 30);
}

void TestStartupScreenshot::signInPage()
{
    LocalService service(LocalService::Protocol::Https);
    installDemoRoutes(service);
    service.start();
    // The service's certificate comes from a test authority that Qt does not know by itself, so
    // this has to happen before the first request.
    TestCertificateAuthority::shared().trustInQt();
    BootstrapWorld world;
    // Replaces the world's client before any operations are built from it, so that the logout and
    // login calls below go to the local service.
    world.client =
        std::make_unique<ApiClient>(SessionRealm::management, service.baseUrl() + QStringLiteral("/prod-api"),
                                    BuildSettings::compiled().managementClientId);
    auto *registry = new SessionRegistry(world.storage.storage);
    // The registry is restored before it is registered, in the order the bootstrap's holders
    // promise: whoever finds a registry finds it ready.
    QVERIFY(!awaitOutcome(registry->restoreAll()).error);
    SessionRegistryHolder::registerInstance(registry);
    AuthServiceHolder::registerInstance(new AuthService(
        registry, AuthLogoutApi(AuthApiOperations::of(*world.client), AuthLogoutPayloadStyle::camelCase),
        [](SessionRealm realm) { return realm == SessionRealm::management; }));
    // Gives the page a name to remember; the wait for rememberedNames() below would not end
    // without one.
    world.preferences->setStringList(PreferenceKeys::recentUsernames, {QStringLiteral("demo")});

    ApiClient *client = world.client.get();
    PreferenceStore *preferences = world.preferences.get();
    // The factory copies plain pointers into the world, so the world must outlive the root window.
    // It is declared earlier and so destroyed later.
    auto loginPage = [client, preferences]() -> QWidget * {
        auto *controller = new DesktopAuthController(
            LoginRepository(AuthApi(AuthApiOperations::of(*client)), &AuthServiceHolder::forRealm()));
        return new DesktopLoginPage(controller, preferences);
    };
    DesktopApp root(world.notifications.get(), {}, loginPage);
    root.resize(1440, 900);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    auto *page = qobject_cast<DesktopLoginPage *>(root.homePage());
    QVERIFY(page);
    QVERIFY(waitUntil([&] { return !page->rememberedNames().isEmpty(); }));
    auto *captcha = page->findChild<QWidget *>(QStringLiteral("desktop-login-refresh-captcha"));
    // The enabled refresh button is taken as the sign that the captcha has been loaded, so that
    // neither the picture nor the submit falls into a running load.
    QVERIFY(waitUntil([&] { return captcha->isEnabled(); }));
    QTest::qWait(300);
    const QImage image = capture(&root);
    QVERIFY(image.save(artefactPath(QStringLiteral("sign-in-page.png"))));
    QVERIFY(page->isWide());
    // The card's heading and the brand's title are drawn in dark text.
    QWidget *card = page->findChild<QWidget *>(QStringLiteral("desktop-login-card"));
    // The picture shows the whole root window, so the card's position is converted from its own
    // coordinates to those of the root.
    const QRect cardArea(card->mapTo(&root, QPoint(0, 0)), card->size());
    // Cuts a strip from 24 to 80 pixels below the card's top. The last term cancels the card's
    // height, so the strip is 56 high however tall the card is.
    QVERIFY(darkPixels(image, cardArea.adjusted(24, 24, -24, -cardArea.height() + 80)) > 50);
    QWidget *brand = page->findChild<QWidget *>(QStringLiteral("desktop-login-brand"));
    QVERIFY(darkPixels(image, QRect(brand->mapTo(&root, QPoint(0, 0)), brand->size())) > 100);

    // A refused sign-in: the service's reason in a toast over the page.
    page->findChild<QLineEdit *>(QStringLiteral("desktop-login-account"))->setText(QStringLiteral("demo"));
    page->findChild<QLineEdit *>(QStringLiteral("desktop-login-password"))->setText(QStringLiteral("wrong"));
    page->findChild<QLineEdit *>(QStringLiteral("desktop-login-captcha"))->setText(QStringLiteral("0000"));
    // The agreement is given once and also serves the second submit further down, which clicks
    // only the submit button.
    page->findChild<QAbstractButton *>(QStringLiteral("desktop-login-agreement"))->click();
    page->findChild<QAbstractButton *>(QStringLiteral("desktop-login-submit"))->click();
    QVERIFY(waitUntil(
        [&] { return !root.findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics")).isEmpty(); }));
    QVERIFY(waitUntil([&] { return captcha->isEnabled(); }));
    QTest::qWait(300);
    QVERIFY(capture(&root).save(artefactPath(QStringLiteral("sign-in-page-refused.png"))));

    // An empty password is refused on the page with its own text, before any request.
    page->findChild<QLineEdit *>(QStringLiteral("desktop-login-password"))->clear();
    page->findChild<QAbstractButton *>(QStringLiteral("desktop-login-submit"))->click();
    // Looks for the toast by its text, since the toast of the refused sign-in may still be on the
    // page.
    QVERIFY(waitUntil([&] { return toastEndingIn(&root, QStringLiteral("请输入密码")); }));
    QTest::qWait(300);
    QVERIFY(capture(&root).save(artefactPath(QStringLiteral("sign-in-page-password-missing.png"))));

    // The registered services were built on the world's client and storage, so they are released
    // while the world still exists.
    Holders::releaseAll();
    service.stop();
}

APP_TEST_MAIN(TestStartupScreenshot)
#include "test_startup_screenshot.moc"
