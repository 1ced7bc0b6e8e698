#pragma once

#include "features/invoices/base/desktop_invoice_item_api.h"

// The invoice items' data access: forwards one to one to its own API object.
class DesktopInvoiceItemRepository final
{
public:
    // Without operations, those of the management realm's client.
    explicit DesktopInvoiceItemRepository(ApiOperations operations = ApiOperations::management());

    QCoro::Task<invoicebase::DesktopInvoiceItemListResult>
    list(invoicebase::DesktopInvoiceItemQuery query) const;
    QCoro::Task<invoicebase::DesktopInvoiceItem> detail(QString id) const;
    QCoro::Task<void> create(invoicebase::DesktopInvoiceItem item) const;
    QCoro::Task<void> update(invoicebase::DesktopInvoiceItem item) const;
    QCoro::Task<void> remove(QString id) const;
    QCoro::Task<void> removeMany(QStringList ids) const;

private:
    DesktopInvoiceItemApi m_api;
};
