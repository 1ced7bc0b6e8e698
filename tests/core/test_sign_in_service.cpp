/*
 * Runs captcha loading, login, logout and session restore through the real controllers, service
 * and registry, over a scripted API and an in-memory store. SignInFixture wires these objects to
 * one Script, which records a call at once and hands out the next queued reply for its route on a
 * later turn of the event loop. A test therefore queues replies first, starts the operation, waits
 * for it, and then inspects the controller, the registry, the store and the runtime context.
 * RuntimeContextHolder and AuthServiceHolder are shared by the whole process, so leftovers are
 * cleared between test functions.
 */
#include "core/async/next_tick.h"
#include "core/auth/auth_service.h"
#include "core/auth/desktop_auth_controller.h"
#include "core/auth/login_controller.h"
#include "core/config/build_environment.h"
#include "core/errors.h"
#include "core/runtime_context.h"

#include "support/memory_secure_store.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <stdexcept>

namespace {

using Reply = std::function<ApiResponse()>;

// The API client's operations, answered from a script on a later turn of the event loop.
struct Script
{
    // hadSession is taken at the moment of the call, which lets a test prove that the logout
    // request left before the session was cleared.
    struct Call
    {
        QString route;
        Json body;
        bool hadSession = false;
    };

    QList<Call> calls;
    // One first-in, first-out queue per route; a reply is used up by one call.
    QMap<QString, QList<Reply>> replies;
    // Not owned, so the registry must outlive the recorded calls. With a null pointer hadSession
    // stays false.
    const SessionRegistry *registry = nullptr;

    void add(const QString &route, Reply reply) { replies[route].append(std::move(reply)); }
    int count(const QString &route) const
    {
        return int(
            std::count_if(calls.begin(), calls.end(), [&](const Call &c) { return c.route == route; }));
    }
    // Searches from the newest call backwards and returns null if the route was not called. The
    // pointer refers into calls, so a later append may invalidate it.
    const Call *last(const QString &route) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->route == route) {
                return &*it;
            }
        }
        return nullptr;
    }
};

const QString captchaRoute = QStringLiteral("GET /auth/code");
const QString loginRoute = QStringLiteral("POST /auth/login (encrypted)");
const QString logoutRoute = QStringLiteral("POST /auth/logout");

// The parameters are taken by value because the body resumes after the calling lambda has
// returned.
QCoro::Task<ApiResponse> scripted(std::shared_ptr<Script> script, QString route)
{
    // Suspending before the reply gives tests a moment in which the loading flags are set and
    // nothing has been answered yet.
    co_await nextTick();
    // Looked up after the suspension, so replies queued up to that turn still count and no
    // reference is held across it. An unknown route yields an empty queue.
    auto &queue = script->replies[route];
    if (queue.isEmpty()) {
        // This is not an ApiException, so a controller under test shows its general failure text
        // for it, as in the "other failure" captcha row.
        throw std::runtime_error("unscripted call: " + route.toStdString());
    }
    // The reply leaves the queue before it runs, so one that throws is consumed as well, and its
    // exception ends up in the task.
    co_return queue.takeFirst()();
}

// Runs synchronously inside the operation, before the first suspension, so the calls keep the
// order in which they were issued.
void record(const std::shared_ptr<Script> &script, const QString &route, Json body)
{
    const bool hadSession = script->registry && script->registry->hasSession(SessionRealm::management);
    script->calls.append({route, std::move(body), hadSession});
}

// The routes are built from method and path, so they must equal constants such as captchaRoute,
// under which tests queue their replies. The encrypted operation gets no path and uses loginRoute
// directly.
AuthApiOperations operationsOf(const std::shared_ptr<Script> &script)
{
    AuthApiOperations ops;
    ops.get = [script](QString path, QueryParameters) {
        const QString route = QStringLiteral("GET ") + path;
        record(script, route, nullptr);
        return scripted(script, route);
    };
    ops.post = [script](QString path, Json body) {
        const QString route = QStringLiteral("POST ") + path;
        record(script, route, std::move(body));
        return scripted(script, route);
    };
    ops.postEncrypted = [script](Json body) {
        record(script, loginRoute, std::move(body));
        return scripted(script, loginRoute);
    };
    return ops;
}

