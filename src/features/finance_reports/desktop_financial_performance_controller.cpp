/*
 * Supplies the shared finance detail list controller with what is particular to performance
 * bonuses: the repositories, the starting query, the sort rule, the texts and the export sheet.
 * Screen pages and summaries go through one repository and export pages through another, so an
 * export can be held to its own right. The project options are loaded separately, with their own
 * load state, and are kept here for looking up names.
 */
#include "features/finance_reports/desktop_financial_performance_controller.h"

#include "core/list/desktop_finance_detail_list_controller_bodies.h"
#include "features/finance_reports/desktop_finance_detail_columns.h"

// Instantiates the base template's members in this unit, which includes the header holding their
// bodies.
template class DesktopFinanceDetailListController<
    DesktopFinancialPerformanceRow, DesktopFinancialPerformanceQuery, DesktopFinancialPerformanceSummary>;

namespace {

DesktopListSortRule performanceSortRule()
{
    DesktopListSortRule rule;
    rule.columns = DesktopFinancialPerformanceQuery::sortableColumns();
    rule.defaultDirection = QString();
    return rule;
}

DesktopFinanceDetailTexts performanceTexts()
{
    DesktopFinanceDetailTexts texts;
    texts.noneEligible = QStringLiteral("当前筛选条件下没有可付款的绩效明细");
    return texts;
}

} // namespace

// `now` must be callable, as the base is initialised from it before it is moved into `m_now`. The
// export repository falls back to `m_repository`, so that member has to be initialised first;
// without either argument both point to one default repository.
DesktopFinancialPerformanceController::DesktopFinancialPerformanceController(Repository exportRepository,
                                                                             Repository repository,
                                                                             std::function<QDateTime()> now,
                                                                             QObject *parent)
    : DesktopFinanceDetailListController(DesktopFinancialPerformanceQuery::currentYear(now()),
                                         performanceSortRule(), performanceTexts(), parent)
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<const DesktopFinancialPerformanceRepository>())
    , m_exportRepository(exportRepository ? std::move(exportRepository) : m_repository)
    , m_now(std::move(now))
{}

DesktopFinancialPerformanceController::~DesktopFinancialPerformanceController() = default;

QCoro::Task<DesktopFinancialPerformanceController::Result>
DesktopFinancialPerformanceController::fetchPage(DesktopFinancialPerformanceQuery query)
{
    return m_repository->loadPage(std::move(query));
}

QCoro::Task<DesktopFinancialPerformanceSummary>
DesktopFinancialPerformanceController::fetchSummary(DesktopFinancialPerformanceQuery query)
{
    return m_repository->loadSummary(std::move(query));
}

QCoro::Task<DesktopFinancialPerformanceController::Result>
DesktopFinancialPerformanceController::fetchExportPage(DesktopFinancialPerformanceQuery query)
{
    return m_exportRepository->loadPage(std::move(query));
}

// The year is worked out at each call while the page size in use is kept. A controller opened on
// 31 December with 50 rows a page and reset on 1 January starts on the new year, still with 50.
DesktopFinancialPerformanceQuery DesktopFinancialPerformanceController::initialQuery() const
{
    DesktopFinancialPerformanceQuery initial = DesktopFinancialPerformanceQuery::currentYear(m_now());
    initial.pageSize = query().pageSize;
    return initial;
}

DesktopFinanceDetailSheet<DesktopFinancialPerformanceRow>
DesktopFinancialPerformanceController::exportSheet() const
{
    // Built on the first export and then shared by all controllers. Being static, it can be used
    // by the row function without a capture, and that function stays valid after the controller is
    // gone.
    static const DesktopListColumns<DesktopFinancialPerformanceRow> columns =
        DesktopFinanceDetailColumns::performanceTable().columns();
    return {QStringLiteral("绩效明细"), columns.exportHeaders(),
            [](const DesktopFinancialPerformanceRow &row) { return columns.exportCellsOf(row); }};
}

// Loads the project options and notifies twice, once when loading starts and once when a counted
// answer is in. After `dispose` it does nothing.
QCoro::Task<void> DesktopFinancialPerformanceController::loadProjects()
{
    if (isDisposed()) {
        co_return;
    }
    const quint64 stamp = m_projectsLoad.start(true);
    notifyListeners();
    // The shared pointer is copied into the fetch so that the repository survives if the
    // controller is destroyed during the request.
    const Repository repository = m_repository;
    QPointer<DesktopFinancialPerformanceController> self(this);
    // Named first: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
    const std::function<QCoro::Task<Projects>()> fetch = [repository] { return repository->loadProjects(); };
    QCoro::Task<bool> loading = m_projectsLoad.await(QPointer<QObject>(this), stamp, fetch);
    const bool counted = co_await std::move(loading);
    // `self` has to be tested before any member is touched, since the controller may have been
    // deleted while this coroutine was suspended. An answer that no longer counts changes nothing
    // and notifies nobody.
    if (!counted || !self) {
        co_return;
    }
    // Without a value the earlier projects stay, so names already known can still be looked up.
    if (self->m_projectsLoad.value()) {
        self->m_projects = *self->m_projectsLoad.value();
    }
    self->notifyListeners();
}

// Gives none for an id that is not among the loaded projects, which includes every id before the
// first successful load.
std::optional<QString> DesktopFinancialPerformanceController::projectName(const QString &projectId) const
{
    for (const DesktopFinancialPerformanceProject &project : m_projects) {
        if (project.projectId == projectId) {
            return project.projectName;
        }
    }
    return std::nullopt;
}

// The project load is dropped before the base is disposed, so that a late answer no longer counts
// and cannot notify a disposed controller.
void DesktopFinancialPerformanceController::dispose()
{
    m_projectsLoad.drop();
    DesktopFinanceDetailListController::dispose();
}
