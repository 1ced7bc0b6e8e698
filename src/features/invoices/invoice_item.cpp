/*
 * Reads one stored invoice line from JSON, putting "0" in place of an amount or tax rate that
 * yields no value, while a missing type or stage gets no such default.
 */
#include "features/invoices/invoice_item.h"

#include "core/json_fields.h"

InvoiceItem InvoiceItem::fromJson(const Json &map)
{
    const JsonFields fields(map);
    InvoiceItem item;
    item.invoiceItem = fields.text("invoiceItem");
    item.invoiceAmount = fields.optionalText("invoiceAmount").value_or(QStringLiteral("0"));
    item.invoiceType = fields.text("invoiceType");
    item.invoiceStage = fields.text("invoiceStage");
    item.taxRate = fields.optionalText("taxRate").value_or(QStringLiteral("0"));
    item.remark = fields.nonEmptyText("remark");
    return item;
}
