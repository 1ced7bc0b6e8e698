/*
 * Looks up the display texts for invoice base data codes, with the company types held in a list
 * here and the statuses taken from the shared base data labels.
 */
#include "features/invoices/base/desktop_invoice_base_labels.h"

namespace invoicebase {

const QList<CodeLabel> &companyTypeLabels()
{
    static const QList<CodeLabel> labels{{QStringLiteral("customer"), QStringLiteral("客户")},
                                         {QStringLiteral("peer"), QStringLiteral("同行")}};
    return labels;
}

QString statusLabel(const QString &code)
{
    return labelOf(statusLabels(), code);
}

QString companyTypeLabel(const QString &code)
{
    return labelOf(companyTypeLabels(), code);
}

} // namespace invoicebase
