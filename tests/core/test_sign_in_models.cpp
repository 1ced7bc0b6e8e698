/*
 * Checks how captcha, login and logout replies turn into models or exceptions, and how the login
 * and logout request bodies are serialized. The model tests hand literal JSON straight to the
 * parsers, while the envelope tests run AuthApi and AuthLogoutApi over fake operations that return
 * one prepared response. Slots ending in _data fill a table, and Qt Test runs the slot of the same
 * name once per row. Failures travel as std::exception_ptr, so a single table can mix rows that
 * expect different exception types.
 */
#include "core/auth/auth_api.h"
#include "core/auth/auth_logout_api.h"
#include "core/config/build_environment.h"
#include "core/errors.h"
#include "core/runtime_context.h"

#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

enum class Failure
{
    none,
    typeError,
    businessType
};

// Captures instead of asserting, so that the caller can classify the exception afterwards. A null
// result means the action returned normally.
std::exception_ptr failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Rethrows the captured exception to get its type back. An exception of another kind ends as none,
// just like no exception; the rows of loginResultFailures_data expect typeError or businessType,
// so such a row fails.
Failure kindOf(const std::exception_ptr &error)
{
    if (!error) {
        return Failure::none;
    }
    try {
        std::rethrow_exception(error);
    } catch (const TypeError &) {
        return Failure::typeError;
    } catch (const ApiException &e) {
        // The parser's own refusal is recognised by its exact text and by having neither a body
        // code nor an HTTP status, which tells it apart from an error built from a server reply.
        if (e.message() == QStringLiteral("登录返回的业务类型缺失或暂不支持，请联系管理员") &&
            !e.bodyCode() && !e.httpStatus()) {
            return Failure::businessType;
        }
    } catch (...) {
    }
    return Failure::none;
}

// Operations answering every call with one envelope, recording what was asked.
struct OneReply
{
    ApiResponse response;
    QStringList calls;
    Json lastBody;
};

// Takes the shared_ptr by value so that the coroutine frame keeps the reply alive. There is no
// co_await, so the response is ready without a turn of the event loop.
QCoro::Task<ApiResponse> answer(std::shared_ptr<OneReply> reply)
{
    co_return reply->response;
}

// The lambdas share ownership of the reply, and they log the call before answering, so the test
// can read calls and lastBody once the API call has finished.
AuthApiOperations operationsOf(const std::shared_ptr<OneReply> &reply)
{
    AuthApiOperations ops;
    ops.get = [reply](QString path, QueryParameters) {
        reply->calls << QStringLiteral("GET ") + path;
        return answer(reply);
    };
    ops.post = [reply](QString path, Json body) {
        reply->calls << QStringLiteral("POST ") + path;
        reply->lastBody = std::move(body);
        return answer(reply);
    };
    ops.postEncrypted = [reply](Json body) {
        // This operation receives no path, so a fixed label stands in the log.
        reply->calls << QStringLiteral("ENCRYPTED /auth/login");
        reply->lastBody = std::move(body);
        return answer(reply);
    };
    return ops;
}

// Failing codes have to pass through here without throwing: envelopeFailures calls this outside
// its try block and expects the error from the API call itself.
ApiResponse modelEnvelope(const char *text)
{
    return Envelope::parseResponse(Json::parse(text));
}

} // namespace

class TestSignInModels final : public QObject
{
    Q_OBJECT

private slots:
    void captchaParses();
    void captchaMalformed_data();
    void captchaMalformed();
    void loginResultParses();
    void loginResultFailures_data();
    void loginResultFailures();
    void loginPayloadKeysInOrder();
    void logoutPayloadStyles_data();
    void logoutPayloadStyles();
    void envelopeFailures_data();
    void envelopeFailures();
};

// The second body has a null uuid and no img; both come out as empty strings instead of errors.
void TestSignInModels::captchaParses()
{
    const auto full = CaptchaModel::fromJson(parse(R"({"captchaEnabled":true,"uuid":"u1","img":"iVBOR"})"));
    QCOMPARE(full.uuid, QStringLiteral("u1"));
    QCOMPARE(full.image, QStringLiteral("iVBOR"));
    const auto empty = CaptchaModel::fromJson(parse(R"({"uuid":null})"));
    QVERIFY(empty.uuid.isEmpty() && empty.image.isEmpty());
}

