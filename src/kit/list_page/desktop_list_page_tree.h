#pragma once

#include "kit/list/desktop_list_tree_expansion.h"
#include "kit/list_page/desktop_list_page_definition.h"

#include <QtCore/QSet>

#include <functional>
#include <optional>

class DesktopDataTable;

// The rows a list page's table shows: the definition's, or, for a tree list (`treeRows`), its trees
// under the expanded rows, which the expanders of the table open and close and the page saves.
class DesktopListPageTree final
{
    Q_DISABLE_COPY_MOVE(DesktopListPageTree)

public:
    // The definition and the table outlive the part; `changed` is called when the expansion is to be
    // saved.
    DesktopListPageTree(const DesktopListPageDefinition &definition, DesktopDataTable *table,
                        std::function<void()> changed);

    QList<DesktopTableRowData> rows() const;
    // The expanded rows of a tree list among the rows it holds; none otherwise.
    QSet<QString> expanded() const;
    // What a row's expander does: shows or hides the rows under it.
    void toggle(const QString &id);
    // Every row open, or every one closed ("展开全部", "折叠全部").
    void expandAll();
    void collapseAll();
    // Rows start the other way ("展开/折叠" over the whole tree); whether they start open.
    void flipStart();
    bool startsExpanded() const;
    // Whether any row with rows under it is open, or closed.
    bool anyExpanded() const;
    bool anyCollapsed() const;

    void saveInto(DesktopListTreeExpansion::Stored &stored) const;
    void restore(const DesktopListTreeExpansion::Stored &stored);

private:
    const DesktopListPageDefinition &m_definition;
    DesktopDataTable *m_table;
    void changed();

    std::function<void()> m_changed;
    std::optional<DesktopListTreeExpansion> m_expansion;
};
