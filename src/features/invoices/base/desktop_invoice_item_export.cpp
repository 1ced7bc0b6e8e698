#include "features/invoices/base/desktop_invoice_item_export.h"

#include "features/invoices/base/desktop_invoice_base_labels.h"

using namespace invoicebase;

const QStringList &DesktopInvoiceItemExport::headers()
{
    static const QStringList titles{QStringLiteral("开票项目"), QStringLiteral("状态"),
                                    QStringLiteral("备注")};
    return titles;
}

QStringList DesktopInvoiceItemExport::cellsOf(const DesktopInvoiceItem &item)
{
    return {item.itemName, invoicebase::statusLabel(item.status), item.remark};
}
