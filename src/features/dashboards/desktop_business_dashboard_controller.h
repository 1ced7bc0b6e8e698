#pragma once

#include "features/dashboards/business_dashboard_controller.h"
#include "features/dashboards/desktop_business_dashboard_reader.h"

// The factory domain's dashboard reader over its own BusinessDashboardController: the page's view of
// the three load states. Errors are the AppError messages of the capability or summary step.
class DesktopBusinessDashboardController final : public DesktopBusinessDashboardReader
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopBusinessDashboardController)

public:
    explicit DesktopBusinessDashboardController(
        BusinessDashboardRepository repository = BusinessDashboardRepository(),
        BusinessDashboardController::CapabilityLoader loadCapabilities = {},
        BusinessDashboardController::Clock clock = {}, QObject *parent = nullptr);
    ~DesktopBusinessDashboardController() override;

    BusinessDashboardController *controller() const { return m_controller; }

    bool isAv() const override { return false; }
    bool isLoading() const override;
    std::shared_ptr<const DashboardSummaryView> summary() const override;
    std::optional<QString> error() const override;
    QSet<QString> capabilities() const override;
    // Built on every read: each fee type whose value and label are not blank, a later one replacing an
    // earlier of the same value.
    DesktopLabelMap adminFeeTypeLabels() const override;

    QDateTime selectedBeginDate() const override { return m_controller->selectedBeginDate(); }
    QDateTime selectedEndDate() const override { return m_controller->selectedEndDate(); }
    QDateTime defaultBeginDate() const override { return m_controller->defaultBeginDate(); }
    QDateTime defaultEndDate() const override { return m_controller->defaultEndDate(); }
    bool isDefaultPeriod() const override { return m_controller->isDefaultDateRange(); }

    QCoro::Task<void> load() override { return m_controller->load(); }
    QCoro::Task<void> applyDateRange(QDateTime begin, QDateTime end) override
    {
        return m_controller->applyDateRange(begin, end);
    }
    QCoro::Task<void> resetDateRange() override { return m_controller->resetDateRange(); }
    QCoro::Task<void> retry() override { return m_controller->refresh(); }

    void dispose() override;

private:
    void summaryChanged();

    BusinessDashboardController *m_controller;
    std::shared_ptr<const DashboardSummaryView> m_summary;
};
