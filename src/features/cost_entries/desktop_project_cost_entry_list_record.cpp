/*
 * Turns one JSON object from the cost entry list into a row and decides whether that row is
 * locked. Reading stops at a missing id, so no row leaves here without one; the lock test then
 * needs nothing but the row's own text fields.
 */
#include "features/cost_entries/desktop_project_cost_entry_list_record.h"

#include "core/errors.h"
#include "core/json_fields.h"

DesktopProjectCostEntryListRow DesktopProjectCostEntryListRow::fromJson(const Json &map)
{
    const JsonFields fields(map);
    DesktopProjectCostEntryListRow row;
    row.costEntryId = fields.text("costEntryId").trimmed();
    // Checked after the trim, so an id of blanks alone throws just as an absent one does.
    if (row.costEntryId.isEmpty()) {
        throw FormatError(QStringLiteral("成本录入列表行缺少 costEntryId"));
    }
    row.entryType = fields.text("entryType");
    row.projectNameSnapshot = fields.text("projectNameSnapshot");
    row.costType = fields.text("costType");
    row.costTypeName = fields.text("costTypeName");
    row.costDate = fields.text("costDate");
    row.costAmount = fields.text("costAmount");
    row.paymentMethod = fields.text("paymentMethod");
    row.payeeName = fields.text("payeeName");
    row.supplierName = fields.text("supplierName");
    row.createByName = fields.text("createByName");
    row.approveStatus = fields.text("approveStatus");
    row.paymentStatus = fields.text("paymentStatus");
    row.paymentApplyId = fields.text("paymentApplyId");
    return row;
}

bool DesktopProjectCostEntryListRow::isLockedCreditEntry() const
{
    // Credit alone does not lock. "credit" with no application and status "paid" is locked, while
    // "cash" with "paid" is not.
    return paymentMethod == QLatin1String("credit") &&
           (!paymentApplyId.isEmpty() || paymentStatus == QLatin1String("paid"));
}
