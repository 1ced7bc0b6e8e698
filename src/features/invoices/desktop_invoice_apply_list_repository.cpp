/*
 * Passes the list's reads and deletes on to the API held in m_api. The methods move their by-value
 * arguments into the matching call and return its task without awaiting it, so this layer adds no
 * state or error handling of its own.
 */
#include "features/invoices/desktop_invoice_apply_list_repository.h"

// A given API is moved into m_api; management() is called just when none was passed.
DesktopInvoiceApplyListRepository::DesktopInvoiceApplyListRepository(
    std::optional<DesktopInvoiceApplyListApi> api)
    : m_api(api ? std::move(*api) : DesktopInvoiceApplyListApi::management())
{}

DesktopInvoiceApplyListRepository::~DesktopInvoiceApplyListRepository() = default;

QCoro::Task<DesktopInvoiceApplyListResult>
DesktopInvoiceApplyListRepository::loadPage(DesktopInvoiceApplyListQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<DesktopInvoiceApplyTotals>
DesktopInvoiceApplyListRepository::loadSummary(DesktopInvoiceApplyListQuery query) const
{
    return m_api.summary(std::move(query));
}

QCoro::Task<Json> DesktopInvoiceApplyListRepository::loadDetail(QString invoiceApplyId) const
{
    return m_api.detail(std::move(invoiceApplyId));
}

QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>> DesktopInvoiceApplyListRepository::loadIssuers() const
{
    return m_api.issuers();
}

QCoro::Task<void> DesktopInvoiceApplyListRepository::remove(QString id) const
{
    return m_api.remove(std::move(id));
}

QCoro::Task<void> DesktopInvoiceApplyListRepository::removeMany(QStringList ids) const
{
    return m_api.removeMany(std::move(ids));
}