// The flag is type-checked too: the text "true" is refused where a boolean belongs. The last two
// rows are valid JSON whose top level is not an object.
void TestSignInModels::captchaMalformed_data()
{
    QTest::addColumn<Json>("data");
    QTest::newRow("uuid number") << parse(R"({"uuid":1,"img":"x"})");
    QTest::newRow("img object") << parse(R"({"uuid":"u","img":{}})");
    QTest::newRow("captchaEnabled text") << parse(R"({"uuid":"u","img":"x","captchaEnabled":"true"})");
    QTest::newRow("list") << parse(R"([1])");
    QTest::newRow("text") << parse(R"("captcha")");
}

void TestSignInModels::captchaMalformed()
{
    QFETCH(Json, data);
    QVERIFY_THROWS_EXCEPTION(TypeError, CaptchaModel::fromJson(data));
}

void TestSignInModels::loginResultParses()
{
    // The two adjacent raw literals are joined by the compiler into one JSON object.
    const auto model = LoginResultModel::fromJson(
        parse(R"({"scope":"all","access_token":"a","refresh_token":"r","expire_in":7200,)"
              R"("refresh_expire_in":604800,"client_id":"c","openid":"o","businessType":"av"})"));
    QCOMPARE(model.businessDomain, ManagementBusinessDomain::av);
    QCOMPARE(model.accessToken, QStringLiteral("a"));
    QCOMPARE(model.refreshToken, QStringLiteral("r"));
    QCOMPARE(model.expireIn, 7200);
    QCOMPARE(model.refreshExpireIn, 604800);
    QCOMPARE(model.clientId, QStringLiteral("c"));
    QCOMPARE(model.openid, QStringLiteral("o"));

    const auto bare = LoginResultModel::fromJson(parse(R"({"businessType":"factory","expire_in":null})"));
    // The values are positional, so reordering the model's fields changes what is compared. A null
    // lifetime and an absent one both become 0, and absent strings become empty.
    QCOMPARE(bare, (LoginResultModel{ManagementBusinessDomain::factory, {}, {}, {}, 0, 0, {}}));
}

// The business type must match exactly: "Factory" fails on case and "av " on its trailing space. A
// wrongly typed businessType also counts as businessType, whereas a wrong type under another key
// is a TypeError. The typeError rows with an object therefore carry a valid business type, to get
// past the first check.
void TestSignInModels::loginResultFailures_data()
{
    QTest::addColumn<Json>("data");
    QTest::addColumn<Failure>("failure");
    QTest::newRow("no businessType") << parse(R"({"access_token":"a"})") << Failure::businessType;
    QTest::newRow("letter case") << parse(R"({"businessType":"Factory"})") << Failure::businessType;
    QTest::newRow("padded") << parse(R"({"businessType":"av "})") << Failure::businessType;
    QTest::newRow("null") << parse(R"({"businessType":null})") << Failure::businessType;
    QTest::newRow("number") << parse(R"({"businessType":1})") << Failure::businessType;
    // The business type is judged before any other key is read.
    QTest::newRow("before other keys")
        << parse(R"({"access_token":5,"businessType":"retail"})") << Failure::businessType;
    QTest::newRow("token number") << parse(R"({"businessType":"factory","access_token":5})")
                                  << Failure::typeError;
    QTest::newRow("lifetime text") << parse(R"({"businessType":"factory","expire_in":"7200"})")
                                   << Failure::typeError;
    // A fractional number is refused, not cut down to 1.
    QTest::newRow("lifetime float") << parse(R"({"businessType":"factory","refresh_expire_in":1.5})")
                                    << Failure::typeError;
    QTest::newRow("scope number") << parse(R"({"businessType":"factory","scope":1})") << Failure::typeError;
    QTest::newRow("openid bool") << parse(R"({"businessType":"av","openid":true})") << Failure::typeError;
    // The list contains a valid name, but without an object there is no key to judge, so the
    // result is a type error.
    QTest::newRow("not an object") << parse(R"(["factory"])") << Failure::typeError;
}

void TestSignInModels::loginResultFailures()
{
    QFETCH(Json, data);
    QFETCH(Failure, failure);
    QCOMPARE(kindOf(failureOf([&] { LoginResultModel::fromJson(data); })), failure);
}

// Compares dumped text, so the order of the keys counts as well as their values. The non-ASCII
// password must also appear unescaped.
void TestSignInModels::loginPayloadKeysInOrder()
{
    RuntimeContextHolder::reset();
    const Json payload = AuthApi::buildLoginPayload(QStringLiteral("1234"), QStringLiteral("密码 p"),
                                                    QStringLiteral("admin"), QStringLiteral("u-9"));
    // The client id is spliced in without JSON escaping, so this works while the id holds no
    // character that dump would escape, such as a double quote.
    const std::string expected =
        R"({"username":"admin","password":"密码 p","code":"1234","uuid":"u-9","clientId":")" +
        BuildSettings::compiled().managementClientId.toStdString() +
        R"(","deviceType":"app","grantType":"password"})";
    QCOMPARE(QString::fromStdString(payload.dump()), QString::fromStdString(expected));
}

