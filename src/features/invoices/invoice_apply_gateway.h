#pragma once

#include "features/invoices/invoice_apply_request.h"
#include "features/invoices/invoice_form_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// What the invoice application form reads and writes, in either domain. Every operation throws on
// failure and keeps no state between calls.
class InvoiceApplyGateway
{
public:
    virtual ~InvoiceApplyGateway() = default;

    virtual QCoro::Task<QList<invoiceform::DictOption>> loadDict(QString dictType) = 0;
    virtual QCoro::Task<QList<invoiceform::InvoiceProfileVo>> loadProfiles() = 0;
    virtual QCoro::Task<QList<invoiceform::InvoiceItemVo>> loadInvoiceItems() = 0;
    virtual QCoro::Task<QList<invoiceform::InvoiceIssuerVo>> loadIssuers() = 0;
    // The projects an application of the profile may invoice; a keyword filters by project name.
    virtual QCoro::Task<QList<invoiceform::InvoiceProjectVo>> loadProjects(QString profileId,
                                                                           QString keyword = {}) = 0;
    virtual QCoro::Task<invoiceform::InvoiceApplyRequest> loadForEdit(QString invoiceApplyId) = 0;
    // Saves a new application.
    virtual QCoro::Task<void> submit(invoiceform::InvoiceApplyRequest request) = 0;
    // Saves changes to a stored application.
    virtual QCoro::Task<void> update(invoiceform::InvoiceApplyRequest request) = 0;

protected:
    InvoiceApplyGateway() = default;
    InvoiceApplyGateway(const InvoiceApplyGateway &) = default;
    InvoiceApplyGateway &operator=(const InvoiceApplyGateway &) = default;
};
