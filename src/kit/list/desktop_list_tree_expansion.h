#pragma once

#include "kit/table/desktop_table_tree_rows.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

// Which rows of a tree list are expanded (departments, menus, dictionary types). The page keeps
// them, not the table, and in its page context, so a reopened page shows the same expansion; an id
// whose row is gone stays harmlessly, and shows expanded again should the row come back.
class DesktopListTreeExpansion final
{
public:
    using Stored = QMap<QString, QString>;
    // The page-context entry: a JSON array of the expanded ids.
    static inline const QString contextKey = QStringLiteral("expandedRows");

    const QSet<QString> &expanded() const { return m_expanded; }
    bool isExpanded(const QString &id) const { return m_expanded.contains(id); }
    void toggle(const QString &id);
    // The rows the trees show under the expanded ids, each with its depth and expander.
    QList<DesktopTableRowData> rowsOf(const QList<DesktopTableTreeNode> &roots) const;

    void saveInto(Stored &stored) const;
    void restore(const Stored &stored);

private:
    QSet<QString> m_expanded;
};
