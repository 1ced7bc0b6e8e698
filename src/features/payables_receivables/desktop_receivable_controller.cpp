/*
 * Keeps the board's page, totals, per-issuer totals and issuer options in step while requests
 * overlap. fetchPage publishes the totals found in the list reply through a shared result, and
 * loadAlongside waits for it before readSummary takes those totals or asks the service. Two guards
 * drop late replies: the list stamp ties totals to their page load, and a ticket ties them to the
 * latest summary read. After an await, code that touches the controller first checks a QPointer,
 * since the object may be gone.
 */
#include "features/payables_receivables/desktop_receivable_controller.h"

#include <QtCore/QPointer>

DesktopReceivableController::DesktopReceivableController(
    std::shared_ptr<DesktopReceivableRepository> exportRepository,
    std::shared_ptr<DesktopReceivableRepository> repository, QObject *parent)
    : DesktopReceivableControllerBase(std::move(repository),
                                      DesktopReceivableQuery::currentYear(QDateTime::currentDateTime()),
                                      desktopReceivableSortRule(), parent)
    , m_exportRepository(std::move(exportRepository))
{
    // The totals start as an empty summary, and the carried result starts settled without totals,
    // so awaiting it before the first fetchPage does not hang.
    m_summary.set(DesktopReceivableSummary());
    m_carried.setValue(std::optional<DesktopReceivableSummary>());
}

DesktopReceivableController::~DesktopReceivableController() = default;

const std::shared_ptr<DesktopReceivableRepository> &DesktopReceivableController::exportRepository() const
{
    return m_exportRepository ? m_exportRepository : repository();
}

const DesktopReceivableSummary &DesktopReceivableController::summary() const
{
    // Returned by reference, so the fallback must outlive the call.
    static const DesktopReceivableSummary none;
    return m_summary.value() ? *m_summary.value() : none;
}

QList<invoicelist::DesktopInvoiceIssuer> DesktopReceivableController::issuers() const
{
    return m_issuers.value().value_or(QList<invoicelist::DesktopInvoiceIssuer>());
}

DesktopReceivableQuery DesktopReceivableController::initialQuery() const
{
    // Reads the clock on each call, so a query built after New Year covers the new year.
    return DesktopReceivableQuery::currentYear(QDateTime::currentDateTime());
}

DesktopReceivableQuery DesktopReceivableController::admitQuery(DesktopReceivableQuery query)
{
    m_selectedRow.reset();
    return query;
}

QCoro::Task<void> DesktopReceivableController::setOrderBy(QString column)
{
    // The selection is dropped only for a blank column or one the rule knows; another column
    // leaves it alone. The base gets the text untrimmed.
    if (column.trimmed().isEmpty() || sortRule().columns.contains(column.trimmed())) {
        m_selectedRow.reset();
    }
    return DesktopReceivableControllerBase::setOrderBy(std::move(column));
}

