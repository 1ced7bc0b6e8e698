/*
 * Sends the profile requests and turns their reply envelopes into values or an ApiException. Each
 * UserApi method starts a file-local coroutine that sends, awaits, checks the envelope and only
 * then reads the data; UserRepository just forwards. The coroutines take the client pointer and
 * their other arguments by value, so a running call needs the client to stay alive but not the
 * UserApi that started it.
 */
#include "core/profile/user_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/net/api_client.h"

namespace {

void ensureEnvelope(const ApiResponse &response, const QString &fallback)
{
    // A server message wins over the fallback, which covers only an empty one.
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? fallback : response.message, std::nullopt,
                           response.code);
    }
}

QCoro::Task<ProfileVo> fetchProfile(ApiClient *client)
{
    // Calls are bound before the await: GCC 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<ApiResponse> pending = client->get(QStringLiteral("/system/user/profile"));
    const ApiResponse response = co_await std::move(pending);
    ensureEnvelope(response, QStringLiteral("获取用户信息失败"));
    co_return ProfileVo::fromJson(UserApi::readDataMap(response.data));
}

QCoro::Task<void> sendProfile(ApiClient *client, UserProfileUpdateBo bo)
{
    QCoro::Task<ApiResponse> pending = client->put(QStringLiteral("/system/user/profile"), bo.toJson());
    const ApiResponse response = co_await std::move(pending);
    ensureEnvelope(response, QStringLiteral("保存用户信息失败"));
}

QCoro::Task<QString> sendAvatar(ApiClient *client, QString filePath)
{
    QCoro::Task<ApiResponse> pending = client->postMultipart(QStringLiteral("/system/user/profile/avatar"),
                                                             filePath, QStringLiteral("avatarfile"));
    const ApiResponse response = co_await std::move(pending);
    ensureEnvelope(response, QStringLiteral("头像上传失败"));
    // The address may come inside an object or as a bare text. In an object the first of these
    // keys with a non-null value wins: {"imgUrl": null, "avatar": "a.png"} gives "a.png".
    if (response.data.is_object()) {
        for (const char *key : {"imgUrl", "avatar", "url"}) {
            const auto found = response.data.find(key);
            if (found != response.data.end() && !found->is_null()) {
                co_return JsonText::textOf(*found);
            }
        }
        // An accepted upload whose reply names no address is not a failure; the caller gets an
        // empty text.
        co_return QString();
    }
    if (response.data.is_string()) {
        co_return JsonText::toQString(response.data.get<std::string>());
    }
    co_return QString();
}

} // namespace

// Keeps only a pointer, so the client must outlive this object and its running calls.
UserApi::UserApi(ApiClient &client)
    : m_client(&client)
{}

Json UserApi::readDataMap(const Json &data)
{
    // fetchProfile checks the envelope before it comes here, so a refused request reports the
    // server's message and not this format error.
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("用户信息响应格式异常"));
    }
    return data;
}

QCoro::Task<ProfileVo> UserApi::getUserProfile() const
{
    return fetchProfile(m_client);
}

QCoro::Task<void> UserApi::updateUserProfile(UserProfileUpdateBo bo) const
{
    return sendProfile(m_client, std::move(bo));
}

QCoro::Task<QString> UserApi::uploadAvatar(QString filePath) const
{
    return sendAvatar(m_client, std::move(filePath));
}

UserRepository::UserRepository(ApiClient &client)
    : m_api(client)
{}

QCoro::Task<ProfileVo> UserRepository::getUserProfile() const
{
    return m_api.getUserProfile();
}

QCoro::Task<void> UserRepository::updateUserProfile(UserProfileUpdateBo bo) const
{
    return m_api.updateUserProfile(std::move(bo));
}

QCoro::Task<QString> UserRepository::uploadAvatar(QString filePath) const
{
    return m_api.uploadAvatar(std::move(filePath));
}
