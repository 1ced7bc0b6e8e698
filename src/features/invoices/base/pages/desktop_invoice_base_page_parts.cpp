/*
 * Builds the dialog field the invoice base pages share, turning a placement into form field
 * options; the width and the side label are the same for every caller.
 */
#include "features/invoices/base/pages/desktop_invoice_base_page_parts.h"

#include "kit/forms/desktop_form_field.h"

namespace invoicebase {

DesktopFormField *sideField(const QString &label, QWidget *control, FieldPlacement placement)
{
    DesktopFormField::Options options;
    options.required = placement.required;
    options.fullWidth = placement.fullWidth;
    options.labelWidth = 88;
    options.labelPosition = DesktopFormLabelPosition::Side;
    options.alignLabelTop = placement.labelAtTop;
    return new DesktopFormField(label, control, options);
}

} // namespace invoicebase
