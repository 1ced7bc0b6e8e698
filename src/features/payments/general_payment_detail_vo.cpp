#include "features/payments/general_payment_detail_vo.h"

#include "core/json_fields.h"

GeneralPaymentDetailVo GeneralPaymentDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    GeneralPaymentDetailVo payment;
    payment.createByName = fields.text("createByName");
    payment.feeType = fields.text("feeType");
    payment.paymentAmount = fields.text("paymentAmount");
    payment.paymentMethod = fields.text("paymentMethod");
    payment.supplierName = fields.text("supplierName");
    payment.payeeName = fields.text("payeeName");
    payment.bankName = fields.text("bankName");
    payment.bankAccount = fields.text("bankAccount");
    payment.createTime = fields.text("createTime");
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
