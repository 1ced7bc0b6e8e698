/*
 * Drives the desktop sign-in page through its widgets against a scripted service, with sessions in
 * a memory store and preferences in a temporary folder. Before a test runs, init() registers a
 * fresh session registry and auth service; makePage() then builds the controller and page on top
 * of them. Captcha requests stay pending until the test answers them, while sign-in bodies are
 * recorded and answered from whatever the script holds at that moment. Answers travel back through
 * coroutines, so the tests poll with waitUntil before they look at toasts, widgets or the
 * registry.
 */
#include "core/async/shared_result.h"
#include "core/auth/auth_service.h"
#include "core/auth/desktop_auth_controller.h"
#include "core/holders.h"
#include "core/storage/preference_store.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_elided_label.h"
#include "shell/sign_in/desktop_captcha_box.h"
#include "shell/sign_in/desktop_legal_document_dialog.h"
#include "shell/sign_in/desktop_login_page.h"

#include "support/memory_secure_store.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace {

// Success follows from the code alone: 200 gives a successful response, 500 a failed one, whatever
// the message and data say.
ApiResponse envelope(int code, const QString &message, Json data = nullptr)
{
    ApiResponse response;
    response.code = code;
    response.message = message;
    response.data = std::move(data);
    response.success = code == 200;
    return response;
}

// Encodes a real 20 by 10 picture, since the captcha box shows an image only when the text decodes
// to one.
QString pngDataUri()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The service as the page's controller sees it: captchas the test releases, scripted sign-ins.
struct ScriptedService
{
    // One entry per captcha request, in order, so the size counts the requests and last() is the
    // one still to be answered or failed. The page awaits a copy of the entry, and setting the
    // entry releases that wait.
    QList<SharedResult<ApiResponse>> captchas;
    // Filled before the outcome is chosen, so a sign-in that ends in loginFailure is counted as
    // well.
    QList<Json> loginBodies;
    // A rejection unless the test replaces it; tests that need a session put loginData() here
    // first.
    ApiResponse loginAnswer = envelope(500, QStringLiteral("账号或密码错误"));
    // Thrown by the sign-in instead of answering, when set.
    std::exception_ptr loginFailure;

    // The coroutines are static and take their arguments by value, so each frame owns what it
    // needs after the lambda that started it has returned.
    static QCoro::Task<ApiResponse> awaitAnswer(SharedResult<ApiResponse> answer)
    {
        co_return co_await answer;
    }
    static QCoro::Task<ApiResponse> answerNow(ApiResponse answer) { co_return answer; }
    static QCoro::Task<ApiResponse> failNow(std::exception_ptr failure)
    {
        std::rethrow_exception(failure);
        // Never reached, but the co_return makes this function a coroutine: the exception then
        // surfaces where the task is awaited instead of at the call.
        co_return ApiResponse();
    }

    // The closures keep a pointer to this object, so it must stay at its address for as long as a
    // controller or auth service may call them.
    AuthApiOperations operations()
    {
        AuthApiOperations ops;
        // The path is ignored: every GET counts as a captcha request and stays open until the test
        // settles it.
        ops.get = [this](QString, QueryParameters) {
            SharedResult<ApiResponse> answer;
            captchas.append(answer);
            return awaitAnswer(answer);
        };
        ops.post = [](QString, Json) { return answerNow(envelope(200, QStringLiteral("ok"))); };
        ops.postEncrypted = [this](Json body) {
            loginBodies.append(body);
            // Both members are read at the time of the call, so a test can change the outcome
            // between two clicks on the same page.
            return loginFailure ? failNow(loginFailure) : answerNow(loginAnswer);
        };
        return ops;
    }

    // Needs a request to have been made already, because last() must not be called on an empty
    // list. The fixed uuid "u-1" lets a test recognise this captcha in a later sign-in body.
    void answerCaptcha(const QString &image)
    {
        captchas.last().setValue(
            envelope(200, QStringLiteral("ok"), Json{{"uuid", "u-1"}, {"img", image.toStdString()}}));
    }
};

