#pragma once

#include "core/change_notifier.h"
#include "core/errors.h"
#include "core/list/desktop_list_controller_base.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

// What every paged list controller (the list pages' and the base-data pages') does the same way,
// whatever its row and query types: paging, filtering, sort clicks, the page a delete leaves, and
// loads that count only under their stamp.
namespace DesktopListPaging {

inline const QString ascending = QStringLiteral("ascending");
inline const QString descending = QStringLiteral("descending");

// One page of rows and the total over all pages.
template <typename Row>
struct Page
{
    QList<Row> rows;
    qint64 total = 0;
};

// The query at this page and page size.
template <typename Query>
Query atPage(Query query, int page, int pageSize)
{
    query.pageNum = page;
    query.pageSize = pageSize;
    return query;
}

// These filter values by query name over the query; the other filters keep theirs.
template <typename Query>
Query withFilters(Query query, const QMap<QString, QString> &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        query.setFilterValue(it.key(), it.value());
    }
    return query;
}

// Page 1 with these filter values; the other filters keep theirs.
template <typename Query>
Query searched(Query query, const QMap<QString, QString> &values)
{
    query.pageNum = 1;
    return withFilters(std::move(query), values);
}

struct Sort
{
    QString column;
    QString direction;
};

// Where a click on a column takes the sort: ascending on another column; on the applied one the other
// direction, or no sort at all (both empty) after descending when the sort cycles through unsorted.
Sort sortAfterClick(const QString &appliedColumn, const QString &appliedDirection, const QString &column,
                    bool cyclesThroughUnsorted);

// The last page of `total` rows at `pageSize`, when `pageNum` lies beyond it; none while the page
// is within the total (page 1 always is) or the size is no size.
std::optional<int> lastPageBeyond(int pageNum, int pageSize, qint64 total);

// Whether a delete names rows of the page only, at least one and each once.
bool namesPageRows(const QStringList &ids, const QStringList &onPage);

// The query after these rows of the page were deleted: a delete that empties a later page steps back
// one page.
template <typename Query>
Query afterRemoval(Query query, const QStringList &onPage, const QStringList &removed)
{
    const bool emptied =
        !onPage.isEmpty() && std::all_of(onPage.cbegin(), onPage.cend(),
                                         [&removed](const QString &id) { return removed.contains(id); });
    return emptied && query.pageNum > 1 ? query.withPage(query.pageNum - 1) : query;
}

// The ids of a page's rows, in page order.
template <typename Row, typename IdOf>
QStringList idsOf(const QList<Row> &rows, IdOf idOf)
{
    QStringList ids;
    ids.reserve(rows.size());
    for (const Row &row : rows) {
        ids.append(idOf(row));
    }
    return ids;
}

// How a stamped load ended while it still counted: its value, or its failure with the failure's list
// text form.
template <typename T>
struct Reply
{
    std::optional<T> value;
    std::optional<QString> failure;
    std::exception_ptr error;
};

// Loads that count only under their stamp, for a controller that stamps its loads of a kind.
template <typename T>
struct Stamped
{
    // Runs the load `start` begins, taken under `ticket` of `stamp`, which `owner` holds. None when the
    // owner is gone or disposed or a newer stamp was given meanwhile: that reply is dropped.
    static QCoro::Task<std::optional<Reply<T>>> await(QPointer<ChangeNotifier> owner,
                                                      const DesktopRequestStamp &stamp, quint64 ticket,
                                                      std::function<QCoro::Task<T>()> start)
    {
        Reply<T> reply;
        try {
            QCoro::Task<T> load = start();
            reply.value = co_await std::move(load);
        } catch (...) {
            reply.error = std::current_exception();
            reply.failure = failureListText(reply.error);
        }
        // The stamp belongs to the owner: read it only while the owner lives.
        if (!owner || owner->isDisposed() || !stamp.isCurrent(ticket)) {
            co_return std::nullopt;
        }
        co_return reply;
    }
};

// Keeps what a page load that counted brought: its rows and total (never negative), else the text of
// its failure.
template <typename Row>
void keepPage(Reply<Page<Row>> reply, QList<Row> &rows, qint64 &total, std::optional<QString> &error)
{
    if (reply.value) {
        rows = std::move(reply.value->rows);
        total = std::max<qint64>(0, reply.value->total);
    } else {
        error = std::move(reply.failure);
    }
}

// The page and page size of the rows a list shows.
struct ShownPage
{
    int pageNum = 1;
    int pageSize = 0;
};

// After a page load that counted: a load that brought rows makes its page the shown one; one that
// failed while the rows of an earlier page stay shown takes the query back to their page, so that the
// pager and the row numbers speak of the rows on screen (a retry then reads that page again).
template <typename Query>
void keepShownPage(Query &query, std::optional<ShownPage> &shown, bool loaded, bool rowsShown)
{
    if (loaded) {
        shown = ShownPage{query.pageNum, query.pageSize};
    } else if (shown && rowsShown) {
        query = atPage(std::move(query), shown->pageNum, shown->pageSize);
    }
}

} // namespace DesktopListPaging
