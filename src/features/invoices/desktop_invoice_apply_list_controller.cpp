/*
 * Holds the state of the invoice application list on top of a shared list controller: totals,
 * issuers, the lines of the open detail and whether approvals are shown. A summary load takes a
 * ticket from a stamp and starts one or two reads, whose results count only while that ticket is
 * current. Changing the query invalidates the stamp and empties the totals, so figures of an
 * earlier query do not reappear. Code that resumes after a wait first checks that the controller
 * still exists and is not disposed.
 */
#include "features/invoices/desktop_invoice_apply_list_controller.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/json_fields.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

namespace {

const QString listApproveStatusColumn = QStringLiteral("approveStatus");
const QString unknownColumnText = QStringLiteral("不支持的发票申请排序字段");

// The columns come from sortableColumns, the same list setOrderBy checks, so the two cannot drift
// apart.
DesktopListSortRule invoiceSortRule()
{
    DesktopListSortRule rule;
    rule.columns = DesktopInvoiceApplyListController::sortableColumns();
    // Without a column the query asks for the newest first.
    rule.defaultColumn = QString();
    rule.defaultDirection = QString();
    rule.unknownColumnText = unknownColumnText;
    rule.cyclesThroughUnsorted = true;
    rule.clearsDetail = true;
    return rule;
}

// An id made only of spaces counts as no filter, so such a query needs no second read for the
// issuer totals.
bool filtersIssuer(const DesktopInvoiceApplyListQuery &query)
{
    return !query.invoiceIssuerId.trimmed().isEmpty();
}

} // namespace

DesktopInvoiceApplyListController::DesktopInvoiceApplyListController(
    std::shared_ptr<DesktopInvoiceApplyListRepository> repository, QObject *parent)
    : DesktopInvoiceApplyListControllerBase(std::move(repository), DesktopInvoiceApplyListQuery(),
                                            invoiceSortRule(), parent)
{}

DesktopInvoiceApplyListController::~DesktopInvoiceApplyListController() = default;

// Built once and returned by reference. The approval column is listed even while approvals are
// hidden; setOrderBy is what ignores it then.
const QStringList &DesktopInvoiceApplyListController::sortableColumns()
{
    static const QStringList columns{
        QStringLiteral("applyType"), QStringLiteral("createTime"),    QStringLiteral("invoiceTitle"),
        QStringLiteral("taxNo"),     QStringLiteral("invoiceAmount"), listApproveStatusColumn,
    };
    return columns;
}

// The open detail may belong to an application that is not among the loaded rows. A substitute row
// is built then, with only id and title filled; its other fields keep their defaults.
std::optional<DesktopInvoiceApplyListRow>
DesktopInvoiceApplyListController::rowOfShownDetail(const Json &detail) const
{
    const QString id = detailIdOf(detail);
    if (std::optional<DesktopInvoiceApplyListRow> row = rowWithId(id)) {
        return row;
    }
    DesktopInvoiceApplyListRow row;
    row.invoiceApplyId = id;
    row.invoiceTitle = JsonText::memberTextOr(detail, "invoiceTitle");
    return row;
}

// Merges the issuer list with the totals. With issuers A, B, C and totals B 10, D 5, B 12, the
// first pass gives B 12, D 5, and the result is A 0, B 12, C 0, D 5. Without loaded totals the
// result is empty, not a list of zeros.
QList<DesktopInvoiceIssuerTotal> DesktopInvoiceApplyListController::issuerTotals() const
{
    if (!m_issuerTotalsBase) {
        return {};
    }
    // A repeated issuer keeps its first place and its last amount.
    QList<DesktopInvoiceIssuerTotal> byIssuer;
    QHash<QString, qsizetype> positions;
    for (const DesktopInvoiceIssuerTotal &total : m_issuerTotalsBase->issuerTotals) {
        const auto found = positions.constFind(total.invoiceIssuerId);
        if (found != positions.cend()) {
            byIssuer[*found] = total;
        } else {
            positions.insert(total.invoiceIssuerId, byIssuer.size());
            byIssuer.append(total);
        }
    }
    // Marks totals already placed, so an issuer listed twice gets its amount once and a zero the
    // second time, which keeps the sum right.
    QList<bool> taken(byIssuer.size(), false);
    QList<DesktopInvoiceIssuerTotal> result;
    result.reserve(m_issuers.size() + byIssuer.size());
    for (const invoicelist::DesktopInvoiceIssuer &issuer : m_issuers) {
        const auto found = positions.constFind(issuer.issuerId);
        if (found != positions.cend() && !taken.at(*found)) {
            taken[*found] = true;
            result.append(byIssuer.at(*found));
        } else {
            result.append(DesktopInvoiceIssuerTotal{issuer.issuerId, issuer.issuerName, QStringLiteral("0")});
        }
    }
    // Totals of issuers that are not in the issuer list go to the end, so their amounts are not
    // lost, for example while the issuers are not loaded yet.
    for (qsizetype index = 0; index < byIssuer.size(); ++index) {
        if (!taken.at(index)) {
            result.append(byIssuer.at(index));
        }
    }
    return result;
}

