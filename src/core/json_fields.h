#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// Reads the fields of one JSON object. A missing key, a null value or an object that is not one
// reads as absent. The lenient reads take any other value's text form; the strict ones fail when the
// value is not of the expected type, with the reader's message (its "%1" replaced by the key).
class JsonFields final
{
public:
    enum class Failure
    {
        format,
        type
    };

    explicit JsonFields(const Json &object, QString errorMessage = {}, Failure failure = Failure::format);

    // The value of the key, null when absent.
    const Json &value(const char *key) const;
    static const Json &member(const Json &object, const char *key);

    // The text form; the empty text when absent.
    QString text(const char *key) const;
    // The text form; none when absent.
    std::optional<QString> optionalText(const char *key) const;
    // The text form; none when absent or empty.
    std::optional<QString> nonEmptyText(const char *key) const;

    // A text, or a number's text form when numbers are allowed; none when absent.
    std::optional<QString> strictText(const char *key, bool numbersAllowed = false) const;

    // Throws FormatError or TypeError with the reader's message for the key.
    [[noreturn]] void fail(const char *key) const;

private:
    const Json &m_object;
    QString m_errorMessage;
    Failure m_failure;
};
