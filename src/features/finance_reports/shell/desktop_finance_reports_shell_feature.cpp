#include "features/finance_reports/shell/desktop_finance_reports_shell_feature.h"

#include "features/desktop_feature_ranks.h"
#include "shell/main/desktop_shell_state.h"

DesktopFinanceReportsShellFeature::DesktopFinanceReportsShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, personalPerformanceCode)
{}

DesktopFinanceReportsShellFeature::~DesktopFinanceReportsShellFeature() = default;

void DesktopFinanceReportsShellFeature::registerModule()
{
    using Feature = DesktopFinanceReportsShellFeature;
    registerDesktopFeatureModule<Feature>(QStringLiteral("finance_reports"),
                                          DesktopFeatureRanks::financeReports);
}
