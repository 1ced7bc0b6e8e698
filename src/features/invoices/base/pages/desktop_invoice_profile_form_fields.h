#pragma once

#include "features/invoices/base/desktop_invoice_profile_models.h"
#include "kit/base_data/desktop_base_data_field_form.h"

#include <QtCore/QPointer>

class DesktopInvoiceProfileController;

namespace invoicebase {

// The customer invoice profile's fields in the three sections the form and the detail share: eight
// text boxes under the profile's member names ("customerShortName", "invoiceTitle", "taxNo",
// "bankName", "bankAccount", "address", "phone", "remark") and the radios "companyType" and "status".
const DesktopBaseDataFieldLayout &invoiceProfileFieldLayout();
DesktopBaseDataValues invoiceProfileValues(const DesktopInvoiceProfile &profile);
// The profile of the values, untrimmed, with the edited profile's id.
DesktopInvoiceProfile invoiceProfileOf(const DesktopBaseDataValues &values);
// The profile dialog's form over the controller's selected profile (a new profile: "客户" and "启用");
// "确定" wants the company type, status, short name and invoice title other than blanks.
DesktopBaseDataFieldForm *newInvoiceProfileForm(QPointer<DesktopInvoiceProfileController> controller);

} // namespace invoicebase
