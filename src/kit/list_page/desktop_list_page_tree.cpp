/*
 * Supplies the table's rows from one of two sources: the definition's plain rows, or its trees
 * filtered through an expansion state. That state exists only when the definition has `treeRows`,
 * so its presence serves as the test for a tree list throughout, and on a plain list the
 * operations do nothing or answer empty or false. Operations that open or close rows end in
 * `changed`, which refreshes the table and then reports to the page.
 */
#include "kit/list_page/desktop_list_page_tree.h"

#include "kit/table/desktop_data_table.h"

DesktopListPageTree::DesktopListPageTree(const DesktopListPageDefinition &definition, DesktopDataTable *table,
                                         std::function<void()> changed)
    : m_definition(definition)
    , m_table(table)
    , m_changed(std::move(changed))
{
    if (m_definition.treeRows) {
        m_expansion.emplace(m_definition.tree.kept);
        m_table->setTreeLook(m_definition.tree.look);
        m_table->setOnToggleExpanded([this](const DesktopTableRowData &row) { toggle(row.id); });
    }
}

QList<DesktopTableRowData> DesktopListPageTree::rows() const
{
    // The trees are asked for anew on each call, so the result follows the definition's current
    // data; only the expansion is kept here.
    return m_expansion ? m_expansion->rowsOf(m_definition.treeRows()) : m_definition.rows();
}

QSet<QString> DesktopListPageTree::expanded() const
{
    return m_expansion ? m_expansion->expandedIn(m_definition.treeRows()) : QSet<QString>();
}

void DesktopListPageTree::toggle(const QString &id)
{
    if (!m_expansion) {
        return;
    }
    m_expansion->toggle(id);
    changed();
}

void DesktopListPageTree::expandAll()
{
    if (m_expansion) {
        m_expansion->expandAll(m_definition.treeRows());
        changed();
    }
}

void DesktopListPageTree::collapseAll()
{
    if (m_expansion) {
        m_expansion->collapseAll(m_definition.treeRows());
        changed();
    }
}

// Unlike expanding or collapsing all, this needs no rows: it changes the starting state, not a
// list of ids.
void DesktopListPageTree::flipStart()
{
    if (m_expansion) {
        m_expansion->flipStart();
        changed();
    }
}

bool DesktopListPageTree::startsExpanded() const
{
    return m_expansion && m_expansion->startsExpanded();
}

bool DesktopListPageTree::anyExpanded() const
{
    return m_expansion && m_expansion->anyExpanded(m_definition.treeRows());
}

bool DesktopListPageTree::anyCollapsed() const
{
    return m_expansion && m_expansion->anyCollapsed(m_definition.treeRows());
}

void DesktopListPageTree::changed()
{
    // The table gets its rows first, so the callback already finds it matching the new expansion.
    m_table->setRows(rows());
    m_changed();
}

void DesktopListPageTree::saveInto(DesktopListTreeExpansion::Stored &stored) const
{
    if (m_expansion) {
        m_expansion->saveInto(stored);
    }
}

// Sets the expansion without going through `changed`: the table keeps its present rows until it is
// given `rows()` again, and no save is triggered.
void DesktopListPageTree::restore(const DesktopListTreeExpansion::Stored &stored)
{
    if (m_expansion) {
        m_expansion->restore(stored);
    }
}
