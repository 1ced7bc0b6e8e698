#pragma once

#include "features/system_records/desktop_system_access_api.h"

#include <functional>

// The users or the roles operations of the shared API, with the check that a saved form is of the
// repository's kind. Keeps no state.
class DesktopSystemAccessRepository final
{
public:
    using CurrentUserId = std::function<QString()>;

    DesktopSystemAccessRepository(DesktopSystemAccessApi api, SystemAccessKind kind,
                                  CurrentUserId currentUserId);

    const DesktopSystemAccessApi &api() const { return m_api; }
    SystemAccessKind kind() const { return m_kind; }
    // The signed-in user's id, empty while the profile is not loaded.
    QString currentUserId() const;

    QCoro::Task<SystemAccessPage<SystemAccessRecordPtr>> list(SystemAccessQuery query) const;
    QCoro::Task<SystemAccessEditor> editor(QString id, bool dataScope) const;
    // StateError "当前账号信息尚未加载" for a user edit before the profile loaded; ArgumentError
    // "当前表单与管理业务不一致" for a form of the other kind.
    QCoro::Task<void> save(SystemAccessForm form, bool dataScope) const;
    QCoro::Task<void> remove(QStringList ids) const;
    QCoro::Task<void> status(QString id, QString status) const;
    QCoro::Task<QByteArray> exportList(SystemAccessQuery query) const;

private:
    DesktopSystemAccessApi m_api;
    SystemAccessKind m_kind;
    CurrentUserId m_currentUserId;
};
