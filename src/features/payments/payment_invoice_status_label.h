#pragma once

#include "features/payments/dict_option_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The fixed invoice status options of the payment forms, in the order they are offered:
// "unissued" "未开", "issued" "已开", "not_required" "无需".
const QList<DictOptionVo> &paymentInvoiceStatusOptions();

// The label of an invoice status option, matched after trimming; any other code is returned trimmed.
QString paymentInvoiceStatusLabel(const QString &code);
