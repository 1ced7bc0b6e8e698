/*
 * Keeps the bonus list, its total, the project options and the selected row in step for one
 * signed-in user. A load first fixes the user id, then hands over to the shared list base, which
 * calls back for the page and for the total beside it; both read that fixed id, so they cannot mix
 * two users. Range, search, reset and stored-state changes each build a new query and pass it to
 * applyQuery. Reads that may finish late carry stamps, and listeners are told again only when such
 * a read counts.
 */
#include "features/finance_reports/desktop_personal_performance_controller.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/finance_reports/desktop_personal_performance_columns.h"
#include "features/finance_reports/desktop_personal_performance_export.h"

#include <QtCore/QPointer>

namespace {

DesktopListSortRule bonusAmountSort()
{
    DesktopListSortRule rule;
    rule.columns = DesktopPersonalPerformanceColumns::columnTable().columns().sortNames();
    // With no default column or direction the list starts unsorted, which is also the third step
    // of the sort cycle.
    rule.defaultColumn = QString();
    rule.defaultDirection = QString();
    rule.unknownColumnText = QStringLiteral("不支持的个人绩效排序字段");
    rule.cyclesThroughUnsorted = true;
    rule.clearsDetail = true;
    return rule;
}

} // namespace

// The base is constructed first, so query() already holds the year's query when m_initial copies
// it. That copy is what a reset returns to, and it stays at the year of construction even if the
// controller lives past New Year.
DesktopPersonalPerformanceController::DesktopPersonalPerformanceController(
    std::shared_ptr<DesktopPersonalPerformanceRepository> repository, std::function<QString()> currentUserId,
    Clock now, QObject *parent)
    : DesktopPersonalPerformanceControllerBase(DesktopPersonalPerformanceQuery::currentYear(now()),
                                               bonusAmountSort(), parent)
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<DesktopPersonalPerformanceRepository>())
    , m_currentUserId(std::move(currentUserId))
    , m_initial(query())
{}

DesktopPersonalPerformanceController::~DesktopPersonalPerformanceController() = default;

QString DesktopPersonalPerformanceController::currentUserId() const
{
    // A missing callback and an id of only spaces both count as no user.
    return m_currentUserId ? m_currentUserId().trimmed() : QString();
}

DesktopPersonalPerformanceSummary DesktopPersonalPerformanceController::summary() const
{
    return m_summary.value().value_or(DesktopPersonalPerformanceSummary());
}

QList<DesktopPersonalPerformanceProject> DesktopPersonalPerformanceController::projects() const
{
    return m_projects.value().value_or(QList<DesktopPersonalPerformanceProject>());
}

QCoro::Task<void> DesktopPersonalPerformanceController::loadProjects()
{
    if (isDisposed()) {
        co_return;
    }
    // The stamp ties the answer to this load, and the options already held stay readable while it
    // runs. The first notification shows the loading state, the one after the await its outcome.
    const quint64 stamp = m_projects.start(true);
    notifyListeners();
    const std::shared_ptr<DesktopPersonalPerformanceRepository> repository = m_repository;
    QCoro::Task<bool> read =
        m_projects.await(this, stamp, [repository] { return repository->loadProjects(); });
    if (co_await std::move(read)) {
        notifyListeners();
    }
}

QCoro::Task<void> DesktopPersonalPerformanceController::load()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        throw StateError(desktopPersonalPerformanceNoUserText);
    }
    // Must be set before the base load starts, because fetchPage and loadAlongside read the id
    // from this member instead of asking the callback again.
    m_loadingUserId = userId;
    QCoro::Task<void> both = DesktopPersonalPerformanceControllerBase::load();
    co_await std::move(both);
}

QCoro::Task<void> DesktopPersonalPerformanceController::toggleBonusAmountSort()
{
    return setOrderBy(QStringLiteral("bonusAmount"));
}

void DesktopPersonalPerformanceController::selectRow(const DesktopPersonalPerformanceRow &row)
{
    // Clicking the shown row again must not reload it, so the id is compared before anything
    // starts.
    if (detailId() == row.bonusItemId) {
        return;
    }
    // Nobody awaits this load, so a failure, such as the row having left the page, is not passed
    // on to the caller.
    ignoringFailure(loadDetail(row.bonusItemId));
}

void DesktopPersonalPerformanceController::clearSelection()
{
    forgetDetail();
}

QCoro::Task<DesktopListExportOutcome> DesktopPersonalPerformanceController::runExport(
    QPointer<DesktopListExportRun> run, std::function<bool()> mayExport, DesktopSaveLocationChooser chooser)
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        throw StateError(desktopPersonalPerformanceNoUserText);
    }
    // The export can outlive the controller, so the check holds a guarded pointer and tests it
    // before using anything behind it. The user id is the one from the start: if user "7" began
    // the export and the callback now answers "8", the check says no. An empty mayExport adds no
    // condition.
    QPointer<DesktopPersonalPerformanceController> self(this);
    // Another user signing in meanwhile stops it, as going away or losing the right does.
    std::function<bool()> allowed = [self, userId, mayExport = std::move(mayExport)] {
        return self && !self->isDisposed() && self->currentUserId() == userId && (!mayExport || mayExport());
    };
    // Built before the first suspension, so the export starts from the query applied at the moment
    // of the call.
    DesktopListExportDefinition definition =
        DesktopPersonalPerformanceExport(m_repository).definition(query(), userId);
    QCoro::Task<DesktopListExportOutcome> exported =
        runDesktopListExport(std::move(run), std::move(allowed), std::move(definition), std::move(chooser));
    co_return co_await std::move(exported);
}