// The data of an accepted sign-in. With it the registry gains a management domain scope, which is
// what the tests wait for as proof of the session.
Json loginData()
{
    return Json{{"businessType", "factory"},
                {"openid", "o-1"},
                {"access_token", "t-1"},
                {"refresh_token", "r-1"},
                {"expire_in", 7200},
                {"refresh_expire_in", 604800},
                {"client_id", "0123456789abcdef0123456789abcdef"}};
}

// Searches all descendants and gives null when no widget has both the name and the type, so a
// renamed widget shows up as a null pointer in the caller.
template <typename T>
T *child(QWidget *page, const char *name)
{
    return page->findChild<T *>(QLatin1String(name));
}

QStringList toastTexts(QWidget *window)
{
    QStringList texts;
    // Each toast announces itself as its kind, "：" and the message.
    for (QWidget *toast : window->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
        // Takes everything after the first separator, so a message that contains "：" itself stays
        // whole: "k：a：b" gives "a：b".
        texts << toast->accessibleName().section(QStringLiteral("："), 1);
    }
    return texts;
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, not just each test function, so rows
// share no page, script or stored session.
class TestDesktopLoginPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layoutFollowsTheWidth_data();
    void layoutFollowsTheWidth();
    void recentNamesAreCleanedAndPrefilled();
    void typingBeforeTheNamesArrivePreventsThePrefill();
    void successfulSignInRecordsTheName();
    void untickedAgreementSendsNothing();
    void emptyFieldsSendNothing_data();
    void emptyFieldsSendNothing();
    void enterSignsIn_data();
    void enterSignsIn();
    void rejectedSignInShowsTheServiceMessage();
    void unreachableServiceKeepsTheCaptcha();
    void captchaLoadingDisablesTheControls();
    void captchaImageTexts_data();
    void captchaImageTexts();
    void legalDocumentOpensInADialog();
    void legalDocumentBody_data();
    void legalDocumentBody();
    void discardedSessionShowsTheNotice();

private:
    DesktopLoginPage *makePage(const QStringList &storedNames = {});
    // Searches from the window, so it works only after makePage() has created one.
    QLineEdit *field(const char *key) { return child<QLineEdit>(m_window.get(), key); }

    std::unique_ptr<QTemporaryDir> m_folder;
    // Its file lies in m_folder. cleanup() drops the store, so the next init() replaces the folder
    // with no store left on it.
    std::unique_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<MemorySessionStorageFixture> m_storage;
    ScriptedService m_service;
    std::unique_ptr<QWidget> m_window;
    // Observes the registry without owning it and turns null when the registry is destroyed. It
    // keeps to the one made by init(), even if a test registers another.
    QPointer<SessionRegistry> m_registry;
};

void TestDesktopLoginPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_preferences = std::make_unique<PreferenceStore>(m_folder->filePath(QStringLiteral("prefs.ini")));
    m_storage = std::make_unique<MemorySessionStorageFixture>();
    // Assigned in place, which clears the earlier captchas, bodies and failure while the address
    // captured by operations() stays the same.
    m_service = ScriptedService();
    auto *registry = new SessionRegistry(m_storage->storage);
    m_registry = registry;
    // The store is new and empty here, so this restore finds no session; the tests start signed
    // out.
    QVERIFY(!awaitOutcome(registry->restoreAll()).error);
    SessionRegistryHolder::registerInstance(registry);
    AuthServiceHolder::registerInstance(
        new AuthService(registry, AuthLogoutApi(m_service.operations(), AuthLogoutPayloadStyle::camelCase),
                        [](SessionRealm realm) { return realm == SessionRealm::management; }));
}

void TestDesktopLoginPage::cleanup()
{
    // The window goes first because its page holds a raw pointer to the preference store and works
    // through the registered services, which are released next.
    m_window.reset();
    Holders::releaseAll();
    m_preferences.reset();
}

