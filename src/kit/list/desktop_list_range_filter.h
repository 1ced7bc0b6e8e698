#pragma once

#include "core/time/desktop_time_scope.h"
#include "kit/list/desktop_list_filter.h"

// The date range of a list (a time scope or a range box), mapped to the query's range ends
// ("beginTime", "endTime", or the ends a page names with keys of its own). Its draft goes to the
// controller through begin and end rather than among the other filters' values, as a range applies
// alone unless the list searches with it.
class DesktopListRangeFilter : public DesktopListFilter
{
public:
    static inline const QString beginKey = QStringLiteral("beginTime");
    static inline const QString endKey = QStringLiteral("endTime");

    // The page-context keys of the two ends.
    struct Ends
    {
        DesktopListFilterKeys begin = DesktopListFilterKeys::of(beginKey, {});
        DesktopListFilterKeys end = DesktopListFilterKeys::of(endKey, {});
        // The drafts kept as their days ("2026-03-01") rather than as the wire's ends.
        bool draftsAsDays = false;
    };

    // With the list page's keys, or the page's own.
    DesktopListRangeFilter(QString orderKey, QString focusKey);
    DesktopListRangeFilter(QString orderKey, QString focusKey, Ends ends);

    const Ends &ends() const { return m_ends; }

    // Its place in a definition's order of filters: before every other ("timeScope") or after
    // every other ("dateRange").
    QString orderKey() const override;

    // The draft's ends as the wire sends them; none without a range.
    virtual std::optional<QString> begin() const = 0;
    virtual std::optional<QString> end() const = 0;
    // Shows the range the controller applies (after a reset, for example).
    virtual void showApplied(const std::optional<QString> &begin, const std::optional<QString> &end) = 0;

    QList<DesktopListFilterKeys> keys() const override;
    // Nothing: see begin and end.
    void draftInto(Values &values) const override;
    void saveInto(Values &stored) const override;
    // Nothing: a reset shows the range the page's reset applies (see showApplied).
    void clear() override;

    // The days of two wire ends ("yyyy-MM-dd hh:mm:ss", a day alone or with an ISO time after "T"),
    // none unless both are dates.
    static std::optional<DesktopDateRange> rangeOf(const QString &begin, const QString &end);
    // The day of one such end; invalid when it is none.
    static QDate dayOf(const QString &end);
    static std::optional<QString> beginOf(const std::optional<DesktopDateRange> &range);
    static std::optional<QString> endOf(const std::optional<DesktopDateRange> &range);

protected:
    // The kept draft's days: the stored draft, else the applied range, else the controller's.
    std::optional<DesktopDateRange> restoredRange(const Values &stored, const Current &current) const;
    const QString &focusKey() const { return m_focusKey; }

private:
    QString m_orderKey;
    QString m_focusKey;
    Ends m_ends;
};
