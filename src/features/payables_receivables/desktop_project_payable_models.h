#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/list/desktop_list_sort_clicks.h"
#include "core/list/paged_list_routes.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

// The payable ledger's paging, filters and sort. Every text filter is present (empty: none); the two
// times may be absent. The sort is held as "ascending", "descending" or empty and sent as "asc" or
// "desc" together with its column, or not at all.
struct DesktopProjectPayableQuery : DesktopRangedListQuery<DesktopProjectPayableQuery>
{
    // Carried from a restored page context only; the page never sets it.
    QString supplierName;
    QString payeeName;
    // Carried from a restored page context only.
    QString projectId;
    // Sent as "projectNameSnapshot".
    QString projectName;
    // "unissued", "issued", "not_required" or empty.
    QString invoiceStatus;
    // "project", "admin" or empty.
    QString payableType;
    // Carried from a restored page context only.
    QString sourceTypes;
    // "unpaid", "paid" or empty.
    QString paymentStatus;
    // "paid", "unpaid" or empty: what the summary cards choose.
    QString amountScope;

    // Page 1 of 10 rows over the local year of `now`, sorted by "businessDate" descending.
    static DesktopProjectPayableQuery currentYear(const QDateTime &now);
    static const DesktopListFilterFields<DesktopProjectPayableQuery> &filterFields();

    friend bool operator==(const DesktopProjectPayableQuery &, const DesktopProjectPayableQuery &) = default;
};

// One payable as the ledger lists it. Every field is the text form of its key (absent or null: empty),
// untrimmed but for the identity.
struct DesktopProjectPayableRow
{
    QString recordKey;
    // "project" or "admin".
    QString payableType;
    QString projectNameSnapshot;
    QString supplierName;
    QString payeeName;
    QString paymentAmount;
    QString paidAmount;
    QString unpaidAmount;
    QString businessDate;
    QString invoiceStatus;
    // "unpaid" or "paid"; empty counts as unpaid.
    QString paymentStatus;
    // The payment application that already holds the payable; empty while none does.
    QString paymentApplyId;
    QString remark;

    // FormatError "挂账明细列表行缺少 recordKey" without a usable identity.
    static DesktopProjectPayableRow fromJson(const Json &object);
    // The payee name, else the supplier name when the payee name is empty (untrimmed test), trimmed.
    QString payee() const;
    // The project name, else the payee name, else the supplier name (each when not blank), else
    // "挂账详情".
    QString title() const;

    friend bool operator==(const DesktopProjectPayableRow &, const DesktopProjectPayableRow &) = default;
};

using DesktopProjectPayableListResult = DesktopListPaging::Page<DesktopProjectPayableRow>;

// The totals over the whole filtered ledger, each the trimmed text the service sent.
struct DesktopProjectPayableSummary
{
    QString totalPayableAmount = QStringLiteral("0");
    QString paidAmount = QStringLiteral("0");
    QString unpaidAmount = QStringLiteral("0");

    // FormatError "挂账汇总字段 <key> 格式异常" for an amount that is missing, blank or no number.
    static DesktopProjectPayableSummary fromJson(const Json &object);

    friend bool operator==(const DesktopProjectPayableSummary &,
                           const DesktopProjectPayableSummary &) = default;
};

// One approved or carried-over payment of a payable.
struct DesktopProjectPayablePaymentRecord
{
    QString paymentAmount;
    QString applyTime;
    QString approvedTime;
    QString createByName;
    // Only for the JSON value true: a payment carried over from older data.
    bool legacy = false;

    static DesktopProjectPayablePaymentRecord fromJson(const Json &object);

    friend bool operator==(const DesktopProjectPayablePaymentRecord &,
                           const DesktopProjectPayablePaymentRecord &) = default;
};

// The ledger as a paged list: its rows by record key, its factory routes and texts, its sort rule.
struct DesktopProjectPayableTraits
{
    using Row = DesktopProjectPayableRow;
    using Query = DesktopProjectPayableQuery;
    // The ledger has no detail of its own.
    using Detail = Json;
    using Page = DesktopProjectPayableListResult;
    static constexpr QString Row::*rowId = &Row::recordKey;

    // "/erp/purchase/payable/" with the ledger's texts ("获取挂账明细列表失败", …).
    static PagedListRouteTexts routeTexts();
    static QString detailIdOf(const Detail &) { return {}; }
    // The ten columns that sort, "businessDate" descending by default, through unsorted;
    // "不支持的挂账明细排序字段" for any other.
    static DesktopListSortRule sortRule();
};

// The ledger's display rules, apart from any widget.
namespace DesktopProjectPayableLabels {

// "project" "项目挂账", "admin" "综合挂账", blank "未设置", another "未识别（<code>）".
QString typeLabel(const QString &code);
// "unpaid" and empty "未付清", "paid" "已付清", another "未识别（<code>）".
QString paymentStatusLabel(const QString &code);
// The trimmed amount with two decimals (halves away from zero); blank "0.00"; unreadable as sent.
QString money(const QString &amount);
// A date shorter than 10 characters whole, a longer one by its first 10.
QString date(const QString &businessDate);
// Whether the amount reads as a number above 0.
bool isPositive(const QString &amount);

} // namespace DesktopProjectPayableLabels