// Stored names are written before the page exists, because the page fetches them by itself. The
// window owns the returned page, so the pointer is good until cleanup() or another makePage().
DesktopLoginPage *TestDesktopLoginPage::makePage(const QStringList &storedNames)
{
    if (!storedNames.isEmpty()) {
        m_preferences->setStringList(PreferenceKeys::recentUsernames, storedNames);
    }
    auto *controller = new DesktopAuthController(
        LoginRepository(AuthApi(m_service.operations()), &AuthServiceHolder::forRealm()));
    m_window = std::make_unique<QWidget>();
    auto *page = new DesktopLoginPage(controller, m_preferences.get(), m_window.get());
    m_window->resize(1440, 900);
    // The page gets its own size because no layout ties it to the window here; a test can
    // therefore resize the page alone.
    page->resize(1440, 900);
    m_window->show();
    return page;
}

// The first two rows stand on either side of the breakpoint: 899 is still narrow, 900 is already
// wide.
void TestDesktopLoginPage::layoutFollowsTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::newRow("899 is narrow") << 899 << false;
    QTest::newRow("900 is wide") << 900 << true;
    QTest::newRow("1440 is wide") << 1440 << true;
}

void TestDesktopLoginPage::layoutFollowsTheWidth()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    DesktopLoginPage *page = makePage();
    page->resize(width, 800);
    QCOMPARE(page->isWide(), wide);
    QWidget *brand = child<QWidget>(page, "desktop-login-brand");
    // isVisibleTo() tells whether the widget would show if the page did, so the check does not
    // depend on the window really being on screen.
    QCOMPARE(brand->isVisibleTo(page), wide);
    QVERIFY(child<QWidget>(page, "desktop-login-background"));
    QCOMPARE(child<QWidget>(page, "desktop-login-logo")->isVisibleTo(page), wide);
    QWidget *card = child<QWidget>(page, "desktop-login-card");
    // The card is fixed at 420 only in the wide layout; when narrow, at least one of the two
    // limits has to differ.
    QCOMPARE(card->minimumWidth() == 420 && card->maximumWidth() == 420, wide);
}

