/*
 * Supplies the applicant's name and department from the profile of a UserController, either passed
 * in or created here. Its change signal is forwarded, so a form can listen to the loader alone and
 * read both names again after a notification.
 */
#include "features/material_issues/warehouse_profile_loader.h"

#include "core/profile/user_controller.h"

namespace {

// A free function that holds only the QPointer, so it does not touch the loader after the wait.
QCoro::Task<void> loadThrough(QPointer<UserController> user)
{
    if (user) {
        co_await user->loadUserProfile();
    }
}

} // namespace

WarehouseProfileLoader::WarehouseProfileLoader(QObject *parent)
    : ChangeNotifier(parent)
{}

WarehouseProfileLoader::~WarehouseProfileLoader() = default;

UserWarehouseProfileLoader::UserWarehouseProfileLoader(UserController *user, ApiClient *client,
                                                       QObject *parent)
    : WarehouseProfileLoader(parent)
    , m_user(user ? user : new UserController(client, this))
    , m_ownsUser(user == nullptr)
{
    // With `this` as the context object, Qt drops the connection when the loader is destroyed.
    connect(m_user, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

UserWarehouseProfileLoader::~UserWarehouseProfileLoader() = default;

QCoro::Task<void> UserWarehouseProfileLoader::loadUserProfile()
{
    return loadThrough(m_user);
}

QString UserWarehouseProfileLoader::applicantName() const
{
    // The controller, its profile and the profile's user can each be missing, so all three are
    // tested in that order before the name is read.
    if (!m_user || !m_user->profile() || !m_user->profile()->user) {
        return {};
    }
    return m_user->profile()->user->nickName;
}

QString UserWarehouseProfileLoader::departmentName() const
{
    if (!m_user || !m_user->profile() || !m_user->profile()->user) {
        return {};
    }
    return m_user->profile()->user->deptName.value_or(QString());
}

void UserWarehouseProfileLoader::dispose()
{
    if (m_ownsUser && m_user) {
        m_user->dispose();
    }
    WarehouseProfileLoader::dispose();
}
