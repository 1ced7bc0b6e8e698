#pragma once

#include "core/change_notifier.h"
#include "core/dict/dict_item.h"
#include "core/state/app_load_state.h"
#include "core/tenant/erp_capability_set.h"
#include "features/dashboards/business_dashboard_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QList>

#include <functional>

// The factory dashboard's loads: the tenant's capabilities, the summary of the selected period and,
// for tenants with "admin_payment", the fee types, as three load states. Every load is stamped: a
// reply that a newer load, or the disposal, made stale changes nothing, so one period's figures never
// stand under another's caption. Failures become AppError values; a failed fee type read leaves only
// the fee labels empty.
class BusinessDashboardController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessDashboardController)

public:
    using CapabilityLoader = std::function<QCoro::Task<ErpCapabilitySet>(bool force)>;
    using Clock = std::function<QDateTime()>;

    // Without a loader the process's capability coordinator is asked; without a clock AppClock.
    explicit BusinessDashboardController(
        BusinessDashboardRepository repository = BusinessDashboardRepository(),
        CapabilityLoader loadCapabilities = {}, Clock clock = {}, QObject *parent = nullptr);
    ~BusinessDashboardController() override;

    const AppLoadState<ErpCapabilitySet> &capabilityState() const { return m_capabilityState; }
    const AppLoadState<BusinessDashboardSummary> &summaryState() const { return m_summaryState; }
    const AppLoadState<QList<DictItem>> &adminFeeTypeState() const { return m_adminFeeTypeState; }

    // The current year by the clock at the moment of reading.
    QDateTime defaultBeginDate() const;
    QDateTime defaultEndDate() const;
    bool isDefaultDateRange() const;
    QDateTime selectedBeginDate() const { return m_selectedBeginDate; }
    QDateTime selectedEndDate() const { return m_selectedEndDate; }
    // "yyyy-MM-dd HH:mm:ss" of the selection, as the service takes it.
    QString beginDate() const;
    QString endDate() const;

    // Never throws.
    QCoro::Task<void> load(bool force = false);
    QCoro::Task<void> refresh() { return load(true); }
    // Throws ArgumentError "开始日期不能晚于结束日期" at once for a beginning after the end.
    QCoro::Task<void> applyDateRange(const QDateTime &begin, const QDateTime &end);
    QCoro::Task<void> resetDateRange();

    void dispose() override;

private:
    BusinessDashboardRepository m_repository;
    CapabilityLoader m_loadCapabilities;
    Clock m_clock;
    QDateTime m_selectedBeginDate;
    QDateTime m_selectedEndDate;
    AppLoadState<ErpCapabilitySet> m_capabilityState;
    AppLoadState<BusinessDashboardSummary> m_summaryState;
    AppLoadState<QList<DictItem>> m_adminFeeTypeState;
    quint64 m_requests = 0;
};
