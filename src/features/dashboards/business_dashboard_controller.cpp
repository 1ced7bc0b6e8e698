/*
 * Runs the dashboard's reads in sequence and publishes their progress as load states. The
 * constructor selects the default range; applyDateRange and resetDateRange replace the selection
 * and then start load, which asks for the capabilities first, the summary second and the fee types
 * last, each step depending on the one before. m_requests ties the calls together: load and
 * dispose both raise it, and a load that finds a different number after an await stops without
 * writing.
 */
#include "features/dashboards/business_dashboard_controller.h"

#include "core/errors.h"
#include "core/tenant/management_capability_coordinator.h"
#include "core/time/app_clock.h"
#include "features/dashboards/desktop_business_dashboard_reader.h"

#include <QtCore/QPointer>

#include <exception>

namespace {

QCoro::Task<ErpCapabilitySet> loadManagementCapabilities(bool force)
{
    co_return co_await ManagementCapabilityCoordinatorHolder::instance().ensureLoaded(force);
}

// Converts to local time before formatting, so a moment held in UTC is sent as the local wall
// clock: 2024-01-01 00:00 UTC becomes "2024-01-01 08:00:00" on a machine at UTC+8.
QString serviceDateTime(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

BusinessDashboardController::BusinessDashboardController(BusinessDashboardRepository repository,
                                                         CapabilityLoader loadCapabilities, Clock clock,
                                                         QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::move(repository))
    , m_loadCapabilities(loadCapabilities ? std::move(loadCapabilities)
                                          : CapabilityLoader(&loadManagementCapabilities))
    , m_clock(clock ? std::move(clock) : Clock(&AppClock::now))
{
    m_selectedBeginDate = defaultBeginDate();
    m_selectedEndDate = defaultEndDate();
}

BusinessDashboardController::~BusinessDashboardController() = default;

QDateTime BusinessDashboardController::defaultBeginDate() const
{
    return DesktopBusinessDashboardReader::yearStart(m_clock());
}

QDateTime BusinessDashboardController::defaultEndDate() const
{
    return DesktopBusinessDashboardReader::yearEnd(m_clock());
}

// The defaults are computed afresh, so an untouched selection stops counting as the default once
// the clock passes into another year.
bool BusinessDashboardController::isDefaultDateRange() const
{
    return m_selectedBeginDate == defaultBeginDate() && m_selectedEndDate == defaultEndDate();
}

QString BusinessDashboardController::beginDate() const
{
    return serviceDateTime(m_selectedBeginDate);
}

QString BusinessDashboardController::endDate() const
{
    return serviceDateTime(m_selectedEndDate);
}

QCoro::Task<void> BusinessDashboardController::load(bool force)
{
    if (isDisposed()) {
        co_return;
    }
    // The controller may be destroyed while a read is pending. The guarded pointer lets stale
    // notice that before it reads a member, so the check has to follow each await directly.
    QPointer<BusinessDashboardController> self(this);
    // If this load takes number 1 and a second one raises m_requests to 2, the first finds 1 != 2
    // at its next check and returns.
    const quint64 request = ++m_requests;
    const auto stale = [&self, request] {
        return !self || self->isDisposed() || request != self->m_requests;
    };
    m_capabilityState = AppLoadState<ErpCapabilitySet>::loading();
    m_summaryState = AppLoadState<BusinessDashboardSummary>::loading();
    m_adminFeeTypeState = AppLoadState<QList<DictItem>>::initial();
    notifyListeners();

    // Local copies keep the loader, the repository and the dates usable across the awaits even if
    // the controller is gone or its selection changes.
    const CapabilityLoader loader = m_loadCapabilities;
    const BusinessDashboardRepository repository = m_repository;
    const QString begin = beginDate();
    const QString end = endDate();
    std::optional<ErpCapabilitySet> capabilities;
    std::exception_ptr failure;
    try {
        capabilities = co_await loader(force);
    } catch (...) {
        failure = std::current_exception();
    }
    if (stale()) {
        co_return;
    }
    if (capabilities) {
        m_capabilityState = AppLoadState<ErpCapabilitySet>::content(*capabilities);
        notifyListeners();
        std::optional<BusinessDashboardSummary> summary;
        try {
            summary = co_await repository.getSummary(begin, end);
        } catch (...) {
            failure = std::current_exception();
        }
        if (stale()) {
            co_return;
        }
        if (summary) {
            m_summaryState = AppLoadState<BusinessDashboardSummary>::content(*summary);
            if (capabilities->has(QStringLiteral("admin_payment"))) {
                m_adminFeeTypeState = AppLoadState<QList<DictItem>>::loading();
                std::optional<QList<DictItem>> items;
                // A separate variable keeps this error out of the block below, which would
                // otherwise replace the loaded summary with a failure.
                std::exception_ptr feeFailure;
                try {
                    items = co_await repository.getAdminFeeTypes();
                } catch (...) {
                    feeFailure = std::current_exception();
                }
                if (stale()) {
                    co_return;
                }
                m_adminFeeTypeState =
                    items ? AppLoadState<QList<DictItem>>::content(*items)
                          : AppLoadState<QList<DictItem>>::failure(AppError::from(feeFailure));
            }
        }
    }
    if (failure) {
        const AppError error = AppError::from(failure);
        // The capabilities travel with the error: empty when their own read failed, filled when
        // only the summary did.
        m_capabilityState = AppLoadState<ErpCapabilitySet>::failure(error, capabilities);
        m_summaryState = AppLoadState<BusinessDashboardSummary>::failure(error);
    }
    notifyListeners();
}

QCoro::Task<void> BusinessDashboardController::applyDateRange(const QDateTime &begin, const QDateTime &end)
{
    // The check runs on the results of dayStart and dayEnd, not on the raw arguments, and before
    // either member is assigned, so a refused range leaves the selection and a running load
    // untouched. This is a plain function, not a coroutine, so the exception reaches the caller
    // directly and not through the task.
    const QDateTime first = DesktopBusinessDashboardReader::dayStart(begin);
    const QDateTime last = DesktopBusinessDashboardReader::dayEnd(end);
    if (first > last) {
        throw ArgumentError(QStringLiteral("begin"), QStringLiteral("开始日期不能晚于结束日期"));
    }
    m_selectedBeginDate = first;
    m_selectedEndDate = last;
    return load();
}

QCoro::Task<void> BusinessDashboardController::resetDateRange()
{
    m_selectedBeginDate = defaultBeginDate();
    m_selectedEndDate = defaultEndDate();
    return load();
}

void BusinessDashboardController::dispose()
{
    // Makes pending loads stale before the base class is disposed.
    ++m_requests;
    ChangeNotifier::dispose();
}
