/*
 * Turns the JSON of one batch payment into plain value structs. Both readers wrap their map in
 * JsonFields and pass the members through the same text reader, so a missing optional value
 * becomes none instead of failing the record. The batch reader calls the line reader for the
 * objects in "detailList" and keeps the order in which they arrive.
 */
#include "features/payables_receivables/batch_payment_detail_vo.h"

#include "core/json_fields.h"
#include "features/payables_receivables/payables_record_fields.h"

using PayablesRecordFields::readText;

BatchPaymentDetailItemVo BatchPaymentDetailItemVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    BatchPaymentDetailItemVo item;
    item.userName = readText(fields.value("userName"));
    item.payeeName = readText(fields.value("payeeName"));
    item.supplierName = readText(fields.value("supplierName"));
    item.payableType = readText(fields.value("payableType"));
    item.payableTypeText = readText(fields.value("payableTypeText"));
    item.bankName = readText(fields.value("bankName"));
    item.bankAccount = readText(fields.value("bankAccount"));
    item.projectNameSnapshot = readText(fields.value("projectNameSnapshot"));
    item.amount = readText(fields.value("amount"));
    item.paymentAmount = readText(fields.value("paymentAmount"));
    item.normalShiftCount = readText(fields.value("normalShiftCount"));
    item.overtimeShiftCount = readText(fields.value("overtimeShiftCount"));
    item.businessDate = readText(fields.value("businessDate"));
    item.businessDateText = readText(fields.value("businessDateText"));
    item.remark = readText(fields.value("remark"));
    return item;
}

BatchPaymentDetailVo BatchPaymentDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    BatchPaymentDetailVo detail;
    // The one text kept without an optional: a missing kind becomes the empty text, so callers can
    // compare it directly.
    detail.businessType = readText(fields.value("businessType")).value_or(QString());
    detail.businessName = readText(fields.value("businessName"));
    detail.payeeNames = readText(fields.value("payeeNames"));
    detail.projectNames = readText(fields.value("projectNames"));
    detail.totalAmount = readText(fields.value("totalAmount"));
    // Taken as the service states it and not derived from the lines, so it need not equal the size
    // of detailList.
    detail.itemCount = PayablesRecordFields::readInt(fields.value("itemCount"));
    detail.status = readText(fields.value("status"));
    detail.approveStatus = readText(fields.value("approveStatus"));
    detail.remark = readText(fields.value("remark"));
    detail.createTime = readText(fields.value("createTime"));
    const Json &lines = fields.value("detailList");
    if (lines.is_array()) {
        for (const Json &line : lines) {
            // Other elements are skipped without an error: an array of object, null, object gives
            // two lines.
            if (line.is_object()) {
                detail.detailList.append(BatchPaymentDetailItemVo::fromJson(line));
            }
        }
    }
    return detail;
}
