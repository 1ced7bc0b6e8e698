#pragma once

#include "shell/navigation/desktop_feature_spec.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

class DesktopAccessSnapshot;

// One page of the system administration as the menu and the catalog know it.
struct DesktopSystemManagementMenuEntry
{
    QString code;
    QString title;
    QString component;

    // The permission that reading the page needs; empty for a code that is no such entry.
    QString listPermission() const;
    static QString listPermissionOf(const QString &code);
};

// The static catalog of every feature the desktop knows, in catalog order.
class DesktopFeatureCatalog final
{
public:
    // The sidebar section titles in their fixed order.
    static const QStringList &sectionTitles();
    // The thirteen administration pages in their fixed order.
    static const QList<DesktopSystemManagementMenuEntry> &systemManagementEntries();

    // A new list on every call: the fixed entries, the av entries with their own action sets, the
    // administration entries and the form entries.
    static QList<DesktopFeatureSpec> all();
    // The first entry whose code equals the trimmed code.
    static std::optional<DesktopFeatureSpec> find(const QString &code);
    // The navigable entries the snapshot lets the user enter, in catalog order.
    static QList<DesktopFeatureSpec> visibleFeatures(const DesktopAccessSnapshot &snapshot);

private:
    static const QList<DesktopFeatureSpec> &entries();
};
