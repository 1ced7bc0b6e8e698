#pragma once

#include "core/json.h"
#include "core/session/session_realm.h"

#include <QtCore/QString>

#include <optional>

// One signed-in session. The lifetimes are carried and stored only: an expired token is discovered
// when the service answers 401 and is then refreshed.
struct SessionSnapshot
{
    SessionRealm realm = SessionRealm::management;
    QString accessToken;
    QString refreshToken;
    qint64 expireIn = 0;
    qint64 refreshExpireIn = 0;
    QString clientId;
    std::optional<QString> subjectId;
    std::optional<QString> subjectType;
    std::optional<QString> subjectDisplayName;
    std::optional<QString> subjectPhone;
    std::optional<QString> tenantId;
    std::optional<ManagementBusinessDomain> businessDomain;

    bool hasAccessToken() const { return !accessToken.isEmpty(); }

    // Keys in the stored order; optional fields only when present.
    Json toJson() const;
    // Throws FormatError for a missing realm or a management session without a valid business type.
    static SessionSnapshot fromJson(const Json &map);

    SessionSnapshot copyWithTokens(QString accessToken, QString refreshToken, qint64 expireIn,
                                   qint64 refreshExpireIn, QString clientId) const;

    // Throws FormatError when a management snapshot has no domain or a worker snapshot has one.
    void checkDomainInvariant() const;

    friend bool operator==(const SessionSnapshot &, const SessionSnapshot &) = default;
};

namespace SessionJson {
// An integer as it is, another number truncated toward zero, anything else parsed from its text; 0 when
// missing or unparsable.
qint64 readInt(const Json &value);
} // namespace SessionJson
