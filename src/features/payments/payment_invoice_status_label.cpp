#include "features/payments/payment_invoice_status_label.h"

QString paymentInvoiceStatusLabel(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed == QLatin1String("unissued")) {
        return QStringLiteral("未开");
    }
    if (trimmed == QLatin1String("issued")) {
        return QStringLiteral("已开");
    }
    if (trimmed == QLatin1String("not_required")) {
        return QStringLiteral("无需");
    }
    return trimmed;
}
