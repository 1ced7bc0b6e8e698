#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

enum class SessionRealm
{
    management,
    worker
};

inline constexpr SessionRealm kAllRealms[] = {SessionRealm::management, SessionRealm::worker};

// The realm's code: its name, stored under "realm" and used as the storage key's suffix.
QString sessionRealmCode(SessionRealm realm);
// The realm whose code equals the text exactly; none for anything else.
std::optional<SessionRealm> sessionRealmFromCode(const QString &code);

enum class ManagementBusinessDomain
{
    factory,
    av
};

QString businessDomainCode(ManagementBusinessDomain domain);
// A domain only for a JSON text exactly "factory" or "av"; any other value of any type is none.
std::optional<ManagementBusinessDomain> businessDomainFromJson(const Json &value);
std::optional<ManagementBusinessDomain> businessDomainFromCode(const QString &code);
