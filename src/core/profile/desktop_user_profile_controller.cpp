/*
 * Presents the profile held by an inner UserController in the flat form the page shows. Loading,
 * saving and uploading return the inner controller's task directly, and the getters read its state
 * at each call, so no second copy here can go stale. A change notification therefore means that
 * the getters should be read again.
 */
#include "core/profile/desktop_user_profile_controller.h"

#include "core/profile/user_controller.h"

DesktopUserProfile DesktopUserProfile::fromRoot(const ProfileVo &profile)
{
    DesktopUserProfile view;
    view.roleGroup = profile.roleGroup;
    // A reply without a user still shows its role group; the other texts stay empty and the avatar
    // stays none.
    if (!profile.user) {
        return view;
    }
    const ProfileUserVo &user = *profile.user;
    view.userId = user.userId;
    view.userName = user.userName;
    view.displayName = user.displayName();
    view.email = user.email.value_or(QString());
    view.phone = user.phonenumber.value_or(QString());
    view.sex = user.sex.value_or(QString());
    view.avatar = user.avatar;
    view.deptName = user.deptName.value_or(QString());
    return view;
}

DesktopUserProfileController::DesktopUserProfileController(ApiClient *client, QObject *parent)
    : ChangeNotifier(parent)
    , m_user(new UserController(client, this))
{
    connect(m_user, &ChangeNotifier::changed, this, &DesktopUserProfileController::notifyListeners);
}

DesktopUserProfileController::~DesktopUserProfileController() = default;

QCoro::Task<void> DesktopUserProfileController::load()
{
    return m_user->loadUserProfile();
}

QCoro::Task<void> DesktopUserProfileController::save(QString nickName, QString email, QString phone,
                                                     QString sex)
{
    // The braces fill UserProfileUpdateBo by position: nickName, email, phonenumber, sex. All four
    // are QString, so a swapped pair would still compile.
    return m_user->updateUserProfile(
        {std::move(nickName), std::move(email), std::move(phone), std::move(sex)});
}

QCoro::Task<void> DesktopUserProfileController::uploadAvatar(QString filePath)
{
    return m_user->uploadAvatar(std::move(filePath));
}

std::optional<DesktopUserProfile> DesktopUserProfileController::profile() const
{
    if (!m_user->profile()) {
        return std::nullopt;
    }
    return DesktopUserProfile::fromRoot(*m_user->profile());
}

// None can mean that no profile is stored, that the profile has no user, or that the user has no
// tenant.
std::optional<QString> DesktopUserProfileController::tenantId() const
{
    const auto &profile = m_user->profile();
    if (!profile || !profile->user) {
        return std::nullopt;
    }
    return profile->user->tenantId;
}

bool DesktopUserProfileController::isLoading() const
{
    return m_user->isLoading();
}

bool DesktopUserProfileController::isSaving() const
{
    return m_user->isSaving();
}

bool DesktopUserProfileController::isUploadingAvatar() const
{
    return m_user->isUploadingAvatar();
}

std::optional<QString> DesktopUserProfileController::errorMessage() const
{
    return m_user->errorMessage();
}

void DesktopUserProfileController::dispose()
{
    // Disconnecting comes first, so nothing the inner controller emits while being disposed is
    // forwarded to this object's listeners.
    disconnect(m_user, nullptr, this, nullptr);
    m_user->dispose();
    ChangeNotifier::dispose();
}
