#pragma once

#include "features/system_records/department_scope/department_scope_config.h"
#include "features/system_records/desktop_system_access_api.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Who may configure the tenant's department business isolation, and its routes. One instance per
// entry: the roles list keeps the default edit permission and the system access check of editing
// roles; another entry passes its own permission and authority callback. Every configuration
// request is preceded by a fresh eligibility question to the service.
class DesktopDepartmentScopeApi final
{
public:
    inline static const QString defaultEditPermission = QStringLiteral("system:role:edit");
    inline static const QString notAllowedMessage =
        QStringLiteral("仅管理员且具有当前入口修改权限时可配置部门业务隔离");
    inline static const QString requestFailedMessage = QStringLiteral("部门业务隔离请求失败");
    inline static const QString badReplyMessage = QStringLiteral("部门业务隔离响应异常");
    inline static const QString otherTenantMessage = QStringLiteral("配置租户与当前操作租户不一致");
    inline static const QString missingTenantMessage = QStringLiteral("缺少配置租户");
    inline static const QString staleMessage = QStringLiteral("当前配置操作已失效");

    using IsCurrent = std::function<bool()>;

    explicit DesktopDepartmentScopeApi(DesktopSystemAccessApi systemAccess,
                                       std::function<void()> checkAuthority = {},
                                       QString editPermission = defaultEditPermission);

    // Raises the entry's refusal when its permission no longer holds.
    void check() const;
    QCoro::Task<bool> eligible() const;
    QCoro::Task<DepartmentScopeConfig> config(std::optional<QString> tenantId) const;
    QCoro::Task<void> save(QString tenantId, Json body, IsCurrent isCurrent) const;
    QCoro::Task<DepartmentScopePreview> preview(QString tenantId, Json body, IsCurrent isCurrent) const;
    QCoro::Task<void> activate(QString tenantId, qint64 revision, IsCurrent isCurrent) const;

    // "/erp/departmentScope/<action>?tenantId=<form-encoded tenant>"; StateError for a blank tenant.
    static QString path(const QString &action, const QString &tenantId);
    // The data object of a raw reply whose "code" reads 0 or 200.
    static Json data(const Json &reply);

private:
    DesktopSystemAccessApi m_systemAccess;
    std::function<void()> m_checkAuthority;
    QString m_editPermission;
};

// Forwards to the API; keeps no state.
class DesktopDepartmentScopeRepository final
{
public:
    explicit DesktopDepartmentScopeRepository(DesktopDepartmentScopeApi api)
        : m_api(std::move(api))
    {}

    void check() const { m_api.check(); }
    QCoro::Task<bool> eligible() const { return m_api.eligible(); }
    QCoro::Task<DepartmentScopeConfig> load(std::optional<QString> tenantId) const
    {
        return m_api.config(std::move(tenantId));
    }
    QCoro::Task<void> save(QString tenantId, Json body, DesktopDepartmentScopeApi::IsCurrent isCurrent) const
    {
        return m_api.save(std::move(tenantId), std::move(body), std::move(isCurrent));
    }
    QCoro::Task<DepartmentScopePreview> preview(QString tenantId, Json body,
                                                DesktopDepartmentScopeApi::IsCurrent isCurrent) const
    {
        return m_api.preview(std::move(tenantId), std::move(body), std::move(isCurrent));
    }
    QCoro::Task<void> activate(QString tenantId, qint64 revision,
                               DesktopDepartmentScopeApi::IsCurrent isCurrent) const
    {
        return m_api.activate(std::move(tenantId), revision, std::move(isCurrent));
    }

private:
    DesktopDepartmentScopeApi m_api;
};