void TestDesktopLoginPage::recentNamesAreCleanedAndPrefilled()
{
    // Eight entries shrink to five: "  a  " is trimmed to "a", the empty one and the second "a"
    // are dropped, and "f" falls off because the list ends at five names.
    DesktopLoginPage *page =
        makePage({QStringLiteral("  a  "), QString(), QStringLiteral("b"), QStringLiteral("a"),
                  QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")});
    QVERIFY(waitUntil([&] { return !page->rememberedNames().isEmpty(); }));
    QCOMPARE(page->rememberedNames(), QStringList({"a", "b", "c", "d", "e"}));
    QCOMPARE(field("desktop-login-account")->text(), QStringLiteral("a"));
    QVERIFY(child<QWidget>(page, "desktop-login-recent-trigger")->isVisibleTo(page));
}

void TestDesktopLoginPage::typingBeforeTheNamesArrivePreventsThePrefill()
{
    DesktopLoginPage *page = makePage({QStringLiteral("a")});
    QLineEdit *account = field("desktop-login-account");
    QTest::keyClicks(account, QStringLiteral("x"));
    // The field is empty again when the names arrive, so its text alone cannot stop the prefill;
    // the page has to remember that the user typed.
    account->clear();
    QVERIFY(waitUntil([&] { return !page->rememberedNames().isEmpty(); }));
    QCOMPARE(account->text(), QString());
}

void TestDesktopLoginPage::successfulSignInRecordsTheName()
{
    DesktopLoginPage *page = makePage({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QVERIFY(waitUntil([&] { return page->rememberedNames().size() == 3; }));
    m_service.answerCaptcha(pngDataUri());
    m_service.loginAnswer = envelope(200, QStringLiteral("ok"), loginData());
    // Account and captcha are sent trimmed, "  c " as "c" and " 12 " as "12", while the password
    // keeps its spaces because they may belong to it.
    field("desktop-login-account")->setText(QStringLiteral("  c "));
    field("desktop-login-password")->setText(QStringLiteral(" pw "));
    field("desktop-login-captcha")->setText(QStringLiteral(" 12 "));
    child<QAbstractButton>(page, "desktop-login-agreement")->click();
    child<DesktopButton>(page, "desktop-login-submit")->click();
    QVERIFY(waitUntil([&] { return m_registry->managementDomainScope().has_value(); }));
    QCOMPARE(m_service.loginBodies.size(), 1);
    const Json &body = m_service.loginBodies.first();
    QCOMPARE(QString::fromStdString(body.at("username").get<std::string>()), QStringLiteral("c"));
    QCOMPARE(QString::fromStdString(body.at("password").get<std::string>()), QStringLiteral(" pw "));
    QCOMPARE(QString::fromStdString(body.at("code").get<std::string>()), QStringLiteral("12"));
    // The name is recorded separately from the session, so this needs its own wait. "c" was third
    // and moves to the front without a duplicate: a, b, c becomes c, a, b.
    QVERIFY(waitUntil([&] { return page->rememberedNames().first() == QStringLiteral("c"); }));
    QCOMPARE(page->rememberedNames(), QStringList({"c", "a", "b"}));
    QCOMPARE(m_preferences->getStringList(PreferenceKeys::recentUsernames), QStringList({"c", "a", "b"}));
}

// The fields are left empty too, yet the only toast is about the agreement, which fixes that the
// agreement is checked before the fields.
void TestDesktopLoginPage::untickedAgreementSendsNothing()
{
    DesktopLoginPage *page = makePage();
    m_service.answerCaptcha(pngDataUri());
    QVERIFY(waitUntil([&] { return child<DesktopButton>(page, "desktop-login-submit")->isEnabled(); }));
    child<DesktopButton>(page, "desktop-login-submit")->click();
    QVERIFY(waitUntil([&] { return !toastTexts(m_window.get()).isEmpty(); }));
    QCOMPARE(toastTexts(m_window.get()), QStringList({"请先同意《用户协议》和《隐私政策》"}));
    QVERIFY(m_service.loginBodies.isEmpty());
}

// Blank account and captcha texts count as empty. The last row lacks all three values and expects
// the account message, so only the first missing field in the order account, password, captcha is
// named.
void TestDesktopLoginPage::emptyFieldsSendNothing_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("captcha");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no account") << "  "
                                << "pw"
                                << "12"
                                << "请输入账号";
    QTest::newRow("no password") << "demo"
                                 << ""
                                 << "12"
                                 << "请输入密码";
    QTest::newRow("no captcha") << "demo"
                                << "pw"
                                << " "
                                << "请输入验证码";
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << "请输入账号";
}

void TestDesktopLoginPage::emptyFieldsSendNothing()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, captcha);
    QFETCH(QString, refusal);
    DesktopLoginPage *page = makePage();
    m_service.answerCaptcha(pngDataUri());
    // The submit button is disabled while a captcha is pending, so the click has to wait for the
    // answer to arrive.
    QVERIFY(waitUntil([&] { return child<DesktopButton>(page, "desktop-login-submit")->isEnabled(); }));
    field("desktop-login-account")->setText(account);
    field("desktop-login-password")->setText(password);
    field("desktop-login-captcha")->setText(captcha);
    child<QAbstractButton>(page, "desktop-login-agreement")->click();
    child<DesktopButton>(page, "desktop-login-submit")->click();
    QVERIFY(waitUntil([&] { return !toastTexts(m_window.get()).isEmpty(); }));
    QCOMPARE(toastTexts(m_window.get()), QStringList({refusal}));
    QVERIFY(m_service.loginBodies.isEmpty());
}

void TestDesktopLoginPage::enterSignsIn_data()
{
    QTest::addColumn<QString>("focused");
    QTest::newRow("in the captcha") << "desktop-login-captcha";
    // A user who ticks the agreement last presses Enter on it.
    QTest::newRow("on the ticked agreement") << "desktop-login-agreement";
}

void TestDesktopLoginPage::enterSignsIn()
{
    QFETCH(QString, focused);
    DesktopLoginPage *page = makePage();
    m_service.answerCaptcha(pngDataUri());
    m_service.loginAnswer = envelope(200, QStringLiteral("ok"), loginData());
    QVERIFY(waitUntil([&] { return child<DesktopButton>(page, "desktop-login-submit")->isEnabled(); }));
    field("desktop-login-account")->setText(QStringLiteral("demo"));
    field("desktop-login-password")->setText(QStringLiteral("pw"));
    field("desktop-login-captcha")->setText(QStringLiteral("12"));
    child<QAbstractButton>(page, "desktop-login-agreement")->click();
    // Enter on the agreement must submit without unticking it first, since an unticked agreement
    // would be refused with a toast.
    QTest::keyClick(page->findChild<QWidget *>(focused), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return m_registry->managementDomainScope().has_value(); }));
    // Exactly one body: a key press handled by both the focused widget and the page would send
    // two.
    QCOMPARE(m_service.loginBodies.size(), 1);
    QCOMPARE(QString::fromStdString(m_service.loginBodies.first().at("code").get<std::string>()),
             QStringLiteral("12"));
}

