#pragma once

#include "features/invoices/base/desktop_invoice_issuer_models.h"
#include "kit/base_data/desktop_base_data_field_form.h"

#include <QtCore/QPointer>

class DesktopInvoiceIssuerController;

namespace invoicebase {

inline const QString issuerOrderRule = QStringLiteral("排序必须为非负整数");

// The five values of the invoice issuer dialog, one under another: name ("name", at most 200
// characters), status ("status"), default flag ("default"), order ("order", a 150 wide stepper of
// whole numbers) and remark ("remark", two lines).
const DesktopBaseDataFieldLayout &invoiceIssuerFieldLayout();
// The values the dialog opens with: a new issuer's status is "enabled".
DesktopBaseDataValues invoiceIssuerValues(const DesktopInvoiceIssuer &issuer);
// The issuer of the values, texts as typed; throws "排序必须为非负整数" for an order that is not a whole
// number of at least 0 within 64 bits.
DesktopInvoiceIssuer invoiceIssuerOf(const DesktopBaseDataValues &values);
// The issuer dialog's form over the controller's opened issuer; "确定" wants a name other than blanks.
DesktopBaseDataFieldForm *newInvoiceIssuerForm(QPointer<DesktopInvoiceIssuerController> controller);

} // namespace invoicebase
