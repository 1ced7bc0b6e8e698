#pragma once

#include "features/invoices/base/desktop_invoice_issuer_api.h"

// The invoice issuers' data access: forwards one to one to its own API object.
class DesktopInvoiceIssuerRepository final
{
public:
    // Without operations, those of the management realm's client.
    explicit DesktopInvoiceIssuerRepository(ApiOperations operations = ApiOperations::management());

    QCoro::Task<invoicebase::DesktopInvoiceIssuerListResult>
    list(invoicebase::DesktopInvoiceIssuerQuery query) const;
    QCoro::Task<invoicebase::DesktopInvoiceIssuer> detail(QString id) const;
    QCoro::Task<void> create(invoicebase::DesktopInvoiceIssuer issuer) const;
    QCoro::Task<void> update(invoicebase::DesktopInvoiceIssuer issuer) const;
    QCoro::Task<void> remove(QString id) const;

private:
    DesktopInvoiceIssuerApi m_api;
};
