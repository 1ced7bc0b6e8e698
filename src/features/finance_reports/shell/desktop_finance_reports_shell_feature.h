#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QString>

class DesktopFinancialPerformanceController;
class DesktopFinancialWageController;
class DesktopShellState;
enum class DesktopFinancialBatchPaymentType;
class DesktopWorkspaceContextController;
template <typename Controller, typename Row>
struct DesktopFinancialDetailPageInputs;
struct DesktopFinancialPerformanceRow;
struct DesktopFinancialWageRow;
class DesktopPersonalPerformanceController;
struct DesktopPersonalPerformancePageInputs;

// The finance reports of one shell: the wage and performance details and the signed-in user's own
// performance bonuses, each with its controller and page context, made after the expenses (whose
// av adapter the details read through) and released before them. In an av shell the details'
// list and export repositories are made once here over that adapter, and each page build gets a
// payment repository of its own type.
class DesktopFinanceReportsShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFinanceReportsShellFeature)

public:
    static inline const QString personalPerformanceCode = QStringLiteral("personal_performance");
    static inline const QString wageCode = QStringLiteral("wage_details");
    static inline const QString performanceCode = QStringLiteral("performance_details");

    explicit DesktopFinanceReportsShellFeature(DesktopShellState &state);
    ~DesktopFinanceReportsShellFeature() override;

    // Registers the module and the pages of the reports.
    static void registerModule();

    DesktopFinancialWageController *wages() const { return m_wages; }
    DesktopWorkspaceContextController *wageContext() const { return m_wageContext; }
    DesktopFinancialPerformanceController *performance() const { return m_performance; }
    DesktopWorkspaceContextController *performanceContext() const { return m_performanceContext; }

    // What the pages are given now, the rights read at each call.
    DesktopFinancialDetailPageInputs<DesktopFinancialWageController, DesktopFinancialWageRow>
    wagePageInputs() const;
    DesktopFinancialDetailPageInputs<DesktopFinancialPerformanceController, DesktopFinancialPerformanceRow>
    performancePageInputs() const;

    // The signed-in user's bonuses: read through the project-management adapter in av.
    DesktopPersonalPerformanceController *personalPerformance() const { return m_personalPerformance; }
    DesktopWorkspaceContextController *personalPerformanceContext() const
    {
        return m_personalPerformanceContext;
    }
    // What the personal performance page is given now: the export right of its domain (only while a
    // user id is known), the shared approval detail and the profile load.
    DesktopPersonalPerformancePageInputs personalPerformanceInputs() const;

private:
    template <typename Inputs, typename Controller>
    Inputs detailInputs(Controller *controller, DesktopWorkspaceContextController *context,
                        const QString &code, DesktopFinancialBatchPaymentType type) const;

    DesktopFinancialWageController *m_wages = nullptr;
    DesktopWorkspaceContextController *m_wageContext = nullptr;
    DesktopFinancialPerformanceController *m_performance = nullptr;
    DesktopWorkspaceContextController *m_performanceContext = nullptr;
    DesktopPersonalPerformanceController *m_personalPerformance = nullptr;
    DesktopWorkspaceContextController *m_personalPerformanceContext = nullptr;
};
