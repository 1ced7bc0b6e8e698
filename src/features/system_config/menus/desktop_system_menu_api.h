#pragma once

#include "core/net/api_operations.h"
#include "core/session/management_domain_scope.h"
#include "features/system_config/menus/system_menu_records.h"
#include "shell/navigation/system_access_vocabulary.h"

#include <QCoro/QCoroTask>

#include <functional>

class ApiClient;

// The menu routes: "/system/menu/list", "/system/menu/<id>" (detail, single delete),
// "/system/menu/cascade/<ids>" (the delete of a ticked set) and "/system/menu" (create by POST, update
// by PUT, the id only in the body). The shell's check is asked before every request and again after
// every read (StateError "菜单管理会话或权限已变化"), so nothing read after a right went is returned.
//
// Refusals before anything is sent: ArgumentError "菜单状态无效", "菜单身份无效" (blank, "0" or holding
// ","), "请选择有效的菜单" and the form's own checks. Failed envelopes fail with the service's "msg" or
// "菜单读取失败" (reads), "菜单操作失败" (writes).
class DesktopSystemMenuApi final
{
public:
    using Allowed = std::function<bool(SystemMenuAction action)>;

    inline static const QString changedMessage = QStringLiteral("菜单管理会话或权限已变化");

    // Over operations sent as they are (a test's), with the check asked around them.
    DesktopSystemMenuApi(ApiOperations operations, Allowed allowed);

    // Over the management client bound to the scope; ArgumentError "菜单管理需要管理端会话" when the
    // client is another realm's.
    static DesktopSystemMenuApi scoped(Allowed allowed, ManagementDomainScope scope, ApiClient &client);
    static DesktopSystemMenuApi scoped(Allowed allowed, ManagementDomainScope scope);

    // Passes while both the read right and the action's are held.
    void check(SystemMenuAction action) const;
    // The id as one encoded path segment.
    static QString idSegment(const QString &id);

    // The records in the service's order, filtered by name and status ("", "0" or "1"); a list that
    // makes no tree (repeated ids, a cycle) fails.
    QCoro::Task<QList<SystemMenuRecord>> list(SystemMenuAction action = SystemMenuAction::read,
                                              QString name = {}, QString status = {}) const;
    // StateError "菜单详情与当前记录不一致" when the record is another's.
    QCoro::Task<SystemMenuRecord> detail(QString id) const;
    QCoro::Task<void> save(SystemMenuForm form) const;
    // One id without cascade, distinct ids with it.
    QCoro::Task<void> remove(QStringList ids, bool cascade) const;

private:
    ApiOperations m_operations;
    Allowed m_allowed;
};

// What the menu controller asks of the service: the list, the form's editor with its parents, the
// tree a cascade deletion offers, and the writes.
class DesktopSystemMenuRepository final
{
public:
    explicit DesktopSystemMenuRepository(DesktopSystemMenuApi api)
        : m_api(std::move(api))
    {}

    const DesktopSystemMenuApi &api() const { return m_api; }

    QCoro::Task<QList<SystemMenuRecord>> list(QString name, QString status) const;
    // An empty id: a new menu under `parentId`.
    QCoro::Task<SystemMenuEditor> editor(QString id, QString parentId) const;
    QCoro::Task<QList<SystemTreeNode>> deletionTree() const;
    QCoro::Task<void> save(SystemMenuForm form) const { return m_api.save(std::move(form)); }
    QCoro::Task<void> remove(QStringList ids, bool cascade) const
    {
        return m_api.remove(std::move(ids), cascade);
    }

private:
    DesktopSystemMenuApi m_api;
};
