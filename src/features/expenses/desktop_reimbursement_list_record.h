#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/list/paged_list_routes.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One project reimbursement as the list and its export show it, in both business domains. Texts are
// the values' text forms as sent, empty when absent or null.
struct DesktopReimbursementRow
{
    QString reimbursementId;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    QString reimbursementUserName;
    // As sent; it may carry a time after "T" or a blank.
    QString reimbursementDate;
    // Exact, read as the service's number; none when the value reads as no number, so the list never
    // shows an unreadable amount as 0.
    std::optional<Decimal> reimbursementAmount;
    QString invoiceStatus;
    QString approveStatus;

    static DesktopReimbursementRow fromJson(const Json &map);
    // Two decimals, halves away from zero; "-" without an amount.
    QString amountText() const;
    // The day alone: the date up to its first "T" or blank.
    QString dayText() const;

    friend bool operator==(const DesktopReimbursementRow &, const DesktopReimbursementRow &) = default;
};

// The reimbursement list's paging, filters, reimbursement-date range and sort. The request always asks
// for project reimbursements, and an unsorted one for the latest reimbursement date first; the range
// goes as "beginTime" and "endTime".
struct DesktopReimbursementQuery : DesktopRangedListQuery<DesktopReimbursementQuery>
{
    QString reimbursementUserName;
    QString invoiceStatus;
    QString approveStatus;

    // Page 1 of 20 rows of the local year of `now`, unsorted.
    static DesktopReimbursementQuery currentYear(const QDateTime &now = QDateTime::currentDateTime());
    // Its request: "pageNum", "pageSize", "reimbursementType" "project", the trimmed non-blank
    // filters, "beginTime" and "endTime" when given, "orderByColumn" ("reimbursementDate" while
    // unsorted) and "isAsc" ("descending" while unsorted).
    static const DesktopListFilterFields<DesktopReimbursementQuery> &filterFields();

    friend bool operator==(const DesktopReimbursementQuery &, const DesktopReimbursementQuery &) = default;
};

namespace expenses {
// One page of the reimbursement list: the rows in the service's order and the matching records over
// all pages. A result, not a widget: the list's page widget is DesktopReimbursementPage.
using DesktopReimbursementListPage = DesktopListPaging::Page<DesktopReimbursementRow>;
} // namespace expenses

struct DesktopListSortRule;

// The reimbursement list as one paged list: the project reimbursements of "/erp/reimbursement/" by
// "reimbursementId", the detail as the service's map, sorted by five columns, with its amount total
// read from "/erp/reimbursement/summary" beside each page.
struct DesktopReimbursementListTraits
{
    using Row = DesktopReimbursementRow;
    using Query = DesktopReimbursementQuery;
    using Detail = Json;
    using Page = expenses::DesktopReimbursementListPage;

    static constexpr QString Row::*rowId = &Row::reimbursementId;
    static PagedListRouteTexts routeTexts();
    // The detail's trimmed "reimbursementId"; empty when it has none.
    static QString detailIdOf(const Detail &detail);
    // "不支持的报销排序字段" for any other column; a sort cycled off drops the loaded detail.
    static DesktopListSortRule sortRule();
    static QString summaryTextOf(const Decimal &total) { return total.toString(); }
    static inline const QString clientGone = QStringLiteral("附件读取客户端已释放");
};

// The labels the list, its export and the detail show: the trimmed code's label, "-" for a blank code,
// the trimmed code itself for one the vocabulary does not know.
QString desktopReimbursementInvoiceStatusLabel(const QString &code);
QString desktopReimbursementApproveStatusLabel(const QString &code);
// The workflow task of a detail map: "taskId", else "workflowTaskId"; empty without either.
QString desktopReimbursementTaskIdOf(const Json &detail);
