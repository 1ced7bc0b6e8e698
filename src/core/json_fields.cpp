#include "core/json_fields.h"

#include "core/errors.h"

JsonFields::JsonFields(const Json &object, QString errorMessage, Failure failure)
    : m_object(object)
    , m_errorMessage(std::move(errorMessage))
    , m_failure(failure)
{}

const Json &JsonFields::member(const Json &object, const char *key)
{
    static const Json absent;
    if (!object.is_object()) {
        return absent;
    }
    const auto it = object.find(key);
    return it == object.end() ? absent : *it;
}

const Json &JsonFields::value(const char *key) const
{
    return member(m_object, key);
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
    fail(key);
}

Decimal JsonFields::number(const char *key) const
{
    return readDouble(value(key));
}

void JsonFields::fail(const char *key) const
{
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
    if (const std::optional<qint64> whole = value.toQint64()) {
        return Json(*whole);
    }
    return Json(value.toDouble());
}
