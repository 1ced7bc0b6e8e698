#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/list/desktop_list_sort_clicks.h"
#include "core/net/http_types.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The receivable board's paging, filters and sort. The sort is held as
// "ascending", "descending" or empty; a sort that is not both a column and one
// of these goes as "createTime" "desc".
struct DesktopReceivableQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString projectName;
    QString invoiceIssuerId;
    QString invoiceTitle;
    // Sent as "beginInvoiceAmount" and "endInvoiceAmount", trimmed.
    std::optional<QString> minimumAmount;
    std::optional<QString> maximumAmount;
    // "unreceived", "all_received" or empty.
    QString receiptStatus;
    // "received", "unreceived" or empty: what the totals choose.
    QString amountScope;
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    QString orderByColumn;
    QString isAsc;

    // Page 1 of 10 rows over the local year of `now`, sorted by "createTime"
    // descending.
    static DesktopReceivableQuery currentYear(const QDateTime &now);

    DesktopReceivableQuery withPage(int page) const;
    // Back to page 1.
    DesktopReceivableQuery withOrderBy(const QString &column, const QString &direction) const;
    DesktopReceivableQuery withDateRange(std::optional<QString> begin, std::optional<QString> end) const;
    // The same filters without the issuer and the amount scope: what the
    // per-issuer totals reckon with.
    DesktopReceivableQuery withoutIssuerAndScope() const;

    // The filters by the names the page context keeps them under ("minimumAmount"
    // and "maximumAmount" keep an absent amount as the empty text).
    static QStringList filterKeys();
    // The filters' one table: their stored names, members and request names.
    static const DesktopListFilterFields<DesktopReceivableQuery> &filterFields();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    QueryParameters toQueryParameters() const;

    friend bool operator==(const DesktopReceivableQuery &, const DesktopReceivableQuery &) = default;
};

// One receivable (an invoice application); every field the text form of its
// key, untrimmed but for the identity.
struct DesktopReceivableRow
{
    QString invoiceApplyId;
    QString invoiceIssuerName;
    QString invoiceItemSummary;
    QString invoiceTypeSummary;
    QString invoiceStageSummary;
    QString taxRateSummary;
    QString invoiceAmountSummary;
    QString applyType;
    QString invoiceTitle;
    QString taxNo;
    QString createTime;
    QString invoiceAmount;
    QString receivedAmount;
    QString unreceivedAmount;
    QString projectNames;
    QString totalProjectAmount;
    QString receiptStatus;

    // FormatError "应收列表行缺少 invoiceApplyId" without an identity.
    static DesktopReceivableRow fromJson(const Json &object);

    friend bool operator==(const DesktopReceivableRow &, const DesktopReceivableRow &) = default;
};

// The totals of one invoice issuer.
struct DesktopReceivableIssuerSummary
{
    QString invoiceIssuerId;
    QString invoiceIssuerName;
    QString invoiceAmount = QStringLiteral("0");
    QString receivedAmount = QStringLiteral("0");
    QString unreceivedAmount = QStringLiteral("0");

    static DesktopReceivableIssuerSummary fromJson(const Json &object);

    friend bool operator==(const DesktopReceivableIssuerSummary &,
                           const DesktopReceivableIssuerSummary &) = default;
};

// The totals of the filtered board; an amount missing, null or blank reads "0",
// one that is no number fails with FormatError "应收汇总金额格式异常".
struct DesktopReceivableSummary
{
    QString totalProjectAmount = QStringLiteral("0");
    QString invoiceAmount = QStringLiteral("0");
    QString receivedAmount = QStringLiteral("0");
    QString unreceivedAmount = QStringLiteral("0");
    QList<DesktopReceivableIssuerSummary> invoiceIssuerSummaries;

    static DesktopReceivableSummary fromJson(const Json &object);

    friend bool operator==(const DesktopReceivableSummary &, const DesktopReceivableSummary &) = default;
};

// One page of the board, with the totals when the list reply carries them.
struct DesktopReceivableListResult
{
    QList<DesktopReceivableRow> rows;
    qint64 total = 0;
    std::optional<DesktopReceivableSummary> summary;
};

struct DesktopReceivableInvoiceItem
{
    QString invoiceItemId;
    QString invoiceItem;
    QString invoiceAmount;
    QString invoiceType;
    QString taxRate;
    QString remark;

    friend bool operator==(const DesktopReceivableInvoiceItem &,
                           const DesktopReceivableInvoiceItem &) = default;
};

struct DesktopReceivableProjectItem
{
    QString relationId;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    QString finalReceivableAmount;
    QString invoiceStatus;
    QString receiptStatus;

    friend bool operator==(const DesktopReceivableProjectItem &,
                           const DesktopReceivableProjectItem &) = default;
};

struct DesktopReceivableReceiptRecord
{
    QString receiptAmount;
    QString receiptDate;
    QString createByName;
    QString remark;

    friend bool operator==(const DesktopReceivableReceiptRecord &,
                           const DesktopReceivableReceiptRecord &) = default;
};

// One receivable batch as its detail reads it.
struct DesktopReceivableDetail
{
    QString invoiceApplyId;
    QString invoiceIssuerName;
    QString projectNames;
    QString applyType;
    QString invoiceTitle;
    QString taxNo;
    QString bankName;
    QString bankAccount;
    QString invoiceAmount;
    QString receivedAmount;
    QString unreceivedAmount;
    QString receiptStatus;
    // Only for the JSON value true: a receipt mark waits for approval.
    bool receiptMarkPending = false;
    QList<DesktopReceivableInvoiceItem> items;
    QList<DesktopReceivableProjectItem> relationItems;
    QList<DesktopReceivableReceiptRecord> receiptRecords;

    // FormatError "应收详情缺少 invoiceApplyId", "应收开票类目缺少
    // invoiceItemId", "应收关联项目缺少 relationId", "应收详情明细格式异常" or
    // "应收详情明细项格式异常".
    static DesktopReceivableDetail fromJson(const Json &object);
    // The exact sum of the projects' final receivable amounts with two places
    // ("0.00" without any, a blank one counting as zero); none when one is no
    // number.
    std::optional<QString> totalProjectReceivableAmount() const;

    friend bool operator==(const DesktopReceivableDetail &, const DesktopReceivableDetail &) = default;
};

// The board's sort keys ("applyType", "invoiceTitle", "taxNo", "createTime",
// "invoiceAmount", "receivedAmount", "totalProjectAmount", "receiptStatus"),
// through unsorted, "不支持的应收排序字段" for any other.
DesktopListSortRule desktopReceivableSortRule();

// The board's display rules, apart from any widget.
namespace DesktopReceivableLabels {

// The trimmed text with two decimals (halves away from zero) when it is a
// number, else as it is, "-" when blank.
QString money(const QString &amount);
// "-" for a text blank after trimming, else the text.
QString orDash(const QString &text);
// The invoice lines of a row, one per item: name, type, stage, tax rate and
// amount joined by " · ".
QStringList invoiceLines(const DesktopReceivableRow &row);

} // namespace DesktopReceivableLabels
