/*
 * Turns one service record into a list row and gives the shared paged list what is particular to
 * settlements: its texts, the detail's id and the sort rule. The sortable columns come from the
 * column catalogue, so the two cannot drift apart.
 */
#include "features/settlements/desktop_project_settlement_list_record.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/list/desktop_list_sort_clicks.h"
#include "features/settlements/desktop_project_settlement_list_columns.h"

DesktopProjectSettlementListRow DesktopProjectSettlementListRow::fromJson(const Json &map)
{
    const JsonFields fields(map);
    DesktopProjectSettlementListRow row;
    row.settlementId = fields.text("settlementId").trimmed();
    // Checked after trimming, so an id of spaces alone is refused as well. The other fields may be
    // empty.
    if (row.settlementId.isEmpty()) {
        throw FormatError(QStringLiteral("项目结算列表行缺少 settlementId"));
    }
    row.projectName = fields.text("projectNameSnapshot");
    row.settlementDate = fields.text("settlementDate");
    row.finalReceivableAmount = fields.text("finalReceivableAmount");
    row.totalCostAmount = fields.text("totalCostAmount");
    row.paymentAmount = fields.text("paymentAmount");
    row.reimbursementAmount = fields.text("reimbursementAmount");
    row.profitAmount = fields.text("profitAmount");
    row.bonusAmount = fields.text("bonusAmount");
    row.approveStatus = fields.text("approveStatus");
    return row;
}

PagedListRouteTexts DesktopProjectSettlementListTraits::routeTexts()
{
    PagedListRouteTexts texts =
        PagedListRouteTexts::of(QStringLiteral("/erp/project/settlement/"), QStringLiteral("settlementId"),
                                QStringLiteral("项目结算"));
    texts.idsInvalid = QStringLiteral("结算身份无效");
    texts.removeFailed = QStringLiteral("删除结算失败");
    // Copies the text set just above, so it must stay after that assignment; deleting one or
    // several then fails with the same words.
    texts.removeManyFailed = texts.removeFailed;
    return texts;
}

QString DesktopProjectSettlementListTraits::detailIdOf(const Detail &detail)
{
    // Trimmed as in fromJson(), so a detail's id compares equal to its row's id.
    return JsonFields(detail).text("settlementId").trimmed();
}

DesktopListSortRule DesktopProjectSettlementListTraits::sortRule()
{
    // The catalogue is built for this once, on the first call. These are sort names, not column
    // keys: the project column contributes "projectNameSnapshot".
    static const QStringList columns = DesktopProjectSettlementListColumns::catalogue().columns().sortNames();
    return {.columns = columns,
            .defaultColumn = QStringLiteral("settlementDate"),
            .unknownColumnText = QStringLiteral("不支持的项目结算排序字段"),
            .cyclesThroughUnsorted = true,
            .clearsDetail = true};
}
