#pragma once

#include "core/list/desktop_list_controller_base.h"
#include "features/workers/av_worker_roster.h"

#include <QtCore/QPointer>

#include <optional>

class AvWorkerRosterController;

// The roster's list as the shared list page reads and drives it: the rows, total, loading and list
// error of the roster controller (whose busy write counts as the list's change in progress), the
// applied query under the names the page context keeps, and the page's ticks, pruned to the rows on
// every change. Searches, resets and paging load through the controller; the roster opens its records
// in its own form, so the list page's detail and delete are not used.
class AvWorkerRosterList final : public DesktopListControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvWorkerRosterList)

public:
    static inline const QString nameKey = QStringLiteral("workerNameSnapshot");
    static inline const QString phoneKey = QStringLiteral("phoneSnapshot");
    static inline const QString statusKey = QStringLiteral("auditStatus");

    // The controller outlives the list.
    explicit AvWorkerRosterList(AvWorkerRosterController *roster, QObject *parent = nullptr);
    ~AvWorkerRosterList() override;

    AvWorkerRosterController *roster() const { return m_roster; }
    // The row of the current page with the id.
    std::optional<AvWorkerRoster> rowWithId(const QString &id) const;
    // The ticked rows in page order.
    QList<AvWorkerRoster> selectedRows() const;

    QStringList rowIds() const override;
    std::optional<QString> detailId() const override { return std::nullopt; }
    int pageNum() const override;
    int pageSize() const override;
    QString sortColumn() const override { return {}; }
    QString sortDirection() const override { return {}; }
    QStringList filterKeys() const override;
    QString filterValue(const QString &key) const override;
    bool hasDateRange() const override { return false; }
    std::optional<QString> rangeBegin() const override { return std::nullopt; }
    std::optional<QString> rangeEnd() const override { return std::nullopt; }

    QCoro::Task<void> load() override;
    // The roster's columns do not sort.
    QCoro::Task<void> setOrderBy(QString column) override;
    QCoro::Task<void> changePage(int page, int pageSize) override;
    QCoro::Task<void> applyFilters(StoredFilters values) override;
    QCoro::Task<void> applyDateRange(std::optional<QString> begin, std::optional<QString> end) override;
    QCoro::Task<void> applyStored(StoredFilters filters, int page, QString sortColumn,
                                  QString sortDirection) override;
    // Page 1 of the current page size without filters.
    QCoro::Task<void> resetQuery() override;
    QCoro::Task<void> applySearch(StoredFilters values, std::optional<QString> begin,
                                  std::optional<QString> end) override;
    QCoro::Task<void> resetQueryToRange(std::optional<QString> begin, std::optional<QString> end,
                                        std::optional<int> pageSize) override;
    QCoro::Task<void> loadDetail(QString id) override;
    void clearDetail() override {}
    // Refused: the roster deletes through its own action.
    QCoro::Task<void> remove(QString id) override;
    QCoro::Task<void> removeMany(QStringList ids) override;

private:
    void sync();
    QCoro::Task<void> loadQuery(AvWorkerRosterQuery query);
    static void setFilter(AvWorkerRosterQuery &query, const QString &key, const QString &value);

    QPointer<AvWorkerRosterController> m_roster;
};
