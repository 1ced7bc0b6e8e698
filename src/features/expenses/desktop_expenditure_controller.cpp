/*
 * Runs the expenditure board: one query feeds the row list and the summary, while payment methods
 * and cost types supply labels. The base controller keeps query, rows and total, and the overrides
 * here add the policy's normalization, the row checks and the summary. Summary and label reads
 * take a ticket from their holder and notify again only if the controller still exists and the
 * answer counts. Changing the policy or saving an invoice action empties the page and reloads it.
 * An export builds its bytes through the export repository and then hands them to the caller's
 * save.
 */
#include "features/expenses/desktop_expenditure_controller.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "features/expenses/desktop_expenditure_export.h"

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QSet>

// The base is built before m_policy, so the starting query is not normalized here; that happens
// when a load sends it.
DesktopExpenditureController::DesktopExpenditureController(
    std::shared_ptr<DesktopExpenditureRepository> exportRepository,
    std::shared_ptr<DesktopExpenditureRepository> repository, QObject *parent)
    : DesktopExpenditureControllerBase(std::move(repository),
                                       DesktopExpenditureQuery::currentYear(QDate::currentDate()), sortRule(),
                                       parent)
    , m_exportRepository(std::move(exportRepository))
{}

DesktopExpenditureController::~DesktopExpenditureController() = default;

DesktopListSortRule DesktopExpenditureController::sortRule()
{
    DesktopListSortRule rule;
    rule.columns = DesktopExpenditureQuery::sortColumns();
    rule.defaultColumn = QStringLiteral("businessDate");
    rule.defaultDirection = QStringLiteral("descending");
    rule.unknownColumnText = QStringLiteral("不支持的支出排序字段");
    rule.cyclesThroughUnsorted = true;
    return rule;
}

// Empty labels, not an error, as long as no read has brought any.
DesktopExpenditureOptions DesktopExpenditureController::methodLabels() const
{
    return m_methods.value().value_or(DesktopExpenditureOptions());
}

DesktopExpenditureOptions DesktopExpenditureController::costTypeLabels() const
{
    return m_costTypes.value().value_or(DesktopExpenditureOptions());
}

// The date is taken at each call, so a board left open over New Year resets to the new year.
DesktopExpenditureQuery DesktopExpenditureController::initialQuery() const
{
    return DesktopExpenditureQuery::currentYear(QDate::currentDate());
}

DesktopExpenditureQuery DesktopExpenditureController::admitQuery(DesktopExpenditureQuery query)
{
    DesktopExpenditureQuery admitted = m_policy.normalize(std::move(query));
    // Its refusals reach the caller before anything changes.
    admitted.toQueryParameters();
    // The summary belongs to the query being replaced. It is cleared only after the new query has
    // passed, so a refused one leaves it shown.
    m_summary.clear();
    return admitted;
}

// The early check uses a normalized copy and throws its result away; the query goes on to the base
// as it came. A disposed or held controller skips the check and leaves the decision to the base.
QCoro::Task<void> DesktopExpenditureController::applyQuery(DesktopExpenditureQuery query)
{
    if (!isDisposed() && !holdsLoads()) {
        // Refused at once, not when the task is awaited.
        m_policy.normalize(query).toQueryParameters();
    }
    return DesktopExpenditureControllerBase::applyQuery(std::move(query));
}

QCoro::Task<DesktopExpenditureController::Result>
DesktopExpenditureController::fetchPage(DesktopExpenditureQuery query)
{
    // The load keeps its repository alive should the controller go first.
    const std::shared_ptr<DesktopExpenditureRepository> source = repository();
    DesktopExpenditureListResult page = co_await source->loadPage(m_policy.normalize(std::move(query)));
    QSet<QString> keys;
    for (const DesktopExpenditureRow &row : page.rows) {
        // Keys must be present and unique within the page. With keys a, b, a the third row throws,
        // and the whole page is refused rather than shown in part.
        if (row.rowKey.isEmpty() || keys.contains(row.rowKey)) {
            throw FormatError(QStringLiteral("支出列表行身份重复或缺失"));
        }
        keys.insert(row.rowKey);
    }
    co_return Result{std::move(page.rows), page.total};
}

// Ignored while an invoice action runs. That action reloads through loadList and loadSummary
// directly, so this guard doesn't stop it.
QCoro::Task<void> DesktopExpenditureController::load()
{
    if (isDisposed() || m_invoiceBusy) {
        co_return;
    }
    co_await DesktopExpenditureControllerBase::load();
}

QCoro::Task<void> DesktopExpenditureController::loadAlongside()
{
    return loadSummary();
}

