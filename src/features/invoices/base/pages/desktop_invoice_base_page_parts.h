#pragma once

#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "kit/base_data/desktop_base_data_specs.h"

#include <QtCore/QString>

class DesktopFormField;
class QWidget;

// What the invoice base-data pages show alike.
namespace invoicebase {

// Where a dialog field stands in its grid.
struct FieldPlacement
{
    bool required = false;
    bool fullWidth = false;
    // The label level with the control's first line (beside a box of several lines).
    bool labelAtTop = false;
};
// A dialog field with its label beside the control, 88 wide.
DesktopFormField *sideField(const QString &label, QWidget *control, FieldPlacement placement = {});

} // namespace invoicebase
