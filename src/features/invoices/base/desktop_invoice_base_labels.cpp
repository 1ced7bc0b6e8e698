#include "features/invoices/base/desktop_invoice_base_labels.h"

namespace invoicebase {

const QList<CodeLabel> &statusLabels()
{
    static const QList<CodeLabel> labels{{QStringLiteral("enabled"), QStringLiteral("启用")},
                                         {QStringLiteral("disabled"), QStringLiteral("停用")}};
    return labels;
}

const QList<CodeLabel> &companyTypeLabels()
{
    static const QList<CodeLabel> labels{{QStringLiteral("customer"), QStringLiteral("客户")},
                                         {QStringLiteral("peer"), QStringLiteral("同行")}};
    return labels;
}

QString labelOf(const QList<CodeLabel> &labels, const QString &code)
{
    for (const CodeLabel &entry : labels) {
        if (entry.code == code) {
            return entry.label;
        }
    }
    return code;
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
