#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// One invoice line of a stored invoice application. Texts are kept untrimmed.
struct InvoiceItem
{
    QString invoiceItem;
    // "0" when the service sends none.
    QString invoiceAmount;
    // "special", "normal" or "not_required".
    QString invoiceType;
    // "advance", "middle", "final" or "all_issued".
    QString invoiceStage;
    // "0" when the service sends none; "none" for no tax.
    QString taxRate;
    // Absent when missing, null or empty.
    std::optional<QString> remark;

    static InvoiceItem fromJson(const Json &map);

    friend bool operator==(const InvoiceItem &, const InvoiceItem &) = default;
};
