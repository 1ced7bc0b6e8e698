#include "features/projects/desktop_project_list_columns.h"

#include <QtCore/QRegularExpression>

namespace DesktopProjectListColumns {

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QList<Column> dataColumns(bool partyKinds)
{
    QList<Column> columns{
        {QStringLiteral("projectName"), QStringLiteral("项目名称"), 180, 2},
        {partyTypeKey, QStringLiteral("类型"), 80, 1, false},
        {QStringLiteral("clientName"), QStringLiteral("客户名称"), 80, 1},
        {QStringLiteral("clientPrincipal"), QStringLiteral("客户负责人"), 80, 2},
        {QStringLiteral("establishDate"), QStringLiteral("立项时间"), 120, 1},
        {QStringLiteral("initialProjectAmount"), QStringLiteral("初始立项金额"), 140, 1},
        {QStringLiteral("projectManagerName"), QStringLiteral("项目负责人"), 80, 2},
        {QStringLiteral("entryDate"), QStringLiteral("进场时间"), 170, 2},
        {QStringLiteral("contractFinalPaymentTime"), QStringLiteral("合同尾款时间"), 170, 2},
        {QStringLiteral("projectStatus"), QStringLiteral("项目状态"), 110, 1, true, true},
        {QStringLiteral("invoiceStatus"), QStringLiteral("发票状态"), 110, 1, true, true},
        {QStringLiteral("receiptStatus"), QStringLiteral("回款状态"), 110, 1, true, true},
        {QStringLiteral("finalReceivableAmount"), QStringLiteral("应收金额"), 80, 1},
        {QStringLiteral("totalCostAmount"), QStringLiteral("项目成本"), 80, 1},
        {QStringLiteral("profitAmount"), QStringLiteral("项目利润"), 80, 1},
        {QStringLiteral("approveStatus"), QStringLiteral("审批状态"), 110, 1, true, true},
    };
    if (!partyKinds) {
        columns.removeAt(1);
    }
    return columns;
}

QStringList dataKeys(bool partyKinds)
{
    QStringList keys;
    for (const Column &column : dataColumns(partyKinds)) {
        keys.append(column.key);
    }
    return keys;
}

Column actionsColumn()
{
    return {actionsKey, QStringLiteral("操作"), 160, 1, false};
}

QString partyType(const DesktopProjectListRow &row)
{
    if (!row.peerProfileId.isEmpty()) {
        return QStringLiteral("同行");
    }
    if (!row.clientProfileId.isEmpty()) {
        return QStringLiteral("客户");
    }
    return QStringLiteral("-");
}

QString partyName(const DesktopProjectListRow &row, bool partyKinds)
{
    if (!partyKinds) {
        return row.clientName;
    }
    if (!row.peerProfileId.isEmpty()) {
        return row.peerName.isEmpty() ? QStringLiteral("-") : row.peerName;
    }
    if (!row.clientProfileId.isEmpty() && !row.clientName.isEmpty()) {
        return row.clientName;
    }
    return QStringLiteral("-");
}

QString dateText(const QString &text)
{
    static const QRegularExpression datePrefix(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}( |T|$)"));
    return datePrefix.match(text).hasMatch() ? text.left(10) : text;
}

DesktopTagTone statusTone(const QString &label)
{
    static const QStringList success{QStringLiteral("已结算"), QStringLiteral("已全部开票"),
                                     QStringLiteral("已全部回款"), QStringLiteral("已通过")};
    static const QStringList warning{QStringLiteral("已完结"), QStringLiteral("预付款已开"),
                                     QStringLiteral("预付款已回")};
    if (label == QStringLiteral("执行中")) {
        return DesktopTagTone::Primary;
    }
    if (success.contains(label)) {
        return DesktopTagTone::Success;
    }
    if (warning.contains(label)) {
        return DesktopTagTone::Warning;
    }
    if (label == QStringLiteral("已驳回")) {
        return DesktopTagTone::Danger;
    }
    return DesktopTagTone::Info;
}

QStringList cells(const DesktopProjectListRow &row, bool partyKinds,
                  const DesktopLabelMap &invoiceStatusLabels)
{
    QStringList texts{row.projectName};
    if (partyKinds) {
        texts.append(partyType(row));
    }
    texts << partyName(row, partyKinds) << row.clientPrincipal << dateText(row.establishDate)
          << row.initialProjectAmount << row.projectManagerName << row.entryDate
          << orDash(row.contractFinalPaymentTime.value_or(QString()))
          << desktopProjectStatusLabel(row.projectStatus)
          << desktopProjectInvoiceStatusLabel(row.invoiceStatus, invoiceStatusLabels)
          << desktopReceiptStatusLabel(row.receiptStatus) << row.finalReceivableAmount << row.totalCostAmount
          << row.profitAmount << desktopApproveStatusLabel(row.approveStatus);
    return texts;
}

} // namespace DesktopProjectListColumns
