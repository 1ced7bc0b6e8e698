/*
 * Reads the time through one replaceable function kept in a function-local static, and uses the
 * system clock while that function is empty.
 */
#include "core/time/app_clock.h"

namespace {
AppClock::Source &source()
{
    static AppClock::Source s_source;
    return s_source;
}
} // namespace

QDateTime AppClock::now()
{
    const Source &current = source();
    // A source may answer in UTC; the conversion makes today() give the local day.
    return current ? current().toLocalTime() : QDateTime::currentDateTime();
}

QDate AppClock::today()
{
    return now().date();
}

void AppClock::setSource(Source value)
{
    source() = std::move(value);
}

void AppClock::resetSource()
{
    source() = {};
}
