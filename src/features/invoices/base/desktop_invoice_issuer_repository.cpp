/*
 * Passes each issuer call straight to the API object in m_api and returns that object's task as it
 * is. The methods hold no co_await and so add no coroutine of their own. Arguments come by value
 * and are moved on, so no second copy is made.
 */
#include "features/invoices/base/desktop_invoice_issuer_repository.h"

using namespace invoicebase;

DesktopInvoiceIssuerRepository::DesktopInvoiceIssuerRepository(ApiOperations operations)
    : m_api(std::move(operations))
{}

QCoro::Task<DesktopInvoiceIssuerListResult>
DesktopInvoiceIssuerRepository::list(DesktopInvoiceIssuerQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<DesktopInvoiceIssuer> DesktopInvoiceIssuerRepository::detail(QString id) const
{
    return m_api.detail(std::move(id));
}

QCoro::Task<void> DesktopInvoiceIssuerRepository::create(DesktopInvoiceIssuer issuer) const
{
    return m_api.create(std::move(issuer));
}

QCoro::Task<void> DesktopInvoiceIssuerRepository::update(DesktopInvoiceIssuer issuer) const
{
    return m_api.update(std::move(issuer));
}

QCoro::Task<void> DesktopInvoiceIssuerRepository::remove(QString id) const
{
    return m_api.remove(std::move(id));
}