// The JSON text is parsed while the test is set up, so a typo shows there. The envelope is parsed
// when the reply runs, so an error in that step reaches the code under test.
Reply envelope(const char *text)
{
    const Json body = Json::parse(text);
    return [body] { return Envelope::parseResponse(body); };
}

Reply thrown(const QString &message)
{
    // The return type must be spelled out: a body that just throws would deduce void, which does
    // not convert to Reply.
    return [message]() -> ApiResponse { throw ApiException(message); };
}

// The default image is the one that captchaFailuresKeepThePreviousCaptcha compares after a failed
// reload.
Reply captcha(const char *uuid, const char *image = "aW1hZ2U=")
{
    Json body = Json::parse(R"({"code":200,"msg":"操作成功"})");
    body["data"] = Json{{"captchaEnabled", true}, {"uuid", uuid}, {"img", image}};
    return [body] { return Envelope::parseResponse(body); };
}

// A complete, valid login body. Failure rows derive from it by changing or removing one key, so
// that key is the sole cause of the failure.
Json loginData()
{
    return Json::parse(
        R"({"access_token":"access-1","refresh_token":"refresh-1","expire_in":7200,)"
        R"("refresh_expire_in":604800,"client_id":"client-9","openid":"user-7","businessType":"av"})");
}

Reply loginReply(const Json &data)
{
    Json body = Json::parse(R"({"code":200,"msg":"登录成功"})");
    body["data"] = data;
    return [body] { return Envelope::parseResponse(body); };
}

// Works on a copy taken by value and returns it. For example, withField(loginData(), "expire_in",
// "7200") turns the number 7200 into text.
Json withField(Json data, const char *key, Json value)
{
    data[key] = std::move(value);
    return data;
}

Json withoutField(Json data, const char *key)
{
    data.erase(key);
    return data;
}

// Uses the same tokens as loginData but the factory domain, and leaves the lifetimes at their
// defaults. Pass an empty clientId to get a session without its own id.
SessionSnapshot storedSession(const QString &clientId = QStringLiteral("client-9"))
{
    SessionSnapshot s;
    s.realm = SessionRealm::management;
    s.accessToken = QStringLiteral("access-1");
    s.refreshToken = QStringLiteral("refresh-1");
    s.clientId = clientId;
    s.subjectId = QStringLiteral("user-7");
    s.subjectType = QStringLiteral("sys_user");
    s.businessDomain = ManagementBusinessDomain::factory;
    return s;
}

// Member order matters: destruction runs in reverse, so the controller goes before the service it
// points to, the service before the registry, and the registry before the storage.
struct SignInFixture
{
    MemorySessionStorageFixture storage;
    SessionRegistry registry{storage.storage};
    std::shared_ptr<Script> script = std::make_shared<Script>();
    bool realmActive = true;
    std::unique_ptr<AuthService> service;
    std::unique_ptr<LoginController> controller;

    explicit SignInFixture(AuthLogoutPayloadStyle style = AuthLogoutPayloadStyle::camelCase)
    {
        // Must be set before the first call, otherwise hadSession would be false whatever the
        // registry holds.
        script->registry = &registry;
        awaitOutcome(registry.restoreAll());
        // The service and the controller get separate operation sets over the same script, so
        // their calls land in one list. The predicate captures this and reads realmActive when
        // invoked, so a test can flip the flag later, but the fixture must stay at its address.
        service = std::make_unique<AuthService>(
            &registry, AuthLogoutApi(operationsOf(script), style),
            [this](SessionRealm realm) { return realmActive && realm == SessionRealm::management; });
        controller =
            std::make_unique<LoginController>(LoginRepository(AuthApi(operationsOf(script)), service.get()));
    }

