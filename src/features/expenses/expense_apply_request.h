#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "features/expenses/expense_project_vo.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

// An expense application as the form sends it and reads it back. Texts are kept whatever JSON type
// the service sent; money is exact. Keys go out in the declaration order below.
struct ExpenseApplyRequest
{
    std::optional<QString> reimbursementId;
    std::optional<QString> projectId;
    std::optional<QString> projectNo;
    std::optional<QString> projectNameSnapshot;
    std::optional<QString> clientNameSnapshot;
    std::optional<QString> clientPrincipalSnapshot;
    std::optional<QString> projectManagerId;
    std::optional<QString> projectManagerNameSnapshot;
    // Never absent: sent also when empty.
    QString reimbursementUserName;
    // The date and time as the service takes it ("2026-12-09T10:30:00.000"); a stored text that reads
    // as no date-time is kept as stored, so an edit sends it back unchanged.
    std::optional<QString> reimbursementDate;
    // May be negative: the loan was larger than the expense.
    std::optional<Decimal> reimbursementAmount;
    std::optional<Decimal> loanAmount;
    // Sent as 0 when absent; a stored value that reads as no number is absent, so a form opened on
    // it asks for the amount again instead of saving 0.
    std::optional<Decimal> actualExpense;
    // "unissued", "issued" or "not_required".
    std::optional<QString> invoiceStatus;
    std::optional<QString> invoiceType;
    std::optional<QString> taxRate;
    // The object-storage ids joined by ",".
    std::optional<QString> attachmentUrl;
    // Sent only when not empty.
    std::optional<QString> remark;
    // Kept from a stored record, never set by the form.
    std::optional<QString> reimbursementType;
    std::optional<QString> sourceType;
    std::optional<QString> sourceId;
    std::optional<QString> sourceBillNo;
    std::optional<QString> approveStatus;
    std::optional<QString> paymentStatus;

    // Never fails on a value: an amount that is no number reads as absent, a date that is no date-time
    // is kept as stored.
    static ExpenseApplyRequest fromJson(const Json &map);
    // Amounts as JSON numbers ("100.0" for a whole amount).
    Json toJson() const;

    friend bool operator==(const ExpenseApplyRequest &, const ExpenseApplyRequest &) = default;
};

// The text a date-time goes out as: "yyyy-MM-ddTHH:mm:ss.zzz", local time, no zone.
QString expenseApplyDateText(const QDateTime &moment);

// The reimbursement amount of an actual expense against a loan: each rounded to cents (halves away
// from zero), the loan's cents taken from the expense's. Negative when the loan is larger.
Decimal calculateReimbursementAmount(const Decimal &actualExpense, const Decimal &loanAmount);

// A saved application reopened: the request, and its project made of the request's own snapshot.
struct ExpenseApplyEditData
{
    ExpenseApplyRequest request;
    ExpenseProjectVo project;

    static ExpenseApplyEditData fromJson(const Json &map);
};
