#pragma once

#include <QtCore/QString>

// The label of an invoice status of the payment forms ("unissued" "未开", "issued" "已开",
// "not_required" "无需"), matched after trimming; any other code is returned trimmed.
QString paymentInvoiceStatusLabel(const QString &code);
