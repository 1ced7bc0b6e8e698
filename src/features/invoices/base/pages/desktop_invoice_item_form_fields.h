#pragma once

#include "features/invoices/base/desktop_invoice_item_models.h"
#include "kit/base_data/desktop_base_data_field_form.h"

#include <QtCore/QPointer>

class DesktopInvoiceItemController;

namespace invoicebase {

// The invoice item fields of the form and the detail: "开票项目" ("itemName"), "状态" ("status") and
// "备注" ("remark", its label at the top), each across the full width, so a third status choice keeps
// its label whole.
const DesktopBaseDataFieldLayout &invoiceItemFieldLayout();
// The values the dialogs show: an item without a stored status opens as enabled in the form.
DesktopBaseDataValues invoiceItemValues(const DesktopInvoiceItem &item);
// The item of the values, name and remark as typed.
DesktopInvoiceItem invoiceItemOf(const DesktopBaseDataValues &values);
// The item dialog's form over the controller's opened item; "确定" wants a name and a status other
// than blanks.
DesktopBaseDataFieldForm *newInvoiceItemForm(QPointer<DesktopInvoiceItemController> controller);

} // namespace invoicebase
