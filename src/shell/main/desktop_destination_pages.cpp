/*
 * Keeps one page factory per destination in a process-wide table and answers the shell's placement
 * questions from it. Features fill the table through registerPage; the other queries go through
 * find and treat an unregistered destination as having no special rule. Nothing here locks, so
 * registration and lookups must not run concurrently.
 */
#include "shell/main/desktop_destination_pages.h"

#include <QtCore/QHash>

#include <algorithm>

namespace {

QHash<int, DesktopDestinationPageFactory> &registry()
{
    // Built on the first call, so a registration made during static initialisation already finds
    // the table constructed.
    static QHash<int, DesktopDestinationPageFactory> factories;
    return factories;
}

// The pages the shell itself shows fill the host; the pending av workspace has one tab per entry.
bool isShellPage(DesktopDestination destination)
{
    return destination == DesktopDestination::workbench ||
           destination == DesktopDestination::avPendingWorkspace;
}

} // namespace

void DesktopDestinationPages::registerPage(DesktopDestination destination,
                                           DesktopDestinationPageFactory factory)
{
    // Registering a destination again replaces its earlier factory.
    registry().insert(int(destination), std::move(factory));
}

void DesktopDestinationPages::unregisterPage(DesktopDestination destination)
{
    registry().remove(int(destination));
}

const DesktopDestinationPageFactory *DesktopDestinationPages::find(DesktopDestination destination)
{
    const auto found = registry().constFind(int(destination));
    // The pointer leads into the table itself: use it at once and don't keep it across a
    // registerPage or unregisterPage, which can move or remove the entry.
    return found == registry().constEnd() ? nullptr : &*found;
}

QString DesktopDestinationPages::fallbackText()
{
    return QStringLiteral("登录状态已变化，请重新进入");
}

bool DesktopDestinationPages::isDomainMismatch(
    DesktopDestination destination, bool isAv,
    const std::function<bool(const QString &featureCode)> &canEnter)
{
    const DesktopDestinationPageFactory *facts = find(destination);
    // The `canEnter` test also guards std::any_of below, which would throw on calling an empty
    // function.
    if (isAv || !canEnter || !facts) {
        return false;
    }
    return facts->avOnly ||
           std::any_of(facts->avCounterparts.cbegin(), facts->avCounterparts.cend(), canEnter);
}

bool DesktopDestinationPages::isUnpadded(DesktopDestination destination)
{
    if (isShellPage(destination)) {
        return true;
    }
    const DesktopDestinationPageFactory *facts = find(destination);
    // An unregistered destination keeps the padding.
    return facts && !facts->padded;
}

bool DesktopDestinationPages::isSelectedByTab(DesktopDestination destination)
{
    if (destination == DesktopDestination::avPendingWorkspace) {
        return true;
    }
    const DesktopDestinationPageFactory *facts = find(destination);
    return facts && facts->selectedByTab;
}

std::optional<DesktopFormEditTab> DesktopDestinationPages::editTab(DesktopDestination destination,
                                                                   const QString &recordId)
{
    const DesktopDestinationPageFactory *facts = find(destination);
    if (!facts || facts->editTabPrefix.isEmpty()) {
        return std::nullopt;
    }
    // With prefix "x/" and record "7" the tab id is "x/7"; the title is the same for each record.
    return DesktopFormEditTab{facts->editTabPrefix + recordId, facts->editTabTitle};
}