QCoro::Task<DesktopReceivableController::Result>
DesktopReceivableController::fetchPage(DesktopReceivableQuery query)
{
    // The totals this reply carries, which the load beside it waits for.
    SharedResult<std::optional<DesktopReceivableSummary>> carried;
    // Each load gets a fresh result and keeps its own handle to it. A later load replaces the
    // member, but this one still settles the result its own waiter holds.
    m_carried = carried;
    const std::shared_ptr<DesktopReceivableRepository> source = repository();
    std::exception_ptr failure;
    std::optional<DesktopReceivableListResult> page;
    try {
        QCoro::Task<DesktopReceivableListResult> loading = source->loadPage(std::move(query));
        page = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // Must run on failure too, before the rethrow, or loadAlongside would wait forever; a failed
    // page settles it without totals.
    carried.setValue(page ? page->summary : std::nullopt);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return Result{std::move(page->rows), page->total};
}

QCoro::Task<void> DesktopReceivableController::loadAlongside()
{
    QPointer<DesktopReceivableController> self(this);
    // Stamp and carried result are taken before the first suspension. fetchPage must already have
    // stored its result for this load, otherwise the previous load's totals would be awaited.
    const quint64 stamp = listStamp().latest();
    const SharedResult<std::optional<DesktopReceivableSummary>> carried = m_carried;
    // The totals show loading from the page load's start.
    m_summary.start(true);
    std::optional<DesktopReceivableSummary> summary = co_await carried;
    if (!self || isDisposed() || !listStamp().isCurrent(stamp)) {
        co_return;
    }
    co_await readSummary(stamp, query(), std::move(summary));
}

QCoro::Task<void> DesktopReceivableController::reloadSummary()
{
    if (isDisposed()) {
        co_return;
    }
    // Passing no carried totals forces a request, under the stamp of the latest page load.
    co_await readSummary(listStamp().latest(), query(), std::nullopt);
}

QCoro::Task<void> DesktopReceivableController::readSummary(quint64 stamp, DesktopReceivableQuery query,
                                                           std::optional<DesktopReceivableSummary> carried)
{
    QPointer<DesktopReceivableController> self(this);
    const quint64 ticket = m_summary.start(true);
    notifyListeners();
    const std::shared_ptr<DesktopReceivableRepository> source = repository();
    std::function<QCoro::Task<DesktopReceivableSummary>()> fetch = [source, query, carried]() {
        // Carried totals take the same path as fetched ones. The inner lambda captures nothing and
        // takes the value as a parameter, because the closure is a temporary that dies before the
        // task does, while parameters live in the coroutine's frame.
        if (carried) {
            return
                []([[maybe_unused]] DesktopReceivableSummary value) -> QCoro::Task<DesktopReceivableSummary> {
                    co_return value;
                }(*carried);
        }
        return source->loadSummary(query);
    };
    std::function<bool()> alsoCurrent = [self, stamp] { return self && self->listStamp().isCurrent(stamp); };
    const bool counted =
        co_await m_summary.await(QPointer<QObject>(this), ticket, std::move(fetch), std::move(alsoCurrent));
    if (!self || !counted) {
        co_return;
    }
    // After a failed read the per-issuer totals keep their former values.
    if (m_summary.value() && !m_summary.error()) {
        co_await readIssuerTotals(ticket, query);
        if (!self) {
            co_return;
        }
    }
    // Another summary read may have started while the issuer totals loaded; that one then does the
    // notifying.
    if (m_summary.isCurrent(ticket)) {
        notifyListeners();
    }
}

// The per-issuer totals without the issuer and the amount scope, so every
// issuer stays listed while one is chosen.
QCoro::Task<void> DesktopReceivableController::readIssuerTotals(quint64 ticket, DesktopReceivableQuery query)
{
    m_issuerSummaryError.reset();
    // Without an issuer or a scope the totals just read are already the wide ones, which saves a
    // second request.
    if (query.invoiceIssuerId.isEmpty() && query.amountScope.isEmpty()) {
        m_issuerSummaries = summary().invoiceIssuerSummaries;
        co_return;
    }
    QPointer<DesktopReceivableController> self(this);
    const std::shared_ptr<DesktopReceivableRepository> source = repository();
    std::optional<DesktopReceivableSummary> wide;
    std::exception_ptr failure;
    try {
        QCoro::Task<DesktopReceivableSummary> loading = source->loadSummary(query.withoutIssuerAndScope());
        wide = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed() || !m_summary.isCurrent(ticket)) {
        co_return;
    }
    // A failure sets only the error text; the earlier issuer totals stay listed.
    if (failure) {
        m_issuerSummaryError = failureListText(failure);
    } else {
        m_issuerSummaries = wide->invoiceIssuerSummaries;
    }
}

QCoro::Task<void> DesktopReceivableController::loadIssuers()
{
    if (isDisposed()) {
        co_return;
    }
    QPointer<DesktopReceivableController> self(this);
    const quint64 ticket = m_issuers.start(true);
    notifyListeners();
    const std::shared_ptr<DesktopReceivableRepository> source = repository();
    std::function<QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>>()> fetch = [source] {
        return source->loadIssuers();
    };
    const bool counted = co_await m_issuers.await(QPointer<QObject>(this), ticket, std::move(fetch));
    if (self && counted) {
        notifyListeners();
    }
}

QCoro::Task<void> DesktopReceivableController::selectRow(DesktopReceivableRow row)
{
    if (isDisposed()) {
        co_return;
    }
    m_selectedRow = row;
    // Calls the base directly, since this class's loadDetail would replace the given row with the
    // page's match, or with none.
    co_await DesktopReceivableControllerBase::loadDetail(row.invoiceApplyId);
}

QCoro::Task<void> DesktopReceivableController::loadDetail(QString id)
{
    if (isDisposed()) {
        co_return;
    }
    m_selectedRow.reset();
    for (const DesktopReceivableRow &row : rows()) {
        if (row.invoiceApplyId == id.trimmed()) {
            m_selectedRow = row;
            break;
        }
    }
    co_await DesktopReceivableControllerBase::loadDetail(std::move(id));
}

void DesktopReceivableController::clearSelectedRow()
{
    m_selectedRow.reset();
    DesktopReceivableControllerBase::clearDetail();
}

// Clears the detail but keeps the selected row, unlike clearSelectedRow.
void DesktopReceivableController::clearDetail()
{
    DesktopReceivableControllerBase::clearDetail();
}

void DesktopReceivableController::dispose()
{
    if (isDisposed()) {
        return;
    }
    m_summary.drop();
    m_issuers.drop();
    DesktopReceivableControllerBase::dispose();
}