    // Returns a bool instead of using QVERIFY, which on failure would leave this helper and not
    // the test. Comparing the uuid proves that the queued reply was the one applied. A login needs
    // this step first.
    bool loadCaptcha(const char *uuid = "captcha-1")
    {
        script->add(captchaRoute, captcha(uuid));
        const auto outcome = awaitOutcome(controller->loadCaptcha());
        return outcome.done && !outcome.error && controller->captchaUuid() == QLatin1String(uuid);
    }

    // These credentials are fixed, and expectedPayload in loginCommitsTheSession repeats them for
    // its own call.
    Outcome<bool> login()
    {
        return awaitOutcome(
            controller->login(QStringLiteral("1234"), QStringLiteral("secret"), QStringLiteral("admin")));
    }

    // Puts a session straight into the registry without a login. The commit also triggers the
    // service's listener, so realmActive must already have the intended value.
    bool saveSession(const SessionSnapshot &snapshot)
    {
        const auto outcome = awaitOutcome(registry.save(snapshot));
        return outcome.done && !outcome.error;
    }

    // The rejected sign-in's captcha reload runs on its own; let it end before counting.
    bool captchaSettled() const
    {
        return waitUntil([&] { return !controller->captchaLoading(); });
    }
};

} // namespace

class TestSignInService final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadCaptcha();
    void captchaFailuresKeepThePreviousCaptcha_data();
    void captchaFailuresKeepThePreviousCaptcha();
    void loginNeedsACaptcha();
    void loginCommitsTheSession();
    void rejectedLogin_data();
    void rejectedLogin();
    void failedSessionWriteLeavesNoSession();
    void emptyClientIdAndOpenid();
    void logoutTellsTheServiceFirst();
    void logoutFailureStillSignsOut_data();
    void logoutFailureStillSignsOut();
    void logoutWithoutSessionOnlyClears();
    void logoutSnakeCasePayload();
    void syncRuntimeAuthNotifiesOnlyOnChange();
    void inactiveRealmLeavesRuntimeContext();
    void sessionRestoreNotice();
    void holderPerRealm();
    void desktopControllerRelays();
};

void TestSignInService::init()
{
    RuntimeContextHolder::reset();
}

// Qt Test runs this after a failed test too, so a registered service does not reach the next one;
// holderPerRealm relies on starting with an empty holder.
void TestSignInService::cleanup()
{
    AuthServiceHolder::release();
    RuntimeContextHolder::reset();
}

// A load notifies twice: when loading starts, and when the result arrives together with the end of
// loading.
void TestSignInService::loadCaptcha()
{
    SignInFixture f;
    QSignalSpy changes(f.controller.get(), &ChangeNotifier::changed);
    f.script->add(captchaRoute, captcha("captcha-1", "iVBORw0K"));
    // The task runs at once up to the scripted suspension, so the loading state can be checked
    // here before the event loop turns.
    auto task = f.controller->loadCaptcha();
    QVERIFY(f.controller->captchaLoading());
    QVERIFY(!f.controller->captchaError());
    QCOMPARE(changes.count(), 1);
    QVERIFY(waitForTask(task));
    QVERIFY(!f.controller->captchaLoading());
    QCOMPARE(f.controller->captchaUuid(), QStringLiteral("captcha-1"));
    QCOMPARE(f.controller->captchaImage(), QStringLiteral("iVBORw0K"));
    QCOMPARE(changes.count(), 2);
}

// An ApiException shows its own message, or the plain default when the server sent none. Malformed
// bodies and foreign exceptions show the longer text that asks for a retry.
void TestSignInService::captchaFailuresKeepThePreviousCaptcha_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("server message") << envelope(R"({"code":500,"msg":"验证码生成失败"})") << "验证码生成失败";
    QTest::newRow("no message") << envelope(R"({"code":500,"msg":""})") << "获取验证码失败";
    QTest::newRow("transport") << thrown(ErrorTexts::timeout) << ErrorTexts::timeout;
    QTest::newRow("malformed field") << envelope(R"({"code":200,"data":{"uuid":7,"img":"x"}})")
                                     << "获取验证码失败，请重试";
    QTest::newRow("malformed data") << envelope(R"({"code":200,"data":"captcha"})")
                                    << "获取验证码失败，请重试";
    // The explicit Reply is needed because the column has that type and a bare lambda has its own.
    QTest::newRow("other failure") << Reply([]() -> ApiResponse { throw std::runtime_error("boom"); })
                                   << "获取验证码失败，请重试";
}

