#pragma once

#include "shell/navigation/desktop_destination.h"
#include "shell/navigation/desktop_navigation_entry.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopShellState;
class QWidget;

// What a destination's page is made from: the shell state (its controllers, page contexts and
// checks), the tab it stands in, and the close action of that tab.
struct DesktopDestinationPageRequest
{
    DesktopShellState *state = nullptr;
    DesktopDestination destination = DesktopDestination::workbench;
    // None for the workbench.
    std::optional<DesktopNavigationEntry> entry;
    QString title;
    std::function<void()> closeActiveWorkspace;
};

// How a feature shows its destination inside the shell. Features register one per destination; a
// destination without one shows the placeholder page.
struct DesktopDestinationPageFactory
{
    std::function<QWidget *(const DesktopDestinationPageRequest &request)> create;
    // Pushes the shell's current inputs to a page kept from before; optional.
    std::function<void(QWidget *page, const DesktopDestinationPageRequest &request)> refresh;
    // What makes a fresh page for the same tab id when it changes; the destination when empty.
    std::function<QString(const DesktopDestinationPageRequest &request)> identity;
};

// The registry of destination pages, and the shell's rules for placing them.
class DesktopDestinationPages final
{
public:
    DesktopDestinationPages() = delete;

    static void registerPage(DesktopDestination destination, DesktopDestinationPageFactory factory);
    static void unregisterPage(DesktopDestination destination);
    // Nullptr when none is registered.
    static const DesktopDestinationPageFactory *find(DesktopDestination destination);

    // What a page shows when its destination belongs to the other business domain.
    static QString fallbackText();
    // Whether the shell must show the fallback view: a factory shell asked for a page whose av
    // variant the user can enter.
    static bool isDomainMismatch(DesktopDestination destination, bool isAv,
                                 const std::function<bool(const QString &featureCode)> &canEnter);
    // Pages that fill the host without the shell's padding.
    static bool isUnpadded(DesktopDestination destination, const QString &approvalTab);
};
