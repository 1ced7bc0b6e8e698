/*
 * Keeps the current destination and lets it change through open only when the installed guard
 * agrees, while the ways back to the workbench ask no guard.
 */
#include "shell/navigation/desktop_router.h"

DesktopRouter::DesktopRouter(QObject *parent)
    : ChangeNotifier(parent)
{}

DesktopRouter::~DesktopRouter() = default;

void DesktopRouter::setAccessGuard(const void *owner, AccessGuard guard)
{
    // Replaces a guard of another owner without asking. The owner pointer is only compared, never
    // dereferenced.
    m_guardOwner = owner;
    m_guard = std::move(guard);
}

void DesktopRouter::clearAccessGuard(const void *owner)
{
    if (!m_guard || owner != m_guardOwner) {
        return;
    }
    m_guardOwner = nullptr;
    m_guard = nullptr;
}

void DesktopRouter::open(const DesktopNavigationEntry &entry)
{
    if (!m_guard) {
        return;
    }
    // The guard may replace itself while it runs; keep the one that was asked alive.
    const AccessGuard guard = m_guard;
    if (!guard(entry)) {
        return;
    }
    // Set before notifying, so listeners already read the new destination.
    m_destination = entry.destination();
    notifyListeners();
}

void DesktopRouter::openWorkbench()
{
    if (m_destination == DesktopDestination::workbench) {
        return;
    }
    m_destination = DesktopDestination::workbench;
    notifyListeners();
}

void DesktopRouter::reset()
{
    m_destination = DesktopDestination::workbench;
    notifyListeners();
}
