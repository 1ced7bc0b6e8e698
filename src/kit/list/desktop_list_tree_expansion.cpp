/*
 * Tracks open tree rows as a single set of exceptions to how rows start. `m_startsExpanded`
 * decides how the set reads: its ids are the open rows when rows start closed, and the closed rows
 * when they start open. The trees are not kept; methods that need them take them as an argument.
 * `saveInto` and `restore` carry the set and the start flag through the page context as texts.
 */
#include "kit/list/desktop_list_tree_expansion.h"

#include "kit/list/desktop_list_core.h"

namespace {

// The ids of the rows with children, depth first without recursion.
QSet<QString> parentIdsOf(const QList<DesktopTableTreeNode> &roots)
{
    QSet<QString> ids;
    // Points into `roots`, which must stay unchanged during the walk.
    QList<const DesktopTableTreeNode *> pending;
    for (const DesktopTableTreeNode &root : roots) {
        pending.append(&root);
    }
    while (!pending.isEmpty()) {
        const DesktopTableTreeNode *node = pending.takeLast();
        if (!node->children.isEmpty()) {
            ids.insert(node->row.id);
        }
        for (const DesktopTableTreeNode &child : node->children) {
            pending.append(&child);
        }
    }
    return ids;
}

} // namespace

// The start is copied out of the options because `flipStart` changes only the copy; the option
// remains the fallback for `restore`.
DesktopListTreeExpansion::DesktopListTreeExpansion(Options options)
    : m_options(std::move(options))
    , m_startsExpanded(m_options.startsExpanded)
{}

void DesktopListTreeExpansion::flipStart()
{
    m_startsExpanded = !m_startsExpanded;
    // The ids would turn into their opposite: a kept "a" that meant open would now mean closed.
    m_kept.clear();
}

QSet<QString> DesktopListTreeExpansion::expandedIn(const QList<DesktopTableTreeNode> &roots) const
{
    if (!m_startsExpanded) {
        return m_kept;
    }
    // With parents a, b and c and b kept as closed, a and c are open; kept ids absent from the
    // trees have no effect here.
    return parentIdsOf(roots).subtract(m_kept);
}

bool DesktopListTreeExpansion::isExpanded(const QString &id) const
{
    // Looks only at the kept ids, so where rows start open even a row without children counts as
    // expanded.
    return m_startsExpanded ? !m_kept.contains(id) : m_kept.contains(id);
}

void DesktopListTreeExpansion::toggle(const QString &id)
{
    // `remove` returns false for an id that was not kept, and only then is it added.
    if (!m_kept.remove(id)) {
        m_kept.insert(id);
    }
}

void DesktopListTreeExpansion::expandAll(const QList<DesktopTableTreeNode> &roots)
{
    // Where rows start open, an empty set also leaves rows that arrive later open; where they
    // start closed, only the parents present now are opened.
    m_kept = m_startsExpanded ? QSet<QString>() : parentIdsOf(roots);
}

void DesktopListTreeExpansion::collapseAll(const QList<DesktopTableTreeNode> &roots)
{
    m_kept = m_startsExpanded ? parentIdsOf(roots) : QSet<QString>();
}

bool DesktopListTreeExpansion::anyExpanded(const QList<DesktopTableTreeNode> &roots) const
{
    return !expandedIn(roots).isEmpty();
}

bool DesktopListTreeExpansion::anyCollapsed(const QList<DesktopTableTreeNode> &roots) const
{
    return expandedIn(roots).size() < parentIdsOf(roots).size();
}

QList<DesktopTableRowData> DesktopListTreeExpansion::rowsOf(const QList<DesktopTableTreeNode> &roots) const
{
    return desktopTableTreeRows(roots, expandedIn(roots));
}

void DesktopListTreeExpansion::saveInto(Stored &stored) const
{
    if (!m_options.startKey.isEmpty()) {
        stored.insert(m_options.startKey,
                      m_startsExpanded ? QStringLiteral("true") : QStringLiteral("false"));
    }
    if (m_options.key.isEmpty()) {
        return;
    }
    if (m_kept.isEmpty()) {
        // Removed, not just skipped, as `stored` may still hold the ids of an earlier save.
        stored.remove(m_options.key);
        return;
    }
    if (m_options.form == Form::commaJoined) {
        QStringList ids(m_kept.cbegin(), m_kept.cend());
        // A set has no fixed order; sorting gives the same ids the same text, "a,b" for b and a.
        // Ids in this form must not contain a comma, since `restore` splits there.
        ids.sort();
        stored.insert(m_options.key, ids.join(QLatin1Char(',')));
        return;
    }
    stored.insert(m_options.key, DesktopListCore::selectionText(m_kept));
}

void DesktopListTreeExpansion::restore(const Stored &stored)
{
    if (!m_options.startKey.isEmpty()) {
        // Only "false" closes them: anything else kept there is the list's own start.
        const auto start = stored.constFind(m_options.startKey);
        // Without an entry the start returns to the option, undoing an earlier flip.
        m_startsExpanded =
            start == stored.cend() ? m_options.startsExpanded : *start != QStringLiteral("false");
    }
    if (m_options.key.isEmpty()) {
        return;
    }
    if (m_options.form == Form::commaJoined) {
        m_kept.clear();
        // "a,,b" gives a and b; a missing entry gives no ids.
        for (const QString &id : stored.value(m_options.key).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            m_kept.insert(id);
        }
        return;
    }
    m_kept = DesktopListCore::storedSelection(stored.value(m_options.key));
}
