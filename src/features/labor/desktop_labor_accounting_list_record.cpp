/*
 * Reads one list row from JSON and rejects it when it has no usable id.
 */
#include "features/labor/desktop_labor_accounting_list_record.h"

#include "core/errors.h"
#include "core/json_fields.h"

DesktopLaborAccountingListRow DesktopLaborAccountingListRow::fromJson(const Json &map)
{
    const JsonFields fields(map);
    DesktopLaborAccountingListRow row;
    // Trimming comes before the check, so a blank id counts as missing and " 12 " becomes "12", in
    // line with detailIdOf, which trims too. The other fields are kept untrimmed and unchecked.
    row.reportId = fields.text("reportId").trimmed();
    if (row.reportId.isEmpty()) {
        throw FormatError(QStringLiteral("用工核算列表行缺少 reportId"));
    }
    row.projectNameSnapshot = fields.text("projectNameSnapshot");
    row.clientNameSnapshot = fields.text("clientNameSnapshot");
    row.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    row.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    row.reportDate = fields.text("reportDate");
    row.sceneType = fields.text("sceneType");
    row.totalSalaryAmount = fields.text("totalSalaryAmount");
    row.approveStatus = fields.text("approveStatus");
    return row;
}
