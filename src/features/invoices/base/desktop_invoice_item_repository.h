#pragma once

#include "core/base_data/desktop_base_data_repository.h"
#include "features/invoices/base/desktop_invoice_item_api.h"

// The invoice items' data access: forwards one to one to its own API object.
class DesktopInvoiceItemRepository final
    : public DesktopBaseDataRepository<DesktopInvoiceItemApi, invoicebase::DesktopInvoiceItem,
                                       invoicebase::DesktopInvoiceItemQuery>
{
public:
    using DesktopBaseDataRepository::DesktopBaseDataRepository;
};
