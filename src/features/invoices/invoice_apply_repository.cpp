/*
 * Implements the form's gateway by passing each operation to the API object and returning its task
 * as it is. Nothing is awaited, cached or translated here, so a failure reaches the caller just as
 * the API raised it.
 */
#include "features/invoices/invoice_apply_repository.h"

#include "core/net/api_client.h"

using namespace invoiceform;

// The API member's own default constructor picks the management operations.
InvoiceApplyRepository::InvoiceApplyRepository() = default;

// Builds the operations from the given client in place of the management realm's.
InvoiceApplyRepository::InvoiceApplyRepository(ApiClient &client)
    : m_api(ApiOperations::of(client))
{}

// Takes a ready API object, whatever operations it was built with.
InvoiceApplyRepository::InvoiceApplyRepository(InvoiceApplyApi api)
    : m_api(std::move(api))
{}

QCoro::Task<QList<DictOption>> InvoiceApplyRepository::loadDict(QString dictType)
{
    return m_api.listDict(std::move(dictType));
}

QCoro::Task<QList<InvoiceProfileVo>> InvoiceApplyRepository::loadProfiles()
{
    return m_api.listInvoiceProfiles();
}

QCoro::Task<QList<InvoiceItemVo>> InvoiceApplyRepository::loadInvoiceItems()
{
    return m_api.listInvoiceItems();
}

QCoro::Task<QList<InvoiceIssuerVo>> InvoiceApplyRepository::loadIssuers()
{
    return m_api.listInvoiceIssuers();
}

QCoro::Task<QList<InvoiceProjectVo>> InvoiceApplyRepository::loadProjects(QString profileId, QString keyword)
{
    return m_api.listProjects(std::move(profileId), std::move(keyword));
}

QCoro::Task<InvoiceApplyRequest> InvoiceApplyRepository::loadForEdit(QString invoiceApplyId)
{
    return m_api.getForEdit(std::move(invoiceApplyId));
}

QCoro::Task<void> InvoiceApplyRepository::submit(InvoiceApplyRequest request)
{
    return m_api.submit(std::move(request));
}

QCoro::Task<void> InvoiceApplyRepository::update(InvoiceApplyRequest request)
{
    return m_api.update(std::move(request));
}
