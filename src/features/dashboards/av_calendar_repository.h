#pragma once

#include "core/json.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"
#include "features/dashboards/calendar_loaders.h"
#include "features/dashboards/calendar_month_day_vo.h"
#include "features/dashboards/schedule_event.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>

class ApiClient;
class SessionRegistry;

// The av domain's project calendar ("/av/dashboard/project-schedule/…"), bound to one av management
// session: before and after every request the registry's scope must still be the bound one and the
// read check must hold, else StateError "日历会话已变化，请重新进入". Answers are read strictly
// (FormatError naming the area and often the key). Useless once the scope changes; never rebound.
class AvCalendarRepository final
{
public:
    using Check = std::function<bool()>;
    struct State;

    // Throws ArgumentError "AV 日历需要 AV 管理会话" unless the scope is of the av domain and the
    // client (the management realm's by default) serves the management realm.
    static std::shared_ptr<AvCalendarRepository> scoped(Check canRead, ManagementDomainScope scope,
                                                        SessionRegistry &registry,
                                                        ApiClient *client = nullptr);
    ~AvCalendarRepository();

    // The month key is "yyyy-MM"; every count must be a JSON integer of 0 or more.
    QCoro::Task<QList<CalendarMonthDayVo>> loadMonthCalendar(QString month) const;
    // The date key is "yyyy-MM-dd"; the three lists must be present and hold objects only.
    QCoro::Task<QList<ScheduleEvent>> loadDayEvents(QString date) const;

    // The registry's scope is still the bound one and the read check holds.
    bool readable() const;

    // Loaders that keep this repository's state alive.
    CalendarMonthLoader monthLoader() const;
    CalendarDayLoader dayLoader() const;

private:
    explicit AvCalendarRepository(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
