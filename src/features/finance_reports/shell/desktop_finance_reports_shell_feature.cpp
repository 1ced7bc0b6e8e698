/*
 * Chooses where the reads of three finance pages come from, builds a controller for each on top,
 * and hands the controllers to the pages as inputs. The constructor takes an av adapter where the
 * session has one and otherwise the shell's own client; it then wraps the read in an api, a
 * repository and a controller, and takes the page context right after each controller.
 * Registration ties each page to a const method here, which later collects controller, context and
 * rights. The wage and performance controllers are made as a pair or not at all, so their input
 * methods must cope with a missing controller.
 */
#include "features/finance_reports/shell/desktop_finance_reports_shell_feature.h"

#include "core/net/api_operations.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_av_counterparts.h"
#include "features/desktop_feature_ranks.h"
#include "features/expenses/shell/desktop_expenses_shell_feature.h"
#include "features/finance_actions/desktop_financial_batch_payment.h"
#include "features/finance_details/av_financial_detail_repositories.h"
#include "features/finance_reports/desktop_financial_performance_controller.h"
#include "features/finance_reports/desktop_financial_wage_controller.h"
#include "features/finance_reports/desktop_personal_performance_controller.h"
#include "features/finance_reports/pages/desktop_financial_detail_pages.h"
#include "features/finance_reports/pages/desktop_personal_performance_page.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"

namespace {

// Neither type can be deduced from the read function, so both are named at the call. The
// repository is shared as const: a controller can read through it but not change it.
template <typename Repository, typename Api>
std::shared_ptr<const Repository> repositoryOver(ApiOperations::RawGet read)
{
    return std::make_shared<const Repository>(Api(std::move(read)));
}

// The guarded pointer is a by-value parameter, so the coroutine has its own copy. If the profile
// controller is gone by the time this runs, the task simply finishes without loading.
QCoro::Task<void> loadProfileOf(QPointer<DesktopUserProfileController> profile)
{
    if (profile) {
        QCoro::Task<void> load = profile->load();
        co_await std::move(load);
    }
}

} // namespace

