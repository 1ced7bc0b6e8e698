#pragma once

#include "core/net/api_operations.h"
#include "core/session/management_domain_scope.h"
#include "features/dashboards/calendar_detail_vo.h"
#include "features/dashboards/calendar_month_day_vo.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class ApiClient;

// The factory domain's project calendar ("/erp/dashboard/project-schedule/…"). A failed envelope
// throws ApiException with the service's message or the route's own text; data of the wrong kind
// throws FormatError.
class CalendarApi final
{
public:
    // Uses the operations' get; by default the management realm's client.
    explicit CalendarApi(ApiOperations operations = ApiOperations::management());
    static CalendarApi of(ApiClient &client, std::optional<ManagementDomainScope> scope = std::nullopt);

    // The month key is "yyyy-MM". Null data gives no days; elements that are not objects are skipped.
    QCoro::Task<QList<CalendarMonthDayVo>> getMonthCalendar(QString month) const;
    // The date key is "yyyy-MM-dd". Null data gives the empty detail.
    QCoro::Task<CalendarDetailVo> getDayDetail(QString date) const;

private:
    ApiOperations m_operations;
};