void TestSignInService::captchaFailuresKeepThePreviousCaptcha()
{
    QFETCH(Reply, reply);
    QFETCH(QString, message);
    SignInFixture f;
    // Loads a known captcha first, so the checks below can tell keeping the old values from
    // clearing them.
    QVERIFY(f.loadCaptcha("old"));
    f.script->add(captchaRoute, reply);
    QVERIFY(awaitOutcome(f.controller->loadCaptcha()).done);
    QCOMPARE(f.controller->captchaError(), std::optional<QString>(message));
    QCOMPARE(f.controller->captchaUuid(), QStringLiteral("old"));
    QCOMPARE(f.controller->captchaImage(), QStringLiteral("aW1hZ2U="));
    QVERIFY(!f.controller->captchaLoading());

    // The next successful load clears the error.
    QVERIFY(f.loadCaptcha("new"));
    QVERIFY(!f.controller->captchaError());
}

// The refusal comes before loading starts, hence no request and a single notification, where a
// login that is really sent gives two.
void TestSignInService::loginNeedsACaptcha()
{
    SignInFixture f;
    QSignalSpy changes(f.controller.get(), &ChangeNotifier::changed);
    const auto outcome = f.login();
    QCOMPARE(outcome.value, std::optional<bool>(false));
    QCOMPARE(f.controller->errorMessage(), std::optional<QString>(QStringLiteral("请先获取验证码")));
    QVERIFY(f.script->calls.isEmpty());
    QVERIFY(!f.controller->loginLoading());
    QCOMPARE(changes.count(), 1);
}

void TestSignInService::loginCommitsTheSession()
{
    SignInFixture f;
    QVERIFY(f.loadCaptcha());
    f.script->add(loginRoute, loginReply(loginData()));
    // Created after the captcha load, so it counts just the start and the end of the login.
    QSignalSpy changes(f.controller.get(), &ChangeNotifier::changed);
    auto task =
        f.controller->login(QStringLiteral("1234"), QStringLiteral("secret"), QStringLiteral("admin"));
    QVERIFY(f.controller->loginLoading());
    // Waiting leaves the task intact, so the scope can be checked first and the result taken from
    // the same task below.
    QVERIFY(waitForTask(task));
    // Completed only after the registry committed: the scope is already there.
    QVERIFY(f.registry.managementDomainScope());
    const auto outcome = awaitOutcome(std::move(task));
    QCOMPARE(outcome.value, std::optional<bool>(true));
    QVERIFY(!f.controller->loginLoading());
    QVERIFY(!f.controller->errorMessage());
    QCOMPARE(changes.count(), 2);

    // The uuid is not an argument of login; it comes from the captcha loaded before. The dumps are
    // compared as text, so keep the keys in this order.
    const Json expectedPayload = {{"username", "admin"},
                                  {"password", "secret"},
                                  {"code", "1234"},
                                  {"uuid", "captcha-1"},
                                  {"clientId", BuildSettings::compiled().managementClientId.toStdString()},
                                  {"deviceType", "app"},
                                  {"grantType", "password"}};
    QCOMPARE(QString::fromStdString(f.script->last(loginRoute)->body.dump()),
             QString::fromStdString(expectedPayload.dump()));

    // The openid of the reply becomes subjectId, while subjectType is not in the reply at all. The
    // whole snapshot is compared, so a further field that login fills in must be set here too.
    SessionSnapshot expected;
    expected.realm = SessionRealm::management;
    expected.accessToken = QStringLiteral("access-1");
    expected.refreshToken = QStringLiteral("refresh-1");
    expected.expireIn = 7200;
    expected.refreshExpireIn = 604800;
    expected.clientId = QStringLiteral("client-9");
    expected.subjectId = QStringLiteral("user-7");
    expected.subjectType = QStringLiteral("sys_user");
    expected.businessDomain = ManagementBusinessDomain::av;
    QCOMPARE(f.registry.sessionFor(SessionRealm::management), std::optional<SessionSnapshot>(expected));
    // The session must have reached the store and the runtime context as well as the registry.
    QVERIFY(f.storage.store->entries.contains(f.storage.managementKey()));
    QCOMPARE(RuntimeContextHolder::current().auth,
             std::optional<AuthContext>(AuthContext{QStringLiteral("access-1")}));
}

