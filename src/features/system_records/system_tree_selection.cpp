/*
 * Keeps the ticks of a tree as a flat list of ids and works out each node's state from it when
 * asked. toggle() writes the id of a node, or in cascade mode those of its whole subtree, and then
 * strips the ids of its ancestors so that state() can read a parent from its children. submitted()
 * asks state() for every node, which puts the checked and partial parents back.
 */
#include "features/system_records/system_tree_selection.h"

#include "features/system_records/system_access_forms.h"

SystemTreeSelection::SystemTreeSelection(QList<SystemTreeNode> roots, const QStringList &checked,
                                         bool cascade)
    : cascade(cascade)
    , m_roots(std::move(roots))
{
    for (const QString &id : checked) {
        systemAddUnique(checkedIds, id);
    }
}

QList<const SystemTreeNode *> SystemTreeSelection::all() const
{
    QList<const SystemTreeNode *> nodes;
    for (const SystemTreeNode &root : m_roots) {
        nodes.append(root.all());
    }
    return nodes;
}

const SystemTreeNode *SystemTreeSelection::find(const QString &id) const
{
    for (const SystemTreeNode *node : all()) {
        if (node->id == id) {
            return node;
        }
    }
    return nullptr;
}

std::optional<bool> SystemTreeSelection::state(const SystemTreeNode &node) const
{
    // A parent with a marked child is judged by its children alone: one true and one false give
    // none, two trues give true. With no child marked it falls through to its own id, so a parent
    // passed to the constructor without any of its children still reads as checked.
    if (cascade && !node.children.isEmpty()) {
        bool allChecked = true;
        bool anyMarked = false;
        for (const SystemTreeNode &child : node.children) {
            const std::optional<bool> childState = state(child);
            if (!childState || *childState) {
                anyMarked = true;
            }
            if (childState != std::optional<bool>(true)) {
                allChecked = false;
            }
        }
        if (allChecked) {
            return true;
        }
        if (anyMarked) {
            return std::nullopt;
        }
    }
    return checkedIds.contains(node.id);
}

void SystemTreeSelection::toggle(const SystemTreeNode &node, bool value)
{
    const QList<const SystemTreeNode *> targets = cascade ? node.all() : QList<const SystemTreeNode *>{&node};
    for (const SystemTreeNode *target : targets) {
        // A disabled node keeps the tick it has: checking a parent with one enabled leaf and one
        // unchecked disabled leaf leaves the parent partly checked.
        if (target->disabled) {
            continue;
        }
        if (value) {
            systemAddUnique(checkedIds, target->id);
        } else {
            checkedIds.removeAll(target->id);
        }
    }
    if (!cascade) {
        return;
    }
    // Ancestors show only what their children say.
    const QString toggled = node.id;
    for (const SystemTreeNode &root : m_roots) {
        clearAncestors(root, toggled);
    }
}

bool SystemTreeSelection::clearAncestors(const SystemTreeNode &node, const QString &toggled)
{
    bool found = node.id == toggled;
    for (const SystemTreeNode &child : node.children) {
        if (clearAncestors(child, toggled)) {
            found = true;
        }
    }
    // An ancestor id left behind would make the parent read as checked again once its last child
    // is unchecked. The toggled node keeps its own id.
    if (found && node.id != toggled) {
        checkedIds.removeAll(node.id);
    }
    return found;
}

QStringList SystemTreeSelection::submitted() const
{
    if (!cascade) {
        return checkedIds;
    }
    QStringList ids;
    for (const SystemTreeNode *node : all()) {
        if (state(*node) != std::optional<bool>(false)) {
            ids.append(node->id);
        }
    }
    return ids;
}
