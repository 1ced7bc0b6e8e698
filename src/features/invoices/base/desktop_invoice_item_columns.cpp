/*
 * Defines the three columns of the invoice item list, each with its key, title, width and cell
 * text, in one shared table.
 */
#include "features/invoices/base/desktop_invoice_item_columns.h"

#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace invoicebase {

const DesktopBaseDataColumnTable<DesktopInvoiceItem> &invoiceItemColumns()
{
    using Column = DesktopBaseDataColumnOf<DesktopInvoiceItem>;
    using Row = DesktopInvoiceItem;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Name and remark have no fixed width, only a minimum of 220 and 180; status is fixed
    // at 90. The false on remark leaves it out of the sort names.
    static const DesktopBaseDataColumnTable<Row> table({
        Column::of(desktopBaseDataColumn(QStringLiteral("itemName"), QStringLiteral("开票项目"), true,
                                         std::nullopt, 220),
                   &Row::itemName)
            .emphasized(),
        Column::of(desktopBaseDataColumn(QStringLiteral("status"), QStringLiteral("状态"), true, 90),
                   [](const Row &row) { return statusLabel(row.status); })
            .tagged(&desktopBaseDataStatusTone),
        Column::of(
            desktopBaseDataColumn(QStringLiteral("remark"), QStringLiteral("备注"), false, std::nullopt, 180),
            &Row::remark),
    });
    return table;
}

} // namespace invoicebase
