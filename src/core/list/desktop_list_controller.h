#pragma once

#include "core/errors.h"
#include "core/list/desktop_list_controller_base.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/desktop_list_sort_clicks.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <concepts>
#include <memory>
#include <utility>

// What a list's query value offers the shared controller: paging, the sort, and its filters by the
// names the page context stores them under. A query with `beginTime` and `endTime` is date-ranged.
template <typename Query>
concept DesktopListQueryValue = requires(Query query, const Query &constQuery, QString text)
{
    {
        query.pageNum
        } -> std::convertible_to<int>;
    {
        query.pageSize
        } -> std::convertible_to<int>;
    {
        query.orderByColumn
        } -> std::convertible_to<QString>;
    {
        query.isAsc
        } -> std::convertible_to<QString>;
    {
        Query::filterKeys()
        } -> std::convertible_to<QStringList>;
    {
        constQuery.filterValue(text)
        } -> std::convertible_to<QString>;
    query.setFilterValue(text, text);
    {
        constQuery.withPage(1)
        } -> std::same_as<Query>;
    {
        constQuery.withOrderBy(text, text)
        } -> std::same_as<Query>;
};

template <typename Query>
concept DesktopDateRangedQuery = requires(Query query)
{
    {
        query.beginTime
        } -> std::convertible_to<std::optional<QString>>;
    {
        query.endTime
        } -> std::convertible_to<std::optional<QString>>;
    {
        query.withDateRange(std::optional<QString>(), std::optional<QString>())
        } -> std::same_as<Query>;
};

// The state behind one list page for the life of its workspace: the applied query, the rows and total
// of the current page, the detail of the detail dialog, the delete in progress and the selection.
// Every load is stamped; a reply that is no longer the latest, or arrives after dispose, is dropped.
// A feature derives from it and supplies the requests. A click on a column's header (`toggleSort`)
// sorts as `setOrderBy` does, under the list's rule.
template <typename Row, typename Query, typename Detail>
requires DesktopListQueryValue<Query>
class DesktopListController : public DesktopListControllerBase, public DesktopListSortClicks
{
public:
    using Result = DesktopListPaging::Page<Row>;

    static inline const QString ascending = DesktopListPaging::ascending;
    static inline const QString descending = DesktopListPaging::descending;

    const Query &query() const { return m_query; }
    QList<Row> rows() const { return m_rows; }
    const std::optional<Detail> &detail() const { return m_detail; }
    const DesktopListSortRule &sortRule() const { return m_sort; }

    // The row of the current page with the id; none when the page has no such row.
    std::optional<Row> rowWithId(const QString &id) const
    {
        for (const Row &row : m_rows) {
            if (idOf(row) == id) {
                return row;
            }
        }
        return std::nullopt;
    }
    // The row the loaded detail stands for (what an edit from the detail dialog edits); none without a
    // detail.
    std::optional<Row> shownRow() const { return m_detail ? rowOfShownDetail(*m_detail) : std::nullopt; }

    QStringList rowIds() const override
    {
        return DesktopListPaging::idsOf(m_rows, [this](const Row &row) { return idOf(row); });
    }
    std::optional<QString> detailId() const override
    {
        return m_detail ? std::optional<QString>(detailIdOf(*m_detail)) : std::nullopt;
    }
    int pageNum() const override { return m_query.pageNum; }
    int pageSize() const override { return m_query.pageSize; }
    QString sortColumn() const override { return m_query.orderByColumn; }
    QString sortDirection() const override { return m_query.isAsc; }
    QStringList filterKeys() const override { return Query::filterKeys(); }
    QString filterValue(const QString &key) const override { return m_query.filterValue(key); }
    bool hasDateRange() const override { return DesktopDateRangedQuery<Query>; }
    std::optional<QString> rangeBegin() const override
    {
        if constexpr (DesktopDateRangedQuery<Query>) {
            return m_query.beginTime;
        } else {
            return std::nullopt;
        }
    }
    std::optional<QString> rangeEnd() const override
    {
        if constexpr (DesktopDateRangedQuery<Query>) {
            return m_query.endTime;
        } else {
            return std::nullopt;
        }
    }

