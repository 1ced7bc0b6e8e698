#pragma once

#include "core/json.h"
#include "core/net/api_operations.h"
#include "features/invoices/desktop_invoice_apply_list_query.h"
#include "features/invoices/desktop_invoice_apply_list_record.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QStringList>

// The invoice application list's reads and deletes over "/erp/finance/invoice" and the issuer
// selector. Both domains use the factory paths; the av adapter's functions map them to its routes.
// Every failure is thrown.
class DesktopInvoiceApplyListApi final
{
public:
    // The raw GET gives the whole body unchecked; the DELETE its envelope.
    DesktopInvoiceApplyListApi(ApiOperations::RawGet rawGet, ApiOperations::Delete remove);
    // The management realm's client, read at each call.
    static DesktopInvoiceApplyListApi management();

    QCoro::Task<DesktopInvoiceApplyListResult> list(DesktopInvoiceApplyListQuery query) const;
    // The totals of the query's filters (no paging or sort is sent).
    QCoro::Task<DesktopInvoiceApplyTotals> summary(DesktopInvoiceApplyListQuery query) const;
    // The "data" object, which must be the application asked for; ArgumentError "invoiceApplyId" on a
    // blank id before anything is sent. The id travels as one path segment.
    QCoro::Task<Json> detail(QString invoiceApplyId) const;
    // ArgumentError "id" on a blank id or one holding ",", and nothing is sent.
    QCoro::Task<void> remove(QString id) const;
    // One request for the distinct trimmed ids in their first order; ArgumentError "ids" when there is
    // none, or one is blank or holds ",", and nothing is sent.
    QCoro::Task<void> removeMany(QStringList ids) const;
    // Every issuer, the disabled ones too; an option without id or name fails the read with the
    // FormatError "开票主体格式异常" as it is.
    QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>> issuers() const;

private:
    ApiOperations::RawGet m_rawGet;
    ApiOperations::Delete m_remove;
};
