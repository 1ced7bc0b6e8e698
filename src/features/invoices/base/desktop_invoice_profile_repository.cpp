/*
 * Hands the customer profile calls on to the one API object made from the constructor's
 * operations. The methods are plain functions that return the API's task as it is, so the awaiting
 * caller gets its result or error with no step between.
 */
#include "features/invoices/base/desktop_invoice_profile_repository.h"

using invoicebase::DesktopInvoiceProfile;
using invoicebase::DesktopInvoiceProfileListResult;
using invoicebase::DesktopInvoiceProfileQuery;

DesktopInvoiceProfileRepository::DesktopInvoiceProfileRepository(ApiOperations operations)
    : m_api(std::move(operations))
{}

QCoro::Task<DesktopInvoiceProfileListResult>
DesktopInvoiceProfileRepository::list(DesktopInvoiceProfileQuery query) const
{
    // The query arrives by value and is moved on, as are the other methods' arguments.
    return m_api.list(std::move(query));
}

QCoro::Task<DesktopInvoiceProfile> DesktopInvoiceProfileRepository::detail(QString id) const
{
    return m_api.detail(std::move(id));
}

QCoro::Task<void> DesktopInvoiceProfileRepository::create(DesktopInvoiceProfile profile) const
{
    return m_api.create(std::move(profile));
}

QCoro::Task<void> DesktopInvoiceProfileRepository::update(DesktopInvoiceProfile profile) const
{
    return m_api.update(std::move(profile));
}

QCoro::Task<void> DesktopInvoiceProfileRepository::remove(QString id) const
{
    return m_api.remove(std::move(id));
}

QCoro::Task<void> DesktopInvoiceProfileRepository::removeMany(QStringList ids) const
{
    return m_api.removeMany(std::move(ids));
}
