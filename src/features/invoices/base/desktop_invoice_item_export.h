#pragma once

#include "core/base_data/desktop_base_data_record_export.h"
#include "features/invoices/base/desktop_invoice_item_repository.h"

// The workbook of every invoice item matching a query, in its sort order: the worksheet "开票项目"
// with the name, status and remark, all as text.
class DesktopInvoiceItemExport final
    : public DesktopBaseDataRecordExport<DesktopInvoiceItemExport, DesktopInvoiceItemRepository,
                                         invoicebase::DesktopInvoiceItemQuery>
{
public:
    static inline const QString listName = QStringLiteral("开票项目");
    static constexpr QString invoicebase::DesktopInvoiceItem::*idField =
        &invoicebase::DesktopInvoiceItem::itemId;

    using DesktopBaseDataRecordExport::DesktopBaseDataRecordExport;

    static const QStringList &headers();
    // The status as its label, an unknown code as it came.
    static QStringList cellsOf(const invoicebase::DesktopInvoiceItem &item);
};
