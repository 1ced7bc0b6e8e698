#pragma once

#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "kit/base_data/desktop_base_data_page_definition.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

class DesktopFormField;
class QWidget;

// What the invoice item and customer invoice profile pages show alike.
namespace invoicebase {

// The codes and labels as the filters and radios take them, in the same order.
QList<QPair<QString, QString>> optionsOf(const QList<CodeLabel> &labels);
// The status tag: green for "启用", grey for any other label.
DesktopTagTone statusTagTone(const QString &label);
// "状态" over the status labels, its draft under "draftStatus", applied and focused as "status".
DesktopBaseDataFilterSpec statusFilterSpec();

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
