/*
 * Joins the sign-in request and the storing of its session into one task. login starts the request
 * and hands the task to signInAndSave, which saves the tokens through AuthService before it
 * returns the result, so a caller that receives a result knows the session is stored. A failure of
 * either step reaches the caller as an exception.
 */
#include "core/auth/login_repository.h"

#include "core/auth/auth_service.h"
#include "core/errors.h"

namespace {

QCoro::Task<LoginResultModel> signInAndSave(QCoro::Task<LoginResultModel> signIn,
                                            QPointer<AuthService> service)
{
    LoginResultModel result = co_await std::move(signIn);
    // Checked after the reply, since the service may be deleted during the request; the received
    // tokens are then dropped and the sign-in fails.
    if (!service) {
        throw StateError(QStringLiteral("AuthService has not been initialized for realm: management."));
    }
    std::optional<QString> subjectId;
    if (!result.openid.isEmpty()) {
        subjectId = result.openid;
    }
    co_await service->saveLoginSession(result.accessToken, result.clientId, result.expireIn,
                                       result.businessDomain, result.refreshExpireIn, result.refreshToken,
                                       subjectId);
    co_return result;
}

} // namespace

LoginRepository::LoginRepository(AuthApi api, AuthService *service)
    : m_api(std::move(api))
    , m_service(service)
{}

QCoro::Task<CaptchaModel> LoginRepository::getCaptcha()
{
    return m_api.getCaptcha();
}

QCoro::Task<LoginResultModel> LoginRepository::login(QString code, QString password, QString username,
                                                     QString uuid)
{
    // The repository may be gone when the reply arrives: the continuation keeps its own copies.
    return signInAndSave(
        m_api.login(std::move(code), std::move(password), std::move(username), std::move(uuid)), m_service);
}

std::optional<QString> LoginRepository::sessionRestoreNotice() const
{
    return m_service ? m_service->sessionRestoreNotice() : std::nullopt;
}
