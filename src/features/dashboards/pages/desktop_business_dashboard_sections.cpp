/*
 * Turns a dashboard summary and a tenant's capabilities into titled groups of cards, each card
 * holding a label, a finished figure text and a tone name. DesktopDashboardSwitches::of reduces
 * the capabilities to three flags, and desktopBusinessDashboardSections takes those flags together
 * with the raw set, which it still needs for the fee section. Cards carry a tone name, not
 * colours; desktopDashboardToneColors turns that name into a gradient pair, so a tone used by a
 * card needs an entry in its table to avoid the slate fallback.
 */
#include "features/dashboards/pages/desktop_business_dashboard_sections.h"

#include <QtCore/QHash>

namespace {

using A = DashboardAmount;

// Stops at the first match. An empty capability set or an empty list of wanted codes gives false.
bool hasAny(const QSet<QString> &codes, std::initializer_list<const char *> wanted)
{
    for (const char *code : wanted) {
        if (codes.contains(QLatin1String(code))) {
            return true;
        }
    }
    return false;
}

DesktopDashboardMetric amountMetric(const DashboardSummaryView &summary, const char *label, A amount,
                                    const char *tone)
{
    // The label is decoded as UTF-8 because it holds Chinese text; the tone is a plain ASCII key,
    // so Latin-1 is enough. The summary formats the amount.
    return {QString::fromUtf8(label), summary.amountText(amount), QLatin1String(tone)};
}

} // namespace

DesktopDashboardSwitches DesktopDashboardSwitches::of(const QSet<QString> &capabilities, bool isAv)
{
    DesktopDashboardSwitches switches;
    // In the av domain one capability drives both payable flags and showEnterprise keeps its false
    // default. With only "admin_payment", av therefore shows none of the three, while the factory
    // rules below turn on the enterprise and purchase flags but not the project one.
    if (isAv) {
        const bool costs = capabilities.contains(QStringLiteral("project_cost_entry"));
        switches.showProjectPayable = costs;
        switches.showPurchasePayable = costs;
        return switches;
    }
    switches.showEnterprise = hasAny(capabilities, {"project_payment", "admin_payment", "production_report",
                                                    "performance_bonus", "project_cost_entry"});
    switches.showProjectPayable = hasAny(capabilities, {"project_payment", "project_cost_entry"});
    switches.showPurchasePayable = hasAny(capabilities, {"admin_payment", "project_cost_entry"});
    return switches;
}