// Relies on the default loginAnswer, whose code 500 makes it a failure, and expects its message in
// the toast unchanged.
void TestDesktopLoginPage::rejectedSignInShowsTheServiceMessage()
{
    DesktopLoginPage *page = makePage();
    m_service.answerCaptcha(pngDataUri());
    QVERIFY(waitUntil([&] { return child<DesktopButton>(page, "desktop-login-submit")->isEnabled(); }));
    field("desktop-login-account")->setText(QStringLiteral("demo"));
    field("desktop-login-password")->setText(QStringLiteral("wrong"));
    field("desktop-login-captcha")->setText(QStringLiteral("99"));
    child<QAbstractButton>(page, "desktop-login-agreement")->click();
    child<DesktopButton>(page, "desktop-login-submit")->click();
    QVERIFY(waitUntil([&] { return !toastTexts(m_window.get()).isEmpty(); }));
    QCOMPARE(toastTexts(m_window.get()), QStringList({"账号或密码错误"}));
    // A rejected sign-in asks for a new captcha; what was typed stays.
    QCOMPARE(m_service.captchas.size(), 2);
    QCOMPARE(field("desktop-login-captcha")->text(), QStringLiteral("99"));
}

void TestDesktopLoginPage::unreachableServiceKeepsTheCaptcha()
{
    DesktopLoginPage *page = makePage();
    m_service.answerCaptcha(pngDataUri());
    auto *submit = child<DesktopButton>(page, "desktop-login-submit");
    QVERIFY(waitUntil([&] { return submit->isEnabled(); }));
    const QString unreachable = QStringLiteral("网络连接失败，请检查网络后重试");
    m_service.loginFailure = std::make_exception_ptr(ApiException(unreachable));
    field("desktop-login-account")->setText(QStringLiteral("demo"));
    field("desktop-login-password")->setText(QStringLiteral("secret"));
    field("desktop-login-captcha")->setText(QStringLiteral("42"));
    child<QAbstractButton>(page, "desktop-login-agreement")->click();
    submit->click();
    QVERIFY(waitUntil([&] { return !toastTexts(m_window.get()).isEmpty(); }));
    QCOMPARE(toastTexts(m_window.get()), QStringList({unreachable}));
    // The new captcha the failure asks for cannot come either: the one shown and its answer stay.
    QCOMPARE(m_service.captchas.size(), 2);
    m_service.captchas.last().setException(std::make_exception_ptr(ApiException(unreachable)));
    // The button was disabled again while the second captcha was pending; its failure has to
    // release the button, or the user could not retry.
    QVERIFY(waitUntil([&] { return submit->isEnabled(); }));
    QCOMPARE(field("desktop-login-captcha")->text(), QStringLiteral("42"));

    // Once the service is reached again, the same captcha and answer go with the next sign-in.
    m_service.loginFailure = nullptr;
    submit->click();
    // The retry is answered by the default rejection, which asks for another captcha. The three
    // requests are the page's first, the one after the failure and this one.
    QVERIFY(waitUntil([&] { return m_service.loginBodies.size() == 2 && m_service.captchas.size() == 3; }));
    // Only the first captcha was ever answered, so "u-1" shows that its uuid outlived the failed
    // refresh. The fallback turns a missing key into a failed comparison instead of an exception.
    QCOMPARE(m_service.loginBodies[1].value("uuid", ""), "u-1");
    QCOMPARE(m_service.loginBodies[1].value("code", ""), "42");
}

