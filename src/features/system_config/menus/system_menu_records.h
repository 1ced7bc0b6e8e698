#pragma once

#include "core/json.h"
#include "features/system_records/system_access_records.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class SystemTreeSelection;

// One row of the service's menu table (a directory, a menu or a button), kept as the service sent it.
class SystemMenuRecord final
{
public:
    // FormatError "菜单身份异常" when "menuId" is missing, empty or "0".
    explicit SystemMenuRecord(Json row);

    const Json &row() const { return m_row; }
    // The value under the key as text: empty when missing or null, a number's decimal text; untrimmed.
    QString text(const char *key) const;
    QString id() const { return text("menuId"); }
    QString name() const { return text("menuName"); }

private:
    Json m_row;
};

namespace SystemMenuTexts {
inline const QString badIdentity = QStringLiteral("菜单身份异常");
inline const QString repeatedIdentity = QStringLiteral("菜单身份重复");
inline const QString cycle = QStringLiteral("菜单层级存在循环");
inline const QString tooDeep = QStringLiteral("菜单层级过深");
inline const QString topLevel = QStringLiteral("主类目");
inline const QString invalidParent = QStringLiteral("请选择有效的上级菜单");
} // namespace SystemMenuTexts

// The records as trees: a record whose parent is no record of the list is a root; roots and children
// keep the service's order. FormatError "菜单身份重复" for an id given twice, "菜单层级存在循环" for
// records that no root reaches, "菜单层级过深" beyond the deepest tree a node may hold.
QList<SystemTreeNode> systemMenuTree(const QList<SystemMenuRecord> &records);

// The values of one menu being created or edited: the defaults under whatever the given values hold,
// so an edited record keeps all its own keys.
class SystemMenuForm final
{
public:
    explicit SystemMenuForm(const Json &values = Json::object());

    const Json &values() const { return m_values; }
    QString text(const char *key) const;
    QString id() const { return text("menuId"); }
    void set(const char *key, Json value);
    // A fresh form over the same values.
    SystemMenuForm copy() const { return SystemMenuForm(m_values); }
    // The values' JSON text: what a dialog compares to tell a changed form (order and types count).
    std::string dump() const { return m_values.dump(); }

    // The request body after the form's checks, each an ArgumentError, in order: "菜单名称不能为空",
    // "菜单类型无效", "显示排序须为非负整数", "请选择有效的上级菜单", "路由地址不能为空" (not for a
    // button), "权限字符最多100字，路由参数最多255字" (UTF-16 code units), "菜单选项无效". The known keys
    // go as they are, "orderNum" as the integer, "menuId" last when there is one; other keys stay here.
    Json toJson() const;

private:
    Json m_values;
};

// What the form dialog edits: the form and one root "主类目" (id "0") over the menu tree without the
// edited menu and the menus under it.
struct SystemMenuEditor
{
    SystemMenuForm form;
    QList<SystemTreeNode> parents;
};

// The ids a cascade deletion sends: every fully ticked node, depth first, a parent before its
// children; "0" and partly ticked nodes are left out.
QStringList systemMenuDeletionIds(const SystemTreeSelection &selection);

// Whether a node of the trees, at any depth, has the id.
bool systemMenuTreeHas(const QList<SystemTreeNode> &roots, const QString &id);
// The trees without the nodes of the id and everything under them.
QList<SystemTreeNode> systemMenuTreeWithout(const QList<SystemTreeNode> &roots, const QString &id);