QList<DesktopDashboardSection> desktopBusinessDashboardSections(const DashboardSummaryView &summary,
                                                                const DesktopDashboardSwitches &switches,
                                                                const QSet<QString> &capabilities,
                                                                const DesktopLabelMap &feeLabels)
{
    QList<DesktopDashboardSection> sections;
    sections.append(
        {QStringLiteral("项目状态"),
         {{QStringLiteral("项目总数"), QString::number(summary.projectCount()), QStringLiteral("slate")},
          {QStringLiteral("执行中项目"), QString::number(summary.processingProjectCount()),
           QStringLiteral("blue")},
          {QStringLiteral("已结算项目"), QString::number(summary.settledProjectCount()),
           QStringLiteral("green")},
          {QStringLiteral("已完结项目"), QString::number(summary.closedProjectCount()),
           QStringLiteral("purple")}},
         false});

    DesktopDashboardSection enterprise{QStringLiteral("企业经营数据"),
                                       {amountMetric(summary, "项目应收", A::totalReceivableAmount, "blue"),
                                        amountMetric(summary, "项目成本", A::totalCostAmount, "orange"),
                                        amountMetric(summary, "项目利润", A::totalProfitAmount, "gold")},
                                       true};
    // The first three cards show for every tenant, so the section has three cards or six. The
    // extra ones must go in before the append below, which stores a copy.
    if (switches.showEnterprise) {
        enterprise.metrics.append(amountMetric(summary, "企业支出金额", A::enterpriseExpenseAmount, "red"));
        enterprise.metrics.append(
            amountMetric(summary, "企业开票利润", A::enterpriseInvoiceProfitAmount, "indigo"));
        enterprise.metrics.append(
            amountMetric(summary, "企业回款利润", A::enterpriseReceiptProfitAmount, "emerald"));
    }
    sections.append(enterprise);

    sections.append({QStringLiteral("开票与回款"),
                     {amountMetric(summary, "已开票金额", A::totalIssuedAmount, "indigo"),
                      amountMetric(summary, "已回款金额", A::totalReceivedAmount, "green"),
                      amountMetric(summary, "未回款金额", A::totalUnreceivedAmount, "rose"),
                      amountMetric(summary, "未开票金额", A::totalUnissuedAmount, "slate")},
                     false});

    // The three totals appear as soon as either payable card does: one flag gives four cards, both
    // give five, and neither drops the whole section.
    if (switches.showProjectPayable || switches.showPurchasePayable) {
        DesktopDashboardSection payables{QStringLiteral("挂账与付款"), {}, false};
        if (switches.showProjectPayable) {
            payables.metrics.append(amountMetric(summary, "项目挂账总金额", A::projectPayableAmount, "sky"));
        }
        if (switches.showPurchasePayable) {
            payables.metrics.append(
                amountMetric(summary, "综合挂账总金额", A::purchasePayableAmount, "cyan"));
        }
        payables.metrics.append(amountMetric(summary, "总挂账金额", A::totalPayableAmount, "violet"));
        payables.metrics.append(amountMetric(summary, "已付金额", A::totalPaidAmount, "emerald"));
        payables.metrics.append(amountMetric(summary, "未付金额", A::totalUnpaidAmount, "red"));
        sections.append(payables);
    }

    const QList<std::shared_ptr<const DashboardFeeView>> fees = summary.adminExpenseItems();
    // This checks the capability itself because no switch covers fees. Without any fee the section
    // is left out, so no empty title appears.
    if (capabilities.contains(QStringLiteral("admin_payment")) && !fees.isEmpty()) {
        static const QStringList feeTones{QStringLiteral("amber"), QStringLiteral("orange"),
                                          QStringLiteral("gold")};
        DesktopDashboardSection feeSection{QStringLiteral("综合费用"), {}, false};
        for (qsizetype index = 0; index < fees.size(); ++index) {
            const DashboardFeeView &fee = *fees.at(index);
            // The tones repeat every three cards: the fourth fee has index 3, and 3 % 3 = 0 gives
            // amber again. The divisor must equal the length of feeTones.
            feeSection.metrics.append({desktopAdminFeeTypeLabel(fee.feeType(), feeLabels), fee.amountText(),
                                       feeTones.at(index % 3)});
        }
        sections.append(feeSection);
    }
    return sections;
}

QList<QColor> desktopDashboardToneColors(const QString &tone)
{
    // The values carry no alpha byte. QColor::fromRgb ignores alpha and makes the colours opaque;
    // fromRgba would make them fully transparent.
    static const QHash<QString, QPair<QRgb, QRgb>> tones{
        {QStringLiteral("slate"), {0xF8FAFC, 0xE2E8F0}},   {QStringLiteral("blue"), {0xEFF6FF, 0xDBEAFE}},
        {QStringLiteral("green"), {0xECFDF5, 0xD1FAE5}},   {QStringLiteral("purple"), {0xFAF5FF, 0xF3E8FF}},
        {QStringLiteral("orange"), {0xFFF7ED, 0xFFEDD5}},  {QStringLiteral("gold"), {0xFEFCE8, 0xFEF08A}},
        {QStringLiteral("red"), {0xFEF2F2, 0xFEE2E2}},     {QStringLiteral("indigo"), {0xEEF2FF, 0xE0E7FF}},
        {QStringLiteral("emerald"), {0xF0FDF4, 0xDCFCE7}}, {QStringLiteral("rose"), {0xFFF1F2, 0xFFE4E6}},
        {QStringLiteral("sky"), {0xF0F9FF, 0xE0F2FE}},     {QStringLiteral("cyan"), {0xECFEFF, 0xCFFAFE}},
        {QStringLiteral("violet"), {0xF5F3FF, 0xEDE9FE}},  {QStringLiteral("amber"), {0xFFFBEB, 0xFEF3C7}},
    };
    // The slate entry must stay in the table: without it an unknown tone would get a zero pair,
    // which is black. The result has two colours for any input.
    const QPair<QRgb, QRgb> colors = tones.value(tone, tones.value(QStringLiteral("slate")));
    return {QColor::fromRgb(colors.first), QColor::fromRgb(colors.second)};
}
