#include "features/finance_reports/shell/desktop_finance_reports_shell_feature.h"

#include "core/net/api_operations.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_av_counterparts.h"
#include "features/desktop_feature_ranks.h"
#include "features/finance_reports/desktop_personal_performance_controller.h"
#include "features/finance_reports/pages/desktop_personal_performance_page.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"

namespace {

QCoro::Task<void> loadProfileOf(QPointer<DesktopUserProfileController> profile)
{
    if (profile) {
        QCoro::Task<void> load = profile->load();
        co_await std::move(load);
    }
}

} // namespace

DesktopFinanceReportsShellFeature::DesktopFinanceReportsShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, personalPerformanceCode)
{
    std::shared_ptr<DesktopPersonalPerformanceRepository> performance;
    if (auto *projects = state.feature<DesktopProjectsShellFeature>(); projects && projects->avProjects()) {
        AvProjectManagementRepositories &adapter = *projects->avProjects();
        // One repository per adapter, built on first use.
        performance = adapter.shared<DesktopPersonalPerformanceRepository>([&adapter] {
            return new DesktopPersonalPerformanceRepository(
                DesktopPersonalPerformanceApi(adapter.rawGetFunction()));
        });
    } else {
        // Bound to the shell's scope: a reply for an earlier sign-in is refused.
        performance = std::make_shared<DesktopPersonalPerformanceRepository>(
            DesktopPersonalPerformanceApi(ApiOperations::of(state.client(), state.scope()).rawGet));
    }
    m_personalPerformance = held(new DesktopPersonalPerformanceController(
        std::move(performance), state.callbacks().currentUserId(), &QDateTime::currentDateTime, this));
    m_personalPerformanceContext = heldContext();
}

DesktopFinanceReportsShellFeature::~DesktopFinanceReportsShellFeature() = default;

void DesktopFinanceReportsShellFeature::registerModule()
{
    using Feature = DesktopFinanceReportsShellFeature;
    registerDesktopFeatureModule<Feature>(QStringLiteral("finance_reports"),
                                          DesktopFeatureRanks::financeReports);
    registerDesktopListPage<Feature, DesktopPersonalPerformancePage, &Feature::personalPerformanceInputs>(
        DesktopDestination::personalPerformance, DesktopAvCounterparts::projectManagement());
}

DesktopPersonalPerformancePageInputs DesktopFinanceReportsShellFeature::personalPerformanceInputs() const
{
    DesktopPersonalPerformancePageInputs inputs;
    if (!fillListBasics(inputs, m_personalPerformance, m_personalPerformanceContext)) {
        return inputs;
    }
    DesktopShellState &state = *shell();
    // The export needs the user it reads for.
    inputs.mayExport = inputs.mayExport && m_personalPerformance->hasSessionUser();
    DesktopApprovalsShellFeature::fillListInputs(inputs, state);
    QPointer<DesktopUserProfileController> profile = state.userProfile();
    inputs.loadProfile = [profile] { return loadProfileOf(profile); };
    return inputs;
}
