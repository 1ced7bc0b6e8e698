#include "features/invoices/base/pages/desktop_invoice_base_page_parts.h"

#include "kit/forms/desktop_form_field.h"

namespace invoicebase {

QList<QPair<QString, QString>> optionsOf(const QList<CodeLabel> &labels)
{
    QList<QPair<QString, QString>> options;
    options.reserve(labels.size());
    for (const CodeLabel &entry : labels) {
        options.append({entry.code, entry.label});
    }
    return options;
}

DesktopTagTone statusTagTone(const QString &label)
{
    return label == statusLabel(QStringLiteral("enabled")) ? DesktopTagTone::Success : DesktopTagTone::Info;
}

DesktopBaseDataFilterSpec statusFilterSpec()
{
    DesktopBaseDataFilterSpec status;
    status.label = QStringLiteral("状态");
    status.queryKey = QStringLiteral("status");
    status.draftKey = QStringLiteral("draftStatus");
    status.appliedKey = QStringLiteral("status");
    status.focusKey = QStringLiteral("status");
    status.options = optionsOf(statusLabels());
    status.inputWidth = 120;
    return status;
}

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
