#pragma once

#include "features/invoices/base/desktop_invoice_profile_api.h"

// The customer invoice profiles' data access: forwards one to one to its own API object.
class DesktopInvoiceProfileRepository final
{
public:
    // Without operations, those of the management realm's client.
    explicit DesktopInvoiceProfileRepository(ApiOperations operations = ApiOperations::management());

    QCoro::Task<invoicebase::DesktopInvoiceProfileListResult>
    list(invoicebase::DesktopInvoiceProfileQuery query) const;
    QCoro::Task<invoicebase::DesktopInvoiceProfile> detail(QString id) const;
    QCoro::Task<void> create(invoicebase::DesktopInvoiceProfile profile) const;
    QCoro::Task<void> update(invoicebase::DesktopInvoiceProfile profile) const;
    QCoro::Task<void> remove(QString id) const;
    QCoro::Task<void> removeMany(QStringList ids) const;

private:
    DesktopInvoiceProfileApi m_api;
};
