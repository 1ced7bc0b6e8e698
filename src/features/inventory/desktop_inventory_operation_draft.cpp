/*
 * Keeps the form's input as typed and works out its texts, total and checks on demand, so no
 * derived value can go stale when the material or the quantity changes. The parsed quantity, the
 * total and the check all read the typed text through one number rule, which keeps the total shown
 * in line with what the check accepts.
 */
#include "features/inventory/desktop_inventory_operation_draft.h"

#include "core/number_rule.h"

namespace {

// A stock movement's quantity: above zero, two decimals, 15 digits; the form's own text for an
// empty, unreadable, zero or negative quantity.
NumberRule::Reading readQuantity(const QString &text)
{
    using NumberRule::Fault;
    NumberRule::Rule rule = NumberRule::quantity(QStringLiteral("数量"));
    // Faults not listed here keep the rule's own message, so 1.234 is told about its decimals
    // instead of getting this general text.
    for (const Fault fault : {Fault::Empty, Fault::Format, Fault::Negative, Fault::Zero}) {
        rule.texts[fault] = QStringLiteral("请输入有效数量");
    }
    return NumberRule::read(text, rule);
}

} // namespace

DesktopInventoryOperationDraft::DesktopInventoryOperationDraft(
    DesktopInventoryOperationKind kind, std::optional<DesktopInventoryMaterial> fixedMaterial)
    : m_kind(kind)
    , m_fixed(fixedMaterial.has_value())
    , m_material(std::move(fixedMaterial))
{}

bool DesktopInventoryOperationDraft::pickMaterial(const DesktopInventoryMaterial &material)
{
    if (m_fixed) {
        return false;
    }
    // The id alone decides the answer, yet the material is replaced either way, so picking the
    // same one again takes over its current name, unit and price.
    const bool changed = !m_material || m_material->materialId != material.materialId;
    m_material = material;
    return changed;
}

std::optional<Decimal> DesktopInventoryOperationDraft::quantity() const
{
    return readQuantity(m_quantityText).value;
}

QString DesktopInventoryOperationDraft::unitText() const
{
    if (!m_material) {
        return fillsAfterPick;
    }
    const QString unit = m_material->unitName.trimmed();
    return unit.isEmpty() ? QStringLiteral("-") : unit;
}

QString DesktopInventoryOperationDraft::quantityTip() const
{
    return m_material ? unitText() : QStringLiteral("请选择物料后填写数量");
}

QString DesktopInventoryOperationDraft::priceText() const
{
    if (!m_material) {
        return fillsAfterPick;
    }
    return m_material->standardPrice.isNegative() ? QString() : m_material->standardPrice.toFixed2();
}

QString DesktopInventoryOperationDraft::totalText() const
{
    const Decimal price = m_material ? m_material->standardPrice : Decimal();
    // Typing 3 at a price of 2.5 gives "7.50". An unreadable quantity counts as 0 and gives
    // "0.00", as does a price below zero.
    const Decimal total = quantity().value_or(Decimal()) * price;
    return total.signum() > 0 ? total.toFixed2() : QStringLiteral("0.00");
}

DesktopInventoryOperationChecks DesktopInventoryOperationDraft::check() const
{
    DesktopInventoryOperationChecks checks;
    if (!m_material) {
        return checks.put(DesktopInventoryOperationField::material, QStringLiteral("请选择物料"));
    }
    if (const NumberRule::Reading typed = readQuantity(m_quantityText); !typed.ok()) {
        return checks.put(DesktopInventoryOperationField::quantity, typed.message);
    }
    // A price of zero passes; one below zero stops the form even though the quantity is valid.
    if (m_material->standardPrice.isNegative()) {
        return checks.put(DesktopInventoryOperationField::price,
                          QStringLiteral("物料单价异常，请重新选择物料"));
    }
    return checks;
}
