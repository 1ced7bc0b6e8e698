/*
 * Reads single values out of parsed JSON into trimmed texts, flags, counts and decimal texts. A
 * value of the wrong kind ends in a FormatError that starts with the caller's label, so the label
 * should name the field. Null is treated differently by each reader: it may mean empty, false,
 * none or a failure. The optional and required readers build on the plain ones, and the id readers
 * hand over to the core helpers.
 */
#include "features/workers/worker_management_value_reader.h"

#include "core/api_response.h"
#include "core/decimal.h"
#include "core/errors.h"

#include <cmath>
#include <limits>

namespace {

// Being noreturn, it lets the readers carry on after the call as if the check had passed.
[[noreturn]] void failReading(const QString &label, const char *suffix)
{
    throw FormatError(label + QLatin1String(suffix));
}

const char *const notString = " must be a string.";
const char *const notNonNegativeInt = " must be a non-negative integer.";

// A text holding an integer: an optional sign, then decimal digits or "0x" and hexadecimal digits.
std::optional<qint64> integerOfText(const QString &text)
{
    QStringView rest(text);
    bool negative = false;
    // One sign at most is taken off, ahead of any prefix: "-0x1F" is understood, while "+-5" fails
    // in the digit loop.
    if (rest.startsWith(QLatin1Char('+')) || rest.startsWith(QLatin1Char('-'))) {
        negative = rest.front() == QLatin1Char('-');
        rest = rest.mid(1);
    }
    int base = 10;
    if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        rest = rest.mid(2);
    }
    if (rest.isEmpty()) {
        return std::nullopt;
    }
    // The conversion below is more lenient than this grammar, for instance about surrounding
    // spaces or a second "0x", so each character is checked first.
    for (const QChar c : rest) {
        const char16_t u = c.unicode();
        const bool digit = u >= u'0' && u <= u'9';
        const bool hex = (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!digit && !(base == 16 && hex)) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qulonglong magnitude = rest.toULongLong(&ok, base);
    if (!ok) {
        return std::nullopt;
    }
    if (negative) {
        // Only zero survives the later check; a larger magnitude is negative whatever its size.
        return magnitude == 0 ? 0 : -1;
    }
    // 9223372036854775807 is kept and 9223372036854775808 gives none, since the cast below could
    // not hold it.
    if (magnitude > qulonglong(std::numeric_limits<qint64>::max())) {
        return std::nullopt;
    }
    return qint64(magnitude);
}

} // namespace

QString readWorkerManagementText(const Json &value, const QString &label)
{
    if (value.is_null()) {
        return {};
    }
    if (!value.is_string()) {
        failReading(label, notString);
    }
    return JsonText::toQString(value.get_ref<const std::string &>()).trimmed();
}

std::optional<QString> readWorkerManagementOptionalText(const Json &value, const QString &label)
{
    const QString text = readWorkerManagementText(value, label);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString readWorkerManagementRequiredText(const Json &value, const QString &label)
{
    // Null reads as an empty text, so it fails with the "empty" message, while a number fails as
    // not being a string.
    const QString text = readWorkerManagementText(value, label);
    if (text.isEmpty()) {
        failReading(label, " must not be empty.");
    }
    return text;
}

Json readWorkerManagementMap(const Json &value, const QString &label)
{
    // Null is refused here, unlike in the text and flag readers.
    if (!value.is_object()) {
        failReading(label, " must be an object.");
    }
    return value;
}

bool readWorkerManagementBool(const Json &value, const QString &label)
{
    if (value.is_null()) {
        return false;
    }
    // Only real JSON booleans pass; 0, 1 and "true" throw.
    if (!value.is_boolean()) {
        failReading(label, " must be a boolean.");
    }
    return value.get<bool>();
}

qint64 readWorkerManagementNonNegativeInt(const Json &value, const QString &label)
{
    std::optional<qint64> number;
    // Unsigned values must be tested first, because is_number_integer() is true for them too, and
    // a large one read as signed would come out wrong.
    if (value.is_number_unsigned()) {
        const quint64 raw = value.get<quint64>();
        if (raw <= quint64(std::numeric_limits<qint64>::max())) {
            number = qint64(raw);
        }
    } else if (value.is_number_integer()) {
        number = value.get<qint64>();
    } else if (value.is_number_float()) {
        const double raw = value.get<double>();
        // 2^63 itself is out of range; every double below it that has no fraction converts exactly.
        if (std::isfinite(raw) && std::trunc(raw) == raw && raw < 9223372036854775808.0 &&
            raw >= -9223372036854775808.0) {
            // The range is checked before the cast because converting an out-of-range double is
            // undefined. 5.0 becomes 5, while 5.5 leaves the number unset.
            number = qint64(raw);
        }
    } else if (value.is_string()) {
        number = integerOfText(JsonText::toQString(value.get_ref<const std::string &>()).trimmed());
    }
    // Null, booleans, objects and arrays match no branch above and fail here with the same message
    // as a negative number.
    if (!number || *number < 0) {
        failReading(label, notNonNegativeInt);
    }
    return *number;
}

std::optional<qint64> readWorkerManagementOptionalNonNegativeInt(const Json &value, const QString &label)
{
    // Only null means absent; a blank string goes on and throws.
    if (value.is_null()) {
        return std::nullopt;
    }
    return readWorkerManagementNonNegativeInt(value, label);
}

std::optional<QString> readWorkerManagementDecimalText(const Json &value, const QString &label)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string() && !value.is_number()) {
        failReading(label, " must be a decimal string or number.");
    }
    const QString text = JsonText::textOf(value).trimmed();
    // A blank string counts as absent, like null, and does not fail.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (!isWorkerManagementDecimal(text)) {
        failReading(label, " must be a valid decimal value.");
    }
    return text;
}

QString readWorkerManagementId(const Json &value)
{
    return readStringId(value);
}

std::optional<QString> readWorkerManagementOptionalId(const Json &value)
{
    return readOptionalStringId(value);
}

// The empty test must come first, since front() and back() may not be called on an empty text.
bool isWorkerManagementDecimal(const QString &text)
{
    // The exact parser reads the same grammar; it also allows blanks around the number, which a
    // decimal text never has.
    return !text.isEmpty() && !text.front().isSpace() && !text.back().isSpace() &&
           Decimal::parse(text).has_value();
}
