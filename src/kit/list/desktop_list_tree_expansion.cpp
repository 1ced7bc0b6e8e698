#include "kit/list/desktop_list_tree_expansion.h"

#include "kit/list/desktop_list_core.h"

void DesktopListTreeExpansion::toggle(const QString &id)
{
    if (!m_expanded.remove(id)) {
        m_expanded.insert(id);
    }
}

QList<DesktopTableRowData> DesktopListTreeExpansion::rowsOf(const QList<DesktopTableTreeNode> &roots) const
{
    return desktopTableTreeRows(roots, m_expanded);
}

void DesktopListTreeExpansion::saveInto(Stored &stored) const
{
    if (m_expanded.isEmpty()) {
        stored.remove(contextKey);
        return;
    }
    stored.insert(contextKey, DesktopListCore::selectionText(m_expanded));
}

void DesktopListTreeExpansion::restore(const Stored &stored)
{
    m_expanded = DesktopListCore::storedSelection(stored.value(contextKey));
}
