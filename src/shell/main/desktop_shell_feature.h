#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <vector>

class DesktopShellState;

// What one feature keeps alive in one shell: its controllers, page contexts, openers and dialog
// flags. The shell state makes it with the state's other objects and releases it when disposed;
// features below the shell reach their own objects through the state without the shell knowing them.
class DesktopShellFeature : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShellFeature)

public:
    explicit DesktopShellFeature(QObject *parent = nullptr);
    ~DesktopShellFeature() override;

    // Removes its listeners and disposes what it holds; the state calls it once, in release order.
    virtual void dispose() = 0;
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
