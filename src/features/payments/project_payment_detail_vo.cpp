#include "features/payments/project_payment_detail_vo.h"

#include "core/json_fields.h"

ProjectPaymentDetailVo ProjectPaymentDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ProjectPaymentDetailVo payment;
    payment.projectNameSnapshot = fields.text("projectNameSnapshot");
    payment.clientNameSnapshot = fields.text("clientNameSnapshot");
    payment.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    payment.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    payment.createByName = fields.text("createByName");
    payment.submitDate = fields.text("submitDate");
    payment.deptName = fields.text("deptName");
    payment.paymentAmount = fields.text("paymentAmount");
    payment.paymentMethod = fields.text("paymentMethod");
    payment.paymentStage = fields.text("paymentStage");
    payment.supplierName = fields.text("supplierName");
    payment.payeeName = fields.text("payeeName");
    payment.bankName = fields.text("bankName");
    payment.bankAccount = fields.text("bankAccount");
    payment.invoiceStatus = fields.text("invoiceStatus");
    payment.invoiceType = fields.text("invoiceType");
    payment.taxRate = fields.text("taxRate");
    payment.attachmentUrl = fields.text("attachmentUrl");
    payment.status = fields.text("status");
    payment.approveStatus = fields.text("approveStatus");
    payment.paymentStatus = fields.text("paymentStatus");
    payment.paymentTime = fields.text("paymentTime");
    payment.remark = fields.text("remark");
    return payment;
}
