/*
 * Converts an expense application between JSON and its struct and works out the amount to
 * reimburse. Dates and amounts are read through helpers that accept more than one stored form,
 * while the other values are taken as text. Writing leaves absent optional values out of the body,
 * with the actual expense as the exception. A record read for editing yields both a request and a
 * project, each taken from the same map.
 */
#include "features/expenses/expense_apply_request.h"

#include "core/api_response.h"
#include "core/json_fields.h"
#include "core/time/service_date_time.h"

namespace {

// Tries the service's date-time reader first, then a plain ISO date at midnight, then keeps the
// text. If the first reader rejects "2026-12-09", the second makes it "2026-12-09T00:00:00.000";
// "next week" fails both and stays "next week".
std::optional<QString> storedDate(const JsonFields &fields)
{
    const QString text = fields.text("reimbursementDate").trimmed();
    // A blank date counts as absent, so toJson() writes no key for it.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QDateTime moment = readServiceDateTime(text);
    if (!moment.isValid()) {
        moment = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    }
    // Sent back as stored: an edit never replaces a date it could not read with another one.
    return moment.isValid() ? expenseApplyDateText(moment) : text;
}

// Takes an amount stored either as a string or as another JSON value. A string is trimmed and
// parsed straight to a decimal, so "12.30" does not pass through a double.
std::optional<Decimal> amountOf(const JsonFields &fields, const char *key)
{
    const Json &value = fields.value(key);
    if (value.is_string()) {
        return Decimal::parse(JsonText::textOf(value).trimmed());
    }
    return Decimal::fromJson(value);
}

// An absent value writes no key, while an engaged but empty text is sent as an empty string.
// Callers that want empty texts left out must test for that themselves.
void putText(Json &body, const char *key, const std::optional<QString> &value)
{
    if (value) {
        body[key] = JsonText::toStd(*value);
    }
}

// The exact decimal turns into a double here, at the last step before the body; calculations
// belong before this point.
void putAmount(Json &body, const char *key, const std::optional<Decimal> &value)
{
    if (value) {
        body[key] = value->toDouble();
    }
}

} // namespace

QString expenseApplyDateText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Rounding each side first can differ from rounding the difference. For 100.005 and 30.004 the
// sides become 100.01 and 30.00, giving 70.01, whereas the raw difference of 70.001 would round to
// 70.00.
Decimal calculateReimbursementAmount(const Decimal &actualExpense, const Decimal &loanAmount)
{
    return actualExpense.round(2, RoundingMode::HalfUp) - loanAmount.round(2, RoundingMode::HalfUp);
}

ExpenseApplyRequest ExpenseApplyRequest::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ExpenseApplyRequest request;
    request.reimbursementId = fields.optionalText("reimbursementId");
    request.projectId = fields.optionalText("projectId");
    request.projectNo = fields.optionalText("projectNo");
    request.projectNameSnapshot = fields.optionalText("projectNameSnapshot");
    request.clientNameSnapshot = fields.optionalText("clientNameSnapshot");
    request.clientPrincipalSnapshot = fields.optionalText("clientPrincipalSnapshot");
    request.projectManagerId = fields.optionalText("projectManagerId");
    request.projectManagerNameSnapshot = fields.optionalText("projectManagerNameSnapshot");
    // Read with text() and not optionalText(), because this field is a plain string and has no
    // absent state.
    request.reimbursementUserName = fields.text("reimbursementUserName");
    request.reimbursementDate = storedDate(fields);
    request.reimbursementAmount = amountOf(fields, "reimbursementAmount");
    request.loanAmount = amountOf(fields, "loanAmount");
    request.actualExpense = amountOf(fields, "actualExpense");
    request.invoiceStatus = fields.optionalText("invoiceStatus");
    request.invoiceType = fields.optionalText("invoiceType");
    request.taxRate = fields.optionalText("taxRate");
    request.attachmentUrl = fields.optionalText("attachmentUrl");
    request.remark = fields.optionalText("remark");
    request.reimbursementType = fields.optionalText("reimbursementType");
    request.sourceType = fields.optionalText("sourceType");
    request.sourceId = fields.optionalText("sourceId");
    request.sourceBillNo = fields.optionalText("sourceBillNo");
    request.approveStatus = fields.optionalText("approveStatus");
    request.paymentStatus = fields.optionalText("paymentStatus");
    return request;
}

Json ExpenseApplyRequest::toJson() const
{
    Json body = Json::object();
    putText(body, "reimbursementId", reimbursementId);
    putText(body, "projectId", projectId);
    putText(body, "projectNo", projectNo);
    putText(body, "projectNameSnapshot", projectNameSnapshot);
    putText(body, "clientNameSnapshot", clientNameSnapshot);
    putText(body, "clientPrincipalSnapshot", clientPrincipalSnapshot);
    putText(body, "projectManagerId", projectManagerId);
    putText(body, "projectManagerNameSnapshot", projectManagerNameSnapshot);
    body["reimbursementUserName"] = JsonText::toStd(reimbursementUserName);
    putText(body, "reimbursementDate", reimbursementDate);
    putAmount(body, "reimbursementAmount", reimbursementAmount);
    putAmount(body, "loanAmount", loanAmount);
    // The one amount written even when absent, as 0. The reimbursement and loan amounts lose their
    // key instead.
    body["actualExpense"] = actualExpense.value_or(Decimal()).toDouble();
    putText(body, "invoiceStatus", invoiceStatus);
    putText(body, "invoiceType", invoiceType);
    putText(body, "taxRate", taxRate);
    putText(body, "attachmentUrl", attachmentUrl);
    // Tested here because putText() alone would send an empty remark as an empty string.
    if (remark && !remark->isEmpty()) {
        putText(body, "remark", remark);
    }
    putText(body, "reimbursementType", reimbursementType);
    putText(body, "sourceType", sourceType);
    putText(body, "sourceId", sourceId);
    putText(body, "sourceBillNo", sourceBillNo);
    putText(body, "approveStatus", approveStatus);
    putText(body, "paymentStatus", paymentStatus);
    return body;
}

// Reads one map twice, as the request and as its project. The project comes from the snapshot
// fields stored with the application and is not fetched, so the form shows what was saved even if
// the project has changed since.
ExpenseApplyEditData ExpenseApplyEditData::fromJson(const Json &map)
{
    ExpenseApplyEditData data;
    data.request = ExpenseApplyRequest::fromJson(map);
    const JsonFields fields(map);
    ExpenseProjectVo &project = data.project;
    project.projectId = readStringId(fields.value("projectId"));
    project.projectName = fields.text("projectNameSnapshot");
    project.projectNo = fields.text("projectNo");
    project.clientName = fields.text("clientNameSnapshot");
    project.clientPrincipal = fields.text("clientPrincipalSnapshot");
    project.projectManagerId = readStringId(fields.value("projectManagerId"));
    project.projectManagerName = fields.text("projectManagerNameSnapshot");
    return data;
}
