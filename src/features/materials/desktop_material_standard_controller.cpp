/*
 * Supplies what the shared record controller needs to know about material standards: the sortable
 * columns, the record id, the starting form and the form check. The sort names come from the
 * column table, so a column made sortable there is sortable here too. The virtual checkForm passes
 * on to the static checkMaterial, which can be called without a controller.
 */
#include "features/materials/desktop_material_standard_controller.h"

#include "core/errors.h"
#include "core/number_rule.h"
#include "features/materials/desktop_material_standard_columns.h"

DesktopMaterialStandardController::DesktopMaterialStandardController(
    DesktopMaterialStandardRepository repository, QObject *parent)
    : DesktopMaterialStandardControllerBase(
          std::move(repository),
          DesktopBaseDataTexts::ofRecords(DesktopMaterialStandardController::sortColumns(),
                                          QStringLiteral("物料标准详情与当前记录不一致")),
          parent)
{}

DesktopMaterialStandardController::~DesktopMaterialStandardController() = default;

QStringList DesktopMaterialStandardController::sortColumns()
{
    return materialStandardColumns().columns().sortNames();
}

QString DesktopMaterialStandardController::idOf(const DesktopMaterialStandard &material) const
{
    return material.materialId;
}

DesktopMaterialStandard DesktopMaterialStandardController::blankForm() const
{
    // The preset price "0" is only a starting value: checkMaterial refuses it, so a price must be
    // entered. The safe stock "0" passes as it is.
    DesktopMaterialStandard material;
    material.materialType = QStringLiteral("consumable");
    material.standardPrice = QStringLiteral("0");
    material.safeStock = QStringLiteral("0");
    material.status = QStringLiteral("enabled");
    return material;
}

void DesktopMaterialStandardController::checkForm(const DesktopMaterialStandard &material) const
{
    checkMaterial(material);
}

void DesktopMaterialStandardController::checkMaterial(const DesktopMaterialStandard &material)
{
    const auto blank = [](const QString &text) { return text.trimmed().isEmpty(); };
    if (blank(material.materialName) || blank(material.unitName) || blank(material.materialType) ||
        blank(material.status)) {
        throw ArgumentError(QStringLiteral("material"),
                            QStringLiteral("物料名称、单位、物料类型和状态不能为空"));
    }
    // The checks compare the rounded values: 0.004 is no price, 0.005 is sent as 0.01.
    const Decimal price = Decimal::fromText(normalizeMaterialAmount(material.standardPrice));
    // Both amounts are read before either is compared, so a price "0" with a stock "abc" fails
    // with the number format message, not with the price message.
    const Decimal stock = Decimal::fromText(normalizeMaterialAmount(material.safeStock));
    if (price.signum() <= 0) {
        throw ArgumentError(QStringLiteral("standardPrice"), QStringLiteral("标准单价必须大于0"));
    }
    // The rounded value decides here as well: -0.004 becomes 0 and passes, -0.005 becomes -0.01
    // and is refused.
    if (stock.isNegative()) {
        throw ArgumentError(QStringLiteral("safeStock"), QStringLiteral("安全库存不能小于0"));
    }
    // Rounded to cents, a figure must still travel exactly: the number rule's 15 digits.
    const auto tooLong = [](const QString &subject) {
        // Both amounts share the number rule's digit message and differ only in the subject put
        // into it.
        return NumberRule::message(NumberRule::Fault::Digits, NumberRule::money(subject));
    };
    if (!NumberRule::fits(price, 2)) {
        throw ArgumentError(QStringLiteral("standardPrice"), tooLong(QStringLiteral("标准单价")));
    }
    if (!NumberRule::fits(stock, 2)) {
        throw ArgumentError(QStringLiteral("safeStock"), tooLong(QStringLiteral("安全库存")));
    }
}
