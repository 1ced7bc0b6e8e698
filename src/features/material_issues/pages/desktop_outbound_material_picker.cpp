/*
 * Builds the outbound form's material chooser and turns its answer back into materials. The spec
 * function makes one entry per material, ticks those that already have a quantity and refuses to
 * confirm while a chosen one lacks a valid quantity. The show function awaits the dialog and looks
 * up each chosen key in the same material list the entries came from.
 */
#include "features/material_issues/pages/desktop_outbound_material_picker.h"

#include "features/material_issues/desktop_warehouse_form_rows.h"
#include "kit/dialogs/desktop_picker_dialog.h"

DesktopPickerSpec desktopOutboundMaterialPickerSpec(const QList<DesktopOutboundMaterial> &materials,
                                                    const QHash<QString, QString> &quantities)
{
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("outbound-material-picker");
    spec.title = QStringLiteral("新增明细");
    spec.width = 900;
    spec.height = 560;
    spec.emptyText = QStringLiteral("暂无物料");
    for (const DesktopOutboundMaterial &material : materials) {
        DesktopPickerEntry entry;
        // The material id is the key throughout: the quantities, the ticks and the lookup after
        // the dialog all rely on it.
        entry.key = material.materialId;
        entry.title = material.materialName;
        entry.cells = {material.materialName, material.materialTypeLabel, material.unitName,
                       DesktopWarehouseFormRules::moneyText(material.standardPrice)};
        spec.entries.append(entry);
    }
    // Searches the name alone, anywhere in it and ignoring case; an empty keyword matches each
    // entry.
    spec.matches = [](const DesktopPickerEntry &entry, const QString &keyword) {
        return entry.title.contains(keyword, Qt::CaseInsensitive);
    };
    spec.searchHint = QStringLiteral("请输入物料名称");
    spec.searchWidth = 280;
    spec.multiple = true;
    // An id in `quantities` starts ticked whatever its text is; a text without a valid quantity is
    // refused on confirming.
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it) {
        spec.selected.insert(it.key());
    }
    spec.confirmLabel = QStringLiteral("加入明细");
    spec.confirmNeedsSelection = true;
    spec.onlySelectedLabel = QStringLiteral("仅看已选");
    spec.countText = QStringLiteral("已选择 %1 项");
    spec.columns = {{QStringLiteral("物料名称"), 4},
                    {QStringLiteral("物料类型"), 2},
                    {QStringLiteral("单位"), 1},
                    {QStringLiteral("单价"), 2}};
    DesktopPickerQuantity quantity;
    quantity.accepts = &DesktopWarehouseFormRules::acceptsQuantityText;
    quantity.refusal = &DesktopWarehouseFormRules::quantityRefusal;
    quantity.initial = quantities;
    spec.quantity = quantity;
    // The position counts in option order, the order the rows are added in.
    spec.check = [](const DesktopPickerChoice &choice) -> std::optional<QString> {
        for (qsizetype i = 0; i < choice.keys.size(); ++i) {
            // No value means the text gave no number; the second test refuses zero and below. With
            // "2" and "0" for the first two keys the loop stops at i = 1, and the message names
            // item 2.
            const std::optional<Decimal> value =
                DesktopWarehouseFormRules::quantityOf(choice.quantities.value(choice.keys.at(i)));
            if (!value || *value <= Decimal()) {
                return QStringLiteral("请填写第 %1 项物料的有效数量").arg(i + 1);
            }
        }
        return std::nullopt;
    };
    return spec;
}

// The lists are taken by value because `materials` is read again after the await, when the
// caller's own list may have changed or gone.
QCoro::Task<std::optional<QList<DesktopOutboundMaterialPick>>>
showDesktopOutboundMaterialPicker(QWidget *context, QList<DesktopOutboundMaterial> materials,
                                  QHash<QString, QString> quantities)
{
    QCoro::Task<std::optional<DesktopPickerChoice>> picking =
        showDesktopPickerDialog(context, desktopOutboundMaterialPickerSpec(materials, quantities));
    const std::optional<DesktopPickerChoice> chosen = co_await std::move(picking);
    if (!chosen) {
        // A cancelled picker gives no list at all, which callers can tell from an empty one.
        co_return std::nullopt;
    }
    QList<DesktopOutboundMaterialPick> picks;
    // The outer loop runs over the chosen keys, which keeps their order in the picks. A key
    // without a material is left out, and the break takes the first match if an id occurs twice.
    for (const QString &key : chosen->keys) {
        for (const DesktopOutboundMaterial &material : materials) {
            if (material.materialId == key) {
                picks.append({material, chosen->quantities.value(key)});
                break;
            }
        }
    }
    co_return picks;
}