// Only sets the flag that loadAlongside reads; it starts no load. A direct call of loadSummary
// works without it.
void DesktopInvoiceApplyListController::enableSummary()
{
    m_summaryEnabled = true;
}

// Returns true only when the applied query had to lose its approval filter or sort. Showing
// approvals again does not bring back what was removed earlier.
bool DesktopInvoiceApplyListController::setApprovalVisibility(bool visible)
{
    m_showsApproval = visible;
    if (visible) {
        return false;
    }
    const DesktopInvoiceApplyListQuery &applied = query();
    if (applied.approveStatus.isEmpty() && applied.orderByColumn != listApproveStatusColumn) {
        return false;
    }
    // The totals, any list load under way and the open detail all belong to the old query, so they
    // are discarded along with it.
    replaceQuery(applied.withoutApproval());
    invalidateSummary();
    dropListLoad();
    clearDetail();
    return true;
}

// Clears the old figures, announces the loading state, then waits for both reads. Failures end up
// in the error members through readTotals.
QCoro::Task<void> DesktopInvoiceApplyListController::loadSummary()
{
    if (isDisposed()) {
        co_return;
    }
    const quint64 ticket = m_summaryStamp.next();
    // A copy, because the applied query may change while the reads are waiting.
    const DesktopInvoiceApplyListQuery applied = query();
    m_totals.reset();
    m_issuerTotalsBase.reset();
    m_summaryError.reset();
    m_issuerSummaryError.reset();
    m_isSummaryLoading = true;
    notifyListeners();
    QPointer<DesktopInvoiceApplyListController> self(this);
    // While one issuer is filtered, the overview still shows every issuer: the same query over all of
    // them is read beside the main one.
    QCoro::Task<void> main = readTotals(ticket, applied, false);
    // With issuer A filtered, this read sends the same query with an empty issuer id; without an
    // issuer filter the main read already covers all issuers and a finished task stands in.
    QCoro::Task<void> issuerWide =
        filtersIssuer(applied) ? readTotals(ticket, applied.copyWith({.invoiceIssuerId = QString()}), true)
                               : completedTask();
    // Both tasks have already started, so awaiting them in turn does not make the second request
    // wait for the first.
    co_await std::move(main);
    co_await std::move(issuerWide);
    // The pointer is tested first, since the members must not be touched once the object is gone.
    // An outdated load leaves the loading flag alone: it now belongs to a newer load or was
    // already reset by invalidateSummary.
    if (!self || isDisposed() || !m_summaryStamp.isCurrent(ticket)) {
        co_return;
    }
    m_isSummaryLoading = false;
    notifyListeners();
}

// The issuer-wide read fills only the base of the issuer totals. The main read fills the totals,
// and also that base when no issuer is filtered.
QCoro::Task<void> DesktopInvoiceApplyListController::readTotals(quint64 ticket,
                                                                DesktopInvoiceApplyListQuery query,
                                                                bool issuerOnly)
{
    const std::shared_ptr<DesktopInvoiceApplyListRepository> repository = this->repository();
    const bool filtered = filtersIssuer(query);
    QCoro::Task<std::optional<DesktopListPaging::Reply<DesktopInvoiceApplyTotals>>> read =
        DesktopListPaging::Stamped<DesktopInvoiceApplyTotals>::await(
            this, m_summaryStamp, ticket, [repository, query] { return repository->loadSummary(query); });
    std::optional<DesktopListPaging::Reply<DesktopInvoiceApplyTotals>> reply = co_await std::move(read);
    // Gone, disposed or outdated: nothing of it counts.
    if (!reply) {
        co_return;
    }
    if (issuerOnly) {
        if (reply->value) {
            m_issuerTotalsBase = std::move(reply->value);
        } else {
            m_issuerSummaryError = std::move(reply->failure);
        }
        co_return;
    }
    // The base takes its copy before the value is moved into the totals; in the other order it
    // would copy a moved-from value. The failure branch below follows the same order.
    if (reply->value) {
        if (!filtered) {
            m_issuerTotalsBase = reply->value;
        }
        m_totals = std::move(reply->value);
    } else {
        if (!filtered) {
            m_issuerSummaryError = reply->failure;
        }
        m_summaryError = std::move(reply->failure);
    }
}

// Does nothing when disposed, while deleting, or for the approval column while approvals are
// hidden; another unknown column is an error, delivered through the task.
QCoro::Task<void> DesktopInvoiceApplyListController::setOrderBy(QString column)
{
    if (isDisposed() || isDeleting() || (column == listApproveStatusColumn && !m_showsApproval)) {
        co_return;
    }
    // An empty column is no column of the list (the shared rule would read it as the default sort).
    if (!sortableColumns().contains(column)) {
        throw ArgumentError(QStringLiteral("column"), unknownColumnText, column);
    }
    QCoro::Task<void> sorted = DesktopInvoiceApplyListControllerBase::setOrderBy(std::move(column));
    co_await std::move(sorted);
}

