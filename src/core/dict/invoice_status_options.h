#pragma once

#include "core/dict/dict_option_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The fixed invoice status options of the payment and expense forms, in the order they are offered:
// "unissued" "未开", "issued" "已开", "not_required" "无需".
const QList<DictOptionVo> &invoiceStatusOptions();

// The label of an invoice status option, matched after trimming; any other code is returned trimmed.
QString invoiceStatusOptionLabel(const QString &code);
