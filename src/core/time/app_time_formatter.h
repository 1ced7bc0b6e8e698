#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

// A calendar date-time as read from a service text. A text without a zone designator is a local
// wall-clock time; one with a designator is that instant in UTC, and its UTC fields are kept.
struct AppDateTime
{
    qint64 year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
    bool utc = false;

    // The same fields as a QDateTime (local or UTC); invalid for years QDate cannot hold.
    QDateTime toDateTime() const;
};

// Turns the date and date-time texts of the service into the texts screens show. Every formatter
// accepts any text, never fails, and falls back to the given text when it cannot read it.
class AppTimeFormatter final
{
public:
    AppTimeFormatter() = delete;

    static std::optional<AppDateTime> parse(const QString &text);
    // Only the ISO 8601 calendar form (the first step of parse), on the text as given.
    static std::optional<AppDateTime> parseStrict(const QString &text);

    static QString businessDate(const QString &text);
    static QString businessDateTime(const QString &text);
    static QString messageDateGroup(const QString &text);
    static QString messageTime(const QString &text);

private:
    static std::optional<AppDateTime> parseLoose(const QString &text);
    static bool isSameDay(const AppDateTime &a, const AppDateTime &b);
    static QString two(qint64 value);
    static QString four(qint64 value);
    static QString dateText(const AppDateTime &value);
    static QString clockText(const AppDateTime &value);
};
