/*
 * Turns loosely typed JSON members into optional text or 64-bit integers. Null gives none in both
 * reads; the integer read also gives none for what does not fit or does not parse, which leaves
 * the fallback to the caller.
 */
#include "features/payables_receivables/payables_record_fields.h"

#include <QtCore/QRegularExpression>

#include <cmath>
#include <limits>

namespace PayablesRecordFields {

std::optional<QString> readText(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    return JsonText::textOf(value);
}

std::optional<qint64> readInt(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    // is_number_integer is also true for unsigned values, so they are excluded here and
    // range-checked below.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<qint64>();
    }
    if (value.is_number_unsigned()) {
        const quint64 number = value.get<quint64>();
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return qint64(number);
    }
    if (value.is_number_float()) {
        // The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
        const double truncated = std::trunc(value.get<double>());
        // 2^63 itself is out of range; anything below it converts exactly.
        if (!std::isfinite(truncated) || truncated >= 9223372036854775808.0 ||
            truncated < -9223372036854775808.0) {
            return std::nullopt;
        }
        return qint64(truncated);
    }
    // The text "12.0" gives none, although the number 12.0 gives 12. Too many digits pass the
    // pattern and then fail in toLongLong.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = JsonText::textOf(value).trimmed();
    if (!integer.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace PayablesRecordFields
