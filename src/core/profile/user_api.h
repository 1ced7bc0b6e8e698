#pragma once

#include "core/json.h"
#include "core/profile/profile_vo.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

class ApiClient;

// The routes of the signed-in user's own profile.
class UserApi final
{
public:
    explicit UserApi(ApiClient &client);

    // ApiException with the envelope's message (else "获取用户信息失败") and code.
    QCoro::Task<ProfileVo> getUserProfile() const;
    // ApiException with the envelope's message (else "保存用户信息失败") and code.
    QCoro::Task<void> updateUserProfile(UserProfileUpdateBo bo) const;
    // The new avatar's address, or empty; ApiException with the message (else "头像上传失败") and code.
    QCoro::Task<QString> uploadAvatar(QString filePath) const;

    // The reply's data as an object; ApiException "用户信息响应格式异常" otherwise.
    static Json readDataMap(const Json &data);

private:
    ApiClient *m_client;
};

class UserRepository final
{
public:
    explicit UserRepository(ApiClient &client);

    QCoro::Task<ProfileVo> getUserProfile() const;
    QCoro::Task<void> updateUserProfile(UserProfileUpdateBo bo) const;
    QCoro::Task<QString> uploadAvatar(QString filePath) const;

private:
    UserApi m_api;
};
