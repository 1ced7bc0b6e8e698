/*
 * Reads the av project calendar, either the days of a month or the events of a day. Both reads go
 * through read(), which makes the guarded request and unwraps the envelope; monthOf() or
 * eventsOf() then checks the shape before the value objects are built. The reader sits in a shared
 * State held by the repository, its loaders and each running coroutine, so none of them needs the
 * repository object itself to stay alive.
 */
#include "features/dashboards/av_calendar_repository.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "features/av/av_scoped_reader.h"
#include "features/dashboards/calendar_detail_vo.h"

namespace {

const QString calendarPath = QStringLiteral("/av/dashboard/project-schedule/calendar");
const QString detailPath = QStringLiteral("/av/dashboard/project-schedule/detail");

// The first text refuses a scope or client of the wrong kind at creation, the second reports a
// session or read right lost later.
const AvScopedReadTexts calendarTexts{QStringLiteral("AV 日历需要 AV 管理会话"),
                                      QStringLiteral("日历会话已变化，请重新进入")};

QList<CalendarMonthDayVo> monthOf(const Json &data)
{
    QList<CalendarMonthDayVo> days;
    // Null means a month without entries, not an error. Otherwise a single malformed day fails the
    // whole month, so a partial calendar is never returned.
    if (data.is_null()) {
        return days;
    }
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("AV 月历格式异常"));
    }
    for (const Json &element : data) {
        if (!element.is_object()) {
            throw FormatError(QStringLiteral("AV 月历日期格式异常"));
        }
        // Checked before fromJson() so that the error can name the offending key.
        for (const char *key : {"entryCount", "exitCount", "todoCount"}) {
            if (!avIsCount(JsonFields::member(element, key))) {
                throw FormatError(QStringLiteral("AV 月历计数异常：") + QLatin1String(key));
            }
        }
        if (!JsonFields::member(element, "date").is_string()) {
            throw FormatError(QStringLiteral("AV 月历日期缺失"));
        }
        days.append(CalendarMonthDayVo::fromJson(element));
    }
    return days;
}

QList<ScheduleEvent> eventsOf(const Json &data)
{
    // Null data is a day without events, but once an object is sent, each of the three lists has
    // to be an array; an empty one is fine.
    if (data.is_null()) {
        return {};
    }
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("AV 日程详情格式异常"));
    }
    for (const char *key : {"entryProjects", "exitProjects", "todoItems"}) {
        const Json &list = JsonFields::member(data, key);
        bool valid = list.is_array();
        // The valid flag in the condition keeps the loop from running over something that is not
        // an array, and stops it at the first bad element: for [{}, 3] it ends at the 3.
        for (auto it = list.begin(); valid && it != list.end(); ++it) {
            valid = it->is_object();
        }
        if (!valid) {
            throw FormatError(QStringLiteral("AV 日程明细格式异常：") + QLatin1String(key));
        }
    }
    return CalendarDetailVo::fromJson(data).toScheduleEvents();
}

} // namespace

struct AvCalendarRepository::State
{
    std::shared_ptr<AvScopedReader> reader;
};

namespace {

using State = AvCalendarRepository::State;

// The shared fetch of both reads: the guarded request and the body's envelope; gives "data".
QCoro::Task<Json> read(std::shared_ptr<State> state, QString path, QueryParameters query)
{
    // The state parameter lives in this frame and keeps the reader alive across the wait. The
    // result is a Json of its own, so it outlives the body, which ends with this coroutine.
    const Json body = co_await AvScopedReader::get(state->reader, std::move(path), std::move(query));
    co_return avEnvelopeData(body, QStringLiteral("日历读取失败"));
}

QCoro::Task<QList<CalendarMonthDayVo>> monthWith(std::shared_ptr<State> state, QString month)
{
    // The key is sent exactly as given; the caller provides it in the form the service expects.
    QueryParameters query{{QStringLiteral("month"), std::move(month)}};
    const Json data = co_await read(std::move(state), calendarPath, std::move(query));
    co_return monthOf(data);
}

QCoro::Task<QList<ScheduleEvent>> eventsWith(std::shared_ptr<State> state, QString date)
{
    QueryParameters query{{QStringLiteral("date"), std::move(date)}};
    const Json data = co_await read(std::move(state), detailPath, std::move(query));
    co_return eventsOf(data);
}

} // namespace

std::shared_ptr<AvCalendarRepository> AvCalendarRepository::scoped(Check canRead, ManagementDomainScope scope,
                                                                   SessionRegistry &registry,
                                                                   ApiClient *client)
{
    auto state = std::make_shared<State>(
        State{AvScopedReader::create(std::move(canRead), std::move(scope), registry, client, calendarTexts)});
    return std::shared_ptr<AvCalendarRepository>(new AvCalendarRepository(std::move(state)));
}

AvCalendarRepository::AvCalendarRepository(std::shared_ptr<State> state)
    : m_state(std::move(state))
{}

AvCalendarRepository::~AvCalendarRepository() = default;

QCoro::Task<QList<CalendarMonthDayVo>> AvCalendarRepository::loadMonthCalendar(QString month) const
{
    // Not a coroutine itself: it passes a copy of the state on, so the returned task never uses
    // this object.
    return monthWith(m_state, std::move(month));
}

QCoro::Task<QList<ScheduleEvent>> AvCalendarRepository::loadDayEvents(QString date) const
{
    return eventsWith(m_state, std::move(date));
}

bool AvCalendarRepository::readable() const
{
    return m_state->reader->readable();
}

CalendarMonthLoader AvCalendarRepository::monthLoader() const
{
    // The lambda captures the state instead of this, and each call copies it into the new
    // coroutine. Both the loader and a task it started can therefore outlive the repository.
    return [state = m_state](QString month) { return monthWith(state, std::move(month)); };
}

CalendarDayLoader AvCalendarRepository::dayLoader() const
{
    return [state = m_state](QString date) { return eventsWith(state, std::move(date)); };
}
