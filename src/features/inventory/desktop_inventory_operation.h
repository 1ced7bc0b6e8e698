#pragma once

#include "core/decimal.h"
#include "features/inventory/desktop_inventory_summary.h"
#include "features/inventory/inventory_material_option_vo.h"

#include <QtCore/QString>

#include <optional>

// Which manual stock movement a form records.
enum class DesktopInventoryOperationKind
{
    entry,
    consume
};

// The texts and the code of each kind.
namespace DesktopInventoryOperationKinds {

// "inbound" for an entry, "outbound" for a consumption.
QString operationType(DesktopInventoryOperationKind kind);
// "库存录入" / "库存消耗".
QString title(DesktopInventoryOperationKind kind);
// "录入" / "消耗".
QString actionLabel(DesktopInventoryOperationKind kind);
// "入库" / "出库".
QString operationLabel(DesktopInventoryOperationKind kind);
// "录入总价" / "消耗总价".
QString totalLabel(DesktopInventoryOperationKind kind);
// "放弃库存录入？" / "放弃库存消耗？".
QString discardTitle(DesktopInventoryOperationKind kind);
// The title followed by "已提交".
QString submittedText(DesktopInventoryOperationKind kind);

} // namespace DesktopInventoryOperationKinds

// The material of a stock entry or consumption as the form uses it.
struct DesktopInventoryMaterial
{
    QString materialId;
    QString materialName;
    QString unitName;
    // The price the total is worked out with.
    Decimal standardPrice;
    // The material type's label; empty for a stock row, whose type is not known.
    QString materialTypeLabel;

    // A stock row: its stock unit price ("库存单价") is the price.
    static DesktopInventoryMaterial fromDesktopSummary(const DesktopInventorySummary &summary);
    static DesktopInventoryMaterial fromOption(const InventoryMaterialOptionVo &option);
    // "consumable" "消耗品", "reusable" "可重复使用", an empty code "未分类", any other code itself.
    static QString typeLabel(const QString &code);

    // The picker's line under the name: the type label and the unit that are not blank, joined by " · ".
    QString pickerDetail() const;
    // The picker's price: "¥" and the price, without decimals when whole ("¥12"), else with two
    // ("¥12.50").
    QString pickerPrice() const;

    friend bool operator==(const DesktopInventoryMaterial &, const DesktopInventoryMaterial &) = default;
};

// How a submit ended: a success carries no message; a failure the failure's text form.
struct DesktopInventoryOperationSubmitResult
{
    bool success = false;
    std::optional<QString> message;

    static DesktopInventoryOperationSubmitResult succeeded();
    // The answer to a submit while another runs, or after the controller was disposed: "请勿重复提交".
    static DesktopInventoryOperationSubmitResult refusedAsRepeated();
    static DesktopInventoryOperationSubmitResult failed(QString message);

    friend bool operator==(const DesktopInventoryOperationSubmitResult &,
                           const DesktopInventoryOperationSubmitResult &) = default;
};
