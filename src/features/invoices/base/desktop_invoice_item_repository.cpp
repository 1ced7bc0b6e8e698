/*
 * Passes each invoice item call to the API object in m_api and hands back its task unchanged, so
 * results and errors are those of the API. Arguments are taken by value and moved on. A bulk
 * delete goes through as one call with the whole id list, not as one call per id.
 */
#include "features/invoices/base/desktop_invoice_item_repository.h"

using invoicebase::DesktopInvoiceItem;
using invoicebase::DesktopInvoiceItemListResult;
using invoicebase::DesktopInvoiceItemQuery;

DesktopInvoiceItemRepository::DesktopInvoiceItemRepository(ApiOperations operations)
    : m_api(std::move(operations))
{}

QCoro::Task<DesktopInvoiceItemListResult>
DesktopInvoiceItemRepository::list(DesktopInvoiceItemQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<DesktopInvoiceItem> DesktopInvoiceItemRepository::detail(QString id) const
{
    return m_api.detail(std::move(id));
}

QCoro::Task<void> DesktopInvoiceItemRepository::create(DesktopInvoiceItem item) const
{
    return m_api.create(std::move(item));
}

QCoro::Task<void> DesktopInvoiceItemRepository::update(DesktopInvoiceItem item) const
{
    return m_api.update(std::move(item));
}

QCoro::Task<void> DesktopInvoiceItemRepository::remove(QString id) const
{
    return m_api.remove(std::move(id));
}

QCoro::Task<void> DesktopInvoiceItemRepository::removeMany(QStringList ids) const
{
    return m_api.removeMany(std::move(ids));
}
