#pragma once

#include "core/list/desktop_list_controller_base.h"

// A list the shared list page drives over a controller that keeps its own query and page of rows and
// is searched by filters only: nothing sorts, no date range applies, nothing opens in the list's detail
// or is deleted through it. Every search, reset, reopened tab and page change becomes one load of the
// controller's query, given as the filter values that change, the page and the page size; a new query
// starts with nothing ticked. The feature tells the list its controller's state through `follow`.
class DesktopQueryList : public DesktopListControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopQueryList)

public:
    ~DesktopQueryList() override;

    std::optional<QString> detailId() const override { return std::nullopt; }
    QString sortColumn() const override { return {}; }
    QString sortDirection() const override { return {}; }
    bool hasDateRange() const override { return false; }
    std::optional<QString> rangeBegin() const override { return std::nullopt; }
    std::optional<QString> rangeEnd() const override { return std::nullopt; }

    QCoro::Task<void> setOrderBy(QString column) override;
    QCoro::Task<void> changePage(int page, int pageSize) override;
    // Page 1 at the current page size with these filter values; the other filters keep theirs.
    QCoro::Task<void> applyFilters(StoredFilters values) override;
    QCoro::Task<void> applyDateRange(std::optional<QString> begin, std::optional<QString> end) override;
    // The stored filters, page and page size ("pageSize" among the filters) over the current query.
    QCoro::Task<void> applyStored(StoredFilters filters, int page, QString sortColumn,
                                  QString sortDirection) override;
    // Every filter empty, page 1 at the current page size.
    QCoro::Task<void> resetQuery() override;
    QCoro::Task<void> applySearch(StoredFilters values, std::optional<QString> begin,
                                  std::optional<QString> end) override;
    QCoro::Task<void> resetQueryToRange(std::optional<QString> begin, std::optional<QString> end,
                                        std::optional<int> pageSize) override;
    QCoro::Task<void> loadDetail(QString id) override;
    void clearDetail() override {}
    // Refused with the list's own words: its records are removed elsewhere, if at all.
    QCoro::Task<void> remove(QString id) override;
    QCoro::Task<void> removeMany(QStringList ids) override;

protected:
    // `refusal` is what a delete through the list is refused with.
    explicit DesktopQueryList(QString refusal, QObject *parent = nullptr);

    // The one load behind every query change: the controller's query with these filter values (only
    // keys of `filterKeys`), at this page and page size.
    virtual QCoro::Task<void> loadQuery(StoredFilters filters, int page, int pageSize) = 0;
    // Takes the controller's list state (its busy write counting as the list's change in progress),
    // keeps only the ticks still on the page, and tells the page.
    void follow(qint64 total, bool loading, std::optional<QString> error, bool changing = false);

private:
    QCoro::Task<void> startQuery(StoredFilters filters, int page, int pageSize);
    StoredFilters emptyFilters() const;

    QString m_refusal;
};
