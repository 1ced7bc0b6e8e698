#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A list text of one entry per invoice line, split at every " / " (blank, slash, blank); empty pieces
// are dropped, the others kept untrimmed.
QStringList splitDesktopInvoiceSummary(const QString &text);

// One invoice line of a list row, taken from the row's summaries.
struct DesktopInvoiceApplySummaryItem
{
    QString invoiceItem;
    // Code of "erp_invoice_type".
    QString invoiceType;
    // Code of "erp_invoice_stage".
    QString invoiceStage;
    QString taxRate;
    // Decimal text; empty where the row does not tell the line's amount.
    QString invoiceAmount;

    friend bool operator==(const DesktopInvoiceApplySummaryItem &,
                           const DesktopInvoiceApplySummaryItem &) = default;
};

// One invoice application as the list and its export show it, in both business domains. Every field
// is the value's text form as sent, empty when absent or null.
struct DesktopInvoiceApplyListRow
{
    // Trimmed, never empty.
    QString invoiceApplyId;
    // "project" or "no_project".
    QString applyType;
    QString createByName;
    // The submit time as sent.
    QString createTime;
    QString invoiceTitle;
    QString taxNo;
    QString invoiceIssuerName;
    // Decimal text as sent: the application's whole amount.
    QString invoiceAmount;
    QString approveStatus;
    // The related projects' names joined by " / ".
    QString projectNames;
    // One entry per line joined by " / ": each summary key, else its plain key when the summary is
    // empty ("invoiceItem", "invoiceType", "invoiceStage", "taxRate").
    QString invoiceItemSummary;
    QString invoiceTypeSummary;
    QString invoiceStageSummary;
    QString taxRateSummary;
    QString invoiceAmountSummary;

    // Throws FormatError "发票申请列表行缺少 invoiceApplyId" when the trimmed id is empty.
    static DesktopInvoiceApplyListRow fromJson(const Json &map);

    // The row's lines: as many as the longest summary has pieces, at least one. A line without an
    // amount piece takes the row's amount when the row has one line only.
    QList<DesktopInvoiceApplySummaryItem> summaryItems() const;

    friend bool operator==(const DesktopInvoiceApplyListRow &, const DesktopInvoiceApplyListRow &) = default;
};

// One page of the invoice application list.
struct DesktopInvoiceApplyListResult
{
    // In the service's order.
    QList<DesktopInvoiceApplyListRow> rows;
    // Matching applications over all pages, never negative.
    qint64 total = 0;
};

// The invoiced amount of one issuer among the filtered applications. Texts as sent, null empty.
struct DesktopInvoiceIssuerTotal
{
    QString invoiceIssuerId;
    QString invoiceIssuerName;
    // Decimal text.
    QString invoiceAmount;

    static DesktopInvoiceIssuerTotal fromJson(const Json &map);

    friend bool operator==(const DesktopInvoiceIssuerTotal &, const DesktopInvoiceIssuerTotal &) = default;
};

// The totals of every application that matches the filters. Amounts are decimal texts as sent.
struct DesktopInvoiceApplyTotals
{
    QString totalInvoiceAmount;
    QString projectReceivableAmount;
    QString unissuedInvoiceAmount;
    // Only the boolean true in "unissuedAmountExact" makes the unissued amount exact.
    bool unissuedAmountExact = false;
    // From "invoiceIssuerSummaries" in the reply's order, elements that are not objects skipped.
    QList<DesktopInvoiceIssuerTotal> issuerTotals;

    // Throws FormatError "发票汇总响应格式异常" when "invoiceIssuerSummaries" is present but no list.
    static DesktopInvoiceApplyTotals fromJson(const Json &map);

    friend bool operator==(const DesktopInvoiceApplyTotals &, const DesktopInvoiceApplyTotals &) = default;
};

// An invoice line of an application's detail. Texts as sent, null empty.
struct DesktopInvoiceApplyDetailItem
{
    QString invoiceItem;
    QString invoiceType;
    QString invoiceStage;
    QString taxRate;
    QString invoiceAmount;
    QString remark;

    // The lines of the detail's "items" (none when missing or null). FormatError "开票明细格式异常"
    // when it is no list, "开票明细行格式异常" for an element that is no object.
    static QList<DesktopInvoiceApplyDetailItem> fromDetail(const Json &detail);

    friend bool operator==(const DesktopInvoiceApplyDetailItem &,
                           const DesktopInvoiceApplyDetailItem &) = default;
};

// A related project of an application's detail. Texts as sent, null empty.
struct DesktopInvoiceApplyDetailProject
{
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    // Code of "erp_invoice_stage": the stage invoiced for the project.
    QString invoiceStatus;
    // Decimal text.
    QString finalReceivableAmount;

    // The projects of the detail's "relationItems" (none when missing or null). FormatError
    // "关联项目格式异常" when it is no list, "关联项目行格式异常" for an element that is no object.
    static QList<DesktopInvoiceApplyDetailProject> fromDetail(const Json &detail);

    friend bool operator==(const DesktopInvoiceApplyDetailProject &,
                           const DesktopInvoiceApplyDetailProject &) = default;
};

namespace invoicelist {

// An issuer option of the list's issuer filter and of its per-issuer totals.
struct DesktopInvoiceIssuer
{
    // Trimmed, never empty.
    QString issuerId;
    // Trimmed, never empty.
    QString issuerName;

    // Throws FormatError "开票主体格式异常" for an element that is no object or lacks either text.
    static DesktopInvoiceIssuer fromJson(const Json &map);

    friend bool operator==(const DesktopInvoiceIssuer &, const DesktopInvoiceIssuer &) = default;
};

} // namespace invoicelist
