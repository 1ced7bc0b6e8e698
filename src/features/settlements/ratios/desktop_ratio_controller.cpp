/*
 * Supplies the ratio-specific parts of the shared record controller: the sort names, a record's
 * id, the starting values of a new form and the check of a filled one. The base class holds the
 * repository and reaches the rest through the overrides.
 */
#include "features/settlements/ratios/desktop_ratio_controller.h"

#include "core/errors.h"
#include "core/number_rule.h"
#include "features/settlements/ratios/desktop_ratio_columns.h"

// sortColumns is static, so it can be called here before the base class has been constructed.
DesktopRatioController::DesktopRatioController(DesktopRatioRepository repository, QObject *parent)
    : DesktopRatioControllerBase(
          std::move(repository),
          DesktopBaseDataTexts::ofRecords(DesktopRatioController::sortColumns(),
                                          QStringLiteral("比例参数详情与当前记录不一致")),
          parent)
{}

DesktopRatioController::~DesktopRatioController() = default;

QStringList DesktopRatioController::sortColumns()
{
    return ratioColumns().columns().sortNames();
}

bool DesktopRatioController::isSavableValue(const Decimal &value)
{
    // The form's text pattern limits only the decimals; the limit on total digits comes from this
    // check.
    return !value.isNegative() && NumberRule::fits(value, 4);
}

QString DesktopRatioController::idOf(const DesktopRatio &ratio) const
{
    return ratio.ratioId;
}

DesktopRatio DesktopRatioController::blankForm() const
{
    DesktopRatio ratio;
    // 500 with four decimal places is 0.0500.
    ratio.ratioValue = Decimal::fromUnscaled(500, 4);
    ratio.status = QStringLiteral("enabled");
    return ratio;
}

void DesktopRatioController::checkForm(const DesktopRatio &ratio) const
{
    // Blank texts are tested first, so a form with an empty name and a bad value reports the blank
    // fields. Trimming makes a name of spaces count as blank.
    if (ratio.ratioCode.trimmed().isEmpty() || ratio.ratioName.trimmed().isEmpty() ||
        ratio.status.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("ratio"), blankFieldsText);
    }
    if (!isSavableValue(ratio.ratioValue)) {
        throw ArgumentError(QStringLiteral("ratioValue"), valueRuleText);
    }
}
