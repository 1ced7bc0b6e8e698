#pragma once

#include "core/decimal.h"
#include "core/forms/field_errors.h"
#include "features/inventory/desktop_inventory_operation.h"

#include <QtCore/QString>

#include <optional>

// The fields of the stock entry and consumption form the checks name.
enum class DesktopInventoryOperationField
{
    material,
    quantity,
    price
};

using DesktopInventoryOperationChecks = FieldErrors<DesktopInventoryOperationField>;

// What the stock entry or consumption form holds apart from any widget: the material (fixed by the
// caller or picked) and the quantity as typed, and the texts and checks worked out from them. The
// total is the exact product of quantity and price.
class DesktopInventoryOperationDraft final
{
public:
    // Shown in the read-only unit and price fields while no material is chosen.
    static inline const QString fillsAfterPick = QStringLiteral("选择物料后回填");

    explicit DesktopInventoryOperationDraft(
        DesktopInventoryOperationKind kind,
        std::optional<DesktopInventoryMaterial> fixedMaterial = std::nullopt);

    DesktopInventoryOperationKind kind() const { return m_kind; }
    // Whether the caller fixed the material (no picker then).
    bool isMaterialFixed() const { return m_fixed; }
    const std::optional<DesktopInventoryMaterial> &material() const { return m_material; }
    // Takes the picked material; true when its id differs from the previous one's (the form then
    // counts as changed). Ignored for a fixed material.
    bool pickMaterial(const DesktopInventoryMaterial &material);

    const QString &quantityText() const { return m_quantityText; }
    void setQuantityText(const QString &text) { m_quantityText = text; }
    // The quantity as typed when it follows the number rule (above zero, two decimals, 15 digits);
    // none otherwise.
    std::optional<Decimal> quantity() const;

    // The unit field: the trimmed unit, "-" when it is empty; fillsAfterPick without a material.
    QString unitText() const;
    // The tip under the quantity: "请选择物料后填写数量" without a material, else as the unit field.
    QString quantityTip() const;
    // The price with two places, empty when it is below zero; fillsAfterPick without a material.
    QString priceText() const;
    // The quantity (0 when it is no number) times the price (0 without a material) with two places
    // when above zero, else "0.00".
    QString totalText() const;

    // The first failure, in order: no material "请选择物料", a quantity that is empty, no number or not
    // above zero "请输入有效数量" (one with more than two decimals or 15 digits is told so), a price below
    // zero "物料单价异常，请重新选择物料"; empty when the form may be sent.
    DesktopInventoryOperationChecks check() const;

private:
    DesktopInventoryOperationKind m_kind;
    bool m_fixed = false;
    std::optional<DesktopInventoryMaterial> m_material;
    QString m_quantityText;
};
