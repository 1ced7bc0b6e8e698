/*
 * Builds one typed project payment row from a JSON object of the list, copying the values as text
 * and refusing an object without a usable id.
 */
#include "features/payments/desktop_project_payment_list_record.h"

#include "core/errors.h"
#include "core/json_fields.h"

DesktopProjectPaymentListRow DesktopProjectPaymentListRow::fromJson(const Json &map)
{
    const JsonFields fields(map);
    DesktopProjectPaymentListRow row;
    // The id is the one text that is trimmed and checked: " 7 " becomes "7", while "  " throws
    // before the other fields are read.
    row.paymentId = fields.text("paymentId").trimmed();
    if (row.paymentId.isEmpty()) {
        throw FormatError(QStringLiteral("项目付款列表行缺少 paymentId"));
    }
    row.projectNameSnapshot = fields.text("projectNameSnapshot");
    row.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    row.payeeName = fields.text("payeeName");
    row.submitDate = fields.text("submitDate");
    row.paymentAmount = fields.text("paymentAmount");
    row.paymentMethod = fields.text("paymentMethod");
    row.paymentStage = fields.text("paymentStage");
    row.invoiceStatus = fields.text("invoiceStatus");
    row.createByName = fields.text("createByName");
    row.approveStatus = fields.text("approveStatus");
    return row;
}