QCoro::Task<void> DesktopPersonalPerformanceController::applyDateRange(std::optional<QString> begin,
                                                                       std::optional<QString> end)
{
    return applyQuery(query().withDates(std::move(begin), std::move(end)));
}

QCoro::Task<void> DesktopPersonalPerformanceController::applySearch(StoredFilters values,
                                                                    std::optional<QString> begin,
                                                                    std::optional<QString> end)
{
    // The range is set after the searched filters, so the dates passed here decide it.
    return applyQuery(
        DesktopListPaging::searched(query(), values).withDates(std::move(begin), std::move(end)));
}

QCoro::Task<void> DesktopPersonalPerformanceController::resetQueryToRange(std::optional<QString> begin,
                                                                          std::optional<QString> end,
                                                                          std::optional<int> pageSize)
{
    // Starts from the first query, not the applied one, so the project, sort and page fall back as
    // well. Without a page size the initial one returns too: a user on 50 rows goes back to the
    // initial size unless 50 is passed.
    DesktopPersonalPerformanceQuery reset = m_initial;
    if (pageSize) {
        reset.pageSize = *pageSize;
    }
    return applyQuery(reset.withDates(std::move(begin), std::move(end)));
}

QCoro::Task<void> DesktopPersonalPerformanceController::applyStored(StoredFilters filters, int page,
                                                                    QString sortColumn, QString sortDirection)
{
    DesktopPersonalPerformanceQuery stored = query();
    stored.pageNum = page;
    bool ok = false;
    // A missing, unreadable or non-positive size keeps the current one: "20" is taken, while "0"
    // and "abc" are not.
    const int size = filters.value(QStringLiteral("pageSize")).toInt(&ok);
    if (ok && size > 0) {
        stored.pageSize = size;
    }
    // A key that is present but empty clears the project; an absent key leaves the current one.
    if (filters.contains(QStringLiteral("projectId"))) {
        stored.projectId = filters.value(QStringLiteral("projectId"));
    }
    // The list page keeps the applied range under its own names; an empty end is an open side.
    const auto bound = [&filters](const QString &key, std::optional<QString> &value) {
        // Three cases: an absent key keeps the current bound, an empty value opens that side, and
        // other text becomes the bound.
        if (filters.contains(key)) {
            const QString kept = filters.value(key);
            value = kept.isEmpty() ? std::nullopt : std::optional<QString>(kept);
        }
    };
    bound(QStringLiteral("beginTime"), stored.beginDate);
    bound(QStringLiteral("endTime"), stored.endDate);
    stored.orderByColumn = sortColumn;
    // A direction without a column would be meaningless, so it is emptied along with the column.
    stored.isAsc = sortColumn.isEmpty() ? QString() : sortDirection;
    return applyQuery(std::move(stored));
}

void DesktopPersonalPerformanceController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // These two loads belong to this class and not to the base, so they are dropped here, before
    // the base is disposed.
    m_summary.drop();
    m_projects.drop();
    DesktopPersonalPerformanceControllerBase::dispose();
}

QCoro::Task<DesktopPersonalPerformanceControllerBase::Result>
DesktopPersonalPerformanceController::fetchPage(DesktopPersonalPerformanceQuery query)
{
    // The local pointer keeps the repository alive across the await even if the controller goes
    // away, and the user id is read before the suspension.
    const std::shared_ptr<DesktopPersonalPerformanceRepository> repository = m_repository;
    DesktopPersonalPerformanceListResult page =
        co_await repository->loadPage(std::move(query), m_loadingUserId);
    co_return page;
}

QCoro::Task<DesktopPersonalPerformanceRow> DesktopPersonalPerformanceController::fetchDetail(QString id)
{
    // Searches only the rows of the current page. The row is returned by value, so the selection
    // does not depend on the page's list staying in place.
    std::optional<DesktopPersonalPerformanceRow> row = rowWithId(id);
    if (!row) {
        throw StateError(QStringLiteral("该绩效记录已不在当前页，请刷新后重试"));
    }
    co_return *row;
}

QCoro::Task<void> DesktopPersonalPerformanceController::fetchRemoval(QStringList, bool)
{
    // Bonuses are read only here.
    throw StateError(deleteRefusedText());
    // Never reached, but it makes this function a coroutine: the refusal is stored in the task and
    // surfaces when awaited, not at the call.
    co_return;
}

DesktopPersonalPerformanceQuery DesktopPersonalPerformanceController::initialQuery() const
{
    return m_initial;
}

QCoro::Task<void> DesktopPersonalPerformanceController::loadAlongside()
{
    // The page load has just taken its stamp; the total of the same query and user counts only under
    // it, and the last total stays meanwhile.
    const quint64 page = listStamp().latest();
    const quint64 stamp = m_summary.start(true);
    notifyListeners();
    const std::shared_ptr<DesktopPersonalPerformanceRepository> repository = m_repository;
    // Query and user are copied now, so the total is asked for what this page load uses even if
    // the filter changes meanwhile.
    const DesktopPersonalPerformanceQuery applied = query();
    const QString userId = m_loadingUserId;
    // The last argument ties the total to the page's stamp: if page load 8 starts while the total
    // of load 7 is still on its way, isCurrent(7) is false and that total no longer counts.
    QCoro::Task<bool> read = m_summary.await(
        this, stamp, [repository, applied, userId] { return repository->loadSummary(applied, userId); },
        [this, page] { return listStamp().isCurrent(page); });
    if (co_await std::move(read)) {
        notifyListeners();
    }
}
