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
    return !m_allTime && m_selectedBeginDate == m_defaultBeginDate && m_selectedEndDate == m_defaultEndDate;
}

QCoro::Task<void> AvBusinessDashboardController::load()
{
    if (isDisposed()) {
        return completedTask();
    }
    const quint64 request = ++m_requests;
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    std::optional<QDateTime> begin;
    std::optional<QDateTime> end;
    if (!m_allTime) {
        begin = m_selectedBeginDate;
        end = m_selectedEndDate;
    }
    return run(this, request, m_repository, begin, end);
}

QCoro::Task<void>
AvBusinessDashboardController::run(QPointer<AvBusinessDashboardController> self, quint64 request,
                                   std::shared_ptr<AvBusinessDashboardRepository> repository,
                                   std::optional<QDateTime> begin, std::optional<QDateTime> end)
{
    std::exception_ptr failure;
    std::optional<QSet<QString>> remembered;
    std::optional<AvDashboardSummary> reply;
    try {
        remembered = self->m_readCapabilities();
        self->m_capabilities = *remembered;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        try {
            reply = co_await repository->summary(begin, end);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || !self->isCurrent(request)) {
            co_return;
        }
        if (!failure) {
            try {
                if (self->m_readCapabilities() != *remembered) {
                    throw StateError(QStringLiteral("套餐能力已变化，请重试"));
                }
                self->m_capabilities = *remembered;
                self->m_summary = std::make_shared<const AvDashboardSummary>(std::move(*reply));
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        bool accessLost = isStateFailure(failure);
        if (!accessLost) {
            try {
                self->m_readCapabilities();
            } catch (...) {
                accessLost = true;
            }
        }
        if (accessLost) {
            self->m_summary.reset();
            self->m_capabilities.clear();
        }
        self->m_error = failureListText(failure);
    }
    self->m_isLoading = false;
    self->notifyListeners();
}

QCoro::Task<void> AvBusinessDashboardController::applyDateRange(QDateTime begin, QDateTime end)
{
    const QDateTime first = dayStart(begin);
    const QDateTime last = dayEnd(end);
    if (last < first) {
        throw ArgumentError(QStringLiteral("end"), QStringLiteral("结束日期不得早于开始日期"));
    }
    if (isDisposed()) {
        return completedTask();
    }
    m_selectedBeginDate = first;
    m_selectedEndDate = last;
    m_allTime = false;
    m_summary.reset();
    return load();
}

QCoro::Task<void> AvBusinessDashboardController::selectAllTime()
{
    if (isDisposed()) {
        return completedTask();
    }
    m_allTime = true;
    m_summary.reset();
    return load();
}

void AvBusinessDashboardController::refreshAccess()
{
    if (isDisposed()) {
        return;
    }
    const bool active = m_summary || m_isLoading;
    try {
        const QSet<QString> codes = m_readCapabilities();
        if (active && codes != m_capabilities) {
            suspend();
        }
    } catch (...) {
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
    ++m_requests;
    m_summary.reset();
    m_capabilities.clear();
    m_isLoading = false;
    m_error.reset();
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
    ++m_requests;
    DesktopBusinessDashboardReader::dispose();
}
