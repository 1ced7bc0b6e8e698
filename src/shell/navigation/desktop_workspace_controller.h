#pragma once

#include "core/change_notifier.h"
#include "shell/navigation/desktop_navigation_entry.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

enum class DesktopWorkspaceCloseCommand
{
    current,
    others,
    left,
    right
};

// The workspace tabs of one shell: the open tabs in the order they were first opened, the active
// one, and the tabs holding unsaved changes or a running submission. The workbench is always there
// but is never an entry; it is addressed by DesktopTabIds::workbench.
class DesktopWorkspaceController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkspaceController)

public:
    explicit DesktopWorkspaceController(QObject *parent = nullptr);
    ~DesktopWorkspaceController() override;

    QList<DesktopNavigationEntry> tabs() const { return m_entries; }
    const QString &activeId() const { return m_activeId; }
    // None while the workbench is active.
    std::optional<DesktopNavigationEntry> activeEntry() const;
    std::optional<DesktopNavigationEntry> entryFor(const QString &id) const;
    // The workbench id followed by the tab ids in order.
    QStringList workspaceIds() const;
    bool isDirty(const QString &id) const { return m_dirtyIds.contains(id); }
    bool isBusy(const QString &id) const { return m_busyIds.contains(id); }
    // In the order of the given ids, the open entries that are dirty.
    QList<DesktopNavigationEntry> dirtyEntries(const QStringList &ids) const;
    // The tab ids a close command on the tab applies to, in tab order; never the workbench.
    QStringList closeTargets(const QString &id, DesktopWorkspaceCloseCommand command) const;

    // Opens a new tab at the end, or replaces the tab with that id in place keeping its marks;
    // activates it and notifies, always.
    void open(const DesktopNavigationEntry &entry);
    // Notifies only when an open tab or the workbench becomes active.
    void activate(const QString &id);
    // Closes the tabs and activates the one now standing where the active tab stood (the new last
    // one past the end, the workbench when none is left). Notifies unless the ids are empty.
    void close(const QStringList &ids);
    // Closes, in one close, every tab the test rejects.
    void retainWhere(const std::function<bool(const DesktopNavigationEntry &)> &test);
    void markDirty(const QString &id);
    void markSaved(const QString &id);
    void setBusy(const QString &id, bool busy);
    // Empties the tabs and ignores every later change.
    void dispose() override;

private:
    qsizetype indexOf(const QString &id) const;
    bool isOpen(const QString &id) const { return indexOf(id) >= 0; }

    QList<DesktopNavigationEntry> m_entries;
    QStringList m_dirtyIds;
    QStringList m_busyIds;
    QString m_activeId;
};
