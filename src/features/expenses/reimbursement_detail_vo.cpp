/*
 * Copies one reimbursement's JSON object field by field into the value type; amounts, dates and
 * codes stay text and are not checked here, so code that calculates with them has to parse them
 * first.
 */
#include "features/expenses/reimbursement_detail_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

ReimbursementDetailVo ReimbursementDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ReimbursementDetailVo detail;
    // Kept optional, unlike the texts below, so that a missing project stays distinct from an
    // empty text.
    detail.projectId = readOptionalStringId(fields.value("projectId"));
    detail.projectNameSnapshot = fields.text("projectNameSnapshot");
    detail.clientNameSnapshot = fields.text("clientNameSnapshot");
    detail.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    detail.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    detail.reimbursementUserName = fields.text("reimbursementUserName");
    detail.reimbursementDate = fields.text("reimbursementDate");
    detail.loanAmount = fields.text("loanAmount");
    detail.actualExpense = fields.text("actualExpense");
    detail.reimbursementAmount = fields.text("reimbursementAmount");
    detail.invoiceStatus = fields.text("invoiceStatus");
    detail.invoiceType = fields.text("invoiceType");
    // An absent rate becomes "0", while a sent "none" is kept, so no rate sent and no tax remain
    // two values.
    detail.taxRate = fields.optionalText("taxRate").value_or(QStringLiteral("0"));
    detail.attachmentUrl = fields.text("attachmentUrl");
    detail.remark = fields.text("remark");
    detail.reimbursementType = fields.text("reimbursementType");
    detail.status = fields.text("status");
    detail.approveStatus = fields.text("approveStatus");
    detail.paymentStatus = fields.text("paymentStatus");
    return detail;
}
