/*
 * Decides whether a user may open a feature and run an action in it, by testing the feature's own
 * requirements against an access snapshot. canPerform builds on canEnter, so an action is refused
 * whenever the page itself is. Neither the feature nor the snapshot is changed.
 */
#include "shell/navigation/desktop_feature_spec.h"

#include "shell/navigation/desktop_access_snapshot.h"

std::optional<QString> DesktopFeatureSpec::actionPermission(DesktopFeatureAction action) const
{
    for (const auto &pair : actionPermissions) {
        if (pair.first == action) {
            return pair.second;
        }
    }
    return std::nullopt;
}

bool DesktopFeatureSpec::canEnter(const DesktopAccessSnapshot &snapshot) const
{
    switch (domainPolicy) {
    case DesktopFeatureDomainPolicy::shared:
        break;
    case DesktopFeatureDomainPolicy::factoryOnly:
        if (snapshot.domain() != ManagementBusinessDomain::factory) {
            return false;
        }
        break;
    case DesktopFeatureDomainPolicy::avOnly:
        if (snapshot.domain() != ManagementBusinessDomain::av) {
            return false;
        }
        break;
    }
    // Tested before the lookups below, so a source that is not ready denies entry instead of being
    // read as it stands.
    if (!snapshot.menuReady() || !snapshot.permissionsReady() || !snapshot.capabilitiesReady()) {
        return false;
    }
    // menuCode, when set, replaces the feature's own code in the menu lookup.
    if (requiresMenu && !snapshot.menuFeatures().contains(menuCode.value_or(code))) {
        return false;
    }
    for (const QString &permission : permissions) {
        if (!snapshot.hasPermission(permission)) {
            return false;
        }
    }
    for (const QString &capability : capabilities) {
        if (!snapshot.hasCapability(capability)) {
            return false;
        }
    }
    return true;
}

bool DesktopFeatureSpec::canPerform(DesktopFeatureAction action, const DesktopAccessSnapshot &snapshot) const
{
    if (!canEnter(snapshot)) {
        return false;
    }
    const std::optional<QString> permission = actionPermission(action);
    if (!permission) {
        return implicitActions.contains(action);
    }
    // The trimmed text is what gets looked up: " a:edit " is checked as "a:edit".
    const QString code = permission->trimmed();
    if (code.isEmpty()) {
        return false;
    }
    return snapshot.hasPermission(code);
}