    QCoro::Task<void> load() override
    {
        if (isDisposed() || m_isDeleting || holdsLoads()) {
            co_return;
        }
        QCoro::Task<void> both = loadListAndAlongside();
        co_await std::move(both);
    }

    // Flips the direction on the applied column; an empty column is the rule's default.
    QCoro::Task<void> setOrderBy(QString column) override
    {
        if (isDisposed() || m_isDeleting || holdsLoads()) {
            co_return;
        }
        column = column.trimmed();
        if (!column.isEmpty() && !m_sort.columns.contains(column)) {
            throw ArgumentError(QStringLiteral("column"), m_sort.unknownColumnText, column);
        }
        const DesktopListPaging::Sort sort =
            column.isEmpty() ? DesktopListPaging::Sort{m_sort.defaultColumn, m_sort.defaultDirection}
                             : DesktopListPaging::sortAfterClick(m_query.orderByColumn, m_query.isAsc, column,
                                                                 m_sort.cyclesThroughUnsorted);
        m_query = m_query.withOrderBy(sort.column, sort.direction);
        if (m_sort.clearsDetail) {
            clearDetail();
        }
        co_await load();
    }

    QCoro::Task<void> applyQuery(Query query)
    {
        if (isDisposed() || m_isDeleting || holdsLoads()) {
            co_return;
        }
        m_query = admitQuery(std::move(query));
        if (emptiesPageOnApply()) {
            m_rows.clear();
            m_total = 0;
        }
        clearDetail();
        co_await load();
    }

    // Applies the query without loading it: the rows and total go, and every reply in flight (of the
    // list, of what loads beside it, of the detail) no longer counts. The caller loads when it wants.
    void applyQueryWithoutReload(Query query)
    {
        if (isDisposed() || m_isDeleting || holdsLoads()) {
            return;
        }
        m_query = admitQuery(std::move(query));
        dropListLoad();
        m_rows.clear();
        m_total = 0;
        m_error.reset();
        m_selectedIds.clear();
        // Announces the change.
        clearDetail();
    }

    QCoro::Task<void> changePage(int page, int pageSize) override
    {
        return applyQuery(DesktopListPaging::atPage(m_query, page, pageSize));
    }

    QCoro::Task<void> applyFilters(StoredFilters values) override
    {
        return applyQuery(DesktopListPaging::searched(m_query, values));
    }

    QCoro::Task<void> applyDateRange(std::optional<QString> begin, std::optional<QString> end) override
    {
        if constexpr (DesktopDateRangedQuery<Query>) {
            return applyQuery(m_query.withDateRange(std::move(begin), std::move(end)));
        } else {
            return applyQuery(m_query.withPage(1));
        }
    }

    QCoro::Task<void> applyStored(StoredFilters filters, int page, QString sortColumn,
                                  QString sortDirection) override
    {
        Query query = m_query;
        query.pageNum = page;
        bool ok = false;
        const int size = filters.value(QStringLiteral("pageSize")).toInt(&ok);
        if (ok && size > 0) {
            query.pageSize = size;
        } else if constexpr (requires { Query::storedPageSizeFallback; }) {
            // Such a list restores an unreadable kept size as its own size, not the current one.
            query.pageSize = Query::storedPageSizeFallback;
        }
        for (const QString &key : Query::filterKeys()) {
            if (filters.contains(key)) {
                query.setFilterValue(key, filters.value(key));
            }
        }
        if constexpr (DesktopDateRangedQuery<Query>) {
            const auto bound = [&filters](const QString &key, std::optional<QString> &value) {
                if (filters.contains(key)) {
                    const QString stored = filters.value(key);
                    value = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
                }
            };
            bound(QStringLiteral("beginTime"), query.beginTime);
            bound(QStringLiteral("endTime"), query.endTime);
        }
        if (!sortColumn.isEmpty()) {
            query.orderByColumn = sortColumn;
            query.isAsc = sortDirection;
        }
        return applyQuery(std::move(query));
    }

