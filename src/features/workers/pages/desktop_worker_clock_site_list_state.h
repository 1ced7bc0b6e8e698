#pragma once

#include "core/list/desktop_list_controller_base.h"
#include "features/workers/desktop_worker_clock_site.h"

#include <QtCore/QPointer>

class DesktopWorkerClockSiteController;

// The site list of the clock-in site controller as the shared list page reads and drives it: the
// page's query, rows, loading and failure are the controller's, and every search, reset and page
// change is one of its list loads (which moves to the last page of a smaller total). Nothing is
// sorted, opened in a detail or deleted here, and nothing is searched while a save runs.
class DesktopWorkerClockSiteListState final : public DesktopListControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerClockSiteListState)

public:
    static inline const QString projectKey = QStringLiteral("projectId");
    static inline const QString nameKey = QStringLiteral("siteName");
    static inline const QString statusKey = QStringLiteral("status");

    explicit DesktopWorkerClockSiteListState(DesktopWorkerClockSiteController *sites,
                                             QObject *parent = nullptr);
    ~DesktopWorkerClockSiteListState() override;

    DesktopWorkerClockSiteController *sites() const { return m_sites; }
    // The site of the current page with the id, none when the page has no such site.
    std::optional<DesktopWorkerClockSite> rowWithId(const QString &id) const;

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

    // The current query again.
    QCoro::Task<void> load() override;
    QCoro::Task<void> setOrderBy(QString column) override;
    QCoro::Task<void> changePage(int page, int pageSize) override;
    // Page 1 at the current page size with these filters, the name trimmed.
    QCoro::Task<void> applyFilters(StoredFilters values) override;
    QCoro::Task<void> applyDateRange(std::optional<QString> begin, std::optional<QString> end) override;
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
    QCoro::Task<void> remove(QString id) override;
    QCoro::Task<void> removeMany(QStringList ids) override;

private:
    void follow();
    QCoro::Task<void> loadQuery(DesktopWorkerClockSiteQuery query);
    static DesktopWorkerClockSiteQuery withFilters(DesktopWorkerClockSiteQuery query,
                                                   const StoredFilters &values);

    QPointer<DesktopWorkerClockSiteController> m_sites;
};
