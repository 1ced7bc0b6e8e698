#pragma once

#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/navigation/desktop_destination.h"
#include "shell/navigation/desktop_navigation_entry.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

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

// How a feature shows its destination inside the shell, and what the shell must know of it. Features
// register one per destination; a destination without one, or without `create`, shows the
// placeholder page.
struct DesktopDestinationPageFactory
{
    std::function<QWidget *(const DesktopDestinationPageRequest &request)> create;
    // Pushes the shell's current inputs to a page kept from before; optional.
    std::function<void(QWidget *page, const DesktopDestinationPageRequest &request)> refresh;
    // What makes a fresh page for the same tab id when it changes; the destination when empty.
    std::function<QString(const DesktopDestinationPageRequest &request)> identity;

    // Whether the shell frames the page with its padding; pages that fill the host say false.
    bool padded = true;
    // The av feature codes any of which, enterable in a factory shell, put the page in the other
    // domain: the shell shows the fallback view instead.
    QStringList avCounterparts;
    // The page's objects exist only in an av shell: a factory shell always shows the fallback view.
    bool avOnly = false;
    // Several entries share the destination and the active tab tells which of them is selected.
    bool selectedByTab = false;
    // A record's edit tab: its id is the prefix and the record id; both empty when none opens.
    QString editTabPrefix;
    QString editTabTitle;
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
    // variant the user can enter, or whose objects only an av shell has.
    static bool isDomainMismatch(DesktopDestination destination, bool isAv,
                                 const std::function<bool(const QString &featureCode)> &canEnter);
    // Pages that fill the host without the shell's padding: the shell's own and those registered so.
    static bool isUnpadded(DesktopDestination destination);
    // Whether the active tab tells which of the destination's entries is selected.
    static bool isSelectedByTab(DesktopDestination destination);
    // The edit tab of a record shown at the destination; none when the destination registered none.
    static std::optional<DesktopFormEditTab> editTab(DesktopDestination destination, const QString &recordId);
};
