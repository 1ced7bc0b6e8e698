/*
 * Adapts a controller, reached through optional callbacks, to the list interface of the base
 * class. Rows, paging and filter values are read from the controller on each call, while total,
 * flags, errors and its ticks are copied in `follow` when it signals a change. Searches, page
 * changes and restored filters all funnel into `startQuery`, which passes them to `loadQuery`. A
 * missing callback or a vanished controller gives a neutral value or an already completed task.
 */
#include "core/list/desktop_query_list.h"
#include "core/async/completed_task.h"

#include "core/errors.h"

#include <algorithm>

namespace {} // namespace

// `m_controller` is read from `m_source`, not from the moved-from parameter, which relies on
// `m_source` being declared first.
DesktopQueryList::DesktopQueryList(Source source, QObject *parent)
    : DesktopListControllerBase(parent)
    , m_source(std::move(source))
    , m_controller(m_source.controller)
{
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopQueryList::follow);
    }
    // Takes over the state the controller already has; otherwise it would show only after the next
    // change.
    follow();
}

DesktopQueryList::~DesktopQueryList() = default;

void DesktopQueryList::dispose()
{
    // Disconnected first, so no change of the controller reaches the list while the base disposes.
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
    }
    DesktopListControllerBase::dispose();
}

void DesktopQueryList::follow()
{
    if (isDisposed()) {
        return;
    }
    // Without a controller or a state callback the defaults apply: total 0, nothing loading, no
    // error.
    State state;
    if (m_controller && m_source.state) {
        state = m_source.state();
    }
    m_total = state.total;
    m_isLoading = state.loading;
    m_error = std::move(state.error);
    m_isDeleting = state.changing;
    m_isDetailLoading = state.detailLoading;
    m_detailError = std::move(state.detailError);
    if (m_controller && m_source.ticked) {
        m_selectedIds = m_source.ticked();
    }
    // Runs after the controller's ticks are copied and before listeners are told, so they are not
    // notified over an unpruned selection.
    pruneSelection();
    notifyListeners();
}

std::optional<QString> DesktopQueryList::detailId() const
{
    return m_controller && m_source.detailId ? m_source.detailId() : std::nullopt;
}

QStringList DesktopQueryList::rowIds() const
{
    return m_controller && m_source.rowIds ? m_source.rowIds() : QStringList();
}

int DesktopQueryList::pageNum() const
{
    return m_controller && m_source.pageNum ? std::max(1, m_source.pageNum()) : 1;
}

int DesktopQueryList::pageSize() const
{
    const int size = m_controller && m_source.pageSize ? m_source.pageSize() : 0;
    // A size of 0 or below counts as unset and reads as 10.
    return size > 0 ? size : 10;
}

QString DesktopQueryList::filterValue(const QString &key) const
{
    return m_controller && m_source.filterValue ? m_source.filterValue(key) : QString();
}

std::optional<QString> DesktopQueryList::rangeBegin() const
{
    return m_controller && m_source.rangeBegin ? m_source.rangeBegin() : std::nullopt;
}

std::optional<QString> DesktopQueryList::rangeEnd() const
{
    return m_controller && m_source.rangeEnd ? m_source.rangeEnd() : std::nullopt;
}

void DesktopQueryList::setSelectedIds(const QSet<QString> &ids)
{
    // Decided by the callback, not the controller: once the controller is gone, ticks meant for it
    // are dropped instead of kept here.
    if (!m_source.tick) {
        DesktopListControllerBase::setSelectedIds(ids);
        return;
    }
    if (!isDisposed() && m_controller) {
        // The controller tells its change, which brings its ticks back here.
        m_source.tick(ids);
    }
}

void DesktopQueryList::clearSelection()
{
    if (!m_source.tick) {
        DesktopListControllerBase::clearSelection();
        return;
    }
    if (!m_selectedIds.isEmpty() && !isDisposed() && m_controller) {
        m_source.tick({});
    }
}

DesktopListControllerBase::StoredFilters DesktopQueryList::emptyFilters() const
{
    StoredFilters filters;
    // Each key is listed with empty text because a key left out would keep its current value in
    // the query.
    for (const QString &key : m_source.filterKeys) {
        filters.insert(key, QString());
    }
    return withRange(std::move(filters), std::nullopt, std::nullopt);
}

