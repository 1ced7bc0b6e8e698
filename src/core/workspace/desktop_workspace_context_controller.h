#pragma once

#include "core/workspace/desktop_workspace_context_snapshot.h"

#include <QtCore/QObject>

// Holds one destination's page state for the life of the signed-in workspace, in memory only.
// Every setter stores a new snapshot and notifies, also when the value did not change.
class DesktopWorkspaceContextController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkspaceContextController)

public:
    explicit DesktopWorkspaceContextController(QObject *parent = nullptr);

    const DesktopWorkspaceContextSnapshot &snapshot() const { return m_snapshot; }
    bool isDisposed() const { return m_disposed; }

    // Stores the snapshot and notifies, unless disposed or given the current snapshot itself.
    void update(const DesktopWorkspaceContextSnapshot &snapshot);
    // An empty value removes the key; values are stored as given (no trimming).
    void setFilter(const QString &key, const QString &value);
    void setPage(int page);
    void setSort(const QString &column, const QString &direction);
    void setSelectedRow(const std::optional<QString> &id);
    // Negative offsets are stored as 0.
    void setTableScrollOffset(double offset);
    void setDetailScrollOffset(double offset);
    void setFocusedElement(const std::optional<QString> &key);
    // Puts the controller back to the shared default snapshot; silent when it is already there.
    void reset();
    // Holds the shared default snapshot (never replaced, or reset since).
    bool isAtDefault() const;
    // Ignores every later update and releases the listeners.
    void dispose();

signals:
    void changed();

private:
    DesktopWorkspaceContextSnapshot m_snapshot;
    bool m_disposed = false;
};