// Reloads the rows alone; the summary stays as it is.
QCoro::Task<void> DesktopExpenditureController::loadPage()
{
    if (isDisposed()) {
        co_return;
    }
    co_await loadList();
}

QCoro::Task<void> DesktopExpenditureController::loadSummary()
{
    if (isDisposed()) {
        co_return;
    }
    // The controller may be deleted during the wait, so self is tested before any member is
    // touched afterwards.
    QPointer<DesktopExpenditureController> self(this);
    // The last summary stays shown until the new one comes.
    const quint64 ticket = m_summary.start(true);
    notifyListeners();
    const std::shared_ptr<DesktopExpenditureRepository> source = repository();
    // Repository and query are fixed before the wait; a filter changed meanwhile doesn't alter
    // this request.
    const DesktopExpenditureQuery normalized = m_policy.normalize(query());
    std::function<QCoro::Task<DesktopExpenditureSummary>()> fetch = [source, normalized] {
        return source->loadSummary(normalized);
    };
    const bool counted = co_await m_summary.await(QPointer<QObject>(this), ticket, std::move(fetch));
    if (self && counted) {
        notifyListeners();
    }
}

// Shared by both label reads. The holder is a member of this controller passed by reference, so it
// must not be used after the wait, when the controller may be gone.
QCoro::Task<void>
DesktopExpenditureController::readOptions(DesktopLatestLoad<DesktopExpenditureOptions> &holder,
                                          std::function<QCoro::Task<DesktopExpenditureOptions>()> fetch)
{
    QPointer<DesktopExpenditureController> self(this);
    // A failed reload keeps the options it had.
    const quint64 ticket = holder.start(true);
    notifyListeners();
    const bool counted = co_await holder.await(QPointer<QObject>(this), ticket, std::move(fetch));
    if (self && counted) {
        notifyListeners();
    }
}

// Asks nothing of the policy, which is why updatePolicy doesn't reload these labels.
QCoro::Task<void> DesktopExpenditureController::loadMethods()
{
    if (isDisposed()) {
        return completedTask();
    }
    const std::shared_ptr<DesktopExpenditureRepository> source = repository();
    return readOptions(m_methods, [source] { return source->methods(); });
}

// Without the cost right in the policy no request is sent and the holder is left alone.
QCoro::Task<void> DesktopExpenditureController::loadCostTypes()
{
    if (isDisposed() || !m_policy.cost()) {
        return completedTask();
    }
    const std::shared_ptr<DesktopExpenditureRepository> source = repository();
    return readOptions(m_costTypes, [source] { return source->costTypes(); });
}

// Policies with equal codes count as the same and cause no reload. The new policy has to be stored
// first, because the normalization and the loads below read it.
QCoro::Task<void> DesktopExpenditureController::updatePolicy(DesktopExpenditurePolicy policy)
{
    if (isDisposed() || policy.codes() == m_policy.codes()) {
        co_return;
    }
    m_policy = std::move(policy);
    // A cost-type answer still on its way belongs to the old policy.
    m_costTypes.clear();
    replaceQuery(m_policy.normalize(query()));
    // Rows and summary go at once, so nothing read under the old policy stays on show during the
    // reload.
    emptyPage();
    m_summary.clear();
    // Started together; each notifies.
    QCoro::Task<void> page = loadList();
    QCoro::Task<void> summary = loadSummary();
    QCoro::Task<void> costTypes = loadCostTypes();
    // All three are already running, so awaiting them in turn doesn't make them run one after
    // another.
    co_await page;
    co_await summary;
    co_await costTypes;
}

// A card the policy doesn't show is ignored and the query stays unchanged.
QCoro::Task<void> DesktopExpenditureController::toggleCard(QString card)
{
    if (!m_policy.showsCard(card)) {
        return completedTask();
    }
    return applyQuery(query().toggleCard(card));
}

// An unknown column does nothing here, instead of reaching the base's setOrderBy.
QCoro::Task<void> DesktopExpenditureController::toggleSort(QString column)
{
    if (!DesktopExpenditureQuery::sortColumns().contains(column)) {
        return completedTask();
    }
    return setOrderBy(std::move(column));
}