void TestDesktopLoginPage::captchaLoadingDisablesTheControls()
{
    DesktopLoginPage *page = makePage();
    auto *box = child<DesktopCaptchaBox>(page, "desktop-login-refresh-captcha");
    auto *submit = child<DesktopButton>(page, "desktop-login-submit");
    // The page asks for its first captcha on its own, before the test does anything.
    QCOMPARE(m_service.captchas.size(), 1);
    QVERIFY(!box->isEnabled());
    QVERIFY(!submit->isEnabled());
    QCOMPARE(box->caption(), QStringLiteral("加载中"));
    // A click during loading must not start a second request beside the pending one.
    box->click();
    QCOMPARE(m_service.captchas.size(), 1);

    m_service.answerCaptcha(pngDataUri());
    QVERIFY(waitUntil([&] { return box->isEnabled(); }));
    QVERIFY(box->showsImage());
    QVERIFY(submit->isEnabled());
    field("desktop-login-captcha")->setText(QStringLiteral("12"));
    box->click();
    // Checked without waiting: the click itself sends the request and clears the typed answer,
    // unlike a rejected sign-in, which keeps it.
    QCOMPARE(m_service.captchas.size(), 2);
    QCOMPARE(field("desktop-login-captcha")->text(), QString());

    m_service.captchas.last().setException(
        std::make_exception_ptr(ApiException(QStringLiteral("获取验证码失败"))));
    // A failed refresh is reported by a label on the page; the test requires some text there but
    // not a particular wording.
    auto *error = child<QLabel>(page, "desktop-login-captcha-error");
    QVERIFY(waitUntil([&] { return error->isVisibleTo(page); }));
    QVERIFY(!error->text().isEmpty());
}

void TestDesktopLoginPage::captchaImageTexts_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("hasError");
    QTest::addColumn<QString>("caption");
    QTest::newRow("data uri") << pngDataUri() << false << QString();
    // Cuts off everything up to the comma, leaving the plain base64, which has to show the picture
    // just like the full data URI.
    QTest::newRow("bare base64") << pngDataUri().section(QLatin1Char(','), -1) << false << QString();
    QTest::newRow("not base64") << QStringLiteral("data:image/png;base64,@@not base64@@") << false
                                << QStringLiteral("刷新");
    QTest::newRow("base64 of no picture") << QStringLiteral("aGVsbG8=") << false << QStringLiteral("刷新");
    // The last two rows have no image and differ only in the error flag: without an error the box
    // says it is loading, after one it offers a refresh.
    QTest::newRow("none yet") << QString() << false << QStringLiteral("加载中");
    QTest::newRow("none after an error") << QString() << true << QStringLiteral("刷新");
}

void TestDesktopLoginPage::captchaImageTexts()
{
    QFETCH(QString, image);
    QFETCH(bool, hasError);
    QFETCH(QString, caption);
    DesktopCaptchaBox box;
    box.setState(false, image, hasError);
    QCOMPARE(box.caption(), caption);
    // An empty caption in a row means that the picture itself is expected, so one column covers
    // both checks.
    QCOMPARE(box.showsImage(), caption.isEmpty());
}

