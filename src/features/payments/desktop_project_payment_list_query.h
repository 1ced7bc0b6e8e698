#pragma once

#include "core/net/http_types.h"
#include "features/payments/payment_list_query.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The project payment list's paging, filters and sort, as the list and its export send them.
struct DesktopProjectPaymentListQuery : PaymentListQueryEdits<DesktopProjectPaymentListQuery>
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
