#pragma once

#include "core/net/http_types.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The project payment list's paging, filters and sort, as the list and its export send them.
struct DesktopProjectPaymentListQuery
{
    int pageNum = 1;
    int pageSize = 10;
    // Sent as "projectNameSnapshot".
    QString projectName;
    QString payeeName;
    // Codes; empty for all.
    QString paymentMethod;
    QString paymentStage;
    QString invoiceStatus;
    QString approveStatus;
    // Submit-date range, "YYYY-MM-DD 00:00:00" and "YYYY-MM-DD 23:59:59"; absent leaves that side open.
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    // Empty for the service's own order.
    QString orderByColumn;
    // "ascending", "descending" or empty; sent as these words.
    QString isAsc;

    // Page 1 of 10 rows of the local year of `now`, newest submit date first.
    static DesktopProjectPaymentListQuery currentYear(const QDateTime &now = QDateTime::currentDateTime());

    // Each given argument replaces its field; the page size and the other filters stay.
    DesktopProjectPaymentListQuery copyWith(std::optional<int> page = std::nullopt,
                                            std::optional<QString> approve = std::nullopt,
                                            std::optional<std::optional<QString>> begin = std::nullopt,
                                            std::optional<std::optional<QString>> end = std::nullopt,
                                            std::optional<QString> orderBy = std::nullopt,
                                            std::optional<QString> direction = std::nullopt) const;

    DesktopProjectPaymentListQuery withPage(int page) const;
    // Back to page 1.
    DesktopProjectPaymentListQuery withOrderBy(const QString &column, const QString &direction) const;
    // Back to page 1.
    DesktopProjectPaymentListQuery withDateRange(std::optional<QString> begin,
                                                 std::optional<QString> end) const;

    // The six filters by the names the page context stores them under ("projectName", "payeeName",
    // "paymentMethod", "paymentStage", "invoiceStatus", "approveStatus").
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    // "pageNum", "pageSize", then the trimmed non-blank filters, range ends and sort, in wire order.
    QueryParameters toQueryParameters() const;

    friend bool operator==(const DesktopProjectPaymentListQuery &,
                           const DesktopProjectPaymentListQuery &) = default;
};
