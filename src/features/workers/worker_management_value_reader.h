#pragma once

#include "core/json.h"
#include "core/json_fields.h"

#include <QtCore/QString>

#include <optional>

// The strict readers every worker-management record reads its JSON with. A failure is a FormatError
// whose message is the label followed by the reader's fixed suffix (" must be a string."); texts come
// back trimmed.

// The member under the key, null when the object lacks it (or is no object).
inline const Json &workerManagementField(const Json &object, const char *key)
{
    return JsonFields::member(object, key);
}

// Null gives the empty text, a string itself trimmed; anything else fails.
QString readWorkerManagementText(const Json &value, const QString &label);
// Null gives none, a string itself trimmed or none when that is empty; anything else fails.
std::optional<QString> readWorkerManagementOptionalText(const Json &value, const QString &label);
// A string that is not blank, trimmed; null and a blank string fail with " must not be empty.".
QString readWorkerManagementRequiredText(const Json &value, const QString &label);
// An object, copied; anything else fails.
Json readWorkerManagementMap(const Json &value, const QString &label);
// Null gives false, a boolean itself; anything else (the texts "true" and "false" too) fails.
bool readWorkerManagementBool(const Json &value, const QString &label);
// An integer, a floating number without a fraction, or a text holding an integer (a sign, then
// decimal digits or "0x" and hexadecimal digits); none of them negative or beyond 64 bits.
qint64 readWorkerManagementNonNegativeInt(const Json &value, const QString &label);
// Null stays none; anything else as readWorkerManagementNonNegativeInt.
std::optional<qint64> readWorkerManagementOptionalNonNegativeInt(const Json &value, const QString &label);
// Null gives none; a string or a number gives its text trimmed (a floating number in its shortest form,
// a whole one keeping ".0"), none when that is empty; a text that is no decimal fails.
std::optional<QString> readWorkerManagementDecimalText(const Json &value, const QString &label);

// Ids never fail: null gives the empty text, a number its digits, a text itself untrimmed.
QString readWorkerManagementId(const Json &value);
// As readWorkerManagementId, but null and the empty text give none.
std::optional<QString> readWorkerManagementOptionalId(const Json &value);

// Whether the text is a decimal as the service writes one: a sign, digits, a point and digits, an
// exponent, at least one digit beside the point; a text the exact parser refuses as too long or too
// large counts as none.
bool isWorkerManagementDecimal(const QString &text);
