#pragma once

#include "shell/navigation/desktop_destination.h"
#include "shell/navigation/desktop_feature_action.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class DesktopAccessSnapshot;

// One feature of the catalog: where it is listed, what it opens and what entering it and acting on
// it need. Sets and maps keep the order in which the catalog lists them.
struct DesktopFeatureSpec
{
    using ActionPermissions = QList<QPair<DesktopFeatureAction, QString>>;

    QString code;
    QString title;
    QString group;
    QString workspaceId;
    DesktopDestination destination = DesktopDestination::workbench;
    QStringList permissions;
    QStringList capabilities;
    ActionPermissions actionPermissions;
    QList<DesktopFeatureAction> implicitActions;
    DesktopFeatureAccessEvidence accessEvidence = DesktopFeatureAccessEvidence::confirmed;
    bool implemented = true;
    bool navigable = true;
    bool requiresMenu = true;
    std::optional<QString> menuCode;
    DesktopFeatureDomainPolicy domainPolicy = DesktopFeatureDomainPolicy::shared;

    // The code of the action's permission, or none when the action has no entry.
    std::optional<QString> actionPermission(DesktopFeatureAction action) const;

    // Domain, all three sources loaded for the scope, the menu entry where required, every
    // permission and every capability.
    bool canEnter(const DesktopAccessSnapshot &snapshot) const;
    // Entering, then the action's permission where one is mapped (a blank one denies), else
    // whether the action is implicit.
    bool canPerform(DesktopFeatureAction action, const DesktopAccessSnapshot &snapshot) const;
};
