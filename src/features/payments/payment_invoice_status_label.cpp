/*
 * Keeps one fixed option list and turns a code into its label by a linear search of it.
 */
#include "features/payments/payment_invoice_status_label.h"

const QList<DictOptionVo> &paymentInvoiceStatusOptions()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const QList<DictOptionVo> options = {
        {QStringLiteral("unissued"), QStringLiteral("未开"), std::nullopt, std::nullopt},
        {QStringLiteral("issued"), QStringLiteral("已开"), std::nullopt, std::nullopt},
        {QStringLiteral("not_required"), QStringLiteral("无需"), std::nullopt, std::nullopt},
    };
    return options;
}

QString paymentInvoiceStatusLabel(const QString &code)
{
    const QString trimmed = code.trimmed();
    for (const DictOptionVo &option : paymentInvoiceStatusOptions()) {
        // Case counts: " issued " gives "已开", while " Issued " comes back as "Issued".
        if (option.value == trimmed) {
            return option.label;
        }
    }
    return trimmed;
}
