#pragma once

#include "core/net/api_operations.h"
#include "features/invoices/invoice_apply_request.h"
#include "features/invoices/invoice_form_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The factory-domain routes of the invoice application form. A failed envelope throws ApiException
// with the server's message, or the operation's own text when that is blank, and the body code.
// Lists are read leniently: the data itself, or its "rows" (else "data"), object elements only; any
// other shape is an empty list.
class InvoiceApplyApi final
{
public:
    // Over the management realm's client, read at each call.
    InvoiceApplyApi();
    // Uses the get, post and put.
    explicit InvoiceApplyApi(ApiOperations operations);

    // "获取字典失败".
    QCoro::Task<QList<invoiceform::DictOption>> listDict(QString dictType) const;
    // The first 50 enabled profiles; "获取开票抬头列表失败".
    QCoro::Task<QList<invoiceform::InvoiceProfileVo>> listInvoiceProfiles() const;
    // The first 50 enabled invoice items; "获取开票项目列表失败".
    QCoro::Task<QList<invoiceform::InvoiceItemVo>> listInvoiceItems() const;
    // Enabled issuers only; "获取开票主体失败".
    QCoro::Task<QList<invoiceform::InvoiceIssuerVo>> listInvoiceIssuers() const;
    // The first 50 selectable projects of the client profile, settled ones included; a non-blank
    // keyword is sent trimmed as "projectName"; "获取项目列表失败".
    QCoro::Task<QList<invoiceform::InvoiceProjectVo>> listProjects(QString profileId,
                                                                   QString keyword = {}) const;
    // The id travels as one path segment. Data that is no object counts as a failed envelope
    // ("获取发票申请失败"); a record whose trimmed id is not the trimmed id asked for throws
    // "发票申请详情与当前业务单据不一致" without a code.
    QCoro::Task<invoiceform::InvoiceApplyRequest> getForEdit(QString invoiceApplyId) const;
    // POST; "提交失败".
    QCoro::Task<void> submit(invoiceform::InvoiceApplyRequest request) const;
    // PUT on the same path, the id in the body; "保存发票申请失败".
    QCoro::Task<void> update(invoiceform::InvoiceApplyRequest request) const;

private:
    ApiOperations m_operations;
};
