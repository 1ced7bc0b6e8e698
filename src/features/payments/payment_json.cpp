/*
 * Extracts a payment id; the key is confirmed present before it is looked up.
 */
#include "features/payments/payment_json.h"

QString desktopPaymentDetailIdOf(const Json &detail)
{
    if (!detail.is_object() || !detail.contains("paymentId") || detail["paymentId"].is_null()) {
        return QString();
    }
    return JsonText::textOf(detail["paymentId"]).trimmed();
}
