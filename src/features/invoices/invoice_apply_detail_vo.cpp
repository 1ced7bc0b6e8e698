#include "features/invoices/invoice_apply_detail_vo.h"

#include "core/json_fields.h"

namespace {

// The object elements of an array, each read as one record; anything but an array gives none.
template <typename Record>
QList<Record> recordsOf(const Json &list)
{
    QList<Record> records;
    if (!list.is_array()) {
        return records;
    }
    for (const Json &element : list) {
        if (element.is_object()) {
            records.append(Record::fromJson(element));
        }
    }
    return records;
}

// Older services send the lines under other keys; the first one given decides.
const Json &linesOf(const JsonFields &fields)
{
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
    detail.relationItems = recordsOf<InvoiceProjectRelationVo>(fields.value("relationItems"));
    detail.items = recordsOf<InvoiceItem>(linesOf(fields));
    return detail;
}