// The sources are settled first and the controllers made afterwards, since a controller takes its
// repositories at construction. heldContext() names no controller, so each call has to stay
// directly after the held() it is paired with.
DesktopFinanceReportsShellFeature::DesktopFinanceReportsShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, personalPerformanceCode)
{
    using WageRepository = DesktopFinancialWageRepository;
    using PerformanceRepository = DesktopFinancialPerformanceRepository;
    // These four pointers start null and may remain so. In an av shell without the adapter neither
    // branch below runs, and the wage and performance controllers are then not created.
    std::shared_ptr<const WageRepository> wages;
    std::shared_ptr<const WageRepository> wageExport;
    std::shared_ptr<const PerformanceRepository> bonuses;
    std::shared_ptr<const PerformanceRepository> bonusExport;
    const auto *expenses = state.feature<DesktopExpensesShellFeature>();
    // The expenses feature may be missing, or present without an adapter; both cases give null
    // here and fall through to the factory test.
    if (const auto adapter = expenses ? expenses->avFinancialDetails() : nullptr) {
        const QString wageCode = AvFinancialDetailCodes::wage;
        const QString performanceCode = AvFinancialDetailCodes::performance;
        wages = repositoryOver<WageRepository, DesktopFinancialWageApi>(adapter->readFunction(wageCode));
        // The extra true asks the adapter for a separate read function for the export, so list and
        // export each go through a repository of their own.
        wageExport =
            repositoryOver<WageRepository, DesktopFinancialWageApi>(adapter->readFunction(wageCode, true));
        bonuses = repositoryOver<PerformanceRepository, DesktopFinancialPerformanceApi>(
            adapter->readFunction(performanceCode));
        bonusExport = repositoryOver<PerformanceRepository, DesktopFinancialPerformanceApi>(
            adapter->readFunction(performanceCode, true));
    } else if (!state.isAv()) {
        // The factory reads go through the shell's client, bound to its scope.
        const ApiOperations::RawGet read = ApiOperations::of(state.client(), state.scope()).rawGet;
        // The read is copied into both repositories. No export repositories are made on this
        // branch, so the controllers below receive null in that place.
        wages = repositoryOver<WageRepository, DesktopFinancialWageApi>(read);
        bonuses = repositoryOver<PerformanceRepository, DesktopFinancialPerformanceApi>(read);
    }
    if (wages && bonuses) {
        // The export repository goes first and the list's second. Both have the same type, so
        // swapping them would still compile.
        m_wages =
            held(new DesktopFinancialWageController(wageExport, wages, &QDateTime::currentDateTime, this));
        m_wageContext = heldContext();
        m_performance = held(new DesktopFinancialPerformanceController(bonusExport, bonuses,
                                                                       &QDateTime::currentDateTime, this));
        m_performanceContext = heldContext();
    }
    std::shared_ptr<DesktopPersonalPerformanceRepository> performance;
    if (AvProjectManagementRepositories *av = DesktopProjectsShellFeature::avProjectsOf(state)) {
        AvProjectManagementRepositories &adapter = *av;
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
    // Unlike the two detail controllers this one is made in either kind of session. The user id is
    // asked for once, here, and handed over as it stands at construction.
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
    // What is registered is a pointer to a const member, so the inputs are collected when the page
    // asks for them and not at registration.
    registerDesktopListPage<Feature, DesktopFinancialWagePage, &Feature::wagePageInputs>(
        DesktopDestination::wageDetails, {}, true);
    registerDesktopListPage<Feature, DesktopFinancialPerformancePage, &Feature::performancePageInputs>(
        DesktopDestination::performanceDetails, {}, true);
    registerDesktopListPage<Feature, DesktopPersonalPerformancePage, &Feature::personalPerformanceInputs>(
        DesktopDestination::personalPerformance, DesktopAvCounterparts::projectManagement());
}

// Shared by the wage and performance pages. The controller is tested before the rights are filled,
// so fillListRights() is not reached with a null one; on either refusal the page gets the inputs
// without a payment repository.
template <typename Inputs, typename Controller>
Inputs DesktopFinanceReportsShellFeature::detailInputs(Controller *controller,
                                                       DesktopWorkspaceContextController *context,
                                                       const QString &code,
                                                       DesktopFinancialBatchPaymentType type) const
{
    Inputs inputs;
    if (!controller || !fillListRights(inputs, controller, context, code)) {
        return inputs;
    }
    // Without the expenses feature the payment repository keeps its default value, while the rest
    // of the inputs stay usable.
    if (const auto *expenses = shell()->feature<DesktopExpensesShellFeature>()) {
        inputs.paymentRepository = expenses->avFinancialPaymentRepository(type);
    }
    return inputs;
}

DesktopFinancialWagePageInputs DesktopFinanceReportsShellFeature::wagePageInputs() const
{
    // The code and the payment type are passed by hand and nothing compares them, so both must
    // mean the same report.
    return detailInputs<DesktopFinancialWagePageInputs>(m_wages, m_wageContext, wageCode,
                                                        DesktopFinancialBatchPaymentType::wage);
}

DesktopFinancialPerformancePageInputs DesktopFinanceReportsShellFeature::performancePageInputs() const
{
    return detailInputs<DesktopFinancialPerformancePageInputs>(
        m_performance, m_performanceContext, performanceCode, DesktopFinancialBatchPaymentType::performance);
}

DesktopPersonalPerformancePageInputs DesktopFinanceReportsShellFeature::personalPerformanceInputs() const
{
    DesktopPersonalPerformancePageInputs inputs;
    // On refusal the inputs go back before the export right, the approvals and the profile loader
    // are touched.
    if (!fillListBasics(inputs, m_personalPerformance, m_personalPerformanceContext)) {
        return inputs;
    }
    DesktopShellState &state = *shell();
    // The export needs the user it reads for.
    inputs.mayExport = inputs.mayExport && m_personalPerformance->hasSessionUser();
    DesktopApprovalsShellFeature::fillListInputs(inputs, state);
    QPointer<DesktopUserProfileController> profile = state.userProfile();
    // Captures the guarded pointer and not the feature, so the page may call this after the
    // profile controller has been destroyed.
    inputs.loadProfile = [profile] { return loadProfileOf(profile); };
    return inputs;
}
