#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/net/http_types.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The finance staff's view of reimbursements that finished approval: the filters, paging, date range
// and sort of one request. The request always asks for completed, approved records. The page keeps
// the filters under "project", "user", "type", "invoice" and "payment".
struct DesktopFinancialReimbursementQuery : DesktopRangedListQuery<DesktopFinancialReimbursementQuery>
{
    QString projectNameSnapshot;
    QString reimbursementUserName;
    // "project", "admin" or empty for both.
    QString reimbursementType;
    QString invoiceStatus;
    // "paid", "unpaid" or empty for both.
    QString paymentStatus;
    // Page 1 of 10 rows of the local year of `now`, the latest reimbursement date first.
    static DesktopFinancialReimbursementQuery
    currentYear(const QDateTime &now = QDateTime::currentDateTime());
    // The ten columns the list sorts by, the only ones ever sent.
    static const QStringList &sortableColumns();
    static const DesktopListFilterFields<DesktopFinancialReimbursementQuery> &filterFields();

    // "pageNum", "pageSize", "status" "completed", "approveStatus" "approved", the trimmed non-blank
    // filters, "params[beginTime]" and "params[endTime]" when given, and the sort only for a sortable
    // column with a direction. ArgumentError "分页参数无效" for a page or size below 1.
    QueryParameters toQueryParameters() const;

    friend bool operator==(const DesktopFinancialReimbursementQuery &,
                           const DesktopFinancialReimbursementQuery &) = default;
};

// One reimbursement detail as the service lists it. Texts are the values' text forms as sent, empty
// when absent or null; the amount is the service's decimal text, checked to be a number.
struct DesktopFinancialReimbursementRow
{
    QString id;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    QString reimbursementUserName;
    QString reimbursementDate;
    QString reimbursementType;
    QString status;
    QString approveStatus;
    QString invoiceStatus;
    QString paymentStatus;
    QString paymentApplyId;
    QString remark;
    std::optional<QString> reimbursementAmount;

    // FormatError "报销明细缺少业务身份" without an id, "报销金额格式异常" for an amount that is no number.
    static DesktopFinancialReimbursementRow fromJson(const Json &object);

    // Finished, approved, not paid and not bound to a payment application.
    bool canPay() const;
    // An unpaid general reimbursement not bound to a payment application.
    bool canDeleteDetail() const;

    friend bool operator==(const DesktopFinancialReimbursementRow &,
                           const DesktopFinancialReimbursementRow &) = default;
};

// The four figures of the filter; amounts as the service's decimal text, none where it sent none.
struct DesktopFinancialReimbursementSummary
{
    std::optional<QString> totalAmount;
    std::optional<QString> paidAmount;
    std::optional<QString> unpaidAmount;
    qint64 reimbursementCount = 0;

    // FormatError "报销金额格式异常" for an amount that is no number, "报销笔数格式异常" for a count that is
    // no integer or is negative.
    static DesktopFinancialReimbursementSummary fromJson(const Json &data);

    friend bool operator==(const DesktopFinancialReimbursementSummary &,
                           const DesktopFinancialReimbursementSummary &) = default;
};

using DesktopFinancialReimbursementListResult = DesktopListPaging::Page<DesktopFinancialReimbursementRow>;

// How the review's table, detail and workbook word a row's values.
namespace DesktopFinancialReimbursementLabels {
// "项目报销", "综合报销"; "未设置" when empty; "未识别（<code>）" otherwise.
QString type(const QString &code);
// "未开", "已开", "无需", "未开/无需"; any other value as held.
QString invoice(const QString &code);
// "未付" for empty or "unpaid", "已付" for "paid"; any other value as held.
QString payment(const QString &code);
// Two decimals, halves away from zero, from the exact text; "-" without an amount.
QString money(const std::optional<QString> &amount);
// The date before the first blank or "T"; "-" when empty.
QString day(const QString &date);
// "-" for a text that is empty or only blanks, else the text unchanged.
QString display(const QString &text);
} // namespace DesktopFinancialReimbursementLabels
