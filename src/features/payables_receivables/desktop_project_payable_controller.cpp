/*
 * Adds two side loads to the shared list state: the totals of the applied query and the payment
 * records of the selected row. Both follow one pattern: start() gives a ticket, listeners are told
 * that loading began, and await() takes the ticket, the fetch and a test of whether the reply is
 * still wanted. Listeners are told again only when the reply counted and the controller still
 * exists. Changing the query, the sort column or the row clears the records first, so they do not
 * appear under another row.
 */
#include "features/payables_receivables/desktop_project_payable_controller.h"

#include <QtCore/QPointer>

DesktopProjectPayableController::DesktopProjectPayableController(
    std::shared_ptr<DesktopProjectPayableRepository> repository, QObject *parent)
    : DesktopProjectPayableControllerBase(
          std::move(repository), DesktopProjectPayableQuery::currentYear(QDateTime::currentDateTime()),
          DesktopProjectPayableTraits::sortRule(), parent)
{
    m_summary.set(DesktopProjectPayableSummary());
}

DesktopProjectPayableController::~DesktopProjectPayableController() = default;

const DesktopProjectPayableSummary &DesktopProjectPayableController::summary() const
{
    // The static gives the returned reference something lasting to point at when no value is held.
    static const DesktopProjectPayableSummary none;
    return m_summary.value() ? *m_summary.value() : none;
}

QList<DesktopProjectPayablePaymentRecord> DesktopProjectPayableController::paymentRecords() const
{
    return m_records.value().value_or(QList<DesktopProjectPayablePaymentRecord>());
}

DesktopProjectPayableQuery DesktopProjectPayableController::initialQuery() const
{
    // The clock is read at each call, so a controller kept open over New Year gets the new year's
    // query and not the one it was built with.
    return DesktopProjectPayableQuery::currentYear(QDateTime::currentDateTime());
}

DesktopProjectPayableQuery DesktopProjectPayableController::admitQuery(DesktopProjectPayableQuery query)
{
    // Silent, because this runs in the middle of a query change, before the admitted query has
    // been handed back.
    clearSelectedRow(false);
    return query;
}

QCoro::Task<void> DesktopProjectPayableController::setOrderBy(QString column)
{
    // A column outside the rule fails before anything changes.
    if (!column.trimmed().isEmpty() && !sortRule().columns.contains(column.trimmed())) {
        return DesktopProjectPayableControllerBase::setOrderBy(std::move(column));
    }
    // Reached for a known column and also for a blank one, which is not refused above.
    clearSelectedRow(false);
    return DesktopProjectPayableControllerBase::setOrderBy(std::move(column));
}

QCoro::Task<void> DesktopProjectPayableController::loadAlongside()
{
    // The stamp is taken at the moment of the call, which ties the totals to the page load that is
    // latest now.
    return readSummary(listStamp().latest());
}

QCoro::Task<void> DesktopProjectPayableController::reloadSummary()
{
    if (isDisposed()) {
        // This function is not a coroutine, so a disposed controller needs a finished task to
        // return. The lambda captures nothing, which matters because the lambda object itself is
        // gone after this statement.
        return []() -> QCoro::Task<void> { co_return; }();
    }
    return readSummary(listStamp().latest());
}

// The totals of the applied query, counted only while the page load of `stamp` is still the latest and
// no newer summary read started; the last totals show meanwhile.
QCoro::Task<void> DesktopProjectPayableController::readSummary(quint64 stamp)
{
    // The controller may be destroyed while the read is pending; after the co_await its members
    // may be touched only if this pointer is still set.
    QPointer<DesktopProjectPayableController> self(this);
    const quint64 ticket = m_summary.start(true);
    notifyListeners();
    // The repository and the query are copied into the fetch, so it neither reaches back into the
    // controller nor sees a later change of the query.
    const std::shared_ptr<DesktopProjectPayableRepository> source = repository();
    const DesktopProjectPayableQuery query = this->query();
    std::function<QCoro::Task<DesktopProjectPayableSummary>()> fetch = [source, query] {
        return source->loadSummary(query);
    };
    std::function<bool()> alsoCurrent = [self, stamp] { return self && self->listStamp().isCurrent(stamp); };
    const bool counted =
        co_await m_summary.await(QPointer<QObject>(this), ticket, std::move(fetch), std::move(alsoCurrent));
    if (counted && self) {
        notifyListeners();
    }
}

void DesktopProjectPayableController::selectRow(const DesktopProjectPayableRow &row)
{
    // On the same key the row held earlier stays, even if other fields of the new one differ.
    if (isDisposed() || (m_selectedRow && m_selectedRow->recordKey == row.recordKey)) {
        return;
    }
    // Cleared before the new row is set and announced, so listeners do not see the previous row's
    // records beside it.
    m_records.clear();
    m_selectedRow = row;
    notifyListeners();
}

void DesktopProjectPayableController::clearSelectedRow(bool notify)
{
    m_records.clear();
    m_selectedRow.reset();
    if (notify && !isDisposed()) {
        notifyListeners();
    }
}

QCoro::Task<void> DesktopProjectPayableController::loadPaymentRecords()
{
    if (isDisposed() || !m_selectedRow) {
        co_return;
    }
    QPointer<DesktopProjectPayableController> self(this);
    // Copied, since the selection may be changed or reset before the reply arrives; the test below
    // compares this key with the row selected then.
    const QString key = m_selectedRow->recordKey;
    const quint64 ticket = m_records.start();
    notifyListeners();
    const std::shared_ptr<DesktopProjectPayableRepository> source = repository();
    std::function<QCoro::Task<QList<DesktopProjectPayablePaymentRecord>>()> fetch = [source, key] {
        return source->loadPaymentRecords(key);
    };
    std::function<bool()> stillSelected = [self, key] {
        return self && self->m_selectedRow && self->m_selectedRow->recordKey == key;
    };
    const bool counted =
        co_await m_records.await(QPointer<QObject>(this), ticket, std::move(fetch), std::move(stillSelected));
    if (counted && self) {
        notifyListeners();
    }
}

void DesktopProjectPayableController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Both side loads are dropped before the base is disposed, and the check above keeps a second
    // call from repeating this.
    m_summary.drop();
    m_records.drop();
    DesktopProjectPayableControllerBase::dispose();
}
