#include "features/payments/payment_json.h"

void putTrimmedText(Json &map, const char *key, const std::optional<QString> &value)
{
    if (value && !value->trimmed().isEmpty()) {
        map[key] = JsonText::toStd(value->trimmed());
    }
}
