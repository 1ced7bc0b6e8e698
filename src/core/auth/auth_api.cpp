/*
 * Sends the two sign-in requests and turns their envelopes into models. Both calls go the same
 * way: await the reply, throw through `failEnvelope` unless it succeeded with data, then let the
 * model parse that data. The login body is built from the arguments and the current runtime
 * context before the post starts.
 */
#include "core/auth/auth_api.h"

#include "core/errors.h"
#include "core/runtime_context.h"

namespace {

// A failed envelope, or a successful one without data.
[[noreturn]] void failEnvelope(const ApiResponse &response, const QString &fallback)
{
    // A message of spaces alone gives way to the fallback; any other is thrown as sent, untrimmed.
    const QString message = response.message.trimmed().isEmpty() ? fallback : response.message;
    throw ApiException(message, std::nullopt, response.code);
}

} // namespace

AuthApi::AuthApi(AuthApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<CaptchaModel> AuthApi::getCaptcha()
{
    // Nothing of `this` is used after the request has started.
    const ApiResponse response = co_await m_operations.get(QStringLiteral("/auth/code"), {});
    // A successful envelope with null data throws as well, and the exception then carries that
    // envelope's own code.
    if (!response.success || response.data.is_null()) {
        failEnvelope(response, QStringLiteral("获取验证码失败"));
    }
    co_return CaptchaModel::fromJson(response.data);
}

QCoro::Task<LoginResultModel> AuthApi::login(QString code, QString password, QString username, QString uuid)
{
    const ApiResponse response =
        co_await m_operations.postEncrypted(buildLoginPayload(code, password, username, uuid));
    if (!response.success || response.data.is_null()) {
        failEnvelope(response, QStringLiteral("登录失败"));
    }
    co_return LoginResultModel::fromJson(response.data);
}

Json AuthApi::buildLoginPayload(const QString &code, const QString &password, const QString &username,
                                const QString &uuid)
{
    const DeviceContext &device = RuntimeContextHolder::current().device;
    Json payload = Json::object();
    payload["username"] = JsonText::toStd(username);
    payload["password"] = JsonText::toStd(password);
    payload["code"] = JsonText::toStd(code);
    payload["uuid"] = JsonText::toStd(uuid);
    payload["clientId"] = JsonText::toStd(device.clientId);
    payload["deviceType"] = JsonText::toStd(device.deviceType);
    // The one field that depends on neither the caller nor the device.
    payload["grantType"] = "password";
    return payload;
}
