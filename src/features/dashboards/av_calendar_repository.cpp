#include "features/dashboards/av_calendar_repository.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"
#include "core/session/session_registry.h"
#include "features/dashboards/calendar_detail_vo.h"

#include <QtCore/QPointer>

#include <exception>
#include <limits>

namespace {

const QString calendarPath = QStringLiteral("/av/dashboard/project-schedule/calendar");
const QString detailPath = QStringLiteral("/av/dashboard/project-schedule/detail");

[[noreturn]] void changed()
{
    throw StateError(QStringLiteral("日历会话已变化，请重新进入"));
}

// A JSON integer of at least 0; 2.0 is not one.
bool isCount(const Json &value)
{
    return value.is_number_unsigned() || (value.is_number_integer() && value.get<qint64>() >= 0);
}

// Only 0 and 200 succeed; a code whose text does not parse as an integer (a missing one too) fails.
const Json &dataOf(const Json &body)
{
    const Json &code = JsonFields::member(body, "code");
    bool ok = false;
    const qint64 parsed = JsonText::textOf(code).toLongLong(&ok, 10);
    if (ok && (parsed == 0 || parsed == 200)) {
        return JsonFields::member(body, "data");
    }
    const Json &message = JsonFields::member(body, "msg");
    std::optional<int> bodyCode;
    if (ok && parsed >= std::numeric_limits<int>::min() && parsed <= std::numeric_limits<int>::max()) {
        bodyCode = int(parsed);
    }
    throw ApiException(message.is_null() ? QStringLiteral("日历读取失败") : JsonText::textOf(message),
                       std::nullopt, bodyCode);
}

QList<CalendarMonthDayVo> monthOf(const Json &data)
{
    QList<CalendarMonthDayVo> days;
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
        for (const char *key : {"entryCount", "exitCount", "todoCount"}) {
            if (!isCount(JsonFields::member(element, key))) {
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
    if (data.is_null()) {
        return {};
    }
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("AV 日程详情格式异常"));
    }
    for (const char *key : {"entryProjects", "exitProjects", "todoItems"}) {
        const Json &list = JsonFields::member(data, key);
        bool valid = list.is_array();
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
    Check canRead;
    ManagementDomainScope scope;
    QPointer<SessionRegistry> registry;
    QPointer<ApiClient> client;

    bool readable() const
    {
        const std::optional<ManagementDomainScope> current =
            registry ? registry->managementDomainScope() : std::optional<ManagementDomainScope>();
        return current && *current == scope && canRead && canRead();
    }

    void guard() const
    {
        if (!readable()) {
            changed();
        }
    }
};

namespace {

using State = AvCalendarRepository::State;

// The shared fetch of both reads: the guarded request and the body's envelope; gives "data".
QCoro::Task<Json> read(std::shared_ptr<State> state, QString path, QueryParameters query)
{
    state->guard();
    if (!state->client) {
        changed();
    }
    Json body;
    std::exception_ptr failure;
    try {
        body = co_await state->client->getRawMap(std::move(path), {}, std::move(query), state->scope);
    } catch (...) {
        failure = std::current_exception();
    }
    // A request the client refused because the session moved on fails as the session change.
    state->guard();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return dataOf(body);
}

QCoro::Task<QList<CalendarMonthDayVo>> monthWith(std::shared_ptr<State> state, QString month)
{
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
    ApiClient *effective = client ? client : &ApiClient::forRealm(SessionRealm::management);
    if (scope.businessDomain() != ManagementBusinessDomain::av ||
        effective->realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("scope"), QStringLiteral("AV 日历需要 AV 管理会话"));
    }
    auto state = std::make_shared<State>(State{std::move(canRead), std::move(scope), &registry, effective});
    return std::shared_ptr<AvCalendarRepository>(new AvCalendarRepository(std::move(state)));
}

AvCalendarRepository::AvCalendarRepository(std::shared_ptr<State> state)
    : m_state(std::move(state))
{}

AvCalendarRepository::~AvCalendarRepository() = default;

QCoro::Task<QList<CalendarMonthDayVo>> AvCalendarRepository::loadMonthCalendar(QString month) const
{
    return monthWith(m_state, std::move(month));
}

QCoro::Task<QList<ScheduleEvent>> AvCalendarRepository::loadDayEvents(QString date) const
{
    return eventsWith(m_state, std::move(date));
}

bool AvCalendarRepository::readable() const
{
    return m_state->readable();
}

CalendarMonthLoader AvCalendarRepository::monthLoader() const
{
    return [state = m_state](QString month) { return monthWith(state, std::move(month)); };
}

CalendarDayLoader AvCalendarRepository::dayLoader() const
{
    return [state = m_state](QString date) { return eventsWith(state, std::move(date)); };
}
