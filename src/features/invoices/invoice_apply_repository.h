/*
 * Declares the gateway implementation that the controller falls back on when it is given none. It
 * owns one API object by value, and the three constructors differ only in where that object's
 * operations come from.
 */
#pragma once

#include "features/invoices/invoice_apply_api.h"
#include "features/invoices/invoice_apply_gateway.h"

// A declaration is enough for the reference parameter below; the source file includes the full
// type.
class ApiClient;

// The factory-domain gateway of the invoice application form: each operation is the API's.
class InvoiceApplyRepository final : public InvoiceApplyGateway
{
public:
    // On the management realm's client.
    InvoiceApplyRepository();
    // Explicit, so a client is not silently turned into a repository.
    explicit InvoiceApplyRepository(ApiClient &client);
    explicit InvoiceApplyRepository(InvoiceApplyApi api);

    QCoro::Task<QList<invoiceform::DictOption>> loadDict(QString dictType) override;
    QCoro::Task<QList<invoiceform::InvoiceProfileVo>> loadProfiles() override;
    QCoro::Task<QList<invoiceform::InvoiceItemVo>> loadInvoiceItems() override;
    QCoro::Task<QList<invoiceform::InvoiceIssuerVo>> loadIssuers() override;
    QCoro::Task<QList<invoiceform::InvoiceProjectVo>> loadProjects(QString profileId,
                                                                   QString keyword = {}) override;
    QCoro::Task<invoiceform::InvoiceApplyRequest> loadForEdit(QString invoiceApplyId) override;
    QCoro::Task<void> submit(invoiceform::InvoiceApplyRequest request) override;
    QCoro::Task<void> update(invoiceform::InvoiceApplyRequest request) override;

private:
    InvoiceApplyApi m_api;
};
