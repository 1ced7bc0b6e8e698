#pragma once

#include "core/api_response.h"
#include "core/net/api_operations.h"
#include "features/invoices/desktop_invoice_apply_list_record.h"
#include "features/payables_receivables/desktop_receivable_models.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

struct DesktopReceivableReceiptRequest;

// The receivable board's calls over three injected operations (a raw GET, a
// POST and a PUT): the page, the totals and the issuer options (each failing
// with its own texts, "获取应收列表失败", …), the detail of one batch and the
// receipt submissions. Format errors of the records become ApiExceptions with
// the body's code.
class DesktopReceivableApi final
{
public:
    // The management realm's client's operations by default.
    explicit DesktopReceivableApi(ApiOperations::RawGet read = {}, ApiOperations::Write post = {},
                                  ApiOperations::Write put = {});

    QCoro::Task<DesktopReceivableListResult> list(DesktopReceivableQuery query) const;
    QCoro::Task<DesktopReceivableSummary> summary(DesktopReceivableQuery query) const;
    // "/erp/selector/invoiceIssuers" with "includeDisabled" true.
    QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>> issuers() const;
    // "/erp/finance/query/receivable/<id>" (the trimmed id as one encoded
    // segment): ArgumentError "invoiceApplyId" on a blank id before anything is
    // sent; "应收详情与当前记录不一致" for another batch.
    QCoro::Task<DesktopReceivableDetail> detail(QString invoiceApplyId) const;
    // POST ".../<id>/partial-receipt" or PUT ".../<id>/receipt-status" with the
    // request's body; a refusal fails with its message or "提交回款操作失败".
    QCoro::Task<void> submitReceipt(DesktopReceivableReceiptRequest request) const;

private:
    ApiOperations::RawGet m_read;
    ApiOperations::Write m_post;
    ApiOperations::Write m_put;
};

// The board's calls over the API of the domain; it only forwards. The board
// deletes nothing: a delete is refused before anything is sent.
class DesktopReceivableRepository final
{
public:
    explicit DesktopReceivableRepository(DesktopReceivableApi api = DesktopReceivableApi());

    const DesktopReceivableApi &api() const { return m_api; }
    QCoro::Task<DesktopReceivableListResult> loadPage(DesktopReceivableQuery query) const;
    QCoro::Task<DesktopReceivableSummary> loadSummary(DesktopReceivableQuery query) const;
    QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>> loadIssuers() const;
    QCoro::Task<DesktopReceivableDetail> loadDetail(QString invoiceApplyId) const;
    QCoro::Task<void> submitReceipt(DesktopReceivableReceiptRequest request) const;
    QCoro::Task<void> remove(QString id) const;
    QCoro::Task<void> removeMany(QStringList ids) const;

private:
    DesktopReceivableApi m_api;
};
