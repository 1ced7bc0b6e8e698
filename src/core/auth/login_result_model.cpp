/*
 * Reads the sign-in reply into a LoginResultModel and stops at the first field that does not fit.
 */
#include "core/auth/login_result_model.h"

#include "core/api_response.h"
#include "core/auth/auth_json_fields.h"
#include "core/errors.h"

LoginResultModel LoginResultModel::fromJson(const Json &data)
{
    const Json &object = AuthJson::requireObject(data);
    const auto domain = businessDomainFromJson(Envelope::member(object, "businessType"));
    // Raised as an ApiException, unlike a wrongly typed field, so LoginController shows this very
    // text and loads a new captcha.
    if (!domain) {
        throw ApiException(QStringLiteral("登录返回的业务类型缺失或暂不支持，请联系管理员"));
    }
    LoginResultModel model;
    model.businessDomain = *domain;
    model.openid = AuthJson::text(object, "openid");
    model.accessToken = AuthJson::text(object, "access_token");
    model.refreshToken = AuthJson::text(object, "refresh_token");
    model.expireIn = AuthJson::integer(object, "expire_in");
    model.refreshExpireIn = AuthJson::integer(object, "refresh_expire_in");
    model.clientId = AuthJson::text(object, "client_id");
    AuthJson::optionalText(object, "scope");
    return model;
}
