#pragma once

#include "core/net/http_types.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The cost entry list's paging, filters and sort, as the list and its export send them. A value:
// every "with" returns a changed copy.
struct DesktopProjectCostEntryListQuery
{
    int pageNum = 1;
    int pageSize = 10;
    // Sent as "projectNameSnapshot".
    QString projectName;
    // "project_payment", "admin_payment" or empty for both.
    QString entryType;
    // The cost type option's id.
    QString costType;
    // "bank_transfer", "cash", "credit", "peer_company" or empty.
    QString paymentMethod;
    // Matches the payee or the supplier.
    QString payeeName;
    QString approveStatus;
    // Cost-date range, "YYYY-MM-DD 00:00:00" and "YYYY-MM-DD 23:59:59"; absent leaves that side open.
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    // Empty for the service's own order.
    QString orderByColumn;
    // "ascending", "descending" or empty; sent as these words.
    QString isAsc;

    // Page 1 of 10 rows of the local year of `now`, unsorted.
    static DesktopProjectCostEntryListQuery currentYear(const QDateTime &now);

    // The page and, where given, the sort; the filters and the page size stay.
    DesktopProjectCostEntryListQuery copyWith(int page, std::optional<QString> orderBy = std::nullopt,
                                              std::optional<QString> direction = std::nullopt) const;
    DesktopProjectCostEntryListQuery withPage(int page) const;
    // Back to page 1.
    DesktopProjectCostEntryListQuery withOrderBy(const QString &column, const QString &direction) const;
    // Back to page 1.
    DesktopProjectCostEntryListQuery withDateRange(std::optional<QString> begin,
                                                   std::optional<QString> end) const;

    // The filters by the names the page context stores them under.
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    // "pageNum", "pageSize", then the trimmed non-blank filters, range ends and sort, in wire order.
    QueryParameters toQueryParameters() const;

    friend bool operator==(const DesktopProjectCostEntryListQuery &,
                           const DesktopProjectCostEntryListQuery &) = default;
};