    QCoro::Task<void> resetQuery() override
    {
        if (isDisposed() || m_isDeleting || holdsLoads()) {
            co_return;
        }
        m_query = admitQuery(initialQuery());
        clearDetail();
        co_await load();
    }

    QCoro::Task<void> applySearch(StoredFilters values, std::optional<QString> begin,
                                  std::optional<QString> end) override
    {
        Query query = DesktopListPaging::searched(m_query, values);
        if constexpr (DesktopDateRangedQuery<Query>) {
            query = query.withDateRange(std::move(begin), std::move(end));
        }
        return applyQuery(std::move(query));
    }

    QCoro::Task<void> resetQueryToRange(std::optional<QString> begin, std::optional<QString> end,
                                        std::optional<int> pageSize) override
    {
        Query query = initialQuery();
        if (pageSize) {
            query.pageSize = *pageSize;
        }
        if constexpr (DesktopDateRangedQuery<Query>) {
            query = query.withDateRange(std::move(begin), std::move(end));
        }
        return applyQuery(std::move(query));
    }

    QCoro::Task<void> loadDetail(QString id) override
    {
        const QString trimmed = id.trimmed();
        if (isDisposed() || m_isDeleting || trimmed.isEmpty()) {
            co_return;
        }
        const quint64 stamp = m_detailStamp.next();
        m_isDetailLoading = true;
        m_detail.reset();
        m_detailError.reset();
        notifyListeners();
        QCoro::Task<std::optional<DesktopListPaging::Reply<Detail>>> read =
            DesktopListPaging::Stamped<Detail>::await(this, m_detailStamp, stamp,
                                                      [this, trimmed] { return fetchDetail(trimmed); });
        std::optional<DesktopListPaging::Reply<Detail>> reply = co_await std::move(read);
        if (!reply) {
            co_return;
        }
        if (!keepsReplies()) {
            // Neither the detail nor its failure shows.
        } else if (reply->value) {
            m_detail = std::move(reply->value);
            detailLoaded();
        } else {
            m_detailError = failureText(reply->error);
        }
        m_isDetailLoading = false;
        notifyListeners();
    }

    void clearDetail() override
    {
        if (isDisposed()) {
            return;
        }
        forgetDetail();
        notifyListeners();
    }

    QCoro::Task<void> remove(QString id) override { return removeIds(QStringList{id.trimmed()}, true); }

    QCoro::Task<void> removeMany(QStringList ids) override
    {
        QStringList distinct;
        for (const QString &id : ids) {
            const QString trimmed = id.trimmed();
            if (!distinct.contains(trimmed)) {
                distinct.append(trimmed);
            }
        }
        return removeIds(std::move(distinct), false);
    }

    void dispose() override
    {
        if (isDisposed()) {
            return;
        }
        m_listStamp.invalidate();
        m_detailStamp.invalidate();
        ChangeNotifier::dispose();
    }

protected:
    const DesktopListSortRule &headerSortRule() const override { return m_sort; }
    // Neither after dispose nor while a delete runs.
    bool takesSortClicks() const override { return !isDisposed() && !m_isDeleting && !holdsLoads(); }
    QCoro::Task<void> sortAfterClick(QString column) override { return setOrderBy(std::move(column)); }

    DesktopListController(Query initial, DesktopListSortRule sort, QObject *parent = nullptr)
        : DesktopListControllerBase(parent)
        , m_query(std::move(initial))
        , m_sort(std::move(sort))
    {}

