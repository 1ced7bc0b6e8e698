#include "features/workers/av_worker_roster_list.h"

#include "core/errors.h"
#include "features/workers/av_worker_roster_controller.h"

#include <algorithm>

AvWorkerRosterList::AvWorkerRosterList(AvWorkerRosterController *roster, QObject *parent)
    : DesktopListControllerBase(parent)
    , m_roster(roster)
{
    connect(m_roster, &ChangeNotifier::changed, this, &AvWorkerRosterList::sync);
    sync();
}

AvWorkerRosterList::~AvWorkerRosterList() = default;

void AvWorkerRosterList::sync()
{
    if (isDisposed() || !m_roster) {
        return;
    }
    m_total = m_roster->total();
    m_isLoading = m_roster->isLoading();
    m_error = m_roster->listError();
    m_isDeleting = m_roster->isBusy();
    // Ticks follow the rows shown: a reload drops those that went.
    pruneSelection();
    notifyListeners();
}

std::optional<AvWorkerRoster> AvWorkerRosterList::rowWithId(const QString &id) const
{
    if (m_roster) {
        for (const AvWorkerRoster &row : m_roster->rows()) {
            if (row.memberId() == id) {
                return row;
            }
        }
    }
    return std::nullopt;
}

QList<AvWorkerRoster> AvWorkerRosterList::selectedRows() const
{
    QList<AvWorkerRoster> rows;
    if (m_roster) {
        for (const AvWorkerRoster &row : m_roster->rows()) {
            if (m_selectedIds.contains(row.memberId())) {
                rows.append(row);
            }
        }
    }
    return rows;
}

QStringList AvWorkerRosterList::rowIds() const
{
    QStringList ids;
    if (m_roster) {
        for (const AvWorkerRoster &row : m_roster->rows()) {
            ids.append(row.memberId());
        }
    }
    return ids;
}

int AvWorkerRosterList::pageNum() const
{
    return m_roster ? m_roster->query().pageNum : 1;
}

int AvWorkerRosterList::pageSize() const
{
    return m_roster ? m_roster->query().pageSize : 10;
}

QStringList AvWorkerRosterList::filterKeys() const
{
    return {nameKey, phoneKey, statusKey};
}

QString AvWorkerRosterList::filterValue(const QString &key) const
{
    if (!m_roster) {
        return {};
    }
    const AvWorkerRosterQuery &query = m_roster->query();
    if (key == nameKey) {
        return query.workerName;
    }
    if (key == phoneKey) {
        return query.phone;
    }
    if (key == statusKey) {
        return query.auditStatus;
    }
    return {};
}

void AvWorkerRosterList::setFilter(AvWorkerRosterQuery &query, const QString &key, const QString &value)
{
    if (key == nameKey) {
        query.workerName = value;
    } else if (key == phoneKey) {
        query.phone = value;
    } else if (key == statusKey) {
        query.auditStatus = value;
    }
}

QCoro::Task<void> AvWorkerRosterList::loadQuery(AvWorkerRosterQuery query)
{
    if (!m_roster || isDisposed()) {
        co_return;
    }
    // A search starts with nothing ticked.
    m_selectedIds.clear();
    QPointer<AvWorkerRosterController> roster = m_roster;
    co_await roster->load(std::move(query));
}

QCoro::Task<void> AvWorkerRosterList::load()
{
    if (!m_roster || isDisposed()) {
        co_return;
    }
    QPointer<AvWorkerRosterController> roster = m_roster;
    co_await roster->load();
}

QCoro::Task<void> AvWorkerRosterList::setOrderBy(QString)
{
    co_return;
}

QCoro::Task<void> AvWorkerRosterList::changePage(int page, int pageSize)
{
    if (!m_roster) {
        return load();
    }
    return loadQuery(m_roster->query().atPage(page, pageSize));
}

QCoro::Task<void> AvWorkerRosterList::applyFilters(StoredFilters values)
{
    if (!m_roster) {
        return load();
    }
    AvWorkerRosterQuery query = m_roster->query().atPage(1);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        setFilter(query, it.key(), it.value());
    }
    return loadQuery(std::move(query));
}

QCoro::Task<void> AvWorkerRosterList::applyDateRange(std::optional<QString>, std::optional<QString>)
{
    return applyFilters({});
}

QCoro::Task<void> AvWorkerRosterList::applyStored(StoredFilters filters, int page, QString, QString)
{
    if (!m_roster) {
        return load();
    }
    AvWorkerRosterQuery query = m_roster->query().atPage(std::max(1, page));
    bool ok = false;
    const int size = filters.value(QStringLiteral("pageSize")).toInt(&ok);
    if (ok && size > 0) {
        query.pageSize = size;
    }
    for (const QString &key : filterKeys()) {
        if (filters.contains(key)) {
            setFilter(query, key, filters.value(key));
        }
    }
    return loadQuery(std::move(query));
}

QCoro::Task<void> AvWorkerRosterList::resetQuery()
{
    AvWorkerRosterQuery query;
    query.pageSize = pageSize();
    return loadQuery(std::move(query));
}

QCoro::Task<void> AvWorkerRosterList::applySearch(StoredFilters values, std::optional<QString>,
                                                  std::optional<QString>)
{
    return applyFilters(std::move(values));
}

QCoro::Task<void> AvWorkerRosterList::resetQueryToRange(std::optional<QString>, std::optional<QString>,
                                                        std::optional<int> pageSize)
{
    AvWorkerRosterQuery query;
    query.pageSize = pageSize.value_or(this->pageSize());
    return loadQuery(std::move(query));
}

QCoro::Task<void> AvWorkerRosterList::loadDetail(QString)
{
    co_return;
}

QCoro::Task<void> AvWorkerRosterList::remove(QString)
{
    throw StateError(QStringLiteral("当前无法删除，请刷新后重试"));
    co_return;
}

QCoro::Task<void> AvWorkerRosterList::removeMany(QStringList)
{
    throw StateError(QStringLiteral("当前无法删除，请刷新后重试"));
    co_return;
}
