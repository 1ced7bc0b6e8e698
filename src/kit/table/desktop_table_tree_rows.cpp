/*
 * Flattens a tree of table rows into the rows to show, by giving the generic depth-first walk
 * access to each node's children and id.
 */
#include "kit/table/desktop_table_tree_rows.h"

namespace {

// Returns a reference because the walk keeps pointers to the child lists; a temporary copy would
// leave them dangling.
const QList<DesktopTableTreeNode> &childrenOf(const DesktopTableTreeNode &node)
{
    return node.children;
}

const QString &idOf(const DesktopTableTreeNode &node)
{
    return node.row.id;
}

} // namespace

QList<DesktopTableRowData> desktopTableTreeRows(const QList<DesktopTableTreeNode> &roots,
                                                const QSet<QString> &expanded)
{
    const QList<DesktopTreeRowOf<DesktopTableTreeNode>> shown =
        desktopTreeRows(roots, childrenOf, idOf, expanded);
    QList<DesktopTableRowData> rows;
    rows.reserve(shown.size());
    for (const DesktopTreeRowOf<DesktopTableTreeNode> &entry : shown) {
        // Depth and expander go into a copy, so the source node stays unchanged.
        DesktopTableRowData row = entry.node->row;
        row.tree = entry.tree;
        rows.append(std::move(row));
    }
    return rows;
}
