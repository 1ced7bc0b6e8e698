/*
 * Gives calendar tests a signed-in client over local calendar routes, and short texts to compare
 * the results with. The constructor installs the seeded routes and signs in to one domain;
 * factory() and av() then build repositories over that same client and scope, so their requests
 * end up in the one log that count() and lastQuery() read. The text helpers turn failures, month
 * days and events into single strings, so that one comparison covers a whole result and a mismatch
 * can be read at once.
 */
#pragma once

#include "core/errors.h"
#include "features/dashboards/av_calendar_repository.h"
#include "features/dashboards/calendar_api.h"
#include "features/dashboards/calendar_repository.h"
#include "features/dashboards/desktop_schedule_event.h"

#include "service/calendar_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/service_queries.h"

#include <QtCore/QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <string>

// A signed-in client of one domain over the calendar routes, with the repositories of both domains.
struct CalendarTestWorld
{
    static inline const std::string erpCalendar = "/erp/dashboard/project-schedule/calendar";
    static inline const std::string erpDetail = "/erp/dashboard/project-schedule/detail";
    static inline const std::string avCalendar = "/av/dashboard/project-schedule/calendar";
    static inline const std::string avDetail = "/av/dashboard/project-schedule/detail";

    explicit CalendarTestWorld(CalendarSeed seed = {},
                               ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
        : fixture(LocalService::Protocol::Http)
    {
        routes = installCalendarRoutes(fixture.service, std::move(seed));
        // A constructor has no result to return, so the outcome is kept for the test to check.
        signedIn = fixture.signIn(QStringLiteral("access-1"), domain);
    }

    CalendarRepository factory() const
    {
        return CalendarRepository(CalendarApi::of(*fixture.client, fixture.scope()));
    }

    // The right is asked through this, so clearing mayRead also affects a repository made earlier.
    // The world must therefore outlive the repository.
    std::shared_ptr<AvCalendarRepository> av()
    {
        return AvCalendarRepository::scoped([this] { return mayRead; }, *fixture.scope(), *fixture.registry,
                                            fixture.client.get());
    }

    std::size_t count(const std::string &path) const { return fixture.service.requestCount("GET", path); }

    // The query of the last request to the path, as "key=value" pairs.
    QStringList lastQuery(const std::string &path) const { return lastQueryPairs(fixture.service, path); }

    ApiFixture fixture;
    std::shared_ptr<CalendarRoutesState> routes;
    bool signedIn = false;
    bool mayRead = true;
};

namespace CalendarTestText {

// The kind of a failure, so that format and state errors are seen to stay what they are.
inline QString kindOf(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so a call that did not fail is answered before
    // the try.
    if (!error) {
        return QStringLiteral("none");
    }
    // Rethrowing is the way to get at the type behind the pointer. The first handler that matches
    // wins, so if one of these types came to derive from another, the derived one would have to be
    // caught first.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &) {
        return QStringLiteral("api");
    } catch (const FormatError &) {
        return QStringLiteral("format");
    } catch (const StateError &) {
        return QStringLiteral("state");
    } catch (const ArgumentError &) {
        return QStringLiteral("argument");
    } catch (...) {
        return QStringLiteral("other");
    }
}

// "2026-12-01:2/1/0" per day, joined by " ".
inline QString daysText(const QList<CalendarMonthDayVo> &days)
{
    QStringList parts;
    for (const CalendarMonthDayVo &day : days) {
        // Each arg() fills the lowest marker still open, so the order of the calls fixes the order
        // of the numbers: 2/1/0 is two entries, one exit and no to-do.
        parts.append(QStringLiteral("%1:%2/%3/%4")
                         .arg(day.date)
                         .arg(day.entryCount)
                         .arg(day.exitCount)
                         .arg(day.todoCount));
    }
    return parts.join(QLatin1Char(' '));
}

// "entry:<id>:<title>" per event, a done to-do marked "+", joined by " ".
inline QString eventsText(const QList<ScheduleEvent> &events)
{
    QStringList parts;
    for (const ScheduleEvent &event : events) {
        QString part =
            scheduleEventTypeKey(event.type) + QLatin1Char(':') + event.id + QLatin1Char(':') + event.title;
        // An open to-do gets no mark, so its text differs from a done one only by the missing "+".
        if (event.todo && event.todo->isDone()) {
            part += QLatin1Char('+');
        }
        parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace CalendarTestText
