/*
 * Reads the month and day views of the project calendar over an injected get operation. Both
 * routes follow the same order: await the reply, let checkEnvelope reject a failed one, accept
 * null data as an empty result, refuse data of the wrong kind, then parse. The public methods
 * forward a copy of the operation to free coroutines, so a pending request does not rely on the
 * CalendarApi object.
 */
#include "features/dashboards/calendar_api.h"

#include "core/errors.h"
#include "core/net/api_client.h"

namespace {

const QString factoryCalendarPath = QStringLiteral("/erp/dashboard/project-schedule/calendar");
const QString factoryDetailPath = QStringLiteral("/erp/dashboard/project-schedule/detail");

void checkEnvelope(const ApiResponse &response, const QString &fallback)
{
    if (!response.success) {
        // Trimming first means that a message of blanks alone also yields the fallback.
        const QString message = response.message.trimmed();
        throw ApiException(message.isEmpty() ? fallback : message, std::nullopt, response.code);
    }
}

QCoro::Task<QList<CalendarMonthDayVo>> monthWith(ApiOperations::Get get, QString month)
{
    QueryParameters query{{QStringLiteral("month"), std::move(month)}};
    const ApiResponse response = co_await get(factoryCalendarPath, std::move(query));
    checkEnvelope(response, QStringLiteral("获取月历数据失败"));
    QList<CalendarMonthDayVo> days;
    // Tested before the array check, which null would fail.
    if (response.data.is_null()) {
        co_return days;
    }
    if (!response.data.is_array()) {
        throw FormatError(QStringLiteral("月历数据格式异常"));
    }
    for (const Json &element : response.data) {
        if (element.is_object()) {
            // A count that fromJson refuses throws out of this loop, so one malformed day fails
            // the whole month, unlike an element that is not an object.
            days.append(CalendarMonthDayVo::fromJson(element));
        }
    }
    co_return days;
}

QCoro::Task<CalendarDetailVo> detailWith(ApiOperations::Get get, QString date)
{
    QueryParameters query{{QStringLiteral("date"), std::move(date)}};
    const ApiResponse response = co_await get(factoryDetailPath, std::move(query));
    checkEnvelope(response, QStringLiteral("获取日详情失败"));
    if (response.data.is_null()) {
        co_return CalendarDetailVo();
    }
    if (!response.data.is_object()) {
        throw FormatError(QStringLiteral("日程详情数据格式异常"));
    }
    co_return CalendarDetailVo::fromJson(response.data);
}

} // namespace

CalendarApi::CalendarApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

CalendarApi CalendarApi::of(ApiClient &client, std::optional<ManagementDomainScope> scope)
{
    return CalendarApi(ApiOperations::of(client, std::move(scope)));
}

QCoro::Task<QList<CalendarMonthDayVo>> CalendarApi::getMonthCalendar(QString month) const
{
    return monthWith(m_operations.get, std::move(month));
}

QCoro::Task<CalendarDetailVo> CalendarApi::getDayDetail(QString date) const
{
    return detailWith(m_operations.get, std::move(date));
}
