#include "core/list/desktop_query_list.h"

#include "core/errors.h"

#include <algorithm>

DesktopQueryList::DesktopQueryList(QString refusal, QObject *parent)
    : DesktopListControllerBase(parent)
    , m_refusal(std::move(refusal))
{}

DesktopQueryList::~DesktopQueryList() = default;

void DesktopQueryList::follow(qint64 total, bool loading, std::optional<QString> error, bool changing)
{
    if (isDisposed()) {
        return;
    }
    m_total = total;
    m_isLoading = loading;
    m_error = std::move(error);
    m_isDeleting = changing;
    pruneSelection();
    notifyListeners();
}

DesktopListControllerBase::StoredFilters DesktopQueryList::emptyFilters() const
{
    StoredFilters filters;
    for (const QString &key : filterKeys()) {
        filters.insert(key, QString());
    }
    return filters;
}

QCoro::Task<void> DesktopQueryList::startQuery(StoredFilters filters, int page, int pageSize)
{
    if (isDisposed()) {
        return []() -> QCoro::Task<void> { co_return; }();
    }
    // A new query starts with nothing ticked.
    m_selectedIds.clear();
    return loadQuery(std::move(filters), std::max(1, page), pageSize > 0 ? pageSize : this->pageSize());
}

QCoro::Task<void> DesktopQueryList::setOrderBy(QString)
{
    co_return;
}

QCoro::Task<void> DesktopQueryList::changePage(int page, int pageSize)
{
    return startQuery({}, page, pageSize);
}

QCoro::Task<void> DesktopQueryList::applyFilters(StoredFilters values)
{
    return startQuery(std::move(values), 1, pageSize());
}

QCoro::Task<void> DesktopQueryList::applyDateRange(std::optional<QString>, std::optional<QString>)
{
    return applyFilters({});
}

QCoro::Task<void> DesktopQueryList::applyStored(StoredFilters filters, int page, QString, QString)
{
    bool ok = false;
    const int size = filters.value(QStringLiteral("pageSize")).toInt(&ok);
    StoredFilters known;
    for (const QString &key : filterKeys()) {
        if (filters.contains(key)) {
            known.insert(key, filters.value(key));
        }
    }
    return startQuery(std::move(known), page, ok && size > 0 ? size : pageSize());
}

QCoro::Task<void> DesktopQueryList::resetQuery()
{
    return startQuery(emptyFilters(), 1, pageSize());
}

QCoro::Task<void> DesktopQueryList::applySearch(StoredFilters values, std::optional<QString>,
                                                std::optional<QString>)
{
    return applyFilters(std::move(values));
}

QCoro::Task<void> DesktopQueryList::resetQueryToRange(std::optional<QString>, std::optional<QString>,
                                                      std::optional<int> pageSize)
{
    return startQuery(emptyFilters(), 1, pageSize.value_or(this->pageSize()));
}

QCoro::Task<void> DesktopQueryList::loadDetail(QString)
{
    co_return;
}

QCoro::Task<void> DesktopQueryList::remove(QString)
{
    throw StateError(m_refusal);
    co_return;
}

QCoro::Task<void> DesktopQueryList::removeMany(QStringList)
{
    throw StateError(m_refusal);
    co_return;
}