// API errors, including the refused business type, show their own text and fetch a new captcha.
// Other failures show the general login text and keep the current captcha.
void TestSignInService::rejectedLogin_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("reloadsCaptcha");
    QTest::newRow("server message") << envelope(R"({"code":500,"msg":"用户不存在/密码错误"})")
                                    << "用户不存在/密码错误" << true;
    QTest::newRow("no message") << envelope(R"({"code":500})") << "登录失败" << true;
    QTest::newRow("transport") << thrown(ErrorTexts::connection) << ErrorTexts::connection << true;
    QTest::newRow("no business type") << loginReply(withoutField(loginData(), "businessType"))
                                      << "登录返回的业务类型缺失或暂不支持，请联系管理员" << true;
    QTest::newRow("business type case") << loginReply(withField(loginData(), "businessType", "Factory"))
                                        << "登录返回的业务类型缺失或暂不支持，请联系管理员" << true;
    // LoginResultModel accepts a body without this key, so the refusal comes after parsing, and
    // not as an API error.
    QTest::newRow("no access token") << loginReply(withoutField(loginData(), "access_token"))
                                     << "登录失败，请检查账号密码" << false;
    QTest::newRow("malformed") << loginReply(withField(loginData(), "expire_in", "7200"))
                               << "登录失败，请检查账号密码" << false;
}

void TestSignInService::rejectedLogin()
{
    QFETCH(Reply, reply);
    QFETCH(QString, message);
    QFETCH(bool, reloadsCaptcha);
    SignInFixture f;
    QVERIFY(f.loadCaptcha());
    f.script->add(loginRoute, reply);
    // Queued just for the rows that reload. In the other rows an unwanted reload would still be
    // recorded and raise the count from 1 to 2.
    if (reloadsCaptcha) {
        f.script->add(captchaRoute, captcha("captcha-2"));
    }
    const auto outcome = f.login();
    QCOMPARE(outcome.value, std::optional<bool>(false));
    QCOMPARE(f.controller->errorMessage(), std::optional<QString>(message));
    QVERIFY(!f.controller->loginLoading());
    // The count is one request from the setup plus one for the reload, if there is one.
    QVERIFY(f.captchaSettled());
    QCOMPARE(f.script->count(captchaRoute), reloadsCaptcha ? 2 : 1);
    QCOMPARE(f.controller->captchaUuid(), QString(reloadsCaptcha ? "captcha-2" : "captcha-1"));
    // Nothing stored.
    QVERIFY(!f.registry.sessionFor(SessionRealm::management));
    QVERIFY(!f.storage.store->entries.contains(f.storage.managementKey()));
    QVERIFY(!RuntimeContextHolder::current().auth);
}

// The server accepts the login but the store refuses the write, so the login as a whole fails. It
// counts as a general failure: the captcha is not reloaded and the count stays at 1.
void TestSignInService::failedSessionWriteLeavesNoSession()
{
    SignInFixture f;
    QVERIFY(f.loadCaptcha());
    f.storage.store->failWrites = true;
    f.script->add(loginRoute, loginReply(loginData()));
    const auto outcome = f.login();
    QCOMPARE(outcome.value, std::optional<bool>(false));
    QCOMPARE(f.controller->errorMessage(),
             std::optional<QString>(QStringLiteral("登录失败，请检查账号密码")));
    QVERIFY(!f.registry.managementDomainScope());
    // Even the generation the registry reports itself is not current, because there is no session
    // behind it.
    QVERIFY(!f.registry.isCurrentSession(SessionRealm::management,
                                         f.registry.generationFor(SessionRealm::management)));
    QCOMPARE(f.script->count(captchaRoute), 1);
}

