#pragma once

#include "core/change_notifier.h"
#include "shell/navigation/desktop_navigation_entry.h"

#include <functional>

// The holder of the current destination, shared by the application root and the shell of the
// moment. Without an access guard every open is refused, so nothing can be shown between shells.
class DesktopRouter final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopRouter)

public:
    using AccessGuard = std::function<bool(const DesktopNavigationEntry &)>;

    explicit DesktopRouter(QObject *parent = nullptr);
    ~DesktopRouter() override;

    DesktopDestination destination() const { return m_destination; }
    bool hasAccessGuard() const { return static_cast<bool>(m_guard); }

    // The guard is installed on behalf of an owner (the shell); only that owner can remove it, so a
    // shell being replaced cannot remove its successor's guard.
    void setAccessGuard(const void *owner, AccessGuard guard);
    void clearAccessGuard(const void *owner);

    // Asks the guard; when it agrees, moves to the entry's destination and notifies, also when the
    // destination does not change.
    void open(const DesktopNavigationEntry &entry);
    // Notifies only when the destination changes.
    void openWorkbench();
    // Back to the workbench, always notifying.
    void reset();

private:
    DesktopDestination m_destination = DesktopDestination::workbench;
    const void *m_guardOwner = nullptr;
    AccessGuard m_guard;
};
