#pragma once

#include "core/change_notifier.h"
#include "core/profile/profile_vo.h"
#include "core/profile/user_api.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class ApiClient;

// The signed-in user's profile and the state of its load, save and avatar upload. Each operation
// runs once at a time; the others are not blocked. When profile fetches overlap, only the one
// started last stores what it fetched.
class UserController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserController)

public:
    // Over the management realm's client when `client` is null.
    explicit UserController(ApiClient *client = nullptr, QObject *parent = nullptr);
    ~UserController() override;

    // Keeps the profile it had on failure.
    QCoro::Task<void> loadUserProfile();
    // Send, then fetch again; failures reach the caller too.
    QCoro::Task<void> updateUserProfile(UserProfileUpdateBo bo);
    QCoro::Task<void> uploadAvatar(QString filePath);

    const std::optional<ProfileVo> &profile() const { return m_profile; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isUploadingAvatar() const { return m_uploadingAvatar; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

private:
    enum class Operation
    {
        load,
        update,
        upload
    };

    bool &flagOf(Operation operation);
    void begin(Operation operation);
    void succeed(Operation operation);
    void fail(Operation operation, const std::exception_ptr &failure);
    // Runs `send` when given, then fetches the profile again, with the operation's flag up meanwhile;
    // does nothing while the same operation runs.
    QCoro::Task<void> perform(Operation operation, std::function<QCoro::Task<void>()> send);
    // Fetches the profile and stores it unless a later fetch started meanwhile.
    QCoro::Task<void> fetchAndStore();

    UserRepository m_repository;
    std::optional<ProfileVo> m_profile;
    bool m_loading = false;
    bool m_saving = false;
    bool m_uploadingAvatar = false;
    std::optional<QString> m_errorMessage;
    quint64 m_fetchSerial = 0;
};
