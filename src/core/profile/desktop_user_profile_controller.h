#pragma once

#include "core/change_notifier.h"
#include "core/profile/profile_vo.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;
class UserController;

// The profile page's copy of the profile.
struct DesktopUserProfile
{
    QString userId;
    QString userName;
    QString displayName;
    QString email;
    QString phone;
    QString sex;
    std::optional<QString> avatar;
    QString deptName;
    QString roleGroup;

    static DesktopUserProfile fromRoot(const ProfileVo &profile);
};

// The profile page's view model over a UserController it owns; notifies whenever that one does.
class DesktopUserProfileController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopUserProfileController)

public:
    // Over the management realm's client when `client` is null.
    explicit DesktopUserProfileController(ApiClient *client = nullptr, QObject *parent = nullptr);
    ~DesktopUserProfileController() override;

    QCoro::Task<void> load();
    QCoro::Task<void> save(QString nickName, QString email, QString phone, QString sex);
    QCoro::Task<void> uploadAvatar(QString filePath);

    std::optional<DesktopUserProfile> profile() const;
    std::optional<QString> tenantId() const;
    bool isLoading() const;
    bool isSaving() const;
    bool isUploadingAvatar() const;
    std::optional<QString> errorMessage() const;

    UserController &userController() const { return *m_user; }

    void dispose() override;

private:
    UserController *m_user;
};
