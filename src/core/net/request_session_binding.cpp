/*
 * Records which session a request belongs to and later tells whether that session still stands, by
 * registry, generation and, for management, domain scope. It also sorts request paths into those
 * that need no session, those that must not trigger a refresh and those reserved for one business
 * domain. These path tests go through `pathOf`, so a query string does not change the outcome.
 */
#include "core/net/request_session_binding.h"

#include "core/session/session_registry.h"

#include <QtCore/QUrl>

RequestSessionBinding RequestSessionBinding::capture(const SessionRegistry &registry, SessionRealm realm,
                                                     std::optional<ManagementDomainScope> managementScope)
{
    RequestSessionBinding binding;
    binding.registry = &registry;
    binding.realm = realm;
    binding.generation = registry.generationFor(realm);
    binding.sessionRevision = registry.sessionRevisionFor(realm);
    if (realm == SessionRealm::management) {
        binding.managementScope = managementScope ? managementScope : registry.managementDomainScope();
    }
    return binding;
}

RequestSessionBinding RequestSessionBinding::sentWith(std::optional<qint64> revision) const
{
    RequestSessionBinding copy = *this;
    copy.sessionRevision = revision;
    return copy;
}

bool RequestSessionBinding::isCurrent(const SessionRegistry &current) const
{
    // Registries are compared by address, so equal numbers in another registry do not match. The
    // session revision is left out on purpose of this test: renewed tokens do not make a request
    // stale.
    if (&current != registry || !current.isCurrentSession(realm, generation)) {
        return false;
    }
    if (realm != SessionRealm::management) {
        return true;
    }
    const auto now = current.managementDomainScope();
    // A scope missing on either side counts as not current, even when both are missing.
    return managementScope && now && *managementScope == *now;
}

bool RequestSessionBinding::permits(const QString &path) const
{
    // The closing slash matters: "/av/list" is restricted, "/avatar" is not.
    if (!pathOf(path).startsWith(QLatin1String("/av/"))) {
        return true;
    }
    return realm == SessionRealm::management && managementScope &&
           managementScope->businessDomain() == ManagementBusinessDomain::av;
}

QString RequestSessionBinding::pathOf(const QString &path)
{
    // Asked several times for every request: a plain absolute path, which parses to itself, is not
    // parsed at all.
    if (path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//")) &&
        !path.contains(QLatin1Char('?')) && !path.contains(QLatin1Char('#')) &&
        !path.contains(QLatin1Char('%'))) {
        return path;
    }
    // Reduces "/auth/login?x=1" to "/auth/login". A text starting with "//" has to come here too,
    // because a URL reads what follows as a host.
    const QUrl url(path, QUrl::StrictMode);
    return url.isValid() ? url.path() : path;
}

bool RequestSessionBinding::isPublicAuthRequest(const QString &path)
{
    const QString p = pathOf(path);
    return p == QLatin1String("/auth/code") || p == QLatin1String("/auth/login") ||
           p == QLatin1String("/auth/refresh") || p.startsWith(QLatin1String("/worker/auth/"));
}

bool RequestSessionBinding::isRefreshExcluded(const QString &path)
{
    // Sign-out is excluded from refresh but is not public, so it is still bound to its session and
    // carries the token.
    return isPublicAuthRequest(path) || pathOf(path) == QLatin1String("/auth/logout");
}

QString RequestSessionBinding::staleMessage()
{
    return QStringLiteral("登录状态已变化或业务领域不匹配，请重新操作");
}
