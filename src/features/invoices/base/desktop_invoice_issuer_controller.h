#pragma once

#include "core/base_data/desktop_base_data_record_controller.h"
#include "features/invoices/base/desktop_invoice_issuer_repository.h"

using DesktopInvoiceIssuerControllerBase =
    DesktopBaseDataRecordController<invoicebase::DesktopInvoiceIssuer, invoicebase::DesktopInvoiceIssuerQuery,
                                    DesktopInvoiceIssuerRepository>;

// The state behind the invoice issuer page for the life of the signed-in workspace: the applied query
// and its page of issuers, the issuer opened for editing, and one save or delete at a time. The list
// has no sort: every column is refused.
class DesktopInvoiceIssuerController final : public DesktopInvoiceIssuerControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceIssuerController)

public:
    // Without a repository, the default operations of the management realm's client.
    explicit DesktopInvoiceIssuerController(
        DesktopInvoiceIssuerRepository repository = DesktopInvoiceIssuerRepository(),
        QObject *parent = nullptr);
    ~DesktopInvoiceIssuerController() override;

    // The issuer page's names of the selection's read state and of a running save or delete.
    bool isSelecting() const { return isDetailLoading(); }
    const std::optional<QString> &selectionError() const { return detailError(); }
    bool isBusy() const { return isMutating(); }

protected:
    QString idOf(const invoicebase::DesktopInvoiceIssuer &issuer) const override;
    // Status "enabled", not the default, order 0.
    invoicebase::DesktopInvoiceIssuer blankForm() const override;
    // "主体名称不能为空且不能超过200字" (blank, or longer than 200 as entered), then
    // "排序必须为非负整数，备注不能超过500字" (order below 0, remark longer than 500 as entered).
    void checkForm(const invoicebase::DesktopInvoiceIssuer &issuer) const override;
};
