/*
 * Adapts the shared record controller to invoice items by telling it where the id is, how a new
 * form starts, what a form must hold and which columns sort. The sort names come from the column
 * table, so a change there reaches this controller too.
 */
#include "features/invoices/base/desktop_invoice_item_controller.h"

#include "core/errors.h"
#include "features/invoices/base/desktop_invoice_item_columns.h"

using namespace invoicebase;

DesktopInvoiceItemController::DesktopInvoiceItemController(DesktopInvoiceItemRepository repository,
                                                           QObject *parent)
    : DesktopInvoiceItemControllerBase(
          std::move(repository),
          DesktopBaseDataTexts::ofRecords(DesktopInvoiceItemController::sortColumns(),
                                          QStringLiteral("开票项目详情与当前记录不一致")),
          parent)
{}

DesktopInvoiceItemController::~DesktopInvoiceItemController() = default;

// Static because the constructor calls it for the base's arguments, before the object exists.
QStringList DesktopInvoiceItemController::sortColumns()
{
    return invoiceItemColumns().columns().sortNames();
}

QString DesktopInvoiceItemController::idOf(const DesktopInvoiceItem &item) const
{
    return item.itemId;
}

DesktopInvoiceItem DesktopInvoiceItemController::blankForm() const
{
    DesktopInvoiceItem item;
    item.status = QStringLiteral("enabled");
    return item;
}

// Trims only for the test and leaves the item unchanged: a name of two spaces is refused. A fresh
// blankForm() fails until it has a name.
void DesktopInvoiceItemController::checkForm(const DesktopInvoiceItem &item) const
{
    if (item.itemName.trimmed().isEmpty() || item.status.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("item"), QStringLiteral("开票项目名称和状态不能为空"));
    }
}
