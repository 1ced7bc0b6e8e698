#include "features/settlements/desktop_project_settlement_list_export.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/list/paged_list_bodies.h"

template class PagedListExport<DesktopProjectSettlementListExport, DesktopProjectSettlementListRepository>;

DesktopProjectSettlementListExport::DesktopProjectSettlementListExport(
    DesktopProjectSettlementColumnPolicy policy,
    std::shared_ptr<DesktopProjectSettlementListRepository> repository)
    : PagedListExport(std::move(repository))
    , m_policy(policy)
{}

DesktopProjectSettlementListExport
DesktopProjectSettlementListExport::withPolicy(DesktopProjectSettlementColumnPolicy policy) const
{
    return DesktopProjectSettlementListExport(policy, repository());
}

QString DesktopProjectSettlementListExport::listName()
{
    return QStringLiteral("项目结算");
}

QStringList DesktopProjectSettlementListExport::headers() const
{
    QStringList headers{QStringLiteral("项目名称"), QStringLiteral("结算日期"), QStringLiteral("应收金额"),
                        QStringLiteral("总成本")};
    if (m_policy.showPaymentAmount) {
        headers.append(QStringLiteral("付款金额"));
    }
    if (m_policy.showReimbursementAmount) {
        headers.append(QStringLiteral("报销金额"));
    }
    headers.append(QStringLiteral("利润"));
    if (m_policy.showBonusAmount) {
        headers.append(QStringLiteral("奖金总额"));
    }
    headers.append(QStringLiteral("审批状态"));
    return headers;
}

QStringList DesktopProjectSettlementListExport::cellsOf(const DesktopProjectSettlementListRow &row) const
{
    QStringList cells{row.projectName, row.settlementDate, row.finalReceivableAmount, row.totalCostAmount};
    if (m_policy.showPaymentAmount) {
        cells.append(row.paymentAmount);
    }
    if (m_policy.showReimbursementAmount) {
        cells.append(row.reimbursementAmount);
    }
    cells.append(row.profitAmount);
    if (m_policy.showBonusAmount) {
        cells.append(row.bonusAmount);
    }
    cells.append(desktopApproveStatusLabel(row.approveStatus));
    return cells;
}
