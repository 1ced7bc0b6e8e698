#pragma once

#include "core/net/http_types.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <initializer_list>
#include <optional>
#include <utility>

// The text filters of a list's query value by the names the page context stores them under: one
// table of names and members answers the query's filterKeys, filterValue and setFilterValue.
template <typename Query>
class DesktopListFilterFields final
{
public:
    using Field = QString Query::*;

    DesktopListFilterFields(std::initializer_list<std::pair<QString, Field>> fields)
        : m_fields(fields)
    {}

    // The names in table order.
    QStringList keys() const
    {
        QStringList names;
        names.reserve(m_fields.size());
        for (const auto &entry : m_fields) {
            names.append(entry.first);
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
        for (const auto &entry : m_fields) {
            if (entry.first == key) {
                return entry.second;
            }
        }
        return nullptr;
    }

    QList<std::pair<QString, Field>> m_fields;
};

// "pageNum" and "pageSize", which every list request starts with.
void appendDesktopListPaging(QueryParameters &parameters, int pageNum, int pageSize);
// The trimmed value under the name, unless it is blank.
void appendTrimmedListParameter(QueryParameters &parameters, const char *name, const QString &value);
// The ends of a date-ranged list's range, "params[beginTime]" and "params[endTime]", each trimmed and
// only when given and not blank.
void appendDesktopListDateRange(QueryParameters &parameters, const std::optional<QString> &begin,
                                const std::optional<QString> &end);
// "orderByColumn" and "isAsc" always: the trimmed column, else `latestColumn`, and the trimmed
// direction, else "descending", so that an unsorted list asks for the latest first.
void appendDesktopListSortOrLatest(QueryParameters &parameters, const QString &orderByColumn,
                                   const QString &isAsc, const QString &latestColumn);
