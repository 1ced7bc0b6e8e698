#include "features/cost_entries/desktop_project_cost_entry_list_columns.h"

#include "core/dict/desktop_dictionary_labels.h"

namespace DesktopProjectCostEntryListColumns {

namespace {

constexpr int totalShares = 22;

Column column(const char *key, const char *title, int share,
              std::function<QString(const DesktopProjectCostEntryListRow &)> cell = {}, bool sortable = true)
{
    Column result;
    result.key = QLatin1String(key);
    result.title = QString::fromUtf8(title);
    result.share = share;
    result.width = minimumTableWidth * share / totalShares;
    result.sortable = sortable;
    result.cell = std::move(cell);
    return result;
}

} // namespace

QList<Column> dataColumns(bool avLayout)
{
    using Row = DesktopProjectCostEntryListRow;
    Column project = column("projectNameSnapshot", "关联项目", 4, &projectLabel);
    const Column entryType = column("entryType", "录入类型", 2,
                                    [](const Row &row) { return desktopEntryTypeLabel(row.entryType); });
    Column status = column("approveStatus", "审批状态", 2,
                           [](const Row &row) { return desktopApproveStatusLabel(row.approveStatus); });
    QList<Column> columns;
    if (avLayout) {
        project.emphasized = true;
        status.tag = true;
        columns << entryType << project;
    } else {
        columns << project << entryType;
    }
    columns << column("costType", "成本类型", 2, &costTypeLabel)
            << column("costDate", "发生日期", 2, [](const Row &row) { return dateText(row.costDate); })
            << column("costAmount", "成本金额", 2, [](const Row &row) { return row.costAmount; })
            << column("paymentMethod", "付款方式", 2,
                      [](const Row &row) { return paymentMethodLabel(row.paymentMethod); })
            << column("payeeName", "收款/报销对象", 3, &payeeLabel, false)
            << column(
                   "createByName", "申请人", 2, [](const Row &row) { return row.createByName; }, false)
            << status;
    return columns;
}

QStringList dataKeys(bool avLayout)
{
    QStringList keys;
    for (const Column &entry : dataColumns(avLayout)) {
        keys.append(entry.key);
    }
    return keys;
}

Column actionsColumn()
{
    Column actions = column("actions", "操作", 1, {}, false);
    actions.key = actionsKey;
    return actions;
}

QString projectLabel(const DesktopProjectCostEntryListRow &row)
{
    if (!row.projectNameSnapshot.trimmed().isEmpty()) {
        return row.projectNameSnapshot;
    }
    return row.entryType == QLatin1String("admin_payment") ? QStringLiteral("综合付款成本")
                                                           : QStringLiteral("未关联项目");
}

QString costTypeLabel(const DesktopProjectCostEntryListRow &row)
{
    return row.costTypeName.trimmed().isEmpty() ? QStringLiteral("未设置") : row.costTypeName;
}

QString paymentMethodLabel(const QString &code)
{
    return code == QLatin1String("peer_company") ? QStringLiteral("同行公司")
                                                 : desktopPaymentMethodLabel(code);
}

QString payeeLabel(const DesktopProjectCostEntryListRow &row)
{
    return row.supplierName.trimmed().isEmpty() ? row.payeeName : row.supplierName;
}

QString dateText(const QString &text)
{
    return text.left(10);
}

DesktopTagTone approveStatusTone(const QString &code)
{
    if (code == QLatin1String("approved")) {
        return DesktopTagTone::Success;
    }
    if (code == QLatin1String("rejected")) {
        return DesktopTagTone::Danger;
    }
    if (code == QLatin1String("pending") || code == QLatin1String("approving") ||
        code == QLatin1String("approve_pending")) {
        return DesktopTagTone::Warning;
    }
    return DesktopTagTone::Info;
}

QStringList cells(const DesktopProjectCostEntryListRow &row, bool avLayout)
{
    QStringList texts;
    for (const Column &entry : dataColumns(avLayout)) {
        texts << entry.cell(row);
    }
    return texts;
}

QList<CostEntryTypeOption> availableCostTypes(const QList<CostEntryTypeOption> &options,
                                              const QString &entryType)
{
    if (entryType.isEmpty()) {
        return options;
    }
    QList<CostEntryTypeOption> fitting;
    for (const CostEntryTypeOption &option : options) {
        if (option.entryType == entryType || option.isReserveLoan()) {
            fitting.append(option);
        }
    }
    return fitting;
}

} // namespace DesktopProjectCostEntryListColumns
