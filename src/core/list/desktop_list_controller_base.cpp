/*
 * Keeps the ticked rows within the current page by pruning them against `rowIds()`, and tells
 * listeners when the set is replaced or emptied.
 */
#include "core/list/desktop_list_controller_base.h"

DesktopListControllerBase::DesktopListControllerBase(QObject *parent)
    : ChangeNotifier(parent)
{}

DesktopListControllerBase::~DesktopListControllerBase() = default;

bool DesktopListControllerBase::hasRow(const QString &id) const
{
    return rowIds().contains(id);
}

void DesktopListControllerBase::setSelectedIds(const QSet<QString> &ids)
{
    if (isDisposed()) {
        return;
    }
    m_selectedIds = ids;
    pruneSelection();
    notifyListeners();
}

void DesktopListControllerBase::clearSelection()
{
    // With nothing ticked nothing changes, so listeners are not notified.
    if (m_selectedIds.isEmpty()) {
        return;
    }
    m_selectedIds.clear();
    notifyListeners();
}

QCoro::Task<void> DesktopListControllerBase::refresh()
{
    return load();
}

void DesktopListControllerBase::pruneSelection()
{
    // During a load no tick survives, not even ids `setSelectedIds` has just stored; pruning
    // itself does not notify, so that is left to the caller.
    if (m_isLoading) {
        m_selectedIds.clear();
        return;
    }
    const QStringList ids = rowIds();
    QSet<QString> kept;
    for (const QString &id : ids) {
        if (m_selectedIds.contains(id)) {
            kept.insert(id);
        }
    }
    m_selectedIds = kept;
}
