/*
 * Converts a session to and from its stored JSON and checks which realm may carry a business
 * domain. fromJson() is strict about the realm and a management session's domain but lenient with
 * lifetimes, which fall back to 0. It ignores a domain stored with a worker session, so what it
 * returns passes checkDomainInvariant().
 */
#include "core/session/session_snapshot.h"

#include "core/errors.h"
#include "core/json_fields.h"

#include <cmath>
#include <limits>

namespace {

const Json &memberOf(const Json &map, const char *key)
{
    // A static null gives missing keys something lasting to refer to; a reference to a local value
    // would dangle.
    static const Json null;
    const auto it = map.find(key);
    return it == map.end() ? null : *it;
}

QString requiredText(const Json &map, const char *key)
{
    return JsonFields(map).text(key);
}

std::optional<QString> optionalText(const Json &map, const char *key)
{
    return JsonFields(map).nonEmptyText(key);
}

void putOptional(Json &json, const char *key, const std::optional<QString> &value)
{
    if (value) {
        json[key] = JsonText::toStd(*value);
    }
}

} // namespace

qint64 SessionJson::readInt(const Json &value)
{
    if (value.is_number_integer()) {
        // Unsigned values beyond the qint64 range are capped: 18446744073709551615 becomes
        // 9223372036854775807.
        return value.is_number_unsigned()
                   ? qint64(std::min<quint64>(value.get<quint64>(), std::numeric_limits<qint64>::max()))
                   : value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // Converting an out-of-range double to qint64 is undefined behaviour, so the limit sits
        // just under 2^63, about 9.223e18. Thus 3600.9 gives 3600 and -2.7 gives -2, while 1e19
        // and NaN give 0.
        if (!std::isfinite(d) || std::abs(d) >= 9.2e18) {
            return 0;
        }
        return qint64(d);
    }
    if (value.is_null()) {
        return 0;
    }
    bool ok = false;
    // The text " 3600 " gives 3600, while "3600.5" is not a whole number and gives 0.
    const qint64 parsed = JsonText::textOf(value).trimmed().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

Json SessionSnapshot::toJson() const
{
    Json json = Json::object();
    json["realm"] = JsonText::toStd(sessionRealmCode(realm));
    json["access_token"] = JsonText::toStd(accessToken);
    json["refresh_token"] = JsonText::toStd(refreshToken);
    json["expire_in"] = expireIn;
    json["refresh_expire_in"] = refreshExpireIn;
    json["client_id"] = JsonText::toStd(clientId);
    putOptional(json, "subject_id", subjectId);
    putOptional(json, "subject_type", subjectType);
    putOptional(json, "subject_display_name", subjectDisplayName);
    putOptional(json, "subject_phone", subjectPhone);
    putOptional(json, "tenant_id", tenantId);
    if (businessDomain) {
        json["business_type"] = JsonText::toStd(businessDomainCode(*businessDomain));
    }
    return json;
}

SessionSnapshot SessionSnapshot::fromJson(const Json &map)
{
    const auto realm = sessionRealmFromCode(JsonText::textOf(memberOf(map, "realm")));
    if (!realm) {
        throw FormatError(QStringLiteral("Session realm is missing or invalid."));
    }
    SessionSnapshot s;
    s.realm = *realm;
    s.accessToken = requiredText(map, "access_token");
    s.refreshToken = requiredText(map, "refresh_token");
    s.clientId = requiredText(map, "client_id");
    s.expireIn = SessionJson::readInt(memberOf(map, "expire_in"));
    s.refreshExpireIn = SessionJson::readInt(memberOf(map, "refresh_expire_in"));
    s.subjectId = optionalText(map, "subject_id");
    s.subjectType = optionalText(map, "subject_type");
    s.subjectDisplayName = optionalText(map, "subject_display_name");
    s.subjectPhone = optionalText(map, "subject_phone");
    s.tenantId = optionalText(map, "tenant_id");
    if (s.realm == SessionRealm::management) {
        // The match is exact, so "Factory" counts as none and the whole session is refused;
        // SecureSessionStorage::read() then deletes the entry.
        s.businessDomain = businessDomainFromJson(memberOf(map, "business_type"));
        if (!s.businessDomain) {
            throw FormatError(QStringLiteral("Management session business type is required."));
        }
    }
    return s;
}

SessionSnapshot SessionSnapshot::copyWithTokens(QString newAccessToken, QString newRefreshToken,
                                                qint64 newExpireIn, qint64 newRefreshExpireIn,
                                                QString newClientId) const
{
    // Starting from a full copy carries over the realm, subject, tenant and domain, which
    // SessionRegistry::saveIfUnchanged() requires to be unchanged.
    SessionSnapshot copy = *this;
    copy.accessToken = std::move(newAccessToken);
    copy.refreshToken = std::move(newRefreshToken);
    copy.expireIn = newExpireIn;
    copy.refreshExpireIn = newRefreshExpireIn;
    copy.clientId = std::move(newClientId);
    return copy;
}

void SessionSnapshot::checkDomainInvariant() const
{
    if (realm == SessionRealm::management && !businessDomain) {
        throw FormatError(QStringLiteral("Management session business type is required."));
    }
    // fromJson() would drop a worker's domain, so a snapshot stored with one would read back
    // different from what was saved.
    if (realm == SessionRealm::worker && businessDomain) {
        throw FormatError(QStringLiteral("Business type belongs to management sessions."));
    }
}
