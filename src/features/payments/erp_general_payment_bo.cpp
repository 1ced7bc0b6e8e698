/*
 * Converts a general payment between the form's object and the service's JSON map. An edited
 * record passes through both directions, so a key must be spelled alike in the two functions. The
 * trip is not exact: reading keeps surrounding blanks and writing removes them.
 */
#include "features/payments/erp_general_payment_bo.h"

#include "core/json_fields.h"

Json ErpGeneralPaymentBo::toJson() const
{
    Json map = Json::object();
    // The key is left out for an id without text, so a new application sends no "paymentId".
    putTrimmedText(map, "paymentId", paymentId);
    // Direct assignment keeps the key even for blank text: a bankName of "  " is sent as "",
    // whereas a remark of "  " is not sent at all.
    map["feeType"] = JsonText::toStd(feeType.trimmed());
    map["paymentAmount"] = JsonText::toStd(paymentAmount.trimmed());
    map["paymentMethod"] = JsonText::toStd(paymentMethod.trimmed());
    putTrimmedText(map, "supplierId", supplierId);
    putTrimmedText(map, "supplierName", supplierName);
    map["payeeName"] = JsonText::toStd(payeeName.trimmed());
    map["bankName"] = JsonText::toStd(bankName.trimmed());
    map["bankAccount"] = JsonText::toStd(bankAccount.trimmed());
    map["invoiceStatus"] = JsonText::toStd(invoiceStatus.trimmed());
    map["invoiceType"] = JsonText::toStd(invoiceType.trimmed());
    map["taxRate"] = JsonText::toStd(taxRate.trimmed());
    putTrimmedText(map, "attachmentUrl", attachmentUrl);
    putTrimmedText(map, "remark", remark);
    putTrimmedText(map, "status", status);
    putTrimmedText(map, "approveStatus", approveStatus);
    return map;
}

ErpGeneralPaymentBo ErpGeneralPaymentBo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ErpGeneralPaymentBo payment;
    payment.paymentId = fields.optionalText("paymentId");
    payment.feeType = fields.text("feeType");
    // The amount stays text in both directions, so no binary floating-point value of this object
    // can round it.
    payment.paymentAmount = fields.text("paymentAmount");
    payment.paymentMethod = fields.text("paymentMethod");
    payment.supplierId = fields.optionalText("supplierId");
    payment.supplierName = fields.optionalText("supplierName");
    payment.payeeName = fields.text("payeeName");
    payment.bankName = fields.text("bankName");
    payment.bankAccount = fields.text("bankAccount");
    payment.invoiceStatus = fields.text("invoiceStatus");
    payment.invoiceType = fields.text("invoiceType");
    payment.taxRate = fields.text("taxRate");
    payment.attachmentUrl = fields.optionalText("attachmentUrl");
    payment.remark = fields.optionalText("remark");
    // Both codes are taken as they come, without a check against known values, because they only
    // travel back with the edit.
    payment.status = fields.optionalText("status");
    payment.approveStatus = fields.optionalText("approveStatus");
    return payment;
}
