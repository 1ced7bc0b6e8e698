/*
 * Looks up members of one JSON object and turns them into texts or decimals. The keyed reads all
 * go through value(), which answers a shared null for what is absent, so each read needs only a
 * null check to tell absence. Strict reads end in fail(), which picks the exception type; the free
 * functions below convert between JSON numbers, decimals and their texts.
 */
#include "core/json_fields.h"

#include "core/errors.h"

#include <cstring>

// Only a reference to the object is kept, so the object must outlive this reader and every
// reference value() returns.
JsonFields::JsonFields(const Json &object, QString errorMessage, Failure failure)
    : m_object(object)
    , m_errorMessage(std::move(errorMessage))
    , m_failure(failure)
{}

const Json &JsonFields::member(const Json &object, const char *key)
{
    // Static, so the returned reference stays valid after the call.
    static const Json absent;
    if (!object.is_object()) {
        return absent;
    }
    const auto it = object.find(key);
    return it == object.end() ? absent : *it;
}

const Json &JsonFields::value(const char *key) const
{
    static const Json absent;
    if (!m_object.is_object()) {
        return absent;
    }
    // A record is read in about the order its members came in, so the search starts after the
    // member found last and wraps around: one comparison a field instead of a scan from the start
    // (and no key text made for it). Keys of one object are unique, so any start finds the same.
    const Json::object_t &members = m_object.get_ref<const Json::object_t &>();
    const std::size_t count = members.size();
    const std::size_t keyLength = std::strlen(key);
    for (std::size_t step = 0; step < count; ++step) {
        // m_next may equal count after the last member was found; the remainder brings it back:
        // with 3 members and m_next 3, the search starts at 0. An empty object never gets here, so
        // there is no division by zero.
        const std::size_t at = (m_next + step) % count;
        const auto &member = *(members.begin() + std::ptrdiff_t(at));
        // Lengths are compared first, so memcmp never reads past either key.
        if (member.first.size() == keyLength && std::memcmp(member.first.data(), key, keyLength) == 0) {
            m_next = at + 1;
            return member.second;
        }
    }
    return absent;
}

QString JsonFields::text(const char *key) const
{
    return optionalText(key).value_or(QString());
}

std::optional<QString> JsonFields::optionalText(const char *key) const
{
    const Json &field = value(key);
    if (field.is_null()) {
        return std::nullopt;
    }
    return JsonText::textOf(field);
}

std::optional<QString> JsonFields::nonEmptyText(const char *key) const
{
    std::optional<QString> result = optionalText(key);
    if (result && result->isEmpty()) {
        return std::nullopt;
    }
    return result;
}

std::optional<QString> JsonFields::strictText(const char *key, bool numbersAllowed) const
{
    const Json &field = value(key);
    if (field.is_null()) {
        return std::nullopt;
    }
    if (field.is_string()) {
        return JsonText::toQString(field.get_ref<const std::string &>());
    }
    if (numbersAllowed && field.is_number()) {
        return JsonText::textOf(field);
    }
    // Reached by booleans, containers and disallowed numbers; fail() never returns, so no result
    // is needed here.
    fail(key);
}

Decimal JsonFields::number(const char *key) const
{
    return readDouble(value(key));
}

void JsonFields::fail(const char *key) const
{
    // arg() is called only when there is a marker to fill, as Qt warns about a missing one.
    const QString message = m_errorMessage.contains(QLatin1String("%1"))
                                ? m_errorMessage.arg(QLatin1String(key))
                                : m_errorMessage;
    if (m_failure == Failure::type) {
        throw TypeError(message);
    }
    throw FormatError(message);
}

Decimal readDouble(const Json &value)
{
    return Decimal::fromJson(value).value_or(Decimal());
}

QString defaultNumberText(const Decimal &value)
{
    const Decimal shortest = value.stripTrailingZeros();
    return shortest.scale() == 0 ? shortest.toString() + QStringLiteral(".0") : shortest.toString();
}

Json decimalJsonNumber(const Decimal &value)
{
    // The integer is tried first because a double is exact only up to 2^53: 9007199254740993 would
    // become 9007199254740992.
    if (const std::optional<qint64> whole = value.toQint64()) {
        return Json(*whole);
    }
    return Json(value.toDouble());
}
