#include "features/workers/av_worker_roster_list.h"

#include "features/workers/av_worker_roster_controller.h"

AvWorkerRosterList::AvWorkerRosterList(AvWorkerRosterController *roster, QObject *parent)
    : DesktopQueryList(QStringLiteral("当前无法删除，请刷新后重试"), parent)
    , m_roster(roster)
{
    connect(m_roster, &ChangeNotifier::changed, this, &AvWorkerRosterList::sync);
    sync();
}

AvWorkerRosterList::~AvWorkerRosterList() = default;

void AvWorkerRosterList::sync()
{
    if (m_roster) {
        follow(m_roster->total(), m_roster->isLoading(), m_roster->listError(), m_roster->isBusy());
    }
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

QCoro::Task<void> AvWorkerRosterList::loadQuery(StoredFilters filters, int page, int pageSize)
{
    QPointer<AvWorkerRosterController> roster = m_roster;
    if (!roster) {
        co_return;
    }
    AvWorkerRosterQuery query = roster->query().atPage(page, pageSize);
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        if (it.key() == nameKey) {
            query.workerName = it.value();
        } else if (it.key() == phoneKey) {
            query.phone = it.value();
        } else if (it.key() == statusKey) {
            query.auditStatus = it.value();
        }
    }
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
