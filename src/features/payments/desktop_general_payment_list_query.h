#pragma once

#include "core/net/http_types.h"
#include "features/payments/payment_list_query.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The general payment list's paging, filters and sort, as the list and its export send them.
struct DesktopGeneralPaymentListQuery : PaymentListQueryEdits<DesktopGeneralPaymentListQuery>
{
    int pageNum = 1;
    int pageSize = 10;
    // Codes; empty for all.
    QString feeType;
    QString paymentMethod;
    // As typed; empty for all.
    QString supplierName;
    QString payeeName;
    // Codes; empty for all.
    QString invoiceStatus;
    QString approveStatus;
    // Submit-time range, "YYYY-MM-DD 00:00:00" and "YYYY-MM-DD 23:59:59"; absent leaves that side open.
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    // Empty for no sort, which the factory service reads as its default.
    QString orderByColumn;
    // "ascending", "descending" or empty.
    QString isAsc;

    // Page 1 of 10 rows of the local year of `now`, newest first by "createTime".
    static DesktopGeneralPaymentListQuery currentYear(const QDateTime &now = QDateTime::currentDateTime());

    // The six filters by the names the page context stores them under ("feeType", "paymentMethod",
    // "supplierName", "payeeName", "invoiceStatus", "approveStatus").
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    // "pageNum", "pageSize", the trimmed non-blank filters and range ends, then always a sort:
    // "createTime" "descending" when none is chosen.
    QueryParameters toQueryParameters() const;

    friend bool operator==(const DesktopGeneralPaymentListQuery &,
                           const DesktopGeneralPaymentListQuery &) = default;
};
