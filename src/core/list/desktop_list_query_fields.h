#pragma once

#include "core/net/http_types.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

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

    struct Entry
    {
        QString key;
        Field field;
        // The request's name of the filter; empty: the stored name.
        QString sentAs = {};
        DesktopListFilterSent sent = DesktopListFilterSent::trimmed;
    };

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

    // "pageNum", "pageSize", the filters in table order as they are sent, the range ends of a
    // date-ranged query, then the sort: "orderByColumn" and "isAsc" trimmed and only when given, or,
    // with a latest column, always (that column and "descending" while unsorted).
    QueryParameters parameters(const Query &query) const
    {
        QueryParameters parameters;
        appendDesktopListPaging(parameters, query.pageNum, query.pageSize);
        for (const Entry &entry : m_fields) {
            const QString &name = entry.sentAs.isEmpty() ? entry.key : entry.sentAs;
            switch (entry.sent) {
            case DesktopListFilterSent::trimmed:
                appendTrimmedListParameter(parameters, name, query.*entry.field);
                break;
            case DesktopListFilterSent::trimmedAlways:
                parameters.append({name, (query.*entry.field).trimmed()});
                break;
            case DesktopListFilterSent::verbatimAlways:
                parameters.append({name, query.*entry.field});
                break;
            case DesktopListFilterSent::never:
                break;
            }
        }
        if constexpr (requires { query.beginTime; }) {
            appendDesktopListDateRange(parameters, query.beginTime, query.endTime);
        }
        if (m_sortWords == DesktopListSortWords::shortPair) {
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
        const Field field = fieldOf(key);
        return field ? query.*field : QString();
    }

    // A name that is no filter changes nothing.
    void set(Query &query, const QString &key, const QString &value) const
    {
        if (const Field field = fieldOf(key)) {
            query.*field = value;
        }
    }

private:
    Field fieldOf(const QString &key) const
    {
        for (const Entry &entry : m_fields) {
            if (entry.key == key) {
                return entry.field;
            }
        }
        return nullptr;
    }

    QList<Entry> m_fields;
    QString m_latestColumn;
    DesktopListSortWords m_sortWords = DesktopListSortWords::asHeld;
};
