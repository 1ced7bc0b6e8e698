/*
 * Turns what the form holds into settlement figures and decides whether it may be submitted.
 * figures() gathers typed texts, the controller's service amounts, chosen ratios and bonus lines
 * into one input set and leaves the arithmetic to SettlementFigures::of. validate() goes through
 * the form in a fixed order and uses figures() to learn whether a ratio or bonus lines are needed.
 * Both are const and read the fields at the moment of the call.
 */
#include "features/settlements/pages/desktop_project_settlement_page.h"

#include "core/number_rule.h"

// The settlement form's figures and checks, over what the page holds.

SettlementFigures DesktopProjectSettlementPage::figures() const
{
    SettlementFigureInputs inputs;
    inputs.capability = capability();
    inputs.receivable = settlementAmount(*m_receivable);
    inputs.laborTyped = settlementAmount(*m_labor);
    inputs.materialTyped = settlementAmount(*m_material);
    inputs.otherTyped = settlementAmount(*m_other);
    if (m_controller) {
        inputs.laborService = m_controller->laborCost();
        inputs.materialService = m_controller->materialCost();
        inputs.payment = m_controller->paymentAmount();
        inputs.reimbursement = m_controller->reimbursementAmount();
        inputs.costEntry = m_controller->costEntryAmount();
    }
    // The field holds an optional, so no chosen ratio leaves the input at its default.
    if (*m_allocatedRatio) {
        inputs.allocatedRatio = m_allocatedRatio->value().value;
    }
    if (*m_bonusRatio) {
        inputs.bonusRatio = m_bonusRatio->value().value;
    }
    // Lines without a user count too, so the allocated total covers all the rows on show.
    for (const DesktopSettlementBonusLine &line : m_bonusRows.values()) {
        inputs.bonusLines.append(settlementAmount(line.amount));
    }
    return SettlementFigures::of(inputs);
}

// Returns the first refusal as text for the user, or nullopt when nothing stands in the way. The
// order matters: draftValues() unwraps the project without a check of its own and relies on this
// having passed.
std::optional<QString> DesktopProjectSettlementPage::validate() const
{
    if (!m_controller) {
        return QStringLiteral("页面已关闭");
    }
    if (!*m_project) {
        return QStringLiteral("请选择项目名称");
    }
    if (!m_controller->selectedProjectDetail()) {
        return m_controller->detailError().value_or(QStringLiteral("项目详情尚未加载成功"));
    }
    // A stored settlement without a readable date asks for one rather than taking today's.
    if (!*m_date) {
        return QStringLiteral("请选择结算日期");
    }
    if (std::optional<QString> refused =
            DesktopProjectSettlementController::receivableRefusal(*m_receivable)) {
        return refused;
    }
    for (const QString &cost : {*m_labor, *m_material, *m_other}) {
        if (std::optional<QString> refused = DesktopProjectSettlementController::costRefusal(cost)) {
            return refused;
        }
    }
    const DesktopSettlementCapability shown = capability();
    // A ratio is demanded only where the capability shows the cost; a failed load of the rates
    // explains the gap better than the plain request.
    if (shown.allocatedCost != DesktopSettlementCostMode::hidden && !*m_allocatedRatio) {
        return m_controller->allocatedRateError().value_or(QStringLiteral("请选择待摊费用比例"));
    }
    const SettlementFigures figured = figures();
    if (shown.performanceBonus && figured.hasProfit() && !*m_bonusRatio) {
        return m_controller->bonusRateError().value_or(QStringLiteral("请选择奖金比例"));
    }
    if (shown.performanceBonus && figured.hasBonus()) {
        const NumberRule::Rule amountRule = DesktopProjectSettlementController::bonusAmountRule();
        for (const DesktopSettlementBonusLine &line : m_bonusRows.values()) {
            if (!line.user) {
                return QStringLiteral("请选择奖金分配人员");
            }
            if (line.user->deptName.value_or(QString()).trimmed().isEmpty()) {
                return QStringLiteral("奖金分配人员缺少部门信息");
            }
            if (line.user->displayName.trimmed().isEmpty()) {
                return QStringLiteral("奖金分配人员缺少姓名");
            }
            if (const NumberRule::Reading reading = NumberRule::read(line.amount, amountRule);
                !reading.ok()) {
                return reading.message;
            }
        }
        // Compared after the loop, once each amount has proved readable.
        if (std::optional<QString> difference =
                settlementBonusDifference(figured.bonusTotal, figured.allocatedBonusTotal)) {
            return difference;
        }
    }
    return m_evidence.notSavableReason(QStringLiteral("附件大小超过 20MB 限制"));
}
