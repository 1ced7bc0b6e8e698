#include "features/material_issues/desktop_material_issue_list_columns.h"

#include "core/decimal.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/shared/approval_status_vocabulary.h"

namespace DesktopMaterialIssueListColumns {

namespace {

Column materialIssueColumn(const char *key, const char *title, qreal minimumWidth, bool sorts,
                           bool tag = false)
{
    Column column;
    column.key = QLatin1String(key);
    column.title = QString::fromUtf8(title);
    column.minimumWidth = minimumWidth;
    column.sortKey = sorts ? column.key : QString();
    column.tag = tag;
    return column;
}

} // namespace

QList<Column> columns(bool approvalVisible)
{
    QList<Column> list{materialIssueColumn("projectNameSnapshot", "项目名称", 240, true),
                       materialIssueColumn("createByName", "申请人", 120, false),
                       materialIssueColumn("operationType", "操作类型", 120, true, true),
                       materialIssueColumn("totalAmount", "总金额", 140, true),
                       materialIssueColumn("createTime", "申请时间", 200, true)};
    if (approvalVisible) {
        list.append(materialIssueColumn("approveStatus", "审批状态", 140, true));
    }
    list.append(materialIssueColumn("actions", "操作", 90, false));
    return list;
}

QStringList columnKeys(bool approvalVisible)
{
    QStringList keys;
    for (const Column &column : columns(approvalVisible)) {
        keys.append(column.key);
    }
    return keys;
}

QStringList visibleKeys(const QStringList &stored, bool approvalVisible)
{
    QStringList keys;
    for (const QString &key : columnKeys(approvalVisible)) {
        if (stored.contains(key)) {
            keys.append(key);
        }
    }
    return keys;
}

QString amountText(const QString &text)
{
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    return value ? value->toFixed2() : text;
}

QString cell(const DesktopMaterialIssueListRow &row, const QString &key)
{
    if (key == QLatin1String("projectNameSnapshot")) {
        return row.projectNameSnapshot;
    }
    if (key == QLatin1String("createByName")) {
        return row.createByName;
    }
    if (key == QLatin1String("operationType")) {
        return desktopMaterialOperationTypeLabel(row.operationType);
    }
    if (key == QLatin1String("totalAmount")) {
        return amountText(row.totalAmount);
    }
    if (key == QLatin1String("createTime")) {
        return row.createTime;
    }
    if (key == approveStatusKey) {
        return desktopApproveStatusLabel(row.approveStatus);
    }
    return {};
}

DesktopTagTone operationTypeTone(const QString &operationType)
{
    return isInbound(operationType) ? DesktopTagTone::Success : DesktopTagTone::Warning;
}

QString inApprovalCode(bool av)
{
    return av ? QStringLiteral("pending") : QStringLiteral("approving");
}

QList<Choice> operationTypeChoices()
{
    return {{QStringLiteral("全部"), QString()},
            {QStringLiteral("出库"), QStringLiteral("outbound")},
            {QStringLiteral("入库"), QStringLiteral("inbound")}};
}

QList<Choice> approveStatusChoices(const QString &inApprovalCode)
{
    QList<Choice> choices{{QStringLiteral("全部"), QString()}};
    for (const auto &[code, label] : ApprovalStatusVocabulary::filterOptions(inApprovalCode)) {
        choices.append({label, code});
    }
    return choices;
}

bool canSelect(bool mayEdit, bool mayDelete)
{
    return mayEdit || mayDelete;
}

bool canEditRow(const DesktopMaterialIssueListRow &row, bool mayEdit)
{
    return mayEdit && row.canMutate();
}

bool canSelectRow(const DesktopMaterialIssueListRow &row, bool mayEdit, bool mayDelete)
{
    return row.canMutate() && (mayDelete || canEditRow(row, mayEdit));
}

QSet<QString> prunedSelection(const QSet<QString> &selected, const QList<DesktopMaterialIssueListRow> &rows,
                              bool busy, bool mayEdit, bool mayDelete)
{
    QSet<QString> kept;
    if (busy || !canSelect(mayEdit, mayDelete)) {
        return kept;
    }
    for (const DesktopMaterialIssueListRow &row : rows) {
        if (selected.contains(row.issueId) && canSelectRow(row, mayEdit, mayDelete)) {
            kept.insert(row.issueId);
        }
    }
    return kept;
}

std::optional<DesktopMaterialIssueListRow> selectedForEdit(const QSet<QString> &selected,
                                                           const QList<DesktopMaterialIssueListRow> &rows,
                                                           bool busy, bool mayEdit)
{
    if (busy || selected.size() != 1) {
        return std::nullopt;
    }
    const QString id = *selected.cbegin();
    for (const DesktopMaterialIssueListRow &row : rows) {
        if (row.issueId == id && canEditRow(row, mayEdit)) {
            return row;
        }
    }
    return std::nullopt;
}

bool isInbound(const QString &operationType)
{
    return operationType == QLatin1String("inbound");
}

QString editLabel(const QString &operationType)
{
    return isInbound(operationType) ? QStringLiteral("编辑入库申请") : QStringLiteral("编辑出库申请");
}

QString totalLine(const QString &totalAmount)
{
    return QStringLiteral("合计： ") + amountText(totalAmount);
}

QList<DetailColumn> detailItemColumns(bool inbound)
{
    QList<DetailColumn> list{
        {QStringLiteral("物料名称"), 180}, {QStringLiteral("物料类型"), 120}, {QStringLiteral("单位"), 100}};
    if (inbound) {
        list << DetailColumn{QStringLiteral("可回库数量"), 140};
    }
    list << DetailColumn{QStringLiteral("数量"), 120} << DetailColumn{QStringLiteral("单价"), 120}
         << DetailColumn{QStringLiteral("小计"), 120} << DetailColumn{QStringLiteral("备注"), 160};
    return list;
}

QStringList detailItemCells(const MaterialIssueItem &item, bool inbound)
{
    QStringList cells{item.materialName, item.materialTypeLabel(), item.unitName.value_or(QString())};
    if (inbound) {
        cells.append(item.availableReturnQuantity ? amountText(*item.availableReturnQuantity) : QString());
    }
    cells << amountText(item.quantity) << amountText(item.unitPrice) << amountText(item.totalAmount)
          << item.remark.value_or(QString());
    return cells;
}

} // namespace DesktopMaterialIssueListColumns
