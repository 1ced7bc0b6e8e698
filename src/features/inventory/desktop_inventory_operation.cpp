/*
 * Holds the texts and codes of a manual stock entry or consumption, the material its form works
 * with and the result of a submit. The kind's texts all branch through isEntry(), and the longer
 * ones are put together from title() or actionLabel(), so rewording either of those also changes
 * the texts built on it. A stock row and a picker option both become the same material struct.
 */
#include "features/inventory/desktop_inventory_operation.h"

#include <QtCore/QStringList>

namespace DesktopInventoryOperationKinds {

namespace {

bool isEntry(DesktopInventoryOperationKind kind)
{
    // The functions below treat every kind but entry as a consumption; a third kind would need
    // more than this yes-or-no test.
    return kind == DesktopInventoryOperationKind::entry;
}

} // namespace

QString operationType(DesktopInventoryOperationKind kind)
{
    return isEntry(kind) ? QStringLiteral("inbound") : QStringLiteral("outbound");
}

QString title(DesktopInventoryOperationKind kind)
{
    return isEntry(kind) ? QStringLiteral("库存录入") : QStringLiteral("库存消耗");
}

QString actionLabel(DesktopInventoryOperationKind kind)
{
    return isEntry(kind) ? QStringLiteral("录入") : QStringLiteral("消耗");
}

QString operationLabel(DesktopInventoryOperationKind kind)
{
    return isEntry(kind) ? QStringLiteral("入库") : QStringLiteral("出库");
}

QString totalLabel(DesktopInventoryOperationKind kind)
{
    return actionLabel(kind) + QStringLiteral("总价");
}

QString discardTitle(DesktopInventoryOperationKind kind)
{
    return QStringLiteral("放弃") + title(kind) + QStringLiteral("？");
}

QString submittedText(DesktopInventoryOperationKind kind)
{
    return title(kind) + QStringLiteral("已提交");
}

} // namespace DesktopInventoryOperationKinds

DesktopInventoryMaterial DesktopInventoryMaterial::fromDesktopSummary(const DesktopInventorySummary &summary)
{
    // The values follow the struct's member order; the first three are all texts, so swapping two
    // would still compile. The type label stays empty because the stock row gives no type.
    return {summary.materialId, summary.materialName, summary.unitName, summary.unitPrice, QString()};
}

DesktopInventoryMaterial DesktopInventoryMaterial::fromOption(const InventoryMaterialOptionVo &option)
{
    // The price is the option's standard price, not a stock unit price, so the total can differ
    // from that of the same material picked from a stock row.
    return {option.materialId, option.materialName, option.unitName, option.standardPrice,
            typeLabel(option.materialType)};
}

QString DesktopInventoryMaterial::typeLabel(const QString &code)
{
    if (code == QStringLiteral("consumable")) {
        return QStringLiteral("消耗品");
    }
    if (code == QStringLiteral("reusable")) {
        return QStringLiteral("可重复使用");
    }
    if (code.isEmpty()) {
        return QStringLiteral("未分类");
    }
    // A code of blanks is not empty, so it comes back as it is; pickerDetail() then trims it to
    // nothing and leaves it out.
    return code;
}

QString DesktopInventoryMaterial::pickerDetail() const
{
    QStringList parts;
    // Blank parts are dropped before joining, so no separator is left hanging: "消耗品" and "kg" give
    // "消耗品 · kg", an empty label and "kg" give "kg", and two blanks give an empty text.
    for (const QString &part : {materialTypeLabel.trimmed(), unitName.trimmed()}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.join(QStringLiteral(" · "));
}

QString DesktopInventoryMaterial::pickerPrice() const
{
    // Decided by the value, not by how many decimals it was written with: 12.00 strips to 12 with
    // scale 0 and shows "¥12", while 12.50 strips to 12.5 with scale 1 and shows "¥12.50".
    const bool whole = standardPrice.stripTrailingZeros().scale() == 0;
    return QStringLiteral("¥") + (whole ? standardPrice.toFixed(0) : standardPrice.toFixed2());
}

DesktopInventoryOperationSubmitResult DesktopInventoryOperationSubmitResult::succeeded()
{
    return {true, std::nullopt};
}

DesktopInventoryOperationSubmitResult DesktopInventoryOperationSubmitResult::refusedAsRepeated()
{
    // Has the same shape as a failure, success false with a message, so a caller that checks only
    // the flag can't tell a repeated submit from a failed one.
    return {false, QStringLiteral("请勿重复提交")};
}

DesktopInventoryOperationSubmitResult DesktopInventoryOperationSubmitResult::failed(QString message)
{
    return {false, std::move(message)};
}