// An empty client_id falls back to the built-in id, while an empty openid becomes an absent
// subject and not an empty string.
void TestSignInService::emptyClientIdAndOpenid()
{
    SignInFixture f;
    QVERIFY(f.loadCaptcha());
    Json data = loginData();
    data["client_id"] = "";
    data["openid"] = "";
    f.script->add(loginRoute, loginReply(data));
    QCOMPARE(f.login().value, std::optional<bool>(true));
    const auto session = f.registry.sessionFor(SessionRealm::management);
    // Returns before the optional is dereferenced below.
    QVERIFY(session);
    QCOMPARE(session->clientId, BuildSettings::compiled().managementClientId);
    QVERIFY(!session->subjectId);
    const auto scope = f.registry.managementDomainScope();
    QVERIFY(scope);
    QVERIFY(!scope->subjectId());
}

// The request goes out while the session still exists, since it needs the refresh token;
// afterwards the registry, the store and the runtime context are all empty.
void TestSignInService::logoutTellsTheServiceFirst()
{
    SignInFixture f;
    // A stored session without its own client id signs out with the realm's built-in one.
    QVERIFY(f.saveSession(storedSession(QString())));
    // Makes sure the runtime auth is present beforehand, so that its absence at the end really
    // shows logout at work.
    f.service->syncRuntimeAuth();
    QVERIFY(RuntimeContextHolder::current().auth);
    f.script->add(logoutRoute, envelope(R"({"code":200,"msg":"退出成功"})"));
    const auto outcome = awaitOutcome(f.service->logout());
    QVERIFY(outcome.done && !outcome.error);
    const Script::Call *call = f.script->last(logoutRoute);
    QVERIFY(call);
    QVERIFY(call->hadSession);
    const Json expected = {{"clientId", BuildSettings::compiled().managementClientId.toStdString()},
                           {"refreshToken", "refresh-1"}};
    QCOMPARE(QString::fromStdString(call->body.dump()), QString::fromStdString(expected.dump()));
    QVERIFY(!f.registry.sessionFor(SessionRealm::management));
    QVERIFY(!f.storage.store->entries.contains(f.storage.managementKey()));
    QVERIFY(!RuntimeContextHolder::current().auth);
}

// The empty msg falls back to the default logout text; a transport error keeps its own.
void TestSignInService::logoutFailureStillSignsOut_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("failed envelope") << envelope(R"({"code":500,"msg":""})") << "退出登录失败";
    QTest::newRow("transport") << thrown(ErrorTexts::cancelled) << ErrorTexts::cancelled;
}

// The caller still receives the error, but by then the local session is gone from both registry
// and store.
void TestSignInService::logoutFailureStillSignsOut()
{
    QFETCH(Reply, reply);
    QFETCH(QString, message);
    SignInFixture f;
    QVERIFY(f.saveSession(storedSession()));
    f.script->add(logoutRoute, reply);
    const auto outcome = awaitOutcome(f.service->logout());
    QVERIFY(outcome.done);
    QCOMPARE(failureMessage(outcome.error), message);
    QVERIFY(f.script->last(logoutRoute)->hadSession);
    QVERIFY(!f.registry.sessionFor(SessionRealm::management));
    QVERIFY(!f.storage.store->entries.contains(f.storage.managementKey()));
}

// Without a session there is nothing to tell the server, so no call is recorded. The stored entry
// is deleted all the same, and identity listeners hear of it once.
void TestSignInService::logoutWithoutSessionOnlyClears()
{
    SignInFixture f;
    QSignalSpy identity(f.registry.identityNotifier(), &ChangeNotifier::changed);
    const auto outcome = awaitOutcome(f.service->logout());
    QVERIFY(outcome.done && !outcome.error);
    QVERIFY(f.script->calls.isEmpty());
    QCOMPARE(identity.count(), 1);
    QVERIFY(f.storage.store->log.contains(QStringLiteral("delete:") + f.storage.managementKey()));
}

