/*
 * Binds the shared API to one kind, users or roles, and forwards each operation with that kind.
 * The editor calls wrap the two editor types in shared pointers so that both fit one result type.
 * save is the one operation with checks of its own, on the form's type and the signed-in user, and
 * it reports their failure through the returned task.
 */
#include "features/access_control/desktop_system_access_repository.h"

#include "core/async/completed_task.h"
#include "core/errors.h"

namespace {

// A coroutine with its parameters by value: the API copy lives in its frame until the reply
// arrives, even if the repository is gone by then.
QCoro::Task<SystemAccessEditor> userEditorOf(DesktopSystemAccessApi api, QString id)
{
    QCoro::Task<SystemUserEditor> loading = api.userEditor(std::move(id));
    co_return std::make_shared<SystemUserEditor>(co_await std::move(loading));
}

QCoro::Task<SystemAccessEditor> roleEditorOf(DesktopSystemAccessApi api, QString id, bool dataScope)
{
    QCoro::Task<SystemRoleEditor> loading = api.roleEditor(std::move(id), dataScope);
    co_return std::make_shared<SystemRoleEditor>(co_await std::move(loading));
}

} // namespace

DesktopSystemAccessRepository::DesktopSystemAccessRepository(DesktopSystemAccessApi api,
                                                             SystemAccessKind kind,
                                                             CurrentUserId currentUserId)
    : m_api(std::move(api))
    , m_kind(kind)
    , m_currentUserId(std::move(currentUserId))
{}

QString DesktopSystemAccessRepository::currentUserId() const
{
    return m_currentUserId ? m_currentUserId() : QString();
}

QCoro::Task<SystemAccessPage<SystemAccessRecordPtr>>
DesktopSystemAccessRepository::list(SystemAccessQuery query) const
{
    return m_api.list(m_kind, std::move(query));
}

QCoro::Task<SystemAccessEditor> DesktopSystemAccessRepository::editor(QString id, bool dataScope) const
{
    // The data scope flag has no meaning for a user and is dropped here.
    if (m_kind == SystemAccessKind::users) {
        return userEditorOf(m_api, std::move(id));
    }
    return roleEditorOf(m_api, std::move(id), dataScope);
}

QCoro::Task<void> DesktopSystemAccessRepository::save(SystemAccessForm form, bool dataScope) const
{
    // Turns what is thrown below into a failed task, so a caller meets a refused form when
    // awaiting, not at the call.
    try {
        if (auto *user = std::get_if<SystemUserForm>(&form)) {
            const QString current = currentUserId();
            // A new user has an empty id and passes without a loaded profile. This test precedes
            // the kind check, so an existing user's form given to a roles repository fails with
            // StateError while the profile is missing, and with ArgumentError once it is there.
            if (!user->id.isEmpty() && current.isEmpty()) {
                throw StateError(QStringLiteral("当前账号信息尚未加载"));
            }
            if (m_kind == SystemAccessKind::users) {
                return m_api.saveUser(std::move(*user), current);
            }
        } else if (m_kind == SystemAccessKind::roles) {
            return m_api.saveRole(std::get<SystemRoleForm>(std::move(form)), dataScope);
        }
        // Reached by either mismatch: a user form in a roles repository or a role form in a users
        // one.
        throw ArgumentError(QStringLiteral("form"), QStringLiteral("当前表单与管理业务不一致"));
    } catch (...) {
        return failedTask(std::current_exception());
    }
}

QCoro::Task<void> DesktopSystemAccessRepository::remove(QStringList ids) const
{
    return m_api.remove(m_kind, std::move(ids));
}

QCoro::Task<void> DesktopSystemAccessRepository::status(QString id, QString status) const
{
    return m_api.changeStatus(m_kind, std::move(id), std::move(status));
}

QCoro::Task<QByteArray> DesktopSystemAccessRepository::exportList(SystemAccessQuery query) const
{
    return m_api.exportList(m_kind, std::move(query));
}
