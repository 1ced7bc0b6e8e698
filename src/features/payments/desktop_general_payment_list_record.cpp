/*
 * Converts service data into the list's own types: a JSON map into a row, and dictionary options
 * into ordered fee type labels that can be handed on as a map.
 */
#include "features/payments/desktop_general_payment_list_record.h"

#include "core/errors.h"
#include "core/json_fields.h"

#include <algorithm>

DesktopGeneralPaymentListRow DesktopGeneralPaymentListRow::fromJson(const Json &map)
{
    const JsonFields fields(map);
    DesktopGeneralPaymentListRow row;
    row.paymentId = fields.text("paymentId").trimmed();
    // Rows are identified by this id, so one without it is refused instead of being shown; the
    // other fields are taken as sent, without trimming.
    if (row.paymentId.isEmpty()) {
        throw FormatError(QStringLiteral("综合付款列表行缺少 paymentId"));
    }
    row.feeType = fields.text("feeType");
    row.paymentAmount = fields.text("paymentAmount");
    row.paymentMethod = fields.text("paymentMethod");
    row.supplierName = fields.text("supplierName");
    row.payeeName = fields.text("payeeName");
    row.invoiceStatus = fields.text("invoiceStatus");
    row.createTime = fields.text("createTime");
    row.createByName = fields.text("createByName");
    row.approveStatus = fields.text("approveStatus");
    return row;
}

DesktopGeneralPaymentFeeTypeLabels
DesktopGeneralPaymentFeeTypeLabels::fromOptions(const QList<DictOptionVo> &options)
{
    DesktopGeneralPaymentFeeTypeLabels labels;
    for (const DictOptionVo &option : options) {
        const QString value = option.value.trimmed();
        const QString label = option.label.trimmed();
        if (value.isEmpty() || label.isEmpty()) {
            continue;
        }
        // A linear search over a list keeps the dictionary's order. Options 1=A, 2=B, 1=C end as
        // 1=C, 2=B.
        const auto known = std::find_if(labels.entries.begin(), labels.entries.end(),
                                        [&value](const Entry &entry) { return entry.first == value; });
        if (known != labels.entries.end()) {
            known->second = label;
        } else {
            labels.entries.append({value, label});
        }
    }
    return labels;
}

DesktopLabelMap DesktopGeneralPaymentFeeTypeLabels::labelMap() const
{
    DesktopLabelMap map;
    for (const Entry &entry : entries) {
        // Entries built by fromOptions hold distinct codes, so none of them collide here.
        map.insert(entry.first, entry.second);
    }
    return map;
}