// Shows that the style given to AuthLogoutApi holds when the call comes through the service, and
// that a session's own client id wins over the built-in one.
void TestSignInService::logoutSnakeCasePayload()
{
    SignInFixture f(AuthLogoutPayloadStyle::snakeCase);
    QVERIFY(f.saveSession(storedSession()));
    f.script->add(logoutRoute, envelope(R"({"code":200})"));
    QVERIFY(!awaitOutcome(f.service->logout()).error);
    QCOMPARE(QString::fromStdString(f.script->last(logoutRoute)->body.dump()),
             QStringLiteral(R"({"client_id":"client-9","refresh_token":"refresh-1"})"));
}

// The first sync notifies even though there is no auth to publish; the second finds the same state
// and stays silent, so the count is 1.
void TestSignInService::syncRuntimeAuthNotifiesOnlyOnChange()
{
    SignInFixture f;
    QSignalSpy changes(f.service.get(), &ChangeNotifier::changed);
    f.service->syncRuntimeAuth();
    f.service->syncRuntimeAuth();
    QCOMPARE(changes.count(), 1);
    QVERIFY(!RuntimeContextHolder::current().auth);

    // The registry's commit syncs through the listener: one more notification.
    QVERIFY(f.saveSession(storedSession()));
    // Kept as a baseline, so the last check holds however many notifications the commit itself
    // causes.
    const int afterSave = changes.count();
    QVERIFY(afterSave > 1);
    QCOMPARE(RuntimeContextHolder::current().auth,
             std::optional<AuthContext>(AuthContext{QStringLiteral("access-1")}));
    f.service->syncRuntimeAuth();
    QCOMPARE(changes.count(), afterSave);
}

// While the realm is inactive, a sync must leave another owner's auth in place, even with a
// session stored.
void TestSignInService::inactiveRealmLeavesRuntimeContext()
{
    SignInFixture f;
    // Has to come before saveSession, because the commit already triggers a sync through the
    // listener.
    f.realmActive = false;
    RuntimeContextHolder::set(
        RuntimeContextHolder::current().copyWith(AuthContext{QStringLiteral("elsewhere")}));
    QVERIFY(f.saveSession(storedSession()));
    // Covers both syncs below: the inactive one adds nothing and the active one adds one, which
    // gives the final count of 1.
    QSignalSpy changes(f.service.get(), &ChangeNotifier::changed);
    f.service->syncRuntimeAuth();
    QCOMPARE(RuntimeContextHolder::current().auth,
             std::optional<AuthContext>(AuthContext{QStringLiteral("elsewhere")}));

    // Becoming active is a change by itself.
    f.realmActive = true;
    f.service->syncRuntimeAuth();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(RuntimeContextHolder::current().auth,
             std::optional<AuthContext>(AuthContext{QStringLiteral("access-1")}));
}

// The first block shows that an empty store gives no notice. The second restores a stored session
// without a business type, and the request to sign in again must reach the controller through the
// service.
void TestSignInService::sessionRestoreNotice()
{
    {
        SignInFixture f;
        QVERIFY(!f.controller->sessionRestoreNotice());
    }
    MemorySessionStorageFixture storage;
    // Inserted before restoreAll, which reads it. The restore itself reports no error; the problem
    // shows up just as the notice.
    storage.store->entries.insert(storage.managementKey(),
                                  QStringLiteral(R"({"realm":"management","access_token":"a"})"));
    SessionRegistry registry(storage.storage);
    QVERIFY(!awaitOutcome(registry.restoreAll()).error);
    AuthService service(
        &registry, AuthLogoutApi(operationsOf(std::make_shared<Script>()), AuthLogoutPayloadStyle::camelCase),
        nullptr);
    LoginController controller(LoginRepository(AuthApi(operationsOf(std::make_shared<Script>())), &service));
    QCOMPARE(controller.sessionRestoreNotice(),
             std::optional<QString>(QStringLiteral("登录信息需要更新，请重新登录以确认业务类型")));
}

