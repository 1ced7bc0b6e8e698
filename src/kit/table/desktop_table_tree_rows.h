#pragma once

#include "kit/table/desktop_table_row_data.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <utility>

// One row a tree list shows: the node, its depth under the roots, and its expander.
template <typename Node>
struct DesktopTreeRowOf
{
    const Node *node = nullptr;
    DesktopTableRowTree tree = {};
};

// The rows a tree list shows, in order: each root, and under a row whose id is expanded its children,
// one level deeper, each followed by its own shown descendants. A collapsed row hides all of them,
// however many of their ids are expanded; an expanded id no node carries changes nothing. The owner
// keeps the expanded ids, so the nodes may come and go between two calls.
// `childrenOf(node)` gives a node's children (a list of `Node`), `idOf(node)` its id.
template <typename Node, typename ChildrenOf, typename IdOf>
QList<DesktopTreeRowOf<Node>> desktopTreeRows(const QList<Node> &roots, ChildrenOf &&childrenOf, IdOf &&idOf,
                                              const QSet<QString> &expanded)
{
    QList<DesktopTreeRowOf<Node>> rows;
    rows.reserve(roots.size());
    // Depth first without recursion: a branch of the stack is the next sibling to visit at a depth.
    struct Branch
    {
        const QList<Node> *nodes;
        qsizetype next;
    };
    QList<Branch> stack{{&roots, 0}};
    while (!stack.isEmpty()) {
        Branch &branch = stack.last();
        if (branch.next >= branch.nodes->size()) {
            stack.removeLast();
            continue;
        }
        const Node &node = branch.nodes->at(branch.next++);
        const QList<Node> &children = childrenOf(node);
        const bool open = !children.isEmpty() && expanded.contains(idOf(node));
        DesktopTableRowTree tree;
        tree.depth = int(stack.size()) - 1;
        tree.expander = children.isEmpty() ? DesktopTableRowTree::Expander::None
                                           : (open ? DesktopTableRowTree::Expander::Expanded
                                                   : DesktopTableRowTree::Expander::Collapsed);
        rows.append({&node, tree});
        if (open) {
            stack.append({&children, 0});
        }
    }
    return rows;
}

// A row of a table with the rows under it, as a tree list hands it to the table.
struct DesktopTableTreeNode
{
    DesktopTableRowData row = {};
    QList<DesktopTableTreeNode> children = {};
};

// The table rows a tree of rows shows under the expanded ids, each marked with its depth and expander.
QList<DesktopTableRowData> desktopTableTreeRows(const QList<DesktopTableTreeNode> &roots,
                                                const QSet<QString> &expanded);