    // The feature's requests; they throw on failure.
    virtual QCoro::Task<Result> fetchPage(Query query) = 0;
    virtual QCoro::Task<Detail> fetchDetail(QString id) = 0;
    virtual QCoro::Task<void> fetchRemoval(QStringList ids, bool single) = 0;
    virtual QString idOf(const Row &row) const = 0;
    virtual QString detailIdOf(const Detail &detail) const = 0;
    // The row a loaded detail stands for: the page's row of its id unless a list says otherwise (a
    // reload may have moved the record off the page while its dialog was open).
    virtual std::optional<Row> rowOfShownDetail(const Detail &detail) const
    {
        return rowWithId(detailIdOf(detail));
    }
    // The query a reset goes back to.
    virtual Query initialQuery() const = 0;
    // What loads beside every list load (dictionaries of the filters, a summary).
    virtual QCoro::Task<void> loadAlongside() { co_return; }
    // The query an apply or a reset stores: a feature may drop filters it does not offer now and
    // forget what it derived from the previous query.
    virtual Query admitQuery(Query query) { return query; }
    // Whether the list holds its loads and query changes for now (a write of the feature's own that
    // reloads when it ends): load, the query's changes and the sort then do nothing.
    virtual bool holdsLoads() const { return false; }
    // The text a delete refused in the current state throws as a StateError.
    virtual QString deleteRefusedText() const { return QStringLiteral("当前无法删除，请刷新后重试"); }
    // Whether a row of the page may be deleted; a delete naming any other id is refused.
    virtual bool isRemovable(const Row &) const { return true; }
    // Whether the reload after a delete runs what loads beside the list too (a summary of the rows).
    virtual bool reloadsAlongsideAfterRemoval() const { return false; }
    // Whether a failed delete still reloads the page before its failure reaches the caller: the
    // request may have been sent, so rows may be gone.
    virtual bool reloadsAfterFailedRemoval(const std::exception_ptr &) const { return false; }
    // Runs when a detail reply that counts has been kept, before the change is announced.
    virtual void detailLoaded() {}
    // The text a failed page or detail load keeps: the list text form, unless the list shows the
    // message alone.
    virtual QString failureText(const std::exception_ptr &failure) const { return failureListText(failure); }
    // Whether a page beyond the last page of the total a reply reports moves to that last page: the
    // reply's rows are never shown, and the last page is read at once (the total is kept meanwhile).
    virtual bool movesToLastPage() const { return false; }
    // Whether that move reads the last page again when the total is 0, or keeps the empty reply.
    virtual bool rereadsAnEmptyLastPage() const { return true; }
    // Runs when a page reply that counts has been kept (its rows, or its failure), before the change
    // is announced.
    virtual void pageLoaded() {}
    // Whether the rows and total of the page stay shown while the next page loads; without, the list
    // is empty until the reply comes.
    virtual bool showsRowsWhileLoading() const { return true; }
    // Whether a new query empties the page at once, so no rows of another query show while it loads.
    virtual bool emptiesPageOnApply() const { return false; }
    // Whether a page or detail reply that counts is kept: a list that may no longer read (its right
    // went meanwhile) drops it, so what the list showed stays, no failure shows and the load ends, and
    // nothing further of it is read.
    virtual bool keepsReplies() const { return true; }

    // The stamp of the list load started last: a load beside it (a summary) counts only while that
    // stamp is current, so it never outlives the list it belongs to.
    const DesktopRequestStamp &listStamp() const { return m_listStamp; }
    // The stamp of the detail load started last; clearing or disposing moves it on.
    const DesktopRequestStamp &detailStamp() const { return m_detailStamp; }

    // Replaces the applied query without loading; the caller reloads.
    void replaceQuery(Query query) { m_query = std::move(query); }
    // Empties the page without announcing it: the page load in flight no longer counts, and rows,
    // total, failure and ticks go.
    void emptyPage()
    {
        dropListLoad();
        m_rows.clear();
        m_total = 0;
        m_error.reset();
        m_failure = nullptr;
        m_selectedIds.clear();
    }
    // Forgets the detail without announcing it: the detail load in flight no longer counts.
    void forgetDetail()
    {
        m_detailStamp.invalidate();
        m_detail.reset();
        m_detailError.reset();
        m_isDetailLoading = false;
    }
    // Drops the page load in flight: its reply no longer counts and the list is not loading.
    void dropListLoad()
    {
        m_listStamp.invalidate();
        m_isLoading = false;
    }

    QCoro::Task<void> loadListAndAlongside()
    {
        // Tasks start at once, so the list and whatever loads beside it run side by side.
        QCoro::Task<void> list = loadList();
        QCoro::Task<void> alongside = loadAlongside();
        co_await list;
        co_await alongside;
    }