// Follows one holder slot from empty, through replacement, to disposal. Calling forRealm without
// an argument means the management realm.
void TestSignInService::holderPerRealm()
{
    try {
        AuthServiceHolder::forRealm();
        QFAIL("an empty holder must fail");
    } catch (const StateError &e) {
        QCOMPARE(e.message(), QStringLiteral("AuthService has not been initialized for realm: management."));
    }
    SignInFixture f;
    // Created without a parent: registerInstance hands ownership to the holder, so nothing is
    // deleted here.
    auto makeService = [&] {
        return new AuthService(
            &f.registry, AuthLogoutApi(operationsOf(f.script), AuthLogoutPayloadStyle::camelCase), nullptr);
    };
    QPointer<AuthService> first = makeService();
    AuthServiceHolder::registerInstance(first);
    // Registering the same instance again must not count as a replacement, which would dispose of
    // the object being kept.
    AuthServiceHolder::registerInstance(first);
    QVERIFY(first && !first->isDisposed());
    QCOMPARE(&AuthServiceHolder::forRealm(), first.data());

    QPointer<AuthService> second = makeService();
    AuthServiceHolder::registerInstance(second);
    // A QPointer becomes null when its object is destroyed, so this proves that the replaced
    // service was deleted, at once and without a turn of the event loop.
    QVERIFY(!first);
    QCOMPARE(&AuthServiceHolder::forRealm(SessionRealm::management), second.data());

    // A disposed service no longer follows the registry.
    QSignalSpy changes(second.data(), &ChangeNotifier::changed);
    second->dispose();
    QVERIFY(f.saveSession(storedSession()));
    QCOMPARE(changes.count(), 0);
}

// The desktop controller has a LoginController of its own and passes on its state and
// notifications; the fixture supplies the service and the script.
void TestSignInService::desktopControllerRelays()
{
    SignInFixture f;
    DesktopAuthController controller(LoginRepository(AuthApi(operationsOf(f.script)), f.service.get()));
    QSignalSpy changes(&controller, &ChangeNotifier::changed);
    f.script->add(captchaRoute, captcha("captcha-1", "img"));
    auto task = controller.loadCaptcha();
    // isLoading is true here although just the captcha is loading.
    QVERIFY(controller.isLoading() && controller.captchaLoading() && !controller.loginLoading());
    QVERIFY(waitForTask(task));
    QVERIFY(!controller.isLoading());
    QCOMPARE(controller.captchaImage(), QStringLiteral("img"));
    // The same two notifications as for a plain LoginController, so relaying neither drops nor
    // doubles them.
    QCOMPARE(changes.count(), 2);

    // Both the login and the reload it triggers fail. The two messages are kept apart, so the
    // captcha error does not replace the login error.
    f.script->add(loginRoute, envelope(R"({"code":500,"msg":"验证码错误"})"));
    f.script->add(captchaRoute, envelope(R"({"code":500,"msg":"验证码服务不可用"})"));
    QCOMPARE(awaitOutcome(controller.login(QStringLiteral("0000"), QStringLiteral("p"), QStringLiteral("u")))
                 .value,
             std::optional<bool>(false));
    QCOMPARE(controller.errorMessage(), std::optional<QString>(QStringLiteral("验证码错误")));
    // The reload may outlast the login task, so wait for it before reading its error.
    QVERIFY(waitUntil([&] { return !controller.captchaLoading(); }));
    QCOMPARE(controller.captchaError(), std::optional<QString>(QStringLiteral("验证码服务不可用")));

    // Fetched before dispose and read after it: the inner controller must be marked as disposed
    // but still exist at that point.
    LoginController *inner = controller.loginController();
    controller.dispose();
    QVERIFY(inner->isDisposed());
    QVERIFY(controller.isDisposed());
}

APP_TEST_MAIN(TestSignInService)
#include "test_sign_in_service.moc"
