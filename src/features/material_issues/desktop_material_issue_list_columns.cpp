/*
 * Describes how the material issue list and its detail table look: columns, labels, tones, filter
 * choices and amounts. columnTable() is the source from which columnKeys(), visibleKeys() and
 * cell() derive, so a column added there reaches all three. The functions keep no state between
 * calls and build their tables anew. isInbound() matches the code exactly, and the tone and edit
 * label treat any other code as outbound.
 */
#include "features/material_issues/desktop_material_issue_list_columns.h"

#include "core/decimal.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"
#include "features/approvals/shared/approval_status_vocabulary.h"

namespace DesktopMaterialIssueListColumns {

DesktopListColumnTable<DesktopMaterialIssueListRow> columnTable(bool approvalVisible)
{
    using Row = DesktopMaterialIssueListRow;
    using Column = DesktopListColumnOf<Row>;
    // The flex factor follows from the width, cut to a whole number: 240 gives 12, 140 gives 7 and
    // 120 gives 6.
    const auto column = [](const char *key, const char *title, qreal width, auto cell) {
        return Column::text(QLatin1String(key), QString::fromUtf8(title), width, cell)
            .flexed(int(width / 20));
    };
    // The tone is chosen from the displayed label, not the code, so the comparison is with the
    // label of "inbound".
    const auto operationTone = [](const QString &label) {
        return label == desktopMaterialOperationTypeLabel(QStringLiteral("inbound"))
                   ? DesktopTagTone::Success
                   : DesktopTagTone::Warning;
    };
    // The total is shown through amountText() but exported with the record's own text, so the
    // two-decimal form stays on the screen.
    QList<Column> columns{
        column("projectNameSnapshot", "项目名称", 240, &Row::projectNameSnapshot),
        column("createByName", "申请人", 120, &Row::createByName).unsorted(),
        column("operationType", "操作类型", 120,
               [](const Row &row) { return desktopMaterialOperationTypeLabel(row.operationType); })
            .tagged(operationTone),
        column("totalAmount", "总金额", 140, [](const Row &row) { return amountText(row.totalAmount); })
            .figure()
            .exportedAs(&Row::totalAmount),
        column("createTime", "申请时间", 200, &Row::createTime),
    };
    if (approvalVisible) {
        columns.append(column("approveStatus", "审批状态", 140, [](const Row &row) {
                           return desktopApproveStatusLabel(row.approveStatus);
                       }).tagged(&desktopApproveStatusLabelTone));
    }
    return DesktopListColumnTable<Row>(std::move(columns));
}

QStringList columnKeys(bool approvalVisible)
{
    // actionsKey has no entry in the column table, so it is added here and comes last.
    return columnTable(approvalVisible).keys() << actionsKey;
}

QStringList visibleKeys(const QStringList &stored, bool approvalVisible)
{
    QStringList keys;
    // Walking the known keys instead of the stored ones keeps the table's order and drops stored
    // keys that are unknown or hidden. Stored "createTime", "projectNameSnapshot" comes back with
    // projectNameSnapshot first.
    for (const QString &key : columnKeys(approvalVisible)) {
        if (stored.contains(key)) {
            keys.append(key);
        }
    }
    return keys;
}

QString amountText(const QString &text)
{
    // "12.5" becomes "12.50". Text that is not a number is returned as it came, untrimmed, so it
    // stays visible instead of turning into a zero.
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    return value ? value->toFixed2() : text;
}

QString cell(const DesktopMaterialIssueListRow &row, const QString &key)
{
    // Uses the table with the approval column, so approveStatus can be read even where the list
    // hides it.
    return columnTable(true).cellOf(row, key);
}

DesktopTagTone operationTypeTone(const QString &operationType)
{
    return isInbound(operationType) ? DesktopTagTone::Success : DesktopTagTone::Warning;
}

QString inApprovalCode(bool av)
{
    // The code of the in-approval state differs between the two domains; approveStatusChoices()
    // takes the one that applies as its argument.
    return av ? QStringLiteral("pending") : QStringLiteral("approving");
}

QList<Choice> operationTypeChoices()
{
    return {{QStringLiteral("outbound"), QStringLiteral("出库")},
            {QStringLiteral("inbound"), QStringLiteral("入库")}};
}

QList<Choice> approveStatusChoices(const QString &inApprovalCode)
{
    QList<Choice> choices{{QStringLiteral("全部"), QString()}};
    for (const auto &[code, label] : ApprovalStatusVocabulary::filterOptions(inApprovalCode)) {
        choices.append({label, code});
    }
    return choices;
}

bool canSelectRow(const DesktopMaterialIssueListRow &row, bool mayEdit, bool mayDelete)
{
    // A row that cannot be changed stays unselectable whatever the rights; for the others either
    // right alone is enough.
    return row.canMutate() && (mayDelete || mayEdit);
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

DesktopDetailItemsColumns<MaterialIssueItem> detailItemColumns(bool inbound)
{
    using Item = MaterialIssueItem;
    QList<DesktopDetailItemsColumn<Item>> columns{
        {QStringLiteral("物料名称"), 180, [](const Item &item) { return item.materialName; }},
        {QStringLiteral("物料类型"), 120, [](const Item &item) { return item.materialTypeLabel(); }},
        {QStringLiteral("单位"), 100, [](const Item &item) { return item.unitName.value_or(QString()); }},
    };
    // Added between the unit and the quantity, which is why the list is built in two steps. An
    // item without a returnable quantity shows an empty cell, not a zero.
    if (inbound) {
        columns.append({QStringLiteral("可回库数量"), 140, [](const Item &item) {
                            return item.availableReturnQuantity ? amountText(*item.availableReturnQuantity)
                                                                : QString();
                        }});
    }
    columns << DesktopDetailItemsColumn<Item>{QStringLiteral("数量"), 120,
                                              [](const Item &item) { return amountText(item.quantity); }}
            << DesktopDetailItemsColumn<Item>{QStringLiteral("单价"), 120,
                                              [](const Item &item) { return amountText(item.unitPrice); }}
            << DesktopDetailItemsColumn<Item>{QStringLiteral("小计"), 120,
                                              [](const Item &item) { return amountText(item.totalAmount); }}
            << DesktopDetailItemsColumn<Item>{QStringLiteral("备注"), 160, [](const Item &item) {
                                                  return item.remark.value_or(QString());
                                              }};
    return DesktopDetailItemsColumns<Item>(std::move(columns));
}

} // namespace DesktopMaterialIssueListColumns
