#pragma once

#include "features/invoices/desktop_invoice_apply_list_api.h"

#include <optional>

// The invoice application list's operations over the API of the active domain: the factory routes by
// default, the av adapter's functions when the shell hands over the av one.
class DesktopInvoiceApplyListRepository
{
public:
    // Without an API, the factory routes on the management client.
    explicit DesktopInvoiceApplyListRepository(std::optional<DesktopInvoiceApplyListApi> api = std::nullopt);
    virtual ~DesktopInvoiceApplyListRepository();
    DesktopInvoiceApplyListRepository(const DesktopInvoiceApplyListRepository &) = delete;
    DesktopInvoiceApplyListRepository &operator=(const DesktopInvoiceApplyListRepository &) = delete;

    // The export reads its pages through it.
    const DesktopInvoiceApplyListApi &api() const { return m_api; }

    QCoro::Task<DesktopInvoiceApplyListResult> loadPage(DesktopInvoiceApplyListQuery query) const;
    QCoro::Task<DesktopInvoiceApplyTotals> loadSummary(DesktopInvoiceApplyListQuery query) const;
    QCoro::Task<Json> loadDetail(QString invoiceApplyId) const;
    QCoro::Task<QList<invoicelist::DesktopInvoiceIssuer>> loadIssuers() const;
    QCoro::Task<void> remove(QString id) const;
    QCoro::Task<void> removeMany(QStringList ids) const;

private:
    DesktopInvoiceApplyListApi m_api;
};
