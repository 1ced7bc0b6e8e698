#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One node of the user's menu tree as the service sends it.
class DesktopMenuRoute final
{
public:
    DesktopMenuRoute(QString path, std::optional<QString> component, bool hidden, bool external,
                     QList<DesktopMenuRoute> children);

    const QString &path() const { return m_path; }
    const std::optional<QString> &component() const { return m_component; }
    bool hidden() const { return m_hidden; }
    // Leads outside the application: a "//" path, a path with a URI scheme, or a non-empty link.
    bool external() const { return m_external; }
    const QList<DesktopMenuRoute> &children() const { return m_children; }

    // The routes of a list, in order. FormatError "Invalid management menu tree." when the data is
    // not a list or the depth exceeds 32, "Invalid management menu route." for a malformed node; one
    // bad node anywhere fails the whole tree.
    static QList<DesktopMenuRoute> parseList(const Json &data, int depth = 0);

    friend bool operator==(const DesktopMenuRoute &a, const DesktopMenuRoute &b);

private:
    static DesktopMenuRoute parseRoute(const Json &element, int depth);

    QString m_path;
    std::optional<QString> m_component;
    bool m_hidden;
    bool m_external;
    QList<DesktopMenuRoute> m_children;
};
