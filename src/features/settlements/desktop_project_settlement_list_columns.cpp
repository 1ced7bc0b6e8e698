/*
 * Defines the settlement list's columns once and derives the other views from that one table. A
 * column policy passes through unavailableKeys() to the keys it hides, and columnTable() takes
 * those out of catalogue(). The workbook export and the list's sort rule read the same table, so a
 * column added, renamed or moved here changes them too.
 */
#include "features/settlements/desktop_project_settlement_list_columns.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"

namespace DesktopProjectSettlementListColumns {

DesktopListColumnTable<DesktopProjectSettlementListRow> catalogue()
{
    using Column = DesktopListColumnOf<DesktopProjectSettlementListRow>;
    using Row = DesktopProjectSettlementListRow;
    // Without a sortKey a column sorts by its own key. "projectName" passes one because the
    // service calls that field "projectNameSnapshot".
    const auto column = [](const char *key, const char *title, qreal width, qreal share, auto cell,
                           const char *sortKey = nullptr) {
        return Column::text(QLatin1String(key), QString::fromUtf8(title), width, cell)
            .sortedBy(QLatin1String(sortKey ? sortKey : key))
            .flexed(share);
    };
    return DesktopListColumnTable<Row>({
        column("projectName", "项目名称", 200, 4, &Row::projectName, "projectNameSnapshot").emphasized(),
        column("settlementDate", "结算日期", 100, 2,
               [](const Row &row) { return settlementDay(row.settlementDate); })
            .exportedAs(&Row::settlementDate),
        column("finalReceivableAmount", "应收金额", 100, 2, &Row::finalReceivableAmount).figure(),
        column("totalCostAmount", "总成本", 100, 2, &Row::totalCostAmount).figure(),
        column("paymentAmount", "付款金额", 100, 2, &Row::paymentAmount).figure(),
        column("reimbursementAmount", "报销金额", 100, 2, &Row::reimbursementAmount).figure(),
        column("profitAmount", "利润", 100, 2, &Row::profitAmount).figure(),
        column("bonusAmount", "奖金总额", 100, 2, &Row::bonusAmount).figure(),
        column("approveStatus", "审批状态", 100, 2,
               [](const Row &row) { return desktopApproveStatusLabel(row.approveStatus); })
            .tagged(&desktopApproveStatusLabelTone),
    });
}

// Only these three columns depend on the policy; the other six are always offered. Each key must
// be spelled as in catalogue(), since columnTable() matches by key.
QStringList unavailableKeys(const DesktopProjectSettlementColumnPolicy &policy)
{
    QStringList keys;
    if (!policy.showPaymentAmount) {
        keys.append(QStringLiteral("paymentAmount"));
    }
    if (!policy.showReimbursementAmount) {
        keys.append(QStringLiteral("reimbursementAmount"));
    }
    if (!policy.showBonusAmount) {
        keys.append(QStringLiteral("bonusAmount"));
    }
    return keys;
}

DesktopListColumnTable<DesktopProjectSettlementListRow>
columnTable(const DesktopProjectSettlementColumnPolicy &policy)
{
    return catalogue().without(unavailableKeys(policy));
}

QString settlementDay(const QString &settlementDate)
{
    const QString trimmed = settlementDate.trimmed();
    // The length test comes first: it keeps at(4) and at(7) in range and ensures ten characters to
    // cut. "2026-1-5" has eight and is returned whole, as is "2026/12/05 08:00", which has no
    // dashes there. The digits themselves are not checked.
    if (trimmed.size() > 9 && trimmed.at(4) == QLatin1Char('-') && trimmed.at(7) == QLatin1Char('-')) {
        return trimmed.left(10);
    }
    return trimmed;
}

} // namespace DesktopProjectSettlementListColumns