void TestSignInModels::logoutPayloadStyles_data()
{
    QTest::addColumn<AuthLogoutPayloadStyle>("style");
    QTest::addColumn<QString>("expected");
    QTest::newRow("camelCase") << AuthLogoutPayloadStyle::camelCase
                               << QStringLiteral(R"({"clientId":"c1","refreshToken":"r1"})");
    QTest::newRow("snakeCase") << AuthLogoutPayloadStyle::snakeCase
                               << QStringLiteral(R"({"client_id":"c1","refresh_token":"r1"})");
}

// The same expected text is checked twice, first on buildPayload and then on the body that logout
// really posts, so the two cannot drift apart.
void TestSignInModels::logoutPayloadStyles()
{
    QFETCH(AuthLogoutPayloadStyle, style);
    QFETCH(QString, expected);
    auto reply = std::make_shared<OneReply>();
    reply->response = modelEnvelope(R"({"code":200,"msg":"ok"})");
    AuthLogoutApi api(operationsOf(reply), style);
    QCOMPARE(QString::fromStdString(api.buildPayload(QStringLiteral("c1"), QStringLiteral("r1")).dump()),
             expected);
    const auto outcome = awaitOutcome(api.logout(QStringLiteral("c1"), QStringLiteral("r1")));
    // The envelope has no data, yet logout succeeds; captcha and login treat that as a failure, as
    // envelopeFailures shows.
    QVERIFY(outcome.done && !outcome.error);
    QCOMPARE(reply->calls, QStringList{QStringLiteral("POST /auth/logout")});
    QCOMPARE(QString::fromStdString(reply->lastBody.dump()), expected);
}

// The message comes from msg unless it is blank or absent, in which case the operation's default
// text is used. Code 200 without data is also a failure for captcha and login, and the exception
// then still carries 200.
void TestSignInModels::envelopeFailures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::newRow("captcha message") << "captcha" << QByteArray(R"({"code":500,"msg":"验证码服务不可用"})")
                                     << "验证码服务不可用" << 500;
    QTest::newRow("captcha no message")
        << "captcha" << QByteArray(R"({"code":500,"msg":" "})") << "获取验证码失败" << 500;
    // An empty msg with code 200 and no data gives the default captcha text and a body code of
    // 200.
    QTest::newRow("captcha no data") << "captcha" << QByteArray(R"({"code":200,"msg":""})")
                                     << "获取验证码失败" << 200;
    QTest::newRow("login message") << "login" << QByteArray(R"({"code":500,"msg":"用户不存在/密码错误"})")
                                   << "用户不存在/密码错误" << 500;
    QTest::newRow("login no message") << "login" << QByteArray(R"({"code":601})") << "登录失败" << 601;
    QTest::newRow("login no data") << "login" << QByteArray(R"({"code":200,"msg":"","data":null})")
                                   << "登录失败" << 200;
    QTest::newRow("logout message") << "logout" << QByteArray(R"({"code":500,"msg":"令牌无效"})")
                                    << "令牌无效" << 500;
    QTest::newRow("logout no message") << "logout" << QByteArray(R"({"code":500})") << "退出登录失败" << 500;
}

void TestSignInModels::envelopeFailures()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(int, code);
    auto reply = std::make_shared<OneReply>();
    reply->response = modelEnvelope(body.constData());
    // Both APIs may share one reply because a row makes a single call.
    AuthApi api(operationsOf(reply));
    AuthLogoutApi logoutApi(operationsOf(reply), AuthLogoutPayloadStyle::camelCase);
    std::exception_ptr error;
    if (operation == QStringLiteral("captcha")) {
        error = awaitOutcome(api.getCaptcha()).error;
    } else if (operation == QStringLiteral("login")) {
        error = awaitOutcome(api.login({}, {}, {}, {})).error;
    } else {
        error = awaitOutcome(logoutApi.logout({}, {})).error;
    }
    // Returns early on a null pointer, since rethrowing a null exception_ptr is undefined
    // behaviour.
    QVERIFY(error);
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(e.bodyCode(), std::optional<int>(code));
    } catch (...) {
        QFAIL(qPrintable(failureMessage(error)));
    }
}

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it.
APP_TEST_MAIN(TestSignInModels)
#include "test_sign_in_models.moc"
