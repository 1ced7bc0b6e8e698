/*
 * Runs the av dashboard's loads and decides when their figures may still be shown. load() starts a
 * stamped load in m_summary and passes the period to run(), which reads the capability codes,
 * awaits the repository, reads the codes again and then notifies. applyDateRange() and
 * selectAllTime() change the period, clear the old figures and go through load(). Navigation
 * changes arrive at refreshAccess(), which suspends when the codes differ from those of the load
 * or cannot be read.
 */
#include "features/dashboards/av_business_dashboard_controller.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/time/app_clock.h"

#include <exception>

AvBusinessDashboardController::AvBusinessDashboardController(
    ChangeNotifier *navigation, Capabilities capabilities,
    std::shared_ptr<AvBusinessDashboardRepository> repository, Clock clock, QObject *parent)
    : DesktopBusinessDashboardReader(parent)
    , m_navigation(navigation)
    , m_readCapabilities(std::move(capabilities))
    , m_repository(std::move(repository))
{
    // One reading of the clock feeds both ends, so the default period cannot span two years when
    // constructed around New Year.
    const QDateTime now = clock ? clock() : AppClock::now();
    m_defaultBeginDate = yearStart(now);
    m_defaultEndDate = yearEnd(now);
    m_selectedBeginDate = m_defaultBeginDate;
    m_selectedEndDate = m_defaultEndDate;
    if (navigation) {
        connect(navigation, &ChangeNotifier::changed, this, &AvBusinessDashboardController::refreshAccess);
    }
}

AvBusinessDashboardController::~AvBusinessDashboardController() = default;

bool AvBusinessDashboardController::isDefaultPeriod() const
{
    // selectAllTime() leaves the selected dates as they were, so the dates alone could still look
    // like the default while the whole period is shown.
    return !m_allTime && m_selectedBeginDate == m_defaultBeginDate && m_selectedEndDate == m_defaultEndDate;
}

QCoro::Task<void> AvBusinessDashboardController::load()
{
    if (isDisposed()) {
        return completedTask();
    }
    // The load is started before listeners are told, so they already see it as running. The stamp
    // lets run() tell this load from a later one.
    const quint64 stamp = m_summary.start(true);
    notifyListeners();
    std::optional<QDateTime> begin;
    std::optional<QDateTime> end;
    if (!m_allTime) {
        begin = m_selectedBeginDate;
        end = m_selectedEndDate;
    }
    return run(this, stamp, m_repository, begin, end);
}

namespace {

// A free coroutine with parameters by value: its frame holds the repository until the reply is
// read, whatever becomes of the lambda that called it.
QCoro::Task<std::shared_ptr<const AvDashboardSummary>>
readAvSummary(std::shared_ptr<AvBusinessDashboardRepository> repository, std::optional<QDateTime> begin,
              std::optional<QDateTime> end)
{
    AvDashboardSummary summary = co_await repository->summary(begin, end);
    co_return std::make_shared<const AvDashboardSummary>(std::move(summary));
}

} // namespace

QCoro::Task<void>
AvBusinessDashboardController::run(QPointer<AvBusinessDashboardController> self, quint64 stamp,
                                   std::shared_ptr<AvBusinessDashboardRepository> repository,
                                   std::optional<QDateTime> begin, std::optional<QDateTime> end)
{
    // Codes that cannot be read fail the load before anything is asked of the service.
    std::exception_ptr unreadable;
    // Kept in the coroutine rather than read back from m_capabilities, which suspend() may clear
    // while the request is out.
    QSet<QString> remembered;
    try {
        remembered = self->m_readCapabilities();
        self->m_capabilities = remembered;
    } catch (...) {
        unreadable = std::current_exception();
    }
    // Rethrowing inside the fetch lets m_summary record unreadable codes as a failure of this
    // load, like a failed request.
    const auto fetch = [unreadable, repository, begin, end] {
        if (unreadable) {
            std::rethrow_exception(unreadable);
        }
        return readAvSummary(repository, begin, end);
    };
    QCoro::Task<bool> read = self->m_summary.await(self.get(), stamp, fetch);
    // On false, run() ends without touching the controller or notifying.
    if (!co_await std::move(read)) {
        co_return;
    }
    std::exception_ptr failure = self->m_summary.failure();
    if (!failure) {
        try {
            // A reply fetched under one set of codes must not be shown under another. A throw from
            // this second read lands in the same catch and fails the load too.
            if (self->m_readCapabilities() != remembered) {
                throw StateError(QStringLiteral("套餐能力已变化，请重试"));
            }
            self->m_capabilities = remembered;
        } catch (...) {
            failure = std::current_exception();
            self->m_summary.fail(failureListText(failure));
        }
    }
    if (failure) {
        self->forgetWhenAccessLost(failure);
    }
    self->notifyListeners();
}

void AvBusinessDashboardController::forgetWhenAccessLost(const std::exception_ptr &failure)
{
    // A state failure is proof enough. After any other failure the codes are read once more: if
    // that works, a server error leaves the earlier figures in place.
    bool accessLost = isStateFailure(failure);
    if (!accessLost) {
        try {
            m_readCapabilities();
        } catch (...) {
            accessLost = true;
        }
    }
    if (accessLost) {
        m_summary.fail(m_summary.error().value_or(QString()));
        m_capabilities.clear();
    }
}

QCoro::Task<void> AvBusinessDashboardController::applyDateRange(QDateTime begin, QDateTime end)
{
    // Whole days are compared, not times: 15:00 to 09:00 on the same day is a valid one-day range.
    const QDateTime first = dayStart(begin);
    const QDateTime last = dayEnd(end);
    // This is no coroutine, so the error is thrown by the call itself, with the selection
    // unchanged, even on a disposed controller.
    if (last < first) {
        throw ArgumentError(QStringLiteral("end"), QStringLiteral("结束日期不得早于开始日期"));
    }
    if (isDisposed()) {
        return completedTask();
    }
    m_selectedBeginDate = first;
    m_selectedEndDate = last;
    m_allTime = false;
    // A reload alone would keep the old period's figures beside the new dates.
    m_summary.clear();
    return load();
}

QCoro::Task<void> AvBusinessDashboardController::selectAllTime()
{
    if (isDisposed()) {
        return completedTask();
    }
    m_allTime = true;
    m_summary.clear();
    return load();
}

void AvBusinessDashboardController::refreshAccess()
{
    if (isDisposed()) {
        return;
    }
    // With neither figures nor a running load there is nothing to drop, so an idle controller
    // stays as it is and does not notify.
    const bool active = avSummary() || m_summary.isLoading();
    try {
        const QSet<QString> codes = m_readCapabilities();
        if (active && codes != m_capabilities) {
            suspend();
        }
    } catch (...) {
        // Unreadable codes count as lost access, and the exception must not leave a slot called by
        // the signal.
        if (active) {
            suspend();
        }
    }
}

void AvBusinessDashboardController::suspend()
{
    if (isDisposed()) {
        return;
    }
    m_summary.clear();
    m_capabilities.clear();
    notifyListeners();
}

void AvBusinessDashboardController::dispose()
{
    if (isDisposed()) {
        return;
    }
    if (m_navigation) {
        disconnect(m_navigation, nullptr, this, nullptr);
    }
    // Once disposed, no reply counts.
    DesktopBusinessDashboardReader::dispose();
}
