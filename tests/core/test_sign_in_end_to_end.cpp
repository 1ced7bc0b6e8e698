/*
 * Takes one management session through its whole life, with the client objects and the service
 * they talk to in the same process. The slots depend on their order, which Qt Test takes from the
 * class: the rejected sign-ins leave a new captcha, the next slot signs in with it, and the last
 * two need the session this puts in the registry. Checks compare both ends, what the service
 * received or issued against what the controller, registry, store and runtime context hold.
 * initTestCase wires the objects up and publishes them through static holders, which
 * cleanupTestCase releases.
 */
#include "core/auth/auth_service.h"
#include "core/auth/login_controller.h"
#include "core/config/build_environment.h"
#include "core/net/api_client.h"
#include "core/net/session_refresh.h"
#include "core/runtime_context.h"

#include "service/auth_routes.h"
#include "service/encrypted_request_decoder.h"
#include "service/local_service.h"
#include "support/memory_secure_store.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

namespace {

// Used on both sides: the service registers its routes under it and the client's base URL ends in
// it, so request paths in the tests leave it out.
const std::string prefix = "/prod-api";

std::string header(const ServiceRequest &request, const char *name)
{
    return request.header(name).value_or("<none>");
}

} // namespace

// Sign-in, a protected request, a token refresh and sign-out against the local service over HTTPS,
// through the real API client, encryption and session registry.
class TestSignInEndToEnd final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rejectedSignInsReloadTheCaptcha();
    void signInCommitsTheSession();
    void protectedRequestAndRefresh();
    void signOut();

private:
    LocalService m_service{LocalService::Protocol::Https};
    // Shared with the route handlers, so a test can see the tokens and captchas they issued and
    // expire the tokens.
    std::shared_ptr<AuthRoutesState> m_auth;
    MemorySessionStorageFixture m_storage;
    // A QPointer does not own its object and turns null once that is destroyed. The registry and
    // the service are handed to their holders in initTestCase.
    QPointer<SessionRegistry> m_registry;
    std::unique_ptr<ApiClient> m_client;
    QPointer<AuthService> m_authService;
    std::unique_ptr<LoginController> m_controller;
};

// The order follows the dependencies: the registry comes first because the refresh coordinator and
// the auth service take its pointer, and the controller comes last because it needs both the
// client and the registered auth service.
void TestSignInEndToEnd::initTestCase()
{
    m_auth = installAuthRoutes(m_service, {}, prefix);
    m_service.on("GET", prefix + "/system/user/getInfo", [auth = m_auth](const ServiceRequest &request) {
        // An expired access token ends up here, and this 401 is what should make the client
        // refresh and repeat the request in protectedRequestAndRefresh.
        if (!auth->isAuthorized(request)) {
            return ServiceReply(ServiceBody::envelope(401, "认证失败"), 401);
        }
        return ServiceReply(ServiceBody::ok({{"user", {{"userName", "admin"}}}}));
    });
    m_service.start();
    TestCertificateAuthority::shared().trustInQt();

    auto *registry = new SessionRegistry(m_storage.storage);
    m_registry = registry;
    // Nothing has been written to the store yet, so this restores no session and only has to
    // succeed.
    QVERIFY(!awaitOutcome(registry->restoreAll()).error);
    SessionRegistryHolder::registerInstance(registry);
    const QString base = m_service.baseUrl() + QString::fromStdString(prefix);
    SessionRefreshCoordinatorHolder::registerInstance(
        new SessionRefreshCoordinator(std::make_shared<HttpSessionRefreshGateway>(base, base), registry));

    m_client = std::make_unique<ApiClient>(SessionRealm::management, base,
                                           BuildSettings::compiled().managementClientId);
    // The camelCase style decides the body that signOut expects, "clientId" and "refreshToken".
    // The predicate limits this service to the management realm.
    m_authService = new AuthService(
        registry, AuthLogoutApi(AuthApiOperations::of(*m_client), AuthLogoutPayloadStyle::camelCase),
        [](SessionRealm realm) { return realm == SessionRealm::management; });
    AuthServiceHolder::registerInstance(m_authService);
    m_authService->syncRuntimeAuth();
    m_controller = std::make_unique<LoginController>(
        LoginRepository(AuthApi(AuthApiOperations::of(*m_client)), &AuthServiceHolder::forRealm()));
}

