#pragma once

#include "shell/navigation/desktop_destination.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

class DesktopNavigationEntry;
class DesktopShellState;

// An announcement the main screen shows over the workspace, in its top right corner.
struct DesktopShellBanner
{
    QString title;
    QString body;
    // A click on the card; the card stays.
    std::function<void()> open;
    // The card's close button.
    std::function<void()> close;
};

// How an entry came to the front.
enum class DesktopEntryOpening
{
    // The user opened it or picked its tab.
    picked,
    // The router followed the tabs to it after another tab closed.
    restored,
};

// What one feature keeps alive in one shell: its controllers, page contexts, openers and dialog
// flags. The shell state makes it with the state's other objects and releases it when disposed;
// features below the shell reach their own objects through the state without the shell knowing them.
// The state asks every feature the questions below in creation order; the defaults change nothing.
class DesktopShellFeature : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShellFeature)

public:
    explicit DesktopShellFeature(QObject *parent = nullptr);
    ~DesktopShellFeature() override;

    // Removes its listeners and disposes what it holds; the state calls it once, in release order.
    virtual void dispose() = 0;

    // Whether work of the feature's own still runs in the tab, so the tab must not close; the first
    // feature answering true refuses the close.
    virtual bool isTabBusy(const QString &tabId) const;
    // The tabs close now, after the busy check and the discard question: drop what is kept for them.
    virtual void beforeTabsClose(const QStringList &tabIds);
    // Escape on the destination the router shows; true when handled, which ends the walk.
    virtual bool handleEscape(DesktopDestination destination);
    // The entry came to the front, its tab active and the router on it.
    virtual void entryOpened(const DesktopNavigationEntry &entry, DesktopEntryOpening how);
    // What the shell may reach may have changed: the first loads started, or the catalog settled or
    // reloaded. Asked only while the shell is current; a feature starts the loads that access has just
    // allowed and forgets what it lost.
    virtual void accessChanged();
    // The form of a resubmission tab resubmitted its record; its tab has closed.
    virtual void resubmissionFinished(const QString &tabId);
    // The count a sidebar entry shows as its badge; the first feature giving one decides.
    virtual std::optional<int> entryBadgeCount(const QString &entryId) const;
    // The shell started its first loads, after the access loads: loads that wait for nothing else.
    virtual void firstLoadsStarted();
    // The application window gained (true) or lost (false) the focus.
    virtual void windowFocusChanged(bool focused);
    // The shell is about to be disposed: before any feature is released, every feature drops what
    // outside services hold of it (handlers, timers).
    virtual void shellDisposing();
    // The announcement shown over the workspace; the first feature giving one decides.
    virtual std::optional<DesktopShellBanner> banner() const;
};

// How a feature's objects join a shell state.
struct DesktopShellFeatureModule
{
    QString name;
    // Lower ranks are made first and released first; features that depend on another come after it.
    int creationRank = 0;
    int releaseRank = 0;
    std::function<DesktopShellFeature *(DesktopShellState &state)> create;
};

// The modules every new shell state makes, registered once per process by the features layer.
class DesktopShellFeatureModules final
{
public:
    DesktopShellFeatureModules() = delete;

    // Replaces a module of the same name.
    static void registerModule(DesktopShellFeatureModule module);
    static void unregisterModule(const QString &name);
    // The module of a feature type made from the shell state alone.
    template <typename Feature>
    static void registerFeature(const QString &name, int creationRank, int releaseRank)
    {
        registerModule(
            {name, creationRank, releaseRank,
             [](DesktopShellState &state) -> DesktopShellFeature * { return new Feature(state); }});
    }
    static std::vector<DesktopShellFeatureModule> inCreationOrder();
};