DesktopListControllerBase::StoredFilters DesktopQueryList::withRange(StoredFilters filters,
                                                                     const std::optional<QString> &begin,
                                                                     const std::optional<QString> &end) const
{
    // A missing end becomes empty text, which clears that side; for a list without a range both
    // ends are ignored.
    if (hasDateRange()) {
        filters.insert(rangeBeginKey, begin.value_or(QString()));
        filters.insert(rangeEndKey, end.value_or(QString()));
    }
    return filters;
}

QCoro::Task<void> DesktopQueryList::startQuery(StoredFilters filters, int page, int pageSize)
{
    if (isDisposed() || !m_controller || !m_source.loadQuery) {
        return completedTask();
    }
    // Keeps only keys the query knows: with `filterKeys` of "status", the filters "status" and
    // "pageSize" shrink to "status". Known keys absent from `filters` stay absent and so keep
    // their value.
    StoredFilters known;
    QStringList keys = m_source.filterKeys;
    if (hasDateRange()) {
        keys << rangeBeginKey << rangeEndKey;
    }
    for (const QString &key : std::as_const(keys)) {
        if (filters.contains(key)) {
            known.insert(key, filters.value(key));
        }
    }
    // A new query starts with nothing ticked.
    m_selectedIds.clear();
    // Page 0 becomes 1, and a size of 0 or below becomes the current one; `this->` is needed
    // because the parameter hides the method.
    return m_source.loadQuery(std::move(known), std::max(1, page),
                              pageSize > 0 ? pageSize : this->pageSize());
}

QCoro::Task<void> DesktopQueryList::load()
{
    if (isDisposed() || !m_controller || !m_source.load) {
        return completedTask();
    }
    return m_source.load();
}

QCoro::Task<void> DesktopQueryList::setOrderBy(QString)
{
    return completedTask();
}

QCoro::Task<void> DesktopQueryList::changePage(int page, int pageSize)
{
    // No filters are passed, so the controller keeps all of its own.
    return startQuery({}, page, pageSize);
}

QCoro::Task<void> DesktopQueryList::applyFilters(StoredFilters values)
{
    return startQuery(std::move(values), 1, pageSize());
}

QCoro::Task<void> DesktopQueryList::applyDateRange(std::optional<QString> begin, std::optional<QString> end)
{
    // A list without a range still reloads at page 1, with its filters unchanged.
    return applyFilters(withRange({}, begin, end));
}

QCoro::Task<void> DesktopQueryList::applyStored(StoredFilters filters, int page, QString, QString)
{
    bool ok = false;
    // A missing or non-numeric entry leaves `ok` false, so "20" gives 20 while "abc" or "0" gives
    // the current size.
    const int size = filters.value(QStringLiteral("pageSize")).toInt(&ok);
    return startQuery(std::move(filters), page, ok && size > 0 ? size : pageSize());
}

QCoro::Task<void> DesktopQueryList::resetQuery()
{
    // When disposed or without a controller this falls through to `startQuery`, which then does
    // nothing.
    if (m_source.reset && !isDisposed() && m_controller) {
        // A new query starts with nothing ticked.
        m_selectedIds.clear();
        return m_source.reset();
    }
    return startQuery(emptyFilters(), 1, pageSize());
}

QCoro::Task<void> DesktopQueryList::applySearch(StoredFilters values, std::optional<QString> begin,
                                                std::optional<QString> end)
{
    return applyFilters(withRange(std::move(values), begin, end));
}

QCoro::Task<void> DesktopQueryList::resetQueryToRange(std::optional<QString> begin,
                                                      std::optional<QString> end, std::optional<int> pageSize)
{
    StoredFilters filters = emptyFilters();
    // Overwrites the empty range ends that `emptyFilters` has just put in.
    filters = withRange(std::move(filters), begin, end);
    return startQuery(std::move(filters), 1, pageSize.value_or(this->pageSize()));
}

QCoro::Task<void> DesktopQueryList::loadDetail(QString id)
{
    if (!isDisposed() && m_controller && m_source.showDetail) {
        m_source.showDetail(id);
    }
    return completedTask();
}

QCoro::Task<void> DesktopQueryList::remove(QString)
{
    throw StateError(m_source.refusal);
    // Never reached, but it makes the function a coroutine, so the error travels in the task
    // instead of leaving the call directly.
    co_return;
}

QCoro::Task<void> DesktopQueryList::removeMany(QStringList)
{
    throw StateError(m_source.refusal);
    co_return;
}