// Users go before what they use: the controller holds the address of the auth service, and the
// auth service and the coordinator hold the registry's pointer.
void TestSignInEndToEnd::cleanupTestCase()
{
    m_controller.reset();
    AuthServiceHolder::release();
    SessionRefreshCoordinatorHolder::release();
    SessionRegistryHolder::release();
    m_client.reset();
    m_service.stop();
    RuntimeContextHolder::reset();
}

// A rejected sign-in completes with false and leaves its reason in errorMessage(), without an
// error in the outcome. Each rejection also fetches a new captcha.
void TestSignInEndToEnd::rejectedSignInsReloadTheCaptcha()
{
    QVERIFY(awaitOutcome(m_controller->loadCaptcha()).done);
    QVERIFY2(!m_controller->captchaError(), qPrintable(m_controller->captchaError().value_or(QString())));
    const std::string uuid = m_controller->captchaUuid().toStdString();
    QCOMPARE(m_auth->lastCaptchaUuid(), std::optional<std::string>(uuid));
    // A real PNG, as the sign-in page decodes it.
    QImage image;
    QVERIFY(image.loadFromData(QByteArray::fromBase64(m_controller->captchaImage().toLatin1()), "PNG"));
    QCOMPARE(image.size(), QSize(120, 40));

    // The correct answer, so that the password is the only reason for the rejection.
    const QString answer = QString::fromStdString(*m_auth->captchaAnswer(uuid));
    auto wrongPassword =
        awaitOutcome(m_controller->login(answer, QStringLiteral("wrong"), QStringLiteral("admin")));
    QCOMPARE(wrongPassword.value, std::optional<bool>(false));
    QCOMPARE(m_controller->errorMessage(), std::optional<QString>(QStringLiteral("用户不存在/密码错误")));
    // The reload may still be running when the login outcome arrives, so the new id can be
    // compared only after loading has ended.
    QVERIFY(waitUntil([&] { return !m_controller->captchaLoading(); }));
    QVERIFY(m_controller->captchaUuid().toStdString() != uuid);

    auto wrongCaptcha = awaitOutcome(
        m_controller->login(QStringLiteral("no"), QStringLiteral("admin123"), QStringLiteral("admin")));
    QCOMPARE(wrongCaptcha.value, std::optional<bool>(false));
    QCOMPARE(m_controller->errorMessage(), std::optional<QString>(QStringLiteral("验证码错误")));
    QVERIFY(waitUntil([&] { return !m_controller->captchaLoading(); }));
    QVERIFY(!m_registry->sessionFor(SessionRealm::management));
    // One captcha from loadCaptcha and one after each of the two rejections, 1 + 2 = 3.
    QCOMPARE(m_service.requestCount("GET", prefix + "/auth/code"), std::size_t(3));
}

void TestSignInEndToEnd::signInCommitsTheSession()
{
    // The captcha is the one reloaded after the last rejection. Its id is kept because the
    // expected payload is built from it after the sign-in.
    const std::string uuid = m_controller->captchaUuid().toStdString();
    const QString answer = QString::fromStdString(*m_auth->captchaAnswer(uuid));
    // Drops the two rejected sign-ins from the record, so the count of 1 below covers this one
    // alone.
    m_service.clearRequests();
    const auto outcome =
        awaitOutcome(m_controller->login(answer, QStringLiteral("admin123"), QStringLiteral("admin")));
    QCOMPARE(outcome.value, std::optional<bool>(true));
    QVERIFY(!m_controller->errorMessage());

    // What travelled: an encrypted body, a one-block key, no token, the built-in client id.
    const auto logins = m_service.requests("POST", prefix + "/auth/login");
    QCOMPARE(logins.size(), std::size_t(1));
    const ServiceRequest &request = logins.front();
    QCOMPARE(header(request, "isEncrypt"), std::string("true"));
    QCOMPARE(header(request, "encrypt-key").size(), std::size_t(88));
    QCOMPARE(header(request, "Authorization"), std::string("<none>"));
    QCOMPARE(header(request, "clientid"), BuildSettings::compiled().managementClientId.toStdString());
    QVERIFY(request.body.find("admin123") == std::string::npos);
    const std::string expectedJson =
        AuthApi::buildLoginPayload(answer, QStringLiteral("admin123"), QStringLiteral("admin"),
                                   QString::fromStdString(uuid))
            .dump();
    // Decrypting the recorded request must give the payload byte for byte, so the order of its
    // keys counts too.
    QCOMPARE(QString::fromStdString(EncryptedRequestDecoder::demo().decrypt(request).body),
             QString::fromStdString(expectedJson));

    const auto session = m_registry->sessionFor(SessionRealm::management);
    QVERIFY(session);
    QCOMPARE(session->accessToken.toStdString(), m_auth->lastAccessToken());
    QCOMPARE(session->refreshToken.toStdString(), m_auth->lastRefreshToken());
    QCOMPARE(session->clientId, BuildSettings::compiled().managementClientId);
    QCOMPARE(session->subjectId, std::optional<QString>(QStringLiteral("openid-admin")));
    QCOMPARE(session->expireIn, 7200);
    const auto scope = m_registry->managementDomainScope();
    QVERIFY(scope);
    QCOMPARE(scope->businessDomain(), ManagementBusinessDomain::factory);
    // The runtime context has to carry the same access token as the registry; signOut checks that
    // it is emptied again.
    QCOMPARE(RuntimeContextHolder::current().auth,
             std::optional<AuthContext>(AuthContext{session->accessToken}));
}

