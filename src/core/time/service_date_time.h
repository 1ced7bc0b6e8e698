#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

// A date-time as the service writes it, ISO 8601 with a blank for the "T" ("2026-03-01 08:30:00"):
// the text as given (callers trim where they accept blanks around it), its first blank read as "T",
// with milliseconds and a zone where it has them, a date alone as midnight. Invalid for text that is
// no such date-time or names a day or time that does not exist.
QDateTime readServiceDateTime(QString text);
