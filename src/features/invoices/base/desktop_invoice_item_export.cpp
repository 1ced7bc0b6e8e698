#include "features/invoices/base/desktop_invoice_item_export.h"

#include "core/base_data/desktop_base_data_export_definition.h"
#include "features/invoices/base/desktop_invoice_base_labels.h"

using invoicebase::DesktopInvoiceItem;
using invoicebase::DesktopInvoiceItemQuery;

DesktopInvoiceItemExport::DesktopInvoiceItemExport(DesktopInvoiceItemRepository repository)
    : m_repository(std::move(repository))
{}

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

QCoro::Task<std::optional<QByteArray>>
DesktopInvoiceItemExport::build(DesktopInvoiceItemQuery query, DesktopListExport::CancelQuery isCancelled,
                                DesktopListExport::Progress onProgress) const
{
    DesktopListExportDefinition definition =
        desktopBaseDataExportDefinition(listName, headers(), m_repository, std::move(query),
                                        &DesktopInvoiceItem::itemId, &DesktopInvoiceItemExport::cellsOf);
    return DesktopListExport::build(std::move(definition), std::move(isCancelled), std::move(onProgress));
}
