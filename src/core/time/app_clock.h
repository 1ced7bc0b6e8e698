#pragma once

#include <QtCore/QDate>
#include <QtCore/QDateTime>

#include <functional>

// The one source of "now" for formatting, pickers and time scopes, so tests can fix the moment.
class AppClock final
{
public:
    using Source = std::function<QDateTime()>;

    AppClock() = delete;

    // The local wall-clock time of the moment of the call.
    static QDateTime now();
    static QDate today();
    // Replaces the source; an empty function restores the system clock.
    static void setSource(Source source);
    static void resetSource();
};