void TestDesktopLoginPage::legalDocumentOpensInADialog()
{
    DesktopLoginPage *page = makePage();
    child<DesktopButton>(page, "desktop-login-privacy-policy")->click();
    QWidget *dialog = nullptr;
    // The condition also stores the dialog it finds, so the pointer is set once the wait succeeds.
    QVERIFY(waitUntil([&] {
        dialog = m_window->findChild<QWidget *>(QStringLiteral("desktop-legal-document-dialog"));
        return dialog != nullptr;
    }));
    QCOMPARE(child<DesktopElidedLabel>(dialog, "desktop-modal-title")->text(),
             QStringLiteral("《隐私政策》"));
    QWidget *content = child<QWidget>(dialog, "desktop-legal-document-content");
    QCOMPARE(content->size(), QSize(820, 600));
    auto *close = child<DesktopButton>(dialog, "desktop-modal-confirm");
    QCOMPARE(close->text(), QStringLiteral("关闭"));
    close->click();
    // Closing is complete only when the stack has no routes left, so the test waits for that and
    // not just for the click.
    QVERIFY(waitUntil([&] { return DesktopModalStack::existingFor(page)->routes().isEmpty(); }));
}

void TestDesktopLoginPage::legalDocumentBody_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("body");
    // The opening tag is in capitals and has an attribute while the closing one is in lower case,
    // so the match must ignore case and skip attributes. The head with its title is left out.
    QTest::newRow("body")
        << QStringLiteral("<html><head><title>t</title></head><BODY class=\"x\"><p>正文</p></body></html>")
        << QStringLiteral("<p>正文</p>");
    // Text without a body tag comes back whole.
    QTest::newRow("no body") << QStringLiteral("<p>片段</p>") << QStringLiteral("<p>片段</p>");
}

void TestDesktopLoginPage::legalDocumentBody()
{
    QFETCH(QString, html);
    QFETCH(QString, body);
    QCOMPARE(DesktopLegalDocumentDialog::bodyOf(html), body);
    for (const QString &asset : {QStringLiteral("docs/legal/user_agreement.html"),
                                 QStringLiteral("docs/legal/privacy_policy.html")}) {
        const std::optional<QString> text = DesktopLegalDocumentDialog::loadAsset(asset);
        // Ends the test on a missing asset before the optional is dereferenced.
        QVERIFY(text);
        QVERIFY(DesktopLegalDocumentDialog::bodyOf(*text).contains(QStringLiteral("<h1>")));
    }
    QVERIFY(!DesktopLegalDocumentDialog::loadAsset(QStringLiteral("docs/legal/missing.html")));
}

void TestDesktopLoginPage::discardedSessionShowsTheNotice()
{
    // The entry names its realm but carries no business type, so restoring has to discard it. It
    // is inserted before the new registry reads the store.
    m_storage->store->entries.insert(m_storage->managementKey(),
                                     QStringLiteral("{\"realm\":\"management\"}"));
    // The registry from init() restored while the store was still empty, so a second one is needed
    // to meet this entry.
    auto *registry = new SessionRegistry(m_storage->storage);
    QVERIFY(!awaitOutcome(registry->restoreAll()).error);
    // Discarding is not an error: restoreAll() succeeds and the registry only remembers that it
    // happened.
    QVERIFY(registry->managementEntryDiscarded());
    SessionRegistryHolder::registerInstance(registry);
    // The auth service is rebuilt as well, since the earlier one was given the old registry. This
    // must precede makePage(), which takes the service from the holder.
    AuthServiceHolder::registerInstance(
        new AuthService(registry, AuthLogoutApi(m_service.operations(), AuthLogoutPayloadStyle::camelCase),
                        [](SessionRealm realm) { return realm == SessionRealm::management; }));
    makePage();
    QVERIFY(waitUntil([&] { return !toastTexts(m_window.get()).isEmpty(); }));
    QCOMPARE(toastTexts(m_window.get()), QStringList({"登录信息需要更新，请重新登录以确认业务类型"}));
}

APP_TEST_MAIN(TestDesktopLoginPage)
#include "test_desktop_login_page.moc"
