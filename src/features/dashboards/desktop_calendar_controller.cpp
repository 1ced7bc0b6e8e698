#include "features/dashboards/desktop_calendar_controller.h"

#include "core/errors.h"
#include "core/session/session_registry.h"
#include "core/time/app_clock.h"
#include "features/dashboards/calendar_repository.h"

#include <exception>

DesktopCalendarController::DesktopCalendarController(SessionRegistry &registry, Check canRead,
                                                     CalendarDayLoader loadDayEvents,
                                                     CalendarMonthLoader loadMonthCalendar, QObject *parent)
    : ChangeNotifier(parent)
    , m_registry(&registry)
    , m_canRead(std::move(canRead))
    , m_loadDayEvents(std::move(loadDayEvents))
    , m_loadMonthCalendar(std::move(loadMonthCalendar))
    , m_month(monthStart(AppClock::now()))
{
    if (!m_loadDayEvents || !m_loadMonthCalendar) {
        const CalendarRepository factory;
        if (!m_loadDayEvents) {
            m_loadDayEvents = factory.dayLoader();
        }
        if (!m_loadMonthCalendar) {
            m_loadMonthCalendar = factory.monthLoader();
        }
    }
    connect(&registry, &ChangeNotifier::changed, this, &DesktopCalendarController::refreshAccess);
}

DesktopCalendarController::~DesktopCalendarController() = default;

bool DesktopCalendarController::readable() const
{
    return !isDisposed() && m_canRead && m_canRead();
}

QCoro::Task<void> DesktopCalendarController::load(DesktopCalendarLoadOptions options)
{
    if (!readable()) {
        refreshAccess();
        co_return;
    }
    QPointer<DesktopCalendarController> self(this);
    const quint64 request = ++m_monthRequests;
    // A running day load becomes stale; a day load started from here on keeps its own events.
    const quint64 dayStamp = ++m_dayRequests;
    m_days.clear();
    m_events.clear();
    m_isDayLoading = false;
    m_dayError.reset();
    m_month = monthStart(options.month.value_or(m_month));
    m_selectedDate = options.selectedDate ? options.selectedDate
                     : m_selectedDate     ? m_selectedDate
                                          : std::optional<QDateTime>(AppClock::now());
    m_isLoading = true;
    m_error.reset();
    notifyListeners();

    const CalendarMonthLoader loader = m_loadMonthCalendar;
    std::optional<QList<CalendarMonthDayVo>> reply;
    std::exception_ptr failure;
    try {
        reply = co_await loader(monthKey(m_month));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || request != m_monthRequests) {
        co_return;
    }
    if (!readable()) {
        refreshAccess();
        co_return;
    }
    m_days.clear();
    if (reply) {
        for (const CalendarMonthDayVo &day : std::as_const(*reply)) {
            m_days.append(DesktopCalendarDay::fromRoot(day));
        }
    } else {
        m_error = failureListText(failure);
    }
    m_isLoading = false;
    notifyListeners();
    // The selected day is loaded after a failed month too, unless a day load began meanwhile.
    if (m_dayRequests == dayStamp && m_selectedDate) {
        co_await loadDay(*m_selectedDate);
    }
}

QCoro::Task<void> DesktopCalendarController::loadDay(QDateTime date)
{
    if (!readable()) {
        refreshAccess();
        co_return;
    }
    QPointer<DesktopCalendarController> self(this);
    const quint64 request = ++m_dayRequests;
    m_events.clear();
    m_selectedDate = date;
    m_isDayLoading = true;
    m_dayError.reset();
    notifyListeners();

    const CalendarDayLoader loader = m_loadDayEvents;
    std::optional<QList<ScheduleEvent>> reply;
    std::exception_ptr failure;
    try {
        reply = co_await loader(dateKey(date));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || request != m_dayRequests) {
        co_return;
    }
    if (!readable()) {
        refreshAccess();
        co_return;
    }
    m_events.clear();
    if (reply) {
        for (const ScheduleEvent &event : std::as_const(*reply)) {
            m_events.append(DesktopScheduleEvent::fromRoot(event));
        }
    } else {
        m_dayError = failureListText(failure);
    }
    m_isDayLoading = false;
    notifyListeners();
}

QCoro::Task<void> DesktopCalendarController::moveMonth(int delta)
{
    const QDateTime first = monthStart(QDateTime(m_month.date().addMonths(delta), QTime(0, 0)));
    return load({first, first});
}

QCoro::Task<void> DesktopCalendarController::goToday()
{
    const QDateTime now = AppClock::now();
    return load({now, now});
}

void DesktopCalendarController::refreshAccess()
{
    if (isDisposed() || readable()) {
        return;
    }
    ++m_monthRequests;
    ++m_dayRequests;
    m_days.clear();
    m_events.clear();
    m_isLoading = false;
    m_isDayLoading = false;
    m_error = sessionChangedText();
    m_dayError = sessionChangedText();
    notifyListeners();
}

void DesktopCalendarController::dispose()
{
    if (isDisposed()) {
        return;
    }
    if (m_registry) {
        disconnect(m_registry, nullptr, this, nullptr);
    }
    ChangeNotifier::dispose();
    ++m_monthRequests;
    ++m_dayRequests;
}

QString DesktopCalendarController::sessionChangedText()
{
    return QStringLiteral("日历会话已变化，请重新进入");
}

QString DesktopCalendarController::monthKey(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    return QStringLiteral("%1-%2").arg(day.year()).arg(day.month(), 2, 10, QLatin1Char('0'));
}

QString DesktopCalendarController::dateKey(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QDateTime DesktopCalendarController::monthStart(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
}
