#include "features/labor/desktop_labor_accounting_validator.h"

#include "core/decimal.h"
#include "features/labor/labor_accounting_calculation.h"

#include <QtCore/QSet>

namespace {

using Field = DesktopLaborAccountingField;
using Kind = DesktopLaborAccountingField::Kind;

QString lineMessage(int row, const QString &rest)
{
    return QStringLiteral("第 ") + QString::number(row + 1) + rest;
}

// A strict entry: a decimal of at least zero; an empty text is none.
std::optional<Decimal> nonNegative(const QString &text)
{
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    return value && !value->isNegative() ? value : std::nullopt;
}

} // namespace

DesktopLaborAccountingValidation validateDesktopLaborAccounting(
    const std::optional<DesktopLaborProject> &project, const std::optional<QDate> &workDate,
    const std::optional<DesktopLaborOption> &scene, const QList<DesktopLaborLine> &lines, bool strict)
{
    DesktopLaborAccountingValidation errors;
    if (!project) {
        errors = errors.put(Field::of(Kind::project), QStringLiteral("请选择项目"));
    }
    if (!workDate || !workDate->isValid()) {
        errors = errors.put(Field::of(Kind::workDate), QStringLiteral("请选择用工日期"));
    }
    if (!scene) {
        errors = errors.put(Field::of(Kind::scene), QStringLiteral("请选择用工场景"));
    }
    QSet<QString> names;
    for (int row = 0; row < lines.size(); ++row) {
        const DesktopLaborLine &line = lines.at(row);
        const QString name = line.userName.trimmed();
        if (name.isEmpty()) {
            errors = errors.put(Field::ofRow(Kind::userName, row),
                                lineMessage(row, QStringLiteral(" 条明细：请填写人员名称")));
        }
        if (line.workType.isEmpty()) {
            errors = errors.put(Field::ofRow(Kind::workType, row),
                                lineMessage(row, QStringLiteral(" 条明细：请选择工种")));
        }
        if (line.employmentType.isEmpty()) {
            errors = errors.put(Field::ofRow(Kind::employmentType, row),
                                lineMessage(row, QStringLiteral(" 条明细：请选择用工类型")));
        }
        if (line.skillLevel.isEmpty()) {
            errors = errors.put(Field::ofRow(Kind::skillLevel, row),
                                lineMessage(row, QStringLiteral(" 条明细：请选择技能等级")));
        }
        if (strict) {
            if (!name.isEmpty() && names.contains(name)) {
                errors = errors.put(Field::ofRow(Kind::userName, row), QStringLiteral("人员名称不能重复"));
            }
            names.insert(name);
            const std::optional<Decimal> shifts = nonNegative(line.normalShiftCount);
            const std::optional<Decimal> hours = nonNegative(line.overtimeHours);
            const std::optional<Decimal> price = nonNegative(line.unitPrice);
            if (!shifts || !hours || !price) {
                errors = errors.put(Field::ofRow(Kind::quantities, row),
                                    QStringLiteral("请填写有效的非负班数、工时及单价"));
            } else if (shifts->isZero() && hours->isZero()) {
                errors = errors.put(Field::ofRow(Kind::quantities, row),
                                    QStringLiteral("正常班数或加班工时至少一项大于 0"));
            }
        }
        const bool pricePositive = LaborAccountingCalculation::readEntry(line.unitPrice).signum() > 0;
        if (line.unitPrice.trimmed().isEmpty() || !pricePositive) {
            errors = errors.put(Field::ofRow(Kind::unitPrice, row),
                                lineMessage(row, QStringLiteral(" 条明细：请填写大于 0 的单价")));
        }
    }
    return errors;
}
