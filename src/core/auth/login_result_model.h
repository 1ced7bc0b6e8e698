#pragma once

#include "core/json.h"
#include "core/session/session_realm.h"

#include <QtCore/QString>

// The data of "/auth/login".
struct LoginResultModel
{
    ManagementBusinessDomain businessDomain = ManagementBusinessDomain::factory;
    QString openid;
    QString accessToken;
    QString refreshToken;
    qint64 expireIn = 0;
    qint64 refreshExpireIn = 0;
    QString clientId;

    // "businessType" is checked before anything else: anything but exactly "factory" or "av"
    // throws ApiException "登录返回的业务类型缺失或暂不支持，请联系管理员". Data that is not an object,
    // or a key of the wrong type ("scope" is checked and not kept), throws TypeError.
    static LoginResultModel fromJson(const Json &data);

    friend bool operator==(const LoginResultModel &, const LoginResultModel &) = default;
};
