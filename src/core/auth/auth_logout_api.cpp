/*
 * Posts the sign-out with the client id and refresh token, under key names set by the style given
 * at construction, and throws unless the envelope succeeds.
 */
#include "core/auth/auth_logout_api.h"

#include "core/errors.h"

AuthLogoutApi::AuthLogoutApi(AuthApiOperations operations, AuthLogoutPayloadStyle style)
    : m_operations(std::move(operations))
    , m_style(style)
{}

QCoro::Task<void> AuthLogoutApi::logout(QString clientId, QString refreshToken)
{
    const ApiResponse response =
        co_await m_operations.post(QStringLiteral("/auth/logout"), buildPayload(clientId, refreshToken));
    // Unlike the sign-in calls, this accepts a successful reply without data.
    if (!response.success) {
        const QString message =
            response.message.trimmed().isEmpty() ? QStringLiteral("退出登录失败") : response.message;
        throw ApiException(message, std::nullopt, response.code);
    }
}

Json AuthLogoutApi::buildPayload(const QString &clientId, const QString &refreshToken) const
{
    // One flag picks both keys, so the two spellings never mix in a body.
    const bool snake = m_style == AuthLogoutPayloadStyle::snakeCase;
    Json payload = Json::object();
    payload[snake ? "client_id" : "clientId"] = JsonText::toStd(clientId);
    payload[snake ? "refresh_token" : "refreshToken"] = JsonText::toStd(refreshToken);
    return payload;
}
