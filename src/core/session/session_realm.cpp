/*
 * Maps realms and business domains to fixed texts and back. Matching is exact and case-sensitive,
 * and an unknown text gives none, leaving the caller to decide whether that is an error.
 */
#include "core/session/session_realm.h"

QString sessionRealmCode(SessionRealm realm)
{
    return realm == SessionRealm::management ? QStringLiteral("management") : QStringLiteral("worker");
}

std::optional<SessionRealm> sessionRealmFromCode(const QString &code)
{
    for (SessionRealm realm : kAllRealms) {
        if (sessionRealmCode(realm) == code) {
            return realm;
        }
    }
    return std::nullopt;
}

QString businessDomainCode(ManagementBusinessDomain domain)
{
    // Everything but factory becomes "av", so a further domain needs a branch both here and in
    // businessDomainFromCode().
    return domain == ManagementBusinessDomain::factory ? QStringLiteral("factory") : QStringLiteral("av");
}

std::optional<ManagementBusinessDomain> businessDomainFromCode(const QString &code)
{
    if (code == QLatin1String("factory")) {
        return ManagementBusinessDomain::factory;
    }
    if (code == QLatin1String("av")) {
        return ManagementBusinessDomain::av;
    }
    return std::nullopt;
}

std::optional<ManagementBusinessDomain> businessDomainFromJson(const Json &value)
{
    if (!value.is_string()) {
        return std::nullopt;
    }
    return businessDomainFromCode(JsonText::toQString(value.get<std::string>()));
}
