/*
 * Checks the labour form in one pass and collects the messages under a field, or under a field and
 * row. The three report fields come first, then each line in turn, so the order of the steps is
 * the order of the messages. Two modes share the loop: the strict checks run only on request,
 * while the number rules and the price check run in both. Strict findings and figure faults share
 * the quantities key of a row, so the strict block has to run before the figure loop.
 */
#include "features/labor/desktop_labor_accounting_validator.h"

#include "core/decimal.h"
#include "core/number_rule.h"
#include "features/labor/labor_accounting_calculation.h"

#include <QtCore/QSet>

namespace {

using Field = DesktopLaborAccountingField;
using Kind = DesktopLaborAccountingField::Kind;

// Rows count from 0 in the code and from 1 for the user: row 2 gives "第 3", and the caller's rest
// supplies the " 条明细" that follows.
QString lineMessage(int row, const QString &rest)
{
    return QStringLiteral("第 ") + QString::number(row + 1) + rest;
}

// A strict entry: a decimal of at least zero; an empty text is none.
std::optional<Decimal> nonNegative(const QString &text)
{
    // Blanks around the entry are dropped before parsing. Zero passes here; whether it is enough
    // is decided by the strict block.
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    return value && !value->isNegative() ? value : std::nullopt;
}

// A person's day holds at most 24 shifts and 24 overtime hours.
const Decimal dayLimit(24);

// The row's message for a figure that breaks the number rule in a way the row's own texts do not
// cover (a full-width, exponent, sub-cent, too long or too large figure); none otherwise.
std::optional<QString> figureFault(int row, const QString &text, const NumberRule::Rule &rule)
{
    // An empty fault text means the figure keeps the rule; otherwise the line number is put in
    // front of it.
    const QString fault = NumberRule::formFault(text, rule);
    return fault.isEmpty() ? std::nullopt
                           : std::optional<QString>(lineMessage(row, QStringLiteral(" 条明细：") + fault));
}

// Shifts and hours share this rule, and only the subject named in the message differs. The cap of
// 24 is set on the rule itself, so a figure of 25 comes back as a fault like any other.
NumberRule::Rule dayFigure(const QString &subject)
{
    NumberRule::Rule rule = NumberRule::quantity(subject, 2, NumberRule::Sign::NonNegative);
    rule.max = dayLimit;
    return rule;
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
    // An optional that holds an invalid QDate counts as no date.
    if (!workDate || !workDate->isValid()) {
        errors = errors.put(Field::of(Kind::workDate), QStringLiteral("请选择用工日期"));
    }
    if (!scene) {
        errors = errors.put(Field::of(Kind::scene), QStringLiteral("请选择用工场景"));
    }
    QSet<QString> names;
    for (int row = 0; row < lines.size(); ++row) {
        const DesktopLaborLine &line = lines.at(row);
        // The trimmed name serves both the empty check and the duplicate check, so "A" and " A "
        // are the same person.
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
            // Empty names are reported above and do not count as duplicates of each other. Of two
            // equal names only the later row is marked.
            if (!name.isEmpty() && names.contains(name)) {
                errors = errors.put(Field::ofRow(Kind::userName, row), QStringLiteral("人员名称不能重复"));
            }
            names.insert(name);
            const std::optional<Decimal> shifts = nonNegative(line.normalShiftCount);
            const std::optional<Decimal> hours = nonNegative(line.overtimeHours);
            const std::optional<Decimal> price = nonNegative(line.unitPrice);
            // An unreadable price is reported here under quantities and again below under
            // unitPrice. The zero test sits in the else branch because it may only dereference
            // figures that were read.
            if (!shifts || !hours || !price) {
                errors = errors.put(Field::ofRow(Kind::quantities, row),
                                    QStringLiteral("请填写有效的非负班数、工时及单价"));
            } else if (shifts->isZero() && hours->isZero()) {
                errors = errors.put(Field::ofRow(Kind::quantities, row),
                                    QStringLiteral("正常班数或加班工时至少一项大于 0"));
            }
        }
        // Shifts come before hours, so with 25 shifts and 30 hours the row's message is about the
        // shifts.
        for (const auto &[text, subject] : {std::pair{&line.normalShiftCount, QStringLiteral("班数")},
                                            std::pair{&line.overtimeHours, QStringLiteral("加班时长")}}) {
            const Field quantities = Field::ofRow(Kind::quantities, row);
            // One quantities message per row is enough: a strict finding skips both figures, and a
            // fault in the shifts skips the hours.
            if (errors.contains(quantities)) {
                break;
            }
            if (const std::optional<QString> fault = figureFault(row, *text, dayFigure(subject))) {
                errors = errors.put(quantities, *fault);
            }
        }
        // Whether the price is positive is judged by the reading the calculation itself offers.
        // The number rule is asked only for a price that passes, so a row gets one unitPrice
        // message at most.
        const bool pricePositive = LaborAccountingCalculation::readEntry(line.unitPrice).signum() > 0;
        if (line.unitPrice.trimmed().isEmpty() || !pricePositive) {
            errors = errors.put(Field::ofRow(Kind::unitPrice, row),
                                lineMessage(row, QStringLiteral(" 条明细：请填写大于 0 的单价")));
        } else if (const std::optional<QString> fault =
                       figureFault(row, line.unitPrice, NumberRule::money(QStringLiteral("单价")))) {
            errors = errors.put(Field::ofRow(Kind::unitPrice, row), *fault);
        }
    }
    return errors;
}
