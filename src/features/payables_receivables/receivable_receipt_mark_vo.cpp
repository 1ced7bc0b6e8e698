/*
 * Maps the JSON of a receipt mark and its project items onto value structs. Members are read as
 * text through readText, so numbers and strings arrive alike; the flag and the two status codes
 * fall back to the empty text, while the other texts stay none.
 */
#include "features/payables_receivables/receivable_receipt_mark_vo.h"

#include "core/json_fields.h"
#include "features/payables_receivables/payables_record_fields.h"

using PayablesRecordFields::readText;

ReceiptMarkItemVo ReceiptMarkItemVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ReceiptMarkItemVo item;
    item.receiptStatus = readText(fields.value("receiptStatus"));
    return item;
}

ReceivableReceiptMarkVo ReceivableReceiptMarkVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ReceivableReceiptMarkVo mark;
    mark.invoiceAmount = readText(fields.value("invoiceAmount"));
    mark.receivedAmount = readText(fields.value("receivedAmount"));
    mark.unreceivedAmount = readText(fields.value("unreceivedAmount"));
    const Json &items = fields.value("receiptItems");
    if (items.is_array()) {
        for (const Json &item : items) {
            // Elements that are not objects are skipped, not refused: [{"receiptStatus": "1"},
            // null, 5] gives one item. An empty object still gives an item, without a status.
            if (item.is_object()) {
                mark.receiptItems.append(ReceiptMarkItemVo::fromJson(item));
            }
        }
    }
    mark.appliedFlag = readText(fields.value("appliedFlag")).value_or(QString());
    mark.appliedTime = readText(fields.value("appliedTime"));
    mark.status = readText(fields.value("status")).value_or(QString());
    mark.approveStatus = readText(fields.value("approveStatus")).value_or(QString());
    mark.remark = readText(fields.value("remark"));
    mark.createTime = readText(fields.value("createTime"));
    return mark;
}