// False means either that the action was not started, because of a disposed, busy or loading
// controller, or that it ran and saved nothing. While it runs, the busy flag turns away a second
// action, load and exportBoard.
QCoro::Task<bool> DesktopExpenditureController::withInvoice(InvoiceAction action)
{
    if (isDisposed() || m_invoiceBusy || isLoading()) {
        co_return false;
    }
    QPointer<DesktopExpenditureController> self(this);
    m_invoiceBusy = true;
    notifyListeners();
    bool saved = false;
    // Held back so the busy flag is cleared and listeners are told before the caller sees the
    // failure.
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> running = action();
        saved = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && !isDisposed() && saved && !failure) {
        // The rows go while they reload; the total stays.
        const qint64 shownTotal = total();
        emptyPage();
        m_total = shownTotal;
        m_summary.clear();
        QCoro::Task<void> page = loadList();
        QCoro::Task<void> summary = loadSummary();
        co_await page;
        co_await summary;
    }
    // Tested again, since the controller may also have gone during the reloads.
    if (self && !isDisposed()) {
        m_invoiceBusy = false;
        notifyListeners();
    }
    // Uses locals only, so the caller learns of the failure even if the controller is gone.
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return saved;
}

// Returns true only if the save succeeded and nothing had cancelled the export by then; false can
// therefore also follow a finished save.
QCoro::Task<bool> DesktopExpenditureController::exportBoard(Check isCancelled, Progress onProgress, Save save)
{
    const DesktopExpenditurePolicy remembered = m_policy;
    if (isDisposed() || isCancelled() || m_invoiceBusy) {
        co_return false;
    }
    QPointer<DesktopExpenditureController> self(this);
    // The existence test comes first because the later ones use the controller. A change of policy
    // codes cancels the export; a change of query doesn't.
    const Check cancelled = [self, remembered, isCancelled] {
        return !self || self->isDisposed() || isCancelled() || self->policy().codes() != remembered.codes();
    };
    const DesktopExpenditureExport exporter(exportRepository());
    QCoro::Task<std::optional<QByteArray>> building =
        exporter.build(m_policy.normalize(query()), costTypeLabels(), cancelled, methodLabels(),
                       std::move(onProgress), remembered);
    const std::optional<QByteArray> bytes = co_await std::move(building);
    // Asked again because the policy or the caller's wish may have changed while the bytes were
    // built.
    if (!bytes || cancelled()) {
        co_return false;
    }
    QCoro::Task<bool> saving = save(*bytes, cancelled);
    const bool saved = co_await std::move(saving);
    co_return saved && !cancelled();
}

namespace {

// A new range starts at page 1, as the old page number belongs to other results. From page 4 with
// only a begin given, the query gets page 1, that begin and an empty end.
DesktopExpenditureQuery withRange(DesktopExpenditureQuery query, const std::optional<QString> &begin,
                                  const std::optional<QString> &end)
{
    query.pageNum = 1;
    query.beginTime = begin.value_or(QString());
    query.endTime = end.value_or(QString());
    return query;
}

// The reverse of withRange: an empty time reads as an absent end.
std::optional<QString> openEnd(const QString &end)
{
    return end.isEmpty() ? std::nullopt : std::optional<QString>(end);
}

} // namespace

std::optional<QString> DesktopExpenditureController::rangeBegin() const
{
    return openEnd(query().beginTime);
}

std::optional<QString> DesktopExpenditureController::rangeEnd() const
{
    return openEnd(query().endTime);
}

QCoro::Task<void> DesktopExpenditureController::applyDateRange(std::optional<QString> begin,
                                                               std::optional<QString> end)
{
    return applyQuery(withRange(query(), begin, end));
}

// The range is set after the filters, so it wins over any times the filter step leaves in the
// query.
QCoro::Task<void> DesktopExpenditureController::applySearch(StoredFilters values,
                                                            std::optional<QString> begin,
                                                            std::optional<QString> end)
{
    return applyQuery(withRange(DesktopListPaging::searched(query(), values), begin, end));
}

// Both ends replace those of the initial query, so leaving them out gives an open range and not
// the current year. Without a page size the initial one applies.
QCoro::Task<void> DesktopExpenditureController::resetQueryToRange(std::optional<QString> begin,
                                                                  std::optional<QString> end,
                                                                  std::optional<int> pageSize)
{
    DesktopExpenditureQuery reset = initialQuery();
    if (pageSize) {
        reset.pageSize = *pageSize;
    }
    return applyQuery(withRange(std::move(reset), begin, end));
}

// Answers from the rows already loaded and sends nothing; an id outside them is refused when the
// task is awaited.
QCoro::Task<DesktopExpenditureRow> DesktopExpenditureController::fetchDetail(QString id)
{
    const std::optional<DesktopExpenditureRow> row = rowWithId(id);
    if (!row) {
        throw StateError(QStringLiteral("当前不可读取支出明细"));
    }
    co_return *row;
}

// The holders are dropped before the base is disposed; a second call does nothing.
void DesktopExpenditureController::dispose()
{
    if (isDisposed()) {
        return;
    }
    m_summary.drop();
    m_methods.drop();
    m_costTypes.drop();
    DesktopExpenditureControllerBase::dispose();
}
