/*
 * Copies the fields common to both payment kinds from a JSON detail into the struct, each under
 * its member's own name.
 */
#include "features/payments/payment_detail_vo.h"

// Assigns every member, so an object read into again keeps nothing of the earlier detail.
void PaymentDetailVo::readShared(const JsonFields &fields)
{
    createByName = fields.text("createByName");
    paymentAmount = fields.text("paymentAmount");
    paymentMethod = fields.text("paymentMethod");
    supplierName = fields.text("supplierName");
    payeeName = fields.text("payeeName");
    bankName = fields.text("bankName");
    bankAccount = fields.text("bankAccount");
    invoiceStatus = fields.text("invoiceStatus");
    invoiceType = fields.text("invoiceType");
    taxRate = fields.text("taxRate");
    attachmentUrl = fields.text("attachmentUrl");
    status = fields.text("status");
    approveStatus = fields.text("approveStatus");
    paymentStatus = fields.text("paymentStatus");
    paymentTime = fields.text("paymentTime");
    remark = fields.text("remark");
}
