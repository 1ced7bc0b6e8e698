#include "features/payments/payment_json.h"

void putTrimmedText(Json &map, const char *key, const std::optional<QString> &value)
{
    if (value && !value->trimmed().isEmpty()) {
        map[key] = JsonText::toStd(value->trimmed());
    }
}

QString desktopPaymentDetailIdOf(const Json &detail)
{
    if (!detail.is_object() || !detail.contains("paymentId") || detail["paymentId"].is_null()) {
        return QString();
    }
    return JsonText::textOf(detail["paymentId"]).trimmed();
}
