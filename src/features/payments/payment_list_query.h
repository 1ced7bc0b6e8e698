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

// The edits both payment list queries offer, for a query type that derives from it.
template <typename Query>
struct PaymentListQueryEdits
{
    // Each given argument replaces its field; the page size and the other filters stay.
    Query copyWith(std::optional<int> page = std::nullopt, std::optional<QString> approve = std::nullopt,
                   std::optional<std::optional<QString>> begin = std::nullopt,
                   std::optional<std::optional<QString>> end = std::nullopt,
                   std::optional<QString> orderBy = std::nullopt,
                   std::optional<QString> direction = std::nullopt) const
    {
        return paymentListQueryWith(static_cast<const Query &>(*this), page, std::move(approve),
                                    std::move(begin), std::move(end), std::move(orderBy),
                                    std::move(direction));
    }

    Query withPage(int page) const { return copyWith(page); }
    // Back to page 1.
    Query withOrderBy(const QString &column, const QString &direction) const
    {
        return copyWith(1, std::nullopt, std::nullopt, std::nullopt, column, direction);
    }
    // Back to page 1.
    Query withDateRange(std::optional<QString> begin, std::optional<QString> end) const
    {
        return copyWith(1, std::nullopt, std::move(begin), std::move(end));
    }

    friend bool operator==(const PaymentListQueryEdits &, const PaymentListQueryEdits &) = default;
};
