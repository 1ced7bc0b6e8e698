#pragma once

#include "core/net/http_types.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

// "pageNum" and "pageSize", which every list request starts with.
void appendDesktopListPaging(QueryParameters &parameters, int pageNum, int pageSize);
// The trimmed value under the name, unless it is blank.
void appendTrimmedListParameter(QueryParameters &parameters, const char *name, const QString &value);
void appendTrimmedListParameter(QueryParameters &parameters, const QString &name, const QString &value);
// The ends of a date-ranged list's range, "params[beginTime]" and "params[endTime]", each trimmed and
// only when given and not blank.
void appendDesktopListDateRange(QueryParameters &parameters, const std::optional<QString> &begin,
                                const std::optional<QString> &end);
// "orderByColumn" and "isAsc" always: the trimmed column, else `latestColumn`, and the trimmed
// direction, else "descending", so that an unsorted list asks for the latest first.
void appendDesktopListSortOrLatest(QueryParameters &parameters, const QString &orderByColumn,
                                   const QString &isAsc, const QString &latestColumn);
// The same with a latest column; without one the trimmed column and direction, each only when given.
void appendDesktopListSort(QueryParameters &parameters, const QString &orderByColumn, const QString &isAsc,
                           const QString &latestColumn);
// "orderByColumn" (trimmed) and "isAsc" as "asc" or "desc", both or neither: only when the trimmed column
// is not blank and the trimmed direction is "ascending" or "descending".
void appendDesktopListShortSortPair(QueryParameters &parameters, const QString &orderByColumn,
                                    const QString &isAsc);
// "orderByColumn" and "isAsc" as they stand, only for one of `columns` with "ascending" or
// "descending": any other column would reach the service's ORDER BY, so it is not sent at all.
void appendDesktopListSortWithin(QueryParameters &parameters, const QStringList &columns,
                                 const QString &orderByColumn, const QString &isAsc);

// How a list request words its sort.
enum class DesktopListSortWords
{
    // The column and the direction as the page holds them ("ascending", "descending"), each when given.
    asHeld,
    // "asc" or "desc" with the column, both or neither (appendDesktopListShortSortPair).
    shortPair,
};

// How a filter of the table travels in the list request.
enum class DesktopListFilterSent
{
    // Trimmed under its sent name, left out when blank.
    trimmed,
    // Trimmed under its sent name, blank too: a service that wants every key of its query.
    trimmedAlways,
    // As it stands under its sent name, blank too (a code the service compares exactly).
    verbatimAlways,
    // As it stands under its sent name, left out when empty (a code the service compares exactly).
    verbatim,
    // Not by the table: the query sends it itself, or it is the page's alone.
    never,
};

// The text filters of a list's query value by the names the page context stores them under, and how
// the list request sends them: one table of names and members answers the query's filterKeys,
// filterValue and setFilterValue and its request parameters, so a filter is written once.
template <typename Query>
class DesktopListFilterFields final
{
public:
    using Field = QString Query::*;
    using OptionalField = std::optional<QString> Query::*;

    struct Entry
    {
        QString key;
        Field field;
        // The request's name of the filter; empty: the stored name.
        QString sentAs = {};
        DesktopListFilterSent sent = DesktopListFilterSent::trimmed;
        // Sent ahead of the paging, for a service that reads its query in that order.
        bool aheadOfPaging = false;
        // In place of `field`: a filter the query holds as absent while it is empty.
        OptionalField optionalField = nullptr;
    };
    // A filter the query holds as absent while it is empty (an amount bound): its text is the empty
    // one then, and an empty text makes it absent.
    static Entry absentWhenEmpty(QString key, OptionalField field, QString sentAs = {})
    {
        Entry entry{std::move(key), nullptr, std::move(sentAs)};
        entry.optionalField = field;
        return entry;
    }
    // A parameter every request of the list sends with the same value.
    struct Constant
    {
        QString name;
        QString value;
    };
    // The sort's parameters of the column and direction the query holds, where a list words them
    // in a way of its own (a whitelist of columns, say).
    using SortWriter =
        std::function<void(QueryParameters &parameters, const QString &column, const QString &direction)>;

    // `latestColumn`: the column asked for, latest first, while the query is unsorted; empty sends
    // no sort then.
    DesktopListFilterFields(std::initializer_list<Entry> fields, QString latestColumn = {})
        : m_fields(fields)
        , m_latestColumn(std::move(latestColumn))
    {}
    // A list that words its sort otherwise (and asks for no latest column).
    DesktopListFilterFields(std::initializer_list<Entry> fields, DesktopListSortWords sortWords)
        : m_fields(fields)
        , m_sortWords(sortWords)
    {}

