/*
 * Turns the service's menu rows into checked records, trees and request bodies. Records are flat
 * and name their parent by id; a shared forest helper nests them into the nodes that the selection
 * and the tree helpers work on. A form starts from defaults, takes over given values and is
 * checked when it becomes JSON. The id "0" stands for the root above the top-level menus, so a
 * record may not carry it and a deletion leaves it out.
 */
#include "features/system_config/menus/system_menu_records.h"

#include "core/errors.h"
#include "core/tree/desktop_forest.h"
#include "features/system_records/system_tree_selection.h"

namespace {

// A missing key and a row that is no object both read as empty text, so callers need no check of
// their own.
QString menuText(const Json &values, const char *key)
{
    if (!values.is_object()) {
        return {};
    }
    const auto found = values.find(key);
    return found == values.end() ? QString() : JsonText::textOrEmpty(*found);
}

// The keys copied from the form into the request; others a loaded menu brings along, such as
// createTime, stay out. orderNum and menuId are not listed because toJson writes them itself.
const char *const sentKeys[] = {"parentId",   "menuName", "icon",   "menuType", "isFrame",
                                "isCache",    "visible",  "status", "path",     "component",
                                "queryParam", "perms",    "remark"};

[[noreturn]] void refuseMenu(const char *key, const QString &message)
{
    throw ArgumentError(QString::fromLatin1(key), message);
}

bool isOption(const QString &text)
{
    return text == QStringLiteral("0") || text == QStringLiteral("1");
}

} // namespace

SystemMenuRecord::SystemMenuRecord(Json row)
    : m_row(std::move(row))
{
    const QString identity = id();
    if (identity.isEmpty() || identity == QStringLiteral("0")) {
        throw FormatError(SystemMenuTexts::badIdentity);
    }
}

QString SystemMenuRecord::text(const char *key) const
{
    return menuText(m_row, key);
}

// The index links ids, parents and records, so no record may be skipped while filling the lists.
// An error from the forest is not caught here and reaches the caller.
QList<SystemTreeNode> systemMenuTree(const QList<SystemMenuRecord> &records)
{
    QStringList ids;
    QStringList parents;
    ids.reserve(records.size());
    parents.reserve(records.size());
    for (const SystemMenuRecord &record : records) {
        ids.append(record.id());
        parents.append(record.text("parentId"));
    }
    const DesktopForest forest = DesktopForest::of(
        ids, parents, {SystemMenuTexts::repeatedIdentity, SystemMenuTexts::cycle, SystemMenuTexts::tooDeep});
    return forest.build<SystemTreeNode>([&records](qsizetype index, QList<SystemTreeNode> children) {
        return SystemTreeNode{records.at(index).id(), records.at(index).name(), false, std::move(children)};
    });
}

SystemMenuForm::SystemMenuForm(const Json &values)
    : m_values({{"parentId", "0"},
                {"menuName", ""},
                {"menuType", "M"},
                {"orderNum", 1},
                {"path", ""},
                {"icon", ""},
                {"isFrame", "1"},
                {"isCache", "0"},
                {"visible", "0"},
                {"status", "0"}})
{
    // Given values replace defaults key by key: {"status": "1"} changes the status and leaves
    // orderNum at 1. A null replaces its default too.
    if (values.is_object()) {
        for (auto entry = values.begin(); entry != values.end(); ++entry) {
            m_values[entry.key()] = entry.value();
        }
    }
}

QString SystemMenuForm::text(const char *key) const
{
    return menuText(m_values, key);
}

void SystemMenuForm::set(const char *key, Json value)
{
    m_values[key] = std::move(value);
}

// The first broken rule throws with the key of a field, so one call reports one problem and a body
// is returned just when every check has passed.
Json SystemMenuForm::toJson() const
{
    if (text("menuName").trimmed().isEmpty()) {
        refuseMenu("menuName", QStringLiteral("菜单名称不能为空"));
    }
    const QString type = text("menuType");
    if (type != QStringLiteral("M") && type != QStringLiteral("C") && type != QStringLiteral("F")) {
        refuseMenu("menuType", QStringLiteral("菜单类型无效"));
    }
    bool parsed = false;
    // Parsed from text, so an order typed as "5" is sent as the number 5, while "" and "-1" are
    // refused.
    const int order = text("orderNum").toInt(&parsed);
    if (!parsed || order < 0) {
        refuseMenu("orderNum", QStringLiteral("显示排序须为非负整数"));
    }
    const QString parent = text("parentId");
    if (parent.isEmpty() || (!id().isEmpty() && parent == id())) {
        refuseMenu("parentId", SystemMenuTexts::invalidParent);
    }
    // Type "F" is the one that may go without a path.
    if (type != QStringLiteral("F") && text("path").trimmed().isEmpty()) {
        refuseMenu("path", QStringLiteral("路由地址不能为空"));
    }
    // Both limits share one refusal, reported under "perms" even when queryParam is too long. A
    // perms text of 100 passes, 101 does not.
    if (text("perms").size() > 100 || text("queryParam").size() > 255) {
        refuseMenu("perms", QStringLiteral("权限字符最多100字，路由参数最多255字"));
    }
    for (const char *key : {"isFrame", "isCache", "visible", "status"}) {
        if (!isOption(text(key))) {
            refuseMenu(key, QStringLiteral("菜单选项无效"));
        }
    }
    Json body = Json::object();
    for (const char *key : sentKeys) {
        if (m_values.contains(key)) {
            body[key] = m_values.at(key);
        }
    }
    body["orderNum"] = order;
    if (!id().isEmpty()) {
        body["menuId"] = id().toStdString();
    }
    return body;
}

// Takes just the nodes whose state is definitely true; false and an empty state both fail the
// comparison.
QStringList systemMenuDeletionIds(const SystemTreeSelection &selection)
{
    QStringList ids;
    for (const SystemTreeNode *node : selection.all()) {
        if (node->id != QStringLiteral("0") && selection.state(*node) == std::optional<bool>(true)) {
            ids.append(node->id);
        }
    }
    return ids;
}

bool systemMenuTreeHas(const QList<SystemTreeNode> &roots, const QString &id)
{
    for (const SystemTreeNode &root : roots) {
        for (const SystemTreeNode *node : root.all()) {
            if (node->id == id) {
                return true;
            }
        }
    }
    return false;
}

// Drops the node together with its whole subtree: removing B from A > B > C leaves A without
// children. An id that is not found yields a full copy.
QList<SystemTreeNode> systemMenuTreeWithout(const QList<SystemTreeNode> &roots, const QString &id)
{
    // The trees are at most SystemTreeNode::maxDepth deep, so the rebuild's recursion is bounded.
    QList<SystemTreeNode> kept;
    for (const SystemTreeNode &node : roots) {
        if (node.id != id) {
            kept.append(SystemTreeNode{node.id, node.label, false, systemMenuTreeWithout(node.children, id)});
        }
    }
    return kept;
}
