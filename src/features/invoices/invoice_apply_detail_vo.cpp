/*
 * Reads the stored application's JSON into the flat record the approval detail is presented from.
 * Texts are copied key by key, and the two lists are parsed into records, the lines from whichever
 * key linesOf settles on.
 */
#include "features/invoices/invoice_apply_detail_vo.h"

#include "core/json_fields.h"
#include "core/json_records.h"

namespace {

// Older services send the lines under other keys; the first one given decides.
const Json &linesOf(const JsonFields &fields)
{
    // Only null moves on to the next key. An empty array under "items" counts as given, so
    // "invoiceItems" is not looked at.
    for (const char *key : {"items", "invoiceItems", "detailList"}) {
        const Json &value = fields.value(key);
        if (!value.is_null()) {
            return value;
        }
    }
    return fields.value("items");
}

} // namespace

InvoiceApplyDetailVo InvoiceApplyDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    InvoiceApplyDetailVo detail;
    detail.createByName = fields.text("createByName");
    detail.applyType = fields.text("applyType");
    detail.invoiceTitle = fields.text("invoiceTitle");
    detail.taxNo = fields.text("taxNo");
    detail.bankName = fields.text("bankName");
    detail.bankAccount = fields.text("bankAccount");
    detail.phone = fields.text("phone");
    detail.invoiceAmount = fields.text("invoiceAmount");
    detail.approveStatus = fields.text("approveStatus");
    detail.remark = fields.text("remark");
    detail.relationItems = jsonRecordsOf<InvoiceProjectRelationVo>(fields.value("relationItems"));
    detail.items = jsonRecordsOf<InvoiceItem>(linesOf(fields));
    return detail;
}
