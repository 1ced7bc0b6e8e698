#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "features/dashboards/calendar_loaders.h"
#include "features/dashboards/desktop_calendar_day.h"
#include "features/dashboards/desktop_schedule_event.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class SessionRegistry;

// What a month load is asked for; an input left out keeps the controller's own.
struct DesktopCalendarLoadOptions
{
    // Any moment of the month to show.
    std::optional<QDateTime> month;
    std::optional<QDateTime> selectedDate;
};

// The workbench's project calendar: the visible month with its day cells, the selected day with its
// events, and two independent loads, each stamped with its own counter. A month load makes running
// day loads stale and, unless a day load was started meanwhile, loads the selected day after its
// reply (a failed month too). Failures never escape: they become `error` / `dayError` as their text
// form. Losing access (the read check fails, checked whenever the registry notifies) empties both
// lists and sets both errors to sessionChangedText().
class DesktopCalendarController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopCalendarController)

public:
    using Check = std::function<bool()>;

    // Without loaders the factory calendar of the management realm's client is read. The visible
    // month starts as the current one; nothing is selected until the first load.
    DesktopCalendarController(SessionRegistry &registry, Check canRead, CalendarDayLoader loadDayEvents = {},
                              CalendarMonthLoader loadMonthCalendar = {}, QObject *parent = nullptr);
    ~DesktopCalendarController() override;

    // Reloads the month (by default the visible one) and selects the given day (by default the
    // selected one, else now), emptying days and events; then loads the selected day. While not
    // readable it only refreshes the access state. Never throws.
    QCoro::Task<void> load(DesktopCalendarLoadOptions options = {});
    // Selects the day and loads its events. Never throws.
    QCoro::Task<void> loadDay(QDateTime date);
    // Loads the month delta months away (the year carried over) and selects its 1st.
    QCoro::Task<void> moveMonth(int delta);
    // Loads the current month and selects now.
    QCoro::Task<void> goToday();
    // When not readable (and not disposed): drops every running load, empties both lists, clears
    // both loading flags and sets both errors to sessionChangedText().
    void refreshAccess();
    // Stops listening to the registry; every running load becomes stale.
    void dispose() override;

    // Not disposed and the read check holds.
    bool readable() const;

    QList<DesktopCalendarDay> days() const { return m_days.value().value_or(QList<DesktopCalendarDay>()); }
    QList<DesktopScheduleEvent> events() const
    {
        return m_events.value().value_or(QList<DesktopScheduleEvent>());
    }
    // The visible month's first day at 00:00, local time.
    QDateTime month() const { return m_month; }
    std::optional<QDateTime> selectedDate() const { return m_selectedDate; }
    bool isLoading() const { return m_days.isLoading(); }
    bool isDayLoading() const { return m_events.isLoading(); }
    std::optional<QString> error() const { return m_days.error(); }
    std::optional<QString> dayError() const { return m_events.error(); }

    // "日历会话已变化，请重新进入"
    static QString sessionChangedText();
    // The year's digits, "-" and the two-digit month ("2026-01").
    static QString monthKey(const QDateTime &date);
    // The year's digits, "-", the two-digit month, "-" and the two-digit day ("2026-01-01").
    static QString dateKey(const QDateTime &date);
    // The first day of the date's month at 00:00, local time.
    static QDateTime monthStart(const QDateTime &date);

private:
    QPointer<SessionRegistry> m_registry;
    Check m_canRead;
    CalendarDayLoader m_loadDayEvents;
    CalendarMonthLoader m_loadMonthCalendar;
    QDateTime m_month;
    std::optional<QDateTime> m_selectedDate;
    DesktopLatestLoad<QList<DesktopCalendarDay>> m_days;
    DesktopLatestLoad<QList<DesktopScheduleEvent>> m_events;
};
