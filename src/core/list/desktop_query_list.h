#pragma once

#include "core/list/desktop_list_controller_base.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>

#include <functional>
#include <optional>

// A list the shared list page drives over a controller that keeps its own query and page of rows and
// is searched by filters only: nothing sorts, no date range applies, nothing is deleted through it, and
// nothing opens in the list's detail unless the controller's chosen row is the detail. Every search, reset,
// reopened tab and page change becomes one load of the controller's query, given as the filter values that
// change, the page and the page size; a new query starts with nothing ticked. The feature describes its
// controller through the callbacks of `Source`, and the list follows the controller's changes by itself. A
// feature whose page also reads typed rows derives from it to add their look-up.
class DesktopQueryList : public DesktopListControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopQueryList)

public:
    // The controller's list state as the page shows it.
    struct State
    {
        qint64 total = 0;
        bool loading = false;
        std::optional<QString> error;
        // A write of the controller in progress, which holds the page's controls as a delete does.
        bool changing = false;
        // A detail that is the controller's chosen row, still read or failed (its text).
        bool detailLoading = false;
        std::optional<QString> detailError = std::nullopt;
    };

    struct Source
    {
        // Whose changes the list follows; the list stops following once it is gone.
        ChangeNotifier *controller = nullptr;
        // The query's filters by the names the page context stores them under, in a fixed order.
        QStringList filterKeys;
        std::function<QStringList()> rowIds;
        std::function<QString(const QString &key)> filterValue;
        std::function<int()> pageNum;
        std::function<int()> pageSize;
        std::function<State()> state;
        // The current query again.
        std::function<QCoro::Task<void>()> load;
        // The one load behind every query change: the controller's query with these filter values
        // (only keys of `filterKeys`; the others keep theirs), at this page and page size.
        std::function<QCoro::Task<void>(StoredFilters filters, int page, int pageSize)> loadQuery;
        // What a delete through the list is refused with: its records are removed elsewhere, if at all.
        QString refusal;
        // A list with an applied date range gives its ends as the list page keeps them ("yyyy-MM-dd
        // HH:mm:ss", none for an open side); a query that changes the range then hands it to
        // `loadQuery` among the filters, under `rangeBeginKey` and `rangeEndKey` (empty for none).
        // Without them no range applies.
        std::function<std::optional<QString>()> rangeBegin = {};
        std::function<std::optional<QString>()> rangeEnd = {};
        // A controller that keeps the ticked rows itself (in their order, deciding what may be ticked
        // together) gives them here and takes the page's ticks through `tick`; the list's own without.
        std::function<QSet<QString>()> ticked = {};
        std::function<void(const QSet<QString> &ids)> tick = {};
        // A controller whose reset is not every filter emptied (it goes back to a default of its own)
        // resets itself; `loadQuery` with every filter empty without it.
        std::function<QCoro::Task<void>()> reset = {};
        // A list whose detail is the controller's chosen row, shown without a load: the id of the row
        // chosen, and the call that shows a row's detail (choosing it, say). Without them no detail
        // opens through the list.
        std::function<std::optional<QString>()> detailId = {};
        std::function<void(const QString &id)> showDetail = {};
    };

    static inline const QString rangeBeginKey = QStringLiteral("beginTime");
    static inline const QString rangeEndKey = QStringLiteral("endTime");

    explicit DesktopQueryList(Source source, QObject *parent = nullptr);
    ~DesktopQueryList() override;

    QStringList rowIds() const override;
    std::optional<QString> detailId() const override;
    int pageNum() const override;
    int pageSize() const override;
    QString sortColumn() const override { return {}; }
    QString sortDirection() const override { return {}; }
    QStringList filterKeys() const override { return m_source.filterKeys; }
    QString filterValue(const QString &key) const override;
    bool hasDateRange() const override { return bool(m_source.rangeBegin); }
    std::optional<QString> rangeBegin() const override;
    std::optional<QString> rangeEnd() const override;

    void setSelectedIds(const QSet<QString> &ids) override;
    void clearSelection() override;

    QCoro::Task<void> load() override;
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
    QCoro::Task<void> remove(QString id) override;
    QCoro::Task<void> removeMany(QStringList ids) override;

    void dispose() override;

protected:
    // Whether the controller the list follows still lives.
    bool isFollowing() const { return !m_controller.isNull(); }

private:
    void follow();
    QCoro::Task<void> startQuery(StoredFilters filters, int page, int pageSize);
    // The filters with the range's ends among them, for a list with a range.
    StoredFilters withRange(StoredFilters filters, const std::optional<QString> &begin,
                            const std::optional<QString> &end) const;
    StoredFilters emptyFilters() const;

    Source m_source;
    QPointer<ChangeNotifier> m_controller;
};
