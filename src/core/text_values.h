#pragma once

#include <QtCore/QString>

#include <cmath>
#include <initializer_list>
#include <optional>

// Whether an optional text is missing or holds only white space.
inline bool isBlankText(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// The first of the values that holds more than white space, trimmed; none when none does.
inline std::optional<QString> firstNonBlank(std::initializer_list<std::optional<QString>> values)
{
    for (const std::optional<QString> &value : values) {
        if (!isBlankText(value)) {
            return value->trimmed();
        }
    }
    return std::nullopt;
}

// The text trimmed; the empty text when there is none.
inline QString trimmedText(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

// Whether the text is one or more ASCII decimal digits and nothing else (no sign, blank or point).
inline bool isAsciiDigits(const QString &text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// A size in MB: whole numbers without decimals, else one decimal ("20MB", "1.5MB").
inline QString megabyteLabel(qint64 bytes)
{
    const double megabytes = double(bytes) / 1048576.0;
    const bool whole = std::floor(megabytes) == megabytes;
    return QString::number(megabytes, 'f', whole ? 0 : 1) + QStringLiteral("MB");
}
