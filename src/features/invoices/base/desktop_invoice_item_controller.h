#pragma once

#include "core/base_data/desktop_base_data_record_controller.h"
#include "features/invoices/base/desktop_invoice_item_repository.h"

using DesktopInvoiceItemControllerBase =
    DesktopBaseDataRecordController<invoicebase::DesktopInvoiceItem, invoicebase::DesktopInvoiceItemQuery,
                                    DesktopInvoiceItemRepository>;

// The state behind the invoice item page and its export for the life of the signed-in workspace: the
// applied query and its page of items, the selected item, and one save or delete at a time. Sorts by
// "itemName" or "status".
class DesktopInvoiceItemController final : public DesktopInvoiceItemControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceItemController)

public:
    // Without a repository, the default operations of the management realm's client.
    explicit DesktopInvoiceItemController(
        DesktopInvoiceItemRepository repository = DesktopInvoiceItemRepository(), QObject *parent = nullptr);
    ~DesktopInvoiceItemController() override;

    // The sorted columns of its table (`invoiceItemColumns()`): "itemName", "status".
    static QStringList sortColumns();

protected:
    QString idOf(const invoicebase::DesktopInvoiceItem &item) const override;
    // Status "enabled".
    invoicebase::DesktopInvoiceItem blankForm() const override;
    // "开票项目名称和状态不能为空" for a blank name or status.
    void checkForm(const invoicebase::DesktopInvoiceItem &item) const override;
};
