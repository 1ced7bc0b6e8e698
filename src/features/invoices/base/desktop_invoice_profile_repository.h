#pragma once

#include "core/base_data/desktop_base_data_repository.h"
#include "features/invoices/base/desktop_invoice_profile_api.h"

// The customer invoice profiles' data access: forwards one to one to its own API object.
class DesktopInvoiceProfileRepository final
    : public DesktopBaseDataRepository<DesktopInvoiceProfileApi, invoicebase::DesktopInvoiceProfile,
                                       invoicebase::DesktopInvoiceProfileQuery>
{
public:
    using DesktopBaseDataRepository::DesktopBaseDataRepository;
};
