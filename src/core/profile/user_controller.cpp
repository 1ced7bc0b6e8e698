/*
 * Runs the load, save and avatar upload of the profile and keeps their state. All three go through
 * perform, which raises the operation's flag, runs the optional send, fetches the profile and
 * settles the outcome, notifying listeners at the start and at the end. The error message is
 * shared, so any operation that starts or succeeds clears what another left. The controller may be
 * destroyed during an await, so a QPointer is tested before members are used again.
 */
#include "core/profile/user_controller.h"

#include "core/errors.h"
#include "core/net/api_client.h"

#include <QtCore/QPointer>

#include <cstdio>

namespace {

const char *operationName(int operation)
{
    // These numbers follow the declaration order of UserController::Operation, so reordering that
    // enum means changing them too.
    switch (operation) {
    case 0:
        return "loadUserProfile";
    case 1:
        return "updateUserProfile";
    default:
        return "uploadAvatar";
    }
}

// The upload's answer is not needed: the profile fetched after it carries the new address.
QCoro::Task<void> withoutResult(QCoro::Task<QString> uploading)
{
    co_await std::move(uploading);
}

} // namespace

UserController::UserController(ApiClient *client, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(client ? *client : ApiClient::forRealm())
{}

UserController::~UserController() = default;

bool &UserController::flagOf(Operation operation)
{
    switch (operation) {
    case Operation::load:
        return m_loading;
    case Operation::update:
        return m_saving;
    case Operation::upload:
        break;
    }
    return m_uploadingAvatar;
}

void UserController::begin(Operation operation)
{
    flagOf(operation) = true;
    m_errorMessage.reset();
    notifyListeners();
}

void UserController::succeed(Operation operation)
{
    m_errorMessage.reset();
    flagOf(operation) = false;
    notifyListeners();
}

void UserController::fail(Operation operation, const std::exception_ptr &failure)
{
    m_errorMessage = AppError::messageOf(failure);
    // Always written, release builds included; messages carry no token or password.
    std::fprintf(stderr, "[UserController] %s error: %s\n", operationName(int(operation)),
                 qPrintable(failureListText(failure)));
    // The flag drops after the message is set and before the notification, so listeners see the
    // ended operation together with its error.
    flagOf(operation) = false;
    notifyListeners();
}

QCoro::Task<void> UserController::fetchAndStore()
{
    // Taken before the await to order overlapping fetches. If a load takes 1 and a save's fetch
    // then takes 2, the load's reply no longer matches and is dropped, even when it arrives last;
    // the load still counts as succeeded.
    const quint64 serial = ++m_fetchSerial;
    QPointer<UserController> self(this);
    QCoro::Task<ProfileVo> pending = m_repository.getUserProfile();
    ProfileVo profile = co_await std::move(pending);
    if (self && serial == m_fetchSerial) {
        m_profile = std::move(profile);
    }
}

QCoro::Task<void> UserController::loadUserProfile()
{
    return perform(Operation::load, {});
}

QCoro::Task<void> UserController::updateUserProfile(UserProfileUpdateBo bo)
{
    return perform(Operation::update,
                   [this, bo = std::move(bo)] { return m_repository.updateUserProfile(bo); });
}

QCoro::Task<void> UserController::uploadAvatar(QString filePath)
{
    return perform(Operation::upload, [this, filePath = std::move(filePath)] {
        return withoutResult(m_repository.uploadAvatar(filePath));
    });
}

QCoro::Task<void> UserController::perform(Operation operation, std::function<QCoro::Task<void>()> send)
{
    // No await lies between this test and begin raising the flag, so a second call on the same
    // thread finds it up. That call returns normally without sending.
    if (flagOf(operation)) {
        co_return;
    }
    begin(operation);
    QPointer<UserController> self(this);
    std::exception_ptr failure;
    try {
        if (send) {
            // Bound before the await: GCC 12 destroys temporaries of a co_await expression twice.
            QCoro::Task<void> sending = send();
            co_await std::move(sending);
        }
        if (self) {
            co_await fetchAndStore();
        }
    } catch (...) {
        // Kept rather than rethrown here, so that the flag and message are settled before the
        // caller sees the exception.
        failure = std::current_exception();
    }
    // With the controller gone its state is left alone, yet a failed save or upload still reaches
    // the caller, because the failure lives in the coroutine's frame.
    if (self) {
        if (failure) {
            fail(operation, failure);
        } else {
            succeed(operation);
        }
    }
    // A load keeps its failure in the state; a save or an upload also hands it to the caller.
    if (failure && operation != Operation::load) {
        std::rethrow_exception(failure);
    }
}
