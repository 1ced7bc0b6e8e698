#pragma once

#include "core/tenant/desktop_menu_route.h"
#include "core/tenant/ordered_text_set.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

// One av-domain page of the service's menu as the desktop sidebar knows it.
struct AvDesktopMenuEntry
{
    QString code;
    QString title;
    // The title of the sidebar section that lists it.
    QString group;
    QString component;
};

// Which of the desktop's features a menu tree grants. Pure: no state, no I/O.
class DesktopMenuResolver final
{
public:
    using ComponentFeatures = QList<QPair<QString, QString>>;

    // The av-domain menu entries in their fixed order.
    static const QList<AvDesktopMenuEntry> &avEntries();
    // Component path to feature code, in insertion order: the av entries, then the fixed pairs.
    static const ComponentFeatures &componentFeatures();
    // The feature of a component as given (exact case, no trimming), or empty.
    static QString featureOfComponent(const QString &component);

    // The codes the routes grant, in the order in which they were first found. Hidden, external and
    // "InnerLink" routes are skipped with their whole subtree.
    static OrderedTextSet resolve(const QList<DesktopMenuRoute> &routes);

private:
    static void visit(const DesktopMenuRoute &route, QStringList &found);
    static QString featureOf(const DesktopMenuRoute &route);
    static QString legacyWorkerFeature(const QString &path);
    static QString normalisedPath(const QString &path);
};
