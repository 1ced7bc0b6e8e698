#pragma once

#include "features/system_records/system_access_records.h"

#include <QtCore/QStringList>

#include <optional>

// The check state of a menu or department tree. In cascade mode a click checks or unchecks a whole
// subtree and a parent follows its children; in plain mode every node stands alone. A plain value
// without listeners: the screen that holds it rebuilds after each call.
class SystemTreeSelection final
{
public:
    SystemTreeSelection(QList<SystemTreeNode> roots = {}, const QStringList &checked = {},
                        bool cascade = true);

    const QList<SystemTreeNode> &roots() const { return m_roots; }
    // Every node, each root's subtree in order.
    QList<const SystemTreeNode *> all() const;
    // The first node with the id, or null.
    const SystemTreeNode *find(const QString &id) const;

    // Checked, unchecked, or none for partly checked.
    std::optional<bool> state(const SystemTreeNode &node) const;
    void toggle(const SystemTreeNode &node, bool value);
    // The ids to send: cascade mode every checked or partial node in tree order, plain mode the
    // checked ids as they were checked.
    QStringList submitted() const;

    // Ids checked in their own right, in the order they were checked.
    QStringList checkedIds;
    bool cascade = true;

private:
    bool clearAncestors(const SystemTreeNode &node, const QString &toggled);

    QList<SystemTreeNode> m_roots;
};
