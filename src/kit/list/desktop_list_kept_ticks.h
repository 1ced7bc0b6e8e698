#pragma once

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The ticks of a list whose selection spans its pages (a batch action over rows of several pages):
// they stay while only the page or the page size changes and go once the applied filters or the
// sort change, since rows ticked under another query may no longer belong to the list. The page
// keeps them in its page context beside the query they were ticked under, so a reopened page shows
// the same ticks; the ticks of the current page are the controller's selection as always.
class DesktopListKeptTicks final
{
public:
    using Stored = QMap<QString, QString>;

    // What the ticks depend on: the applied filters (range ends included) and the sort, not the page.
    static QString scopeOf(const Stored &applied, const QString &sortColumn, const QString &sortDirection);
    // Follows the list's query: true when its scope changed and ticks went with it. The first scope
    // seen (none restored) is taken as the ticks' own.
    bool follow(const QString &scope);

    const QSet<QString> &ids() const { return m_ids; }
    bool isEmpty() const { return m_ids.isEmpty(); }
    // The ids in the order they were ticked (restored ones first, sorted).
    const QStringList &ordered() const { return m_order; }
    // Of the page's rows, those ticked.
    QSet<QString> onPage(const QStringList &pageIds) const;
    // The page's ticks now: the rows of the page ticked exactly as `ticked` says, the others kept.
    void setPageTicks(const QStringList &pageIds, const QSet<QString> &ticked);
    void clear();

    // The page-context entries: the ids (a JSON array) and the query they were ticked under.
    static inline const QString idsKey = QStringLiteral("selectedIds");
    static inline const QString scopeKey = QStringLiteral("selectedIdsScope");
    void saveInto(Stored &stored) const;
    void restore(const Stored &stored);

private:
    QSet<QString> m_ids;
    QStringList m_order;
    std::optional<QString> m_scope;
};
