/*
 * Converts loosely typed JSON values to trimmed texts and integers, returning an empty text, none
 * or the fallback where a value has no usable reading.
 */
#include "features/messages/work_notice_reading.h"

#include <cmath>
#include <limits>

namespace WorkNoticeReading {

QString text(const Json &value)
{
    if (value.is_null()) {
        return {};
    }
    return JsonText::textOf(value).trimmed();
}

std::optional<QString> cleanText(const Json &value)
{
    QString result = text(value);
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result;
}

qint64 integer(const Json &value, qint64 fallback)
{
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    // Has to come before the integer check, which also accepts unsigned values; larger ones are
    // capped here instead of wrapping negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        return number > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                    : qint64(number);
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double part = std::trunc(value.get<double>());
        // Infinity and NaN pass through trunc unchanged, and converting them to an integer would
        // be undefined.
        if (!std::isfinite(part)) {
            return fallback;
        }
        // The bound lies just inside the qint64 limit of about 9.223e18, so the cast below fits.
        if (part >= 9.2e18) {
            return std::numeric_limits<qint64>::max();
        }
        if (part <= -9.2e18) {
            return std::numeric_limits<qint64>::min();
        }
        return qint64(part);
    }
    if (value.is_string()) {
        bool ok = false;
        // The whole text must be an integer: " 12 " gives 12, "12.5" the fallback.
        const qint64 parsed = JsonText::toQString(value.get<std::string>()).trimmed().toLongLong(&ok, 10);
        return ok ? parsed : fallback;
    }
    return fallback;
}

} // namespace WorkNoticeReading
