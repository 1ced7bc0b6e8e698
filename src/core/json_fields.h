#pragma once

#include "core/decimal.h"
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

    // The key's value through readDouble: never fails.
    Decimal number(const char *key) const;

    // Throws FormatError or TypeError with the reader's message for the key.
    [[noreturn]] void fail(const char *key) const;

private:
    const Json &m_object;
    QString m_errorMessage;
    Failure m_failure;
    // Where value() starts looking: after the member it found last.
    mutable std::size_t m_next = 0;
};

// The one lenient number reader, for records whose numbers the service sends as numbers or as texts
// and where an unreadable one must not fail the record: null, a missing key, booleans, lists,
// objects and text that is no finite number give 0; integers are exact, floating-point numbers are
// read from their shortest text (0.1 stays 0.1), texts through Decimal::parse, whose length and
// exponent bounds turn hostile text ("1e999999999") away at once.
Decimal readDouble(const Json &value);

// A number as the service's clients print a double: the fewest fraction digits, a whole value with
// ".0" ("3.0", "2.5", "0.0"), never "-0.0".
QString defaultNumberText(const Decimal &value);

// A decimal as the service takes a JSON number: an integer when the value is whole and fits 64 bits,
// else the double its decimal text reads as (3.5 goes out as 3.5, 7.00 as 7).
Json decimalJsonNumber(const Decimal &value);