// The caller of get() should not notice the expiry: the second call succeeds like the first, and
// the refresh shows only in what the service recorded.
void TestSignInEndToEnd::protectedRequestAndRefresh()
{
    const auto scopeBefore = m_registry->managementDomainScope();
    QVERIFY(scopeBefore);
    const auto first = awaitOutcome(m_client->get(QStringLiteral("/system/user/getInfo")));
    QVERIFY2(first.done && !first.error, qPrintable(failureMessage(first.error)));
    QVERIFY(first.value->success);

    // An expired access token: one refresh through "/auth/refresh", then the request again.
    const std::string oldRefresh = m_auth->lastRefreshToken();
    m_auth->expireAccessTokens();
    const auto second = awaitOutcome(m_client->get(QStringLiteral("/system/user/getInfo")));
    QVERIFY2(second.done && !second.error, qPrintable(failureMessage(second.error)));
    QVERIFY(second.value->success);
    const auto refreshes = m_auth->refreshBodies();
    QCOMPARE(refreshes.size(), std::size_t(1));
    QCOMPARE(refreshes.front().value("refresh_token", std::string()), oldRefresh);
    QCOMPARE(m_registry->sessionFor(SessionRealm::management)->accessToken.toStdString(),
             m_auth->lastAccessToken());
    // New tokens must not change the business domain scope, so it has to equal the one taken
    // before the refresh.
    QVERIFY(m_registry->managementDomainScope() == scopeBefore);
}

// Signing out has to clear the session in five places: the registry, its domain scope, the stored
// entry, the service's live tokens and the runtime context.
void TestSignInEndToEnd::signOut()
{
    // Taken before the logout, since the registry no longer has the session afterwards and the
    // checks need its tokens.
    const auto session = m_registry->sessionFor(SessionRealm::management);
    QVERIFY(session);
    m_service.clearRequests();
    const auto outcome = awaitOutcome(AuthServiceHolder::forRealm().logout());
    QVERIFY2(outcome.done && !outcome.error, qPrintable(failureMessage(outcome.error)));

    const auto logouts = m_service.requests("POST", prefix + "/auth/logout");
    QCOMPARE(logouts.size(), std::size_t(1));
    QCOMPARE(header(logouts.front(), "Authorization"), "Bearer " + session->accessToken.toStdString());
    // ordered_json keeps the order of insertion, so the dump can be compared with the body as
    // text; a sorted or swapped body would fail.
    const nlohmann::ordered_json expected = {{"clientId", session->clientId.toStdString()},
                                             {"refreshToken", session->refreshToken.toStdString()}};
    QCOMPARE(QString::fromStdString(logouts.front().body), QString::fromStdString(expected.dump()));

    QVERIFY(!m_registry->sessionFor(SessionRealm::management));
    QVERIFY(!m_registry->managementDomainScope());
    QVERIFY(!m_storage.store->entries.contains(m_storage.managementKey()));
    QVERIFY(!m_auth->isLiveAccessToken(session->accessToken.toStdString()));
    QVERIFY(!RuntimeContextHolder::current().auth);
}

APP_TEST_MAIN(TestSignInEndToEnd)
#include "test_sign_in_end_to_end.moc"