    QCoro::Task<void> loadList()
    {
        const quint64 stamp = m_listStamp.next();
        m_isLoading = true;
        m_error.reset();
        m_failure = nullptr;
        m_selectedIds.clear();
        if (!showsRowsWhileLoading()) {
            m_rows.clear();
            m_total = 0;
        }
        notifyListeners();
        QCoro::Task<std::optional<DesktopListPaging::Reply<Result>>> read =
            DesktopListPaging::Stamped<Result>::await(this, m_listStamp, stamp,
                                                      [this] { return fetchPage(m_query); });
        std::optional<DesktopListPaging::Reply<Result>> reply = co_await std::move(read);
        // A newer load (or dispose) owns the flags now.
        if (!reply) {
            co_return;
        }
        if (!keepsReplies()) {
            m_isLoading = false;
            notifyListeners();
            co_return;
        }
        if (reply->value && movesToLastPage()) {
            const std::optional<int> last =
                DesktopListPaging::lastPageBeyond(m_query.pageNum, m_query.pageSize, reply->value->total);
            if (last) {
                m_query = DesktopListPaging::atPage(m_query, *last, m_query.pageSize);
                if (reply->value->total > 0 || rereadsAnEmptyLastPage()) {
                    m_total = std::max<qint64>(0, reply->value->total);
                    QCoro::Task<void> again = loadList();
                    co_await std::move(again);
                    co_return;
                }
            }
        }
        if (reply->error) {
            reply->failure = failureText(reply->error);
        }
        m_failure = reply->error;
        const bool loaded = reply->value.has_value();
        DesktopListPaging::keepPage(std::move(*reply), m_rows, m_total, m_error);
        DesktopListPaging::keepShownPage(m_query, m_shownPage, loaded, !m_rows.isEmpty());
        m_isLoading = false;
        pruneSelection();
        pageLoaded();
        notifyListeners();
    }

private:
    QCoro::Task<void> removeIds(QStringList ids, bool single)
    {
        QStringList removable;
        for (const Row &row : m_rows) {
            if (isRemovable(row)) {
                removable.append(idOf(row));
            }
        }
        if (isDisposed() || m_isDeleting || m_isLoading ||
            !DesktopListPaging::namesPageRows(ids, removable)) {
            throw StateError(deleteRefusedText());
        }
        m_isDeleting = true;
        notifyListeners();
        QPointer<DesktopListController> self(this);
        std::exception_ptr failure;
        try {
            QCoro::Task<void> removal = fetchRemoval(ids, single);
            co_await std::move(removal);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (self && !isDisposed() && reloadsAfterFailedRemoval(failure)) {
                clearDetail();
                QCoro::Task<void> reload =
                    reloadsAlongsideAfterRemoval() ? loadListAndAlongside() : loadList();
                co_await std::move(reload);
            }
            if (self && !isDisposed()) {
                m_isDeleting = false;
                notifyListeners();
            }
            std::rethrow_exception(failure);
        }
        if (!self || isDisposed()) {
            co_return;
        }
        clearDetail();
        m_query = DesktopListPaging::afterRemoval(m_query, rowIds(), ids);
        m_rows.removeIf([this, &ids](const Row &row) { return ids.contains(idOf(row)); });
        m_total = std::max<qint64>(0, m_total - ids.size());
        pruneSelection();
        QCoro::Task<void> reload = reloadsAlongsideAfterRemoval() ? loadListAndAlongside() : loadList();
        co_await std::move(reload);
        if (!self || isDisposed()) {
            co_return;
        }
        m_isDeleting = false;
        notifyListeners();
    }

    Query m_query;
    // The page the shown rows belong to.
    std::optional<DesktopListPaging::ShownPage> m_shownPage;
    DesktopListSortRule m_sort;
    QList<Row> m_rows;
    std::optional<Detail> m_detail;
    DesktopRequestStamp m_listStamp;
    DesktopRequestStamp m_detailStamp;
};
