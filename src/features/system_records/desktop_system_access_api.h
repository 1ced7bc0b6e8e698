#pragma once

#include "core/api_response.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"
#include "features/system_records/system_access_forms.h"
#include "shell/navigation/system_access_vocabulary.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;

// What the users and roles API sends its requests through; built by `scoped` from the management
// client, or scripted by a test.
struct DesktopSystemAccessOperations
{
    // The body as an object, envelope unchecked.
    std::function<QCoro::Task<Json>(QString path, QueryParameters query)> read;
    // "POST", "PUT", "DELETE" or "ENCRYPTED_PUT"; the unwrapped envelope.
    std::function<QCoro::Task<ApiResponse>(QString method, QString path, Json body)> write;
    // Whether the signed-in user may still do this.
    std::function<bool(SystemAccessKind kind, SystemAccessAction action)> allowed;
    // A workbook the service builds from form-encoded parameters.
    std::function<QCoro::Task<QByteArray>(QString path, Json parameters)> download;
    // A multipart upload of one local file under "file".
    std::function<QCoro::Task<ApiResponse>(QString path, QString filePath)> upload;
};

struct SystemUserRoles
{
    std::shared_ptr<const SystemUser> user;
    QList<SystemChoice> roles;
};

// The REST client of the users and roles administration. Every operation checks the right before it
// sends and again after the reply, so an answer that comes after the rights or the session changed
// is refused, even when the service carried the request out. Copies share their operations.
class DesktopSystemAccessApi final
{
public:
    inline static const QString changedMessage = QStringLiteral("系统管理会话或操作权限已变化");

    explicit DesktopSystemAccessApi(DesktopSystemAccessOperations operations);

    // Over the client of the management realm (ArgumentError "系统管理需要管理端会话" for another
    // realm), every call bound to the scope.
    static DesktopSystemAccessApi scoped(ApiClient &client, ManagementDomainScope scope,
                                         std::function<bool(SystemAccessKind, SystemAccessAction)> allowed);

    // StateError "系统管理会话或操作权限已变化" unless reading and the action are both allowed.
    void check(SystemAccessKind kind, SystemAccessAction action) const;
    bool allows(SystemAccessKind kind, SystemAccessAction action) const;

    QCoro::Task<SystemAccessPage<SystemAccessRecordPtr>> list(SystemAccessKind kind,
                                                              SystemAccessQuery query) const;
    QCoro::Task<QList<SystemTreeNode>> departments() const;
    QCoro::Task<QList<SystemChoice>> posts(QString departmentId) const;
    // An empty id loads the form of a new record.
    QCoro::Task<SystemUserEditor> userEditor(QString userId) const;
    QCoro::Task<SystemRoleEditor> roleEditor(QString roleId, bool dataScope) const;
    QCoro::Task<void> saveUser(SystemUserForm form, QString currentUserId) const;
    QCoro::Task<void> saveRole(SystemRoleForm form, bool dataScope) const;
    QCoro::Task<void> remove(SystemAccessKind kind, QStringList ids) const;
    QCoro::Task<void> changeStatus(SystemAccessKind kind, QString id, QString status) const;
    // Sent encrypted as at sign-in.
    QCoro::Task<void> resetPassword(QString userId, QString password) const;
    QCoro::Task<SystemUserRoles> userRoles(QString userId) const;
    QCoro::Task<void> saveUserRoles(QString userId, QStringList roleIds) const;
    QCoro::Task<SystemAccessPage<SystemAccessRecordPtr>> roleUsers(QString roleId, SystemAccessQuery query,
                                                                   bool allocated) const;
    // Grants the role to the users, or withdraws it.
    QCoro::Task<void> assignUsers(QString roleId, QStringList userIds, bool select) const;
    QCoro::Task<QByteArray> exportList(SystemAccessKind kind, SystemAccessQuery query) const;
    // The service's import report.
    QCoro::Task<QString> importUsers(QString filePath, bool updateSupport) const;
    QCoro::Task<QByteArray> importTemplate() const;

    static QString basePath(SystemAccessKind kind);

    // The raw operations under the management session and scope, for neighbouring administration
    // areas that check their own rights and replies: the body unchecked, the unwrapped envelope.
    QCoro::Task<Json> read(QString path, QueryParameters query = {}) const;
    QCoro::Task<ApiResponse> write(QString method, QString path, Json body) const;

private:
    std::shared_ptr<const DesktopSystemAccessOperations> m_operations;
};