    // The same, each request also sending `constants` after the paging, ahead of the filters.
    DesktopListFilterFields sending(QList<Constant> constants) &&
    {
        m_constants = std::move(constants);
        return std::move(*this);
    }
    // The range ends under these names (trimmed, each only when given and not blank) instead of
    // "params[beginTime]" and "params[endTime]"; empty names: the range is not sent by the table.
    DesktopListFilterFields rangeUnder(QString begin, QString end) &&
    {
        m_rangeBegin = std::move(begin);
        m_rangeEnd = std::move(end);
        return std::move(*this);
    }
    // The sort sent only for one of `columns` (appendDesktopListSortWithin).
    DesktopListFilterFields sortedWithin(QStringList columns) &&
    {
        return std::move(*this).sortedBy([columns = std::move(columns)](QueryParameters &parameters,
                                                                        const QString &column,
                                                                        const QString &direction) {
            appendDesktopListSortWithin(parameters, columns, column, direction);
        });
    }
    // The sort worded by `writer`; none: no sort is sent.
    DesktopListFilterFields sortedBy(SortWriter writer) &&
    {
        m_sortWriter = std::move(writer);
        m_writesSort = true;
        return std::move(*this);
    }

    // The filters sent ahead of the paging, "pageNum", "pageSize", the constants, the other filters
    // in table order as they are sent, the range ends of a date-ranged query, then the sort:
    // "orderByColumn" and "isAsc" trimmed and only when given, or, with a latest column, always (that
    // column and "descending" while unsorted), or as the list's own writer words them.
    QueryParameters parameters(const Query &query) const
    {
        QueryParameters parameters;
        appendFilters(parameters, query, true);
        appendDesktopListPaging(parameters, query.pageNum, query.pageSize);
        for (const Constant &constant : m_constants) {
            parameters.append({constant.name, constant.value});
        }
        appendFilters(parameters, query, false);
        if constexpr (requires { query.beginTime; }) {
            if (!m_rangeBegin.isEmpty()) {
                // A range held as plain texts counts as given.
                const std::optional<QString> begin(query.beginTime);
                const std::optional<QString> end(query.endTime);
                appendTrimmedListParameter(parameters, m_rangeBegin, begin.value_or(QString()));
                appendTrimmedListParameter(parameters, m_rangeEnd, end.value_or(QString()));
            }
        }
        if (m_writesSort) {
            if (m_sortWriter) {
                m_sortWriter(parameters, query.orderByColumn, query.isAsc);
            }
        } else if (m_sortWords == DesktopListSortWords::shortPair) {
            appendDesktopListShortSortPair(parameters, query.orderByColumn, query.isAsc);
        } else {
            appendDesktopListSort(parameters, query.orderByColumn, query.isAsc, m_latestColumn);
        }
        return parameters;
    }

    // The names in table order.
    QStringList keys() const
    {
        QStringList names;
        names.reserve(m_fields.size());
        for (const auto &entry : m_fields) {
            names.append(entry.key);
        }
        return names;
    }

    // The empty text for a name that is no filter.
    QString value(const Query &query, const QString &key) const
    {
        const Entry *entry = entryOf(key);
        return entry ? textOf(query, *entry) : QString();
    }

    // A name that is no filter changes nothing.
    void set(Query &query, const QString &key, const QString &value) const
    {
        const Entry *entry = entryOf(key);
        if (!entry) {
            return;
        }
        if (entry->field) {
            query.*(entry->field) = value;
        } else if (entry->optionalField) {
            query.*(entry->optionalField) = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        }
    }

private:
    void appendFilters(QueryParameters &parameters, const Query &query, bool aheadOfPaging) const
    {
        for (const Entry &entry : m_fields) {
            if (entry.aheadOfPaging != aheadOfPaging) {
                continue;
            }
            const QString &name = entry.sentAs.isEmpty() ? entry.key : entry.sentAs;
            const QString value = textOf(query, entry);
            switch (entry.sent) {
            case DesktopListFilterSent::trimmed:
                appendTrimmedListParameter(parameters, name, value);
                break;
            case DesktopListFilterSent::trimmedAlways:
                parameters.append({name, value.trimmed()});
                break;
            case DesktopListFilterSent::verbatimAlways:
                parameters.append({name, value});
                break;
            case DesktopListFilterSent::verbatim:
                if (!value.isEmpty()) {
                    parameters.append({name, value});
                }
                break;
            case DesktopListFilterSent::never:
                break;
            }
        }
    }

    static QString textOf(const Query &query, const Entry &entry)
    {
        if (entry.field) {
            return query.*(entry.field);
        }
        return entry.optionalField ? (query.*(entry.optionalField)).value_or(QString()) : QString();
    }

    const Entry *entryOf(const QString &key) const
    {
        for (const Entry &entry : m_fields) {
            if (entry.key == key) {
                return &entry;
            }
        }
        return nullptr;
    }

    QList<Entry> m_fields;
    QString m_latestColumn;
    DesktopListSortWords m_sortWords = DesktopListSortWords::asHeld;
    QList<Constant> m_constants;
    QString m_rangeBegin = QStringLiteral("params[beginTime]");
    QString m_rangeEnd = QStringLiteral("params[endTime]");
    bool m_writesSort = false;
    SortWriter m_sortWriter;
};
