/*
 * Keeps one current snapshot and sends each change through update, the one place that replaces it
 * and emits changed. The setters derive a copy of the current snapshot with their own part
 * replaced, and reset hands in a default one. After dispose, update returns early, so the last
 * snapshot stays readable but fixed.
 */
#include "core/workspace/desktop_workspace_context_controller.h"

DesktopWorkspaceContextController::DesktopWorkspaceContextController(QObject *parent)
    : QObject(parent)
{}

void DesktopWorkspaceContextController::update(const DesktopWorkspaceContextSnapshot &snapshot)
{
    // The comparison is by shared data, not by fields: a copyWith result passes even when its
    // values are equal, while a second reset in a row stops here.
    if (m_disposed || snapshot.isSameAs(m_snapshot)) {
        return;
    }
    m_snapshot = snapshot;
    emit changed();
}

void DesktopWorkspaceContextController::setFilter(const QString &key, const QString &value)
{
    DesktopWorkspaceContextSnapshot::Filters filters = m_snapshot.filters();
    if (value.isEmpty()) {
        filters.remove(key);
    } else {
        filters.insert(key, value);
    }
    update(m_snapshot.copyWith({.filters = std::move(filters)}));
}

void DesktopWorkspaceContextController::setPage(int page)
{
    update(m_snapshot.copyWith({.page = page}));
}

void DesktopWorkspaceContextController::setSort(const QString &column, const QString &direction)
{
    update(m_snapshot.copyWith({.sortColumn = column, .sortDirection = direction}));
}

void DesktopWorkspaceContextController::setSelectedRow(const std::optional<QString> &id)
{
    update(m_snapshot.copyWith({.selectedRowId = id}));
}

void DesktopWorkspaceContextController::setTableScrollOffset(double offset)
{
    update(m_snapshot.copyWith({.tableScrollOffset = qMax(0.0, offset)}));
}

void DesktopWorkspaceContextController::setDetailScrollOffset(double offset)
{
    update(m_snapshot.copyWith({.detailScrollOffset = qMax(0.0, offset)}));
}

void DesktopWorkspaceContextController::setFocusedElement(const std::optional<QString> &key)
{
    update(m_snapshot.copyWith({.focusedElementKey = key}));
}

void DesktopWorkspaceContextController::reset()
{
    update(DesktopWorkspaceContextSnapshot());
}

bool DesktopWorkspaceContextController::isAtDefault() const
{
    return m_snapshot.isSameAs(DesktopWorkspaceContextSnapshot());
}

void DesktopWorkspaceContextController::dispose()
{
    // The flag silences later updates; the disconnect drops the receivers already attached to
    // changed.
    m_disposed = true;
    disconnect(this, &DesktopWorkspaceContextController::changed, nullptr, nullptr);
}
