#pragma once

#include "core/session/management_domain_scope.h"
#include "core/session/session_realm.h"

#include <QtCore/QString>

#include <optional>

class SessionRegistry;

// The session a request was built under. A request whose binding is no longer current is refused
// before it leaves and its late answer is dropped, so nothing crosses a sign-out or a change of
// tenant or domain.
struct RequestSessionBinding
{
    const SessionRegistry *registry = nullptr;
    SessionRealm realm = SessionRealm::management;
    qint64 generation = 0;
    std::optional<ManagementDomainScope> managementScope;
    std::optional<qint64> sessionRevision;

    // With the realm's generation and session revision now; for management the given scope, or
    // the registry's current one.
    static RequestSessionBinding capture(const SessionRegistry &registry, SessionRealm realm,
                                         std::optional<ManagementDomainScope> managementScope = std::nullopt);
    RequestSessionBinding sentWith(std::optional<qint64> revision) const;
    bool isCurrent(const SessionRegistry &registry) const;
    // A path beginning "/av/" only for a management binding of an av scope.
    bool permits(const QString &path) const;

    static bool isPublicAuthRequest(const QString &path);
    static bool isRefreshExcluded(const QString &path);
    // The path part of what the caller gave (the text itself when it does not parse).
    static QString pathOf(const QString &path);

    static QString staleMessage();
};
