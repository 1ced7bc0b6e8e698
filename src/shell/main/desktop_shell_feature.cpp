/*
 * Holds the process-wide list of feature modules and the do-nothing answers a feature inherits.
 * Modules are registered by name, and a shell state gets them back as a copy sorted by creation
 * rank. The release rank is carried along but not used for sorting here.
 */
#include "shell/main/desktop_shell_feature.h"

#include <algorithm>

namespace {

// Built on first use, so a registration made during static initialisation finds the list ready.
std::vector<DesktopShellFeatureModule> &modules()
{
    static std::vector<DesktopShellFeatureModule> registered;
    return registered;
}

} // namespace

DesktopShellFeature::DesktopShellFeature(QObject *parent)
    : QObject(parent)
{}

DesktopShellFeature::~DesktopShellFeature() = default;

bool DesktopShellFeature::isTabBusy(const QString &) const
{
    return false;
}

void DesktopShellFeature::beforeTabsClose(const QStringList &) {}

bool DesktopShellFeature::handleEscape(DesktopDestination)
{
    return false;
}

void DesktopShellFeature::entryOpened(const DesktopNavigationEntry &, DesktopEntryOpening) {}

void DesktopShellFeature::accessChanged() {}

void DesktopShellFeature::resubmissionFinished(const QString &) {}

std::optional<int> DesktopShellFeature::entryBadgeCount(const QString &) const
{
    return std::nullopt;
}

void DesktopShellFeature::firstLoadsStarted() {}

void DesktopShellFeature::windowFocusChanged(bool) {}

void DesktopShellFeature::shellDisposing() {}

std::optional<DesktopShellBanner> DesktopShellFeature::banner() const
{
    return std::nullopt;
}

void DesktopShellFeatureModules::registerModule(DesktopShellFeatureModule module)
{
    // Removing the old module first keeps names unique; the replacement goes to the end, behind
    // others of its rank.
    unregisterModule(module.name);
    modules().push_back(std::move(module));
}

void DesktopShellFeatureModules::unregisterModule(const QString &name)
{
    std::erase_if(modules(),
                  [&name](const DesktopShellFeatureModule &module) { return module.name == name; });
}

std::vector<DesktopShellFeatureModule> DesktopShellFeatureModules::inCreationOrder()
{
    std::vector<DesktopShellFeatureModule> ordered = modules();
    // Stable, so equal ranks keep their registration order: A(20), B(10), C(10) becomes B, C, A.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const DesktopShellFeatureModule &a, const DesktopShellFeatureModule &b) {
                         return a.creationRank < b.creationRank;
                     });
    return ordered;
}
