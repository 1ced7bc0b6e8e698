#pragma once

#include "core/change_notifier.h"

#include <QCoro/QCoroTask>

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <exception>
#include <optional>

// Stamps the loads of one kind (a page, a summary, a detail): only the latest stamp is current, and
// invalidating makes every stamp given so far stale.
class DesktopRequestStamp final
{
public:
    quint64 next() { return ++m_latest; }
    // The stamp given last, for a load that counts under another load's stamp.
    quint64 latest() const { return m_latest; }
    bool isCurrent(quint64 stamp) const { return stamp == m_latest; }
    void invalidate() { ++m_latest; }

private:
    quint64 m_latest = 0;
};

// What a list page reads and asks of its controller whatever the feature's row, query and detail
// types: load state, the applied query as the page context stores it, the page's selection, and the
// operations the page's controls start. `DesktopListController` implements it for a feature.
class DesktopListControllerBase : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListControllerBase)

public:
    using StoredFilters = QMap<QString, QString>;

    explicit DesktopListControllerBase(QObject *parent = nullptr);
    ~DesktopListControllerBase() override;

    qint64 total() const { return m_total; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    // The failure behind `error`, for a list that shows it in another form; null without one.
    const std::exception_ptr &failure() const { return m_failure; }
    bool isDetailLoading() const { return m_isDetailLoading; }
    const std::optional<QString> &detailError() const { return m_detailError; }
    bool isDeleting() const { return m_isDeleting; }
    bool isBusy() const { return m_isLoading || m_isDeleting; }

    // The ids of the current page, in page order.
    virtual QStringList rowIds() const = 0;
    bool hasRow(const QString &id) const;
    // The id of the loaded detail, none while there is none.
    virtual std::optional<QString> detailId() const = 0;

    virtual int pageNum() const = 0;
    virtual int pageSize() const = 0;
    virtual QString sortColumn() const = 0;
    virtual QString sortDirection() const = 0;
    // The applied filters by the names the page context stores them under, in a fixed order.
    virtual QStringList filterKeys() const = 0;
    virtual QString filterValue(const QString &key) const = 0;
    // Lists filtered by a date range keep its wire ends ("YYYY-MM-DD HH:MM:SS"), none for an open side.
    virtual bool hasDateRange() const = 0;
    virtual std::optional<QString> rangeBegin() const = 0;
    virtual std::optional<QString> rangeEnd() const = 0;

    // The rows the user ticked, always rows of the current page; emptied while a load runs.
    const QSet<QString> &selectedIds() const { return m_selectedIds; }
    // A controller whose feature keeps the ticks itself (in their order, say) follows them there.
    virtual void setSelectedIds(const QSet<QString> &ids);
    virtual void clearSelection();
    // How a list page empties the ticks: `clearSelection`, unless a controller gives that name a
    // meaning of its own (dropping the shown row) and empties its ticks here.
    virtual void clearTicks() { clearSelection(); }
    // A controller that keeps ticks across the pages itself (in the order ticked, under its own rules of
    // what may join and when they go): a list page whose ticks span the pages shows and hands on these
    // and keeps no copy; `selectedIds` stays the current page's share of them.
    virtual bool keepsCrossPageTicks() const { return false; }
    // Those ticks in the order ticked.
    virtual QStringList crossPageTicks() const { return {}; }
    // A click on a row's box; the controller's rules decide.
    virtual void toggleCrossPageTick(const QString &id) { Q_UNUSED(id) }

    virtual QCoro::Task<void> load() = 0;
    virtual QCoro::Task<void> refresh();
    virtual QCoro::Task<void> setOrderBy(QString column) = 0;
    virtual QCoro::Task<void> changePage(int page, int pageSize) = 0;
    // Back to page 1 with these filter values; the other filters keep theirs.
    virtual QCoro::Task<void> applyFilters(StoredFilters values) = 0;
    // Back to page 1 with this range.
    virtual QCoro::Task<void> applyDateRange(std::optional<QString> begin, std::optional<QString> end) = 0;
    // The query a reopened tab applies: the stored page, page size, filters and sort over the current
    // query; a stored sort column that is empty keeps the current sort.
    virtual QCoro::Task<void> applyStored(StoredFilters filters, int page, QString sortColumn,
                                          QString sortDirection) = 0;
    virtual QCoro::Task<void> resetQuery() = 0;
    // Back to page 1 with these filter values and this range in one load.
    virtual QCoro::Task<void> applySearch(StoredFilters values, std::optional<QString> begin,
                                          std::optional<QString> end) = 0;
    // The initial query with this range in place of its own, and the given page size in place of the
    // initial one when there is one.
    virtual QCoro::Task<void> resetQueryToRange(std::optional<QString> begin, std::optional<QString> end,
                                                std::optional<int> pageSize) = 0;
    virtual QCoro::Task<void> loadDetail(QString id) = 0;
    virtual void clearDetail() = 0;
    // Only rows of the current page, never while loading or deleting; a service failure reaches the
    // caller unchanged.
    virtual QCoro::Task<void> remove(QString id) = 0;
    virtual QCoro::Task<void> removeMany(QStringList ids) = 0;

protected:
    // Keeps the ticked rows that are still on the page.
    void pruneSelection();

    qint64 m_total = 0;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::exception_ptr m_failure;
    bool m_isDetailLoading = false;
    std::optional<QString> m_detailError;
    bool m_isDeleting = false;
    QSet<QString> m_selectedIds;
};
