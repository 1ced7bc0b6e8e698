#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <utility>

// What both payment list queries share: page 1 of 10 rows of the local year, newest first by the
// list's own column, and the changes the pages make to an applied query.
template <typename Query>
Query paymentListCurrentYear(const QDateTime &now, const QString &sortColumn)
{
    const QString year = QString::number(now.toLocalTime().date().year());
    Query query;
    query.beginTime = year + QStringLiteral("-01-01 00:00:00");
    query.endTime = year + QStringLiteral("-12-31 23:59:59");
    query.orderByColumn = sortColumn;
    query.isAsc = QStringLiteral("descending");
    return query;
}

// Each given argument replaces its field; the page size and the other filters stay. A time can be
// set to an empty text or, given as none, made absent.
template <typename Query>
Query paymentListQueryWith(Query query, std::optional<int> page, std::optional<QString> approve,
                           std::optional<std::optional<QString>> begin,
                           std::optional<std::optional<QString>> end, std::optional<QString> orderBy,
                           std::optional<QString> direction)
{
    if (page) {
        query.pageNum = *page;
    }
    if (approve) {
        query.approveStatus = std::move(*approve);
    }
    if (begin) {
        query.beginTime = std::move(*begin);
    }
    if (end) {
        query.endTime = std::move(*end);
    }
    if (orderBy) {
        query.orderByColumn = std::move(*orderBy);
    }
    if (direction) {
        query.isAsc = std::move(*direction);
    }
    return query;
}
