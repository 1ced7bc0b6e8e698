#pragma once

#include "core/async/desktop_latest_load.h"
#include "features/dashboards/av_business_dashboard_repository.h"
#include "features/dashboards/desktop_business_dashboard_reader.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

// The av domain's dashboard reader. It re-reads the tenant's capability codes around every load (a
// changed set fails the load with "套餐能力已变化，请重试"), counts only the reply of the latest load,
// can show the whole period, and follows the navigation catalog: when access or the codes change it
// suspends (figures and running load dropped, no message). Errors are the failures' full text forms;
// a state error (access or capabilities changed) also clears the figures, a server or format error
// keeps the last ones beside it.
class AvBusinessDashboardController final : public DesktopBusinessDashboardReader
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvBusinessDashboardController)

public:
    // The tenant's capability codes; throws when the dashboard may no longer be read.
    using Capabilities = std::function<QSet<QString>()>;
    using Clock = std::function<QDateTime()>;

    // Listens to the navigation (any change notifier the shell's access data notifies through). The
    // default period is the current year of the clock (AppClock by default) at construction.
    AvBusinessDashboardController(ChangeNotifier *navigation, Capabilities capabilities,
                                  std::shared_ptr<AvBusinessDashboardRepository> repository, Clock clock = {},
                                  QObject *parent = nullptr);
    ~AvBusinessDashboardController() override;

    bool isAv() const override { return true; }
    bool isLoading() const override { return m_summary.isLoading(); }
    std::shared_ptr<const DashboardSummaryView> summary() const override { return avSummary(); }
    std::shared_ptr<const AvDashboardSummary> avSummary() const
    {
        return m_summary.value().value_or(nullptr);
    }
    std::optional<QString> error() const override { return m_summary.error(); }
    QSet<QString> capabilities() const override { return m_capabilities; }
    DesktopLabelMap adminFeeTypeLabels() const override { return {}; }

    QDateTime selectedBeginDate() const override { return m_selectedBeginDate; }
    QDateTime selectedEndDate() const override { return m_selectedEndDate; }
    QDateTime defaultBeginDate() const override { return m_defaultBeginDate; }
    QDateTime defaultEndDate() const override { return m_defaultEndDate; }
    bool isDefaultPeriod() const override;
    bool allTime() const override { return m_allTime; }

    QCoro::Task<void> load() override;
    // Throws ArgumentError "结束日期不得早于开始日期" at once for an end before the beginning.
    QCoro::Task<void> applyDateRange(QDateTime begin, QDateTime end) override;
    QCoro::Task<void> selectAllTime() override;
    QCoro::Task<void> resetDateRange() override
    {
        return applyDateRange(m_defaultBeginDate, m_defaultEndDate);
    }
    QCoro::Task<void> retry() override { return load(); }

    // Suspends when the codes can no longer be read, or changed, while figures are shown or a load runs.
    void refreshAccess();
    void suspend() override;
    void dispose() override;

private:
    using SummaryLoad = DesktopLatestLoad<std::shared_ptr<const AvDashboardSummary>>;

    static QCoro::Task<void> run(QPointer<AvBusinessDashboardController> self, quint64 stamp,
                                 std::shared_ptr<AvBusinessDashboardRepository> repository,
                                 std::optional<QDateTime> begin, std::optional<QDateTime> end);
    // After a failed load: with the access or the codes gone, the figures go too, the text stays.
    void forgetWhenAccessLost(const std::exception_ptr &failure);

    QPointer<ChangeNotifier> m_navigation;
    Capabilities m_readCapabilities;
    std::shared_ptr<AvBusinessDashboardRepository> m_repository;
    bool m_allTime = false;
    // A reload keeps the figures shown until its reply.
    SummaryLoad m_summary;
    QSet<QString> m_capabilities;
    QDateTime m_defaultBeginDate;
    QDateTime m_defaultEndDate;
    QDateTime m_selectedBeginDate;
    QDateTime m_selectedEndDate;
};