// A call during a running load returns at once without waiting for it. The issuers loaded before
// stay available during a reload and after a failed one.
QCoro::Task<void> DesktopInvoiceApplyListController::loadIssuers()
{
    if (isDisposed() || m_isLoadingIssuers) {
        co_return;
    }
    m_isLoadingIssuers = true;
    m_issuersError.reset();
    notifyListeners();
    QPointer<DesktopInvoiceApplyListController> self(this);
    const std::shared_ptr<DesktopInvoiceApplyListRepository> repository = this->repository();
    std::optional<QList<invoicelist::DesktopInvoiceIssuer>> loaded;
    std::optional<QString> failure;
    try {
        QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>> load = repository->loadIssuers();
        loaded = co_await std::move(load);
    } catch (...) {
        failure = failureListText(std::current_exception());
    }
    // The outcome was held in locals until here, so nothing is written to a controller that is
    // gone or disposed.
    if (!self || isDisposed()) {
        co_return;
    }
    if (loaded) {
        m_issuers = std::move(*loaded);
    } else {
        m_issuersError = std::move(failure);
    }
    m_isLoadingIssuers = false;
    notifyListeners();
}

// The lines of the previous detail are dropped before the new read starts. For a blank id, or
// while disposed or deleting, they stay, and the base method receives the call unchanged.
QCoro::Task<void> DesktopInvoiceApplyListController::loadDetail(QString id)
{
    if (!isDisposed() && !isDeleting() && !id.trimmed().isEmpty()) {
        forgetDetailLines();
    }
    return DesktopInvoiceApplyListControllerBase::loadDetail(std::move(id));
}

// The lines go first, so anything the base call sets off no longer finds lines of a detail being
// closed.
void DesktopInvoiceApplyListController::clearDetail()
{
    if (isDisposed()) {
        return;
    }
    forgetDetailLines();
    DesktopInvoiceApplyListControllerBase::clearDetail();
}

// Outdates the summary reads under way before the base is disposed; a second call does nothing.
void DesktopInvoiceApplyListController::dispose()
{
    if (isDisposed()) {
        return;
    }
    invalidateSummary();
    DesktopInvoiceApplyListControllerBase::dispose();
}

QString DesktopInvoiceApplyListController::idOf(const DesktopInvoiceApplyListRow &row) const
{
    return row.invoiceApplyId;
}

QString DesktopInvoiceApplyListController::detailIdOf(const Json &detail) const
{
    return JsonFields(detail).text("invoiceApplyId").trimmed();
}

DesktopInvoiceApplyListQuery DesktopInvoiceApplyListController::initialQuery() const
{
    return DesktopInvoiceApplyListQuery();
}

// Both parses are run only for their exceptions and their results are dropped; detailLoaded parses
// again to keep them.
QCoro::Task<Json> DesktopInvoiceApplyListController::fetchDetail(QString id)
{
    const std::shared_ptr<DesktopInvoiceApplyListRepository> repository = this->repository();
    QCoro::Task<Json> read = repository->loadDetail(std::move(id));
    Json detail = co_await std::move(read);
    // Malformed lines or projects fail the detail as a whole.
    DesktopInvoiceApplyDetailItem::fromDetail(detail);
    DesktopInvoiceApplyDetailProject::fromDetail(detail);
    co_return detail;
}

// The wait includes the summary, but a failed summary read is kept in its own error members
// instead of being thrown from here.
QCoro::Task<void> DesktopInvoiceApplyListController::loadAlongside()
{
    if (m_summaryEnabled) {
        QCoro::Task<void> summary = loadSummary();
        co_await std::move(summary);
    }
}

// Even an unchanged query discards the totals. While approvals are hidden, the approval filter and
// sort are removed here, whoever supplied them.
DesktopInvoiceApplyListQuery DesktopInvoiceApplyListController::admitQuery(DesktopInvoiceApplyListQuery query)
{
    invalidateSummary();
    return m_showsApproval ? query : query.withoutApproval();
}

// Needs the detail to be set already, since it is dereferenced without a check.
void DesktopInvoiceApplyListController::detailLoaded()
{
    // The lines were checked when the detail was read.
    m_detailItems = DesktopInvoiceApplyDetailItem::fromDetail(*detail());
    m_detailProjects = DesktopInvoiceApplyDetailProject::fromDetail(*detail());
}

// The loading flag must be reset here, because a load whose ticket is outdated returns without
// touching it and the flag would stay on. Listeners are not notified here.
void DesktopInvoiceApplyListController::invalidateSummary()
{
    m_summaryStamp.invalidate();
    m_totals.reset();
    m_issuerTotalsBase.reset();
    m_summaryError.reset();
    m_issuerSummaryError.reset();
    m_isSummaryLoading = false;
}

// Empties items and projects together, as both come from the same detail; it does not notify
// listeners.
void DesktopInvoiceApplyListController::forgetDetailLines()
{
    m_detailItems.clear();
    m_detailProjects.clear();
}
