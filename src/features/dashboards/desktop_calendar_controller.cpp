/*
 * Runs the project calendar as two chained reads: load fetches the month's day cells and then
 * hands the selected day to loadDay for its events. Both follow the same path: check access, take
 * a stamp, notify, await the loader, check access again, notify. The stamps decide whether a reply
 * still counts, and refreshAccess is the common exit whenever reading is not allowed.
 */
#include "features/dashboards/desktop_calendar_controller.h"

#include "core/session/session_registry.h"
#include "core/time/app_clock.h"
#include "features/dashboards/calendar_repository.h"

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
    // Only a loader that was left out is replaced, so a caller may supply one and take the default
    // for the other.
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
    // An empty check counts as no access.
    return !isDisposed() && m_canRead && m_canRead();
}

QCoro::Task<void> DesktopCalendarController::load(DesktopCalendarLoadOptions options)
{
    if (!readable()) {
        refreshAccess();
        co_return;
    }
    // A running day load becomes stale; a day load started from here on keeps its own events.
    m_events.clear();
    // Taken after the clear as the mark to compare with later: if the user picks a day while the
    // month is being read, loadDay takes a newer stamp and the follow-up below is skipped.
    const quint64 dayStamp = m_events.latest();
    m_month = monthStart(options.month.value_or(m_month));
    m_selectedDate = options.selectedDate ? options.selectedDate
                     : m_selectedDate     ? m_selectedDate
                                          : std::optional<QDateTime>(AppClock::now());
    const quint64 stamp = m_days.start();
    notifyListeners();

    // The loader and key are copied to locals so that the read itself does not use this
    // controller, which may be gone before the reply.
    const CalendarMonthLoader loader = m_loadMonthCalendar;
    const QString key = monthKey(m_month);
    QCoro::Task<bool> read =
        m_days.await(this, stamp, [loader, key]() -> QCoro::Task<QList<DesktopCalendarDay>> {
            const QList<CalendarMonthDayVo> reply = co_await loader(key);
            QList<DesktopCalendarDay> days;
            for (const CalendarMonthDayVo &day : reply) {
                days.append(DesktopCalendarDay::fromRoot(day));
            }
            co_return days;
        });
    // On false the coroutine ends without touching a member, since the controller may no longer
    // exist. A failed read that is still current goes on.
    if (!co_await std::move(read)) {
        co_return;
    }
    // Access can be lost during the wait without a registry notification; refreshAccess then
    // empties what the reply has just stored.
    if (!readable()) {
        refreshAccess();
        co_return;
    }
    // Listeners run here and may start a day load themselves, so the stamp is compared only
    // afterwards.
    notifyListeners();
    // The selected day is loaded after a failed month too, unless a day load began meanwhile.
    if (m_events.isCurrent(dayStamp) && m_selectedDate) {
        co_await loadDay(*m_selectedDate);
    }
}

QCoro::Task<void> DesktopCalendarController::loadDay(QDateTime date)
{
    if (!readable()) {
        refreshAccess();
        co_return;
    }
    m_selectedDate = date;
    // The newer stamp makes an earlier day read stale, so with quick clicks on two days only the
    // second one's events are shown.
    const quint64 stamp = m_events.start();
    notifyListeners();

    const CalendarDayLoader loader = m_loadDayEvents;
    const QString key = dateKey(date);
    QCoro::Task<bool> read =
        m_events.await(this, stamp, [loader, key]() -> QCoro::Task<QList<DesktopScheduleEvent>> {
            const QList<ScheduleEvent> reply = co_await loader(key);
            QList<DesktopScheduleEvent> events;
            for (const ScheduleEvent &event : reply) {
                events.append(DesktopScheduleEvent::fromRoot(event));
            }
            co_return events;
        });
    if (!co_await std::move(read)) {
        co_return;
    }
    if (!readable()) {
        refreshAccess();
        co_return;
    }
    notifyListeners();
}

QCoro::Task<void> DesktopCalendarController::moveMonth(int delta)
{
    // m_month is always a 1st, so addMonths never has to shorten the day; from January 2026 a
    // delta of -1 gives 1 December 2025.
    const QDateTime first = monthStart(QDateTime(m_month.date().addMonths(delta), QTime(0, 0)));
    return load({first, first});
}

QCoro::Task<void> DesktopCalendarController::goToday()
{
    // The clock is read once, so the month and the selected day cannot fall on different sides of
    // midnight.
    const QDateTime now = AppClock::now();
    return load({now, now});
}

void DesktopCalendarController::refreshAccess()
{
    // A registry change that leaves access intact ends here, so the loaded days and events stay.
    if (isDisposed() || readable()) {
        return;
    }
    m_days.fail(sessionChangedText());
    m_events.fail(sessionChangedText());
    notifyListeners();
}

void DesktopCalendarController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // The pointer is null if the registry was destroyed first.
    if (m_registry) {
        disconnect(m_registry, nullptr, this, nullptr);
    }
    ChangeNotifier::dispose();
}

QString DesktopCalendarController::sessionChangedText()
{
    return QStringLiteral("日历会话已变化，请重新进入");
}

QString DesktopCalendarController::monthKey(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    // Only the month is padded, to two digits: March 2026 gives "2026-03".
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
    // Uses the local date: 31 January 20:00 UTC belongs to February at UTC+8.
    const QDate day = date.toLocalTime().date();
    return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
}
