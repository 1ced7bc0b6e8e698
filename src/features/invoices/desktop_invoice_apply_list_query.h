#pragma once

#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The invoice application list's paging, filters and sort, as the list, its totals and its export
// send them. A value: every "with" returns a changed copy.
struct DesktopInvoiceApplyListQuery
{
    // The fields copyWith may replace, named in designated initializers ({.pageNum = 1}); an absent
    // one is copied unchanged.
    struct Changes
    {
        std::optional<int> pageNum = std::nullopt;
        std::optional<QString> invoiceIssuerId = std::nullopt;
        std::optional<QString> approveStatus = std::nullopt;
        std::optional<std::optional<QString>> beginTime = std::nullopt;
        std::optional<std::optional<QString>> endTime = std::nullopt;
        std::optional<QString> orderByColumn = std::nullopt;
        std::optional<QString> isAsc = std::nullopt;
    };

    int pageNum = 1;
    int pageSize = 10;
    // "project", "no_project" or empty for both.
    QString applyType;
    // Sent as "projectNameSnapshot".
    QString projectName;
    QString invoiceTitle;
    QString invoiceIssuerId;
    // Sent as "beginInvoiceAmount" and "endInvoiceAmount", as typed (trimmed, form unchecked).
    std::optional<QString> minimumAmount;
    std::optional<QString> maximumAmount;
    QString approveStatus;
    // Submit-time range, "YYYY-MM-DD 00:00:00" and "YYYY-MM-DD 23:59:59"; absent leaves that side open.
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    // Empty asks for the newest first ("createTime" "descending").
    QString orderByColumn;
    // "ascending", "descending" or empty; sent as these words.
    QString isAsc;

    DesktopInvoiceApplyListQuery copyWith(const Changes &changes) const;
    DesktopInvoiceApplyListQuery withPage(int page) const;
    // Back to page 1.
    DesktopInvoiceApplyListQuery withOrderBy(const QString &column, const QString &direction) const;
    // Back to page 1.
    DesktopInvoiceApplyListQuery withDateRange(std::optional<QString> begin,
                                               std::optional<QString> end) const;
    // No approval status filter, and no sort by it (any other sort stays).
    DesktopInvoiceApplyListQuery withoutApproval() const;

    // The filters by the names the page context stores them under ("minimumAmount" and
    // "maximumAmount" store an absent amount as empty text and read empty text back as absent).
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    // "pageNum", "pageSize", the trimmed non-blank filters, the range ends, then the sort ("createTime"
    // and "descending" where none is chosen), in wire order.
    QueryParameters toQueryParameters() const;
    // The parameters of the totals: the list's filters without paging and sort.
    QueryParameters toSummaryParameters() const;

    friend bool operator==(const DesktopInvoiceApplyListQuery &,
                           const DesktopInvoiceApplyListQuery &) = default;
};
