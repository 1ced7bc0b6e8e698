/*
 * Describes the ratio form's fields and moves a ratio into them and back. ratioValues writes a
 * ratio as texts under the keys below and ratioOf rebuilds one from the same keys, so the two must
 * change together. newRatioForm joins these to a controller: the opened ratio becomes values, a
 * check decides whether the values are complete, and ratioOf turns them into a ratio again. The
 * controller's checkForm applies its own, fuller rules to that ratio.
 */
#include "features/settlements/ratios/pages/desktop_ratio_form_fields.h"

#include "core/base_data/desktop_base_data_labels.h"
#include "core/errors.h"
#include "features/settlements/ratios/desktop_ratio_controller.h"
#include "kit/base_data/desktop_base_data_specs.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_number_stepper.h"

namespace {

using Field = DesktopBaseDataFieldSpec;

// The id has no field in the layout and travels only in the values. Values without it give a ratio
// with an empty id, which toJson leaves out.
const QString idKey = QStringLiteral("ratioId");
const QString codeKey = QStringLiteral("ratioCode");
const QString nameKey = QStringLiteral("ratioName");
const QString valueKey = QStringLiteral("ratioValue");
const QString statusKey = QStringLiteral("status");
const QString remarkKey = QStringLiteral("remark");
const QString valueFieldText = QStringLiteral("请输入非负数，最多四位小数");

} // namespace

const DesktopBaseDataFieldLayout &ratioFieldLayout()
{
    static const DesktopBaseDataFieldLayout layout = [] {
        Field code = Field::of(Field::Kind::text, codeKey, QStringLiteral("比例编码"), true);
        code.fullWidth = true;
        code.hint = QStringLiteral("例如：ALLOCATED_EXPENSE_RATE");
        Field name = Field::of(Field::Kind::text, nameKey, QStringLiteral("比例名称"), true);
        name.fullWidth = true;
        name.hint = QStringLiteral("请输入比例名称");
        Field value = Field::of(Field::Kind::number, valueKey, QStringLiteral("比例值"));
        value.fullWidth = true;
        value.step = QStringLiteral("0.01");
        // Has to agree with the four places allowed by isValidRatioValue and isSavableValue; a
        // larger number here would let the stepper offer values that both refuse.
        value.decimals = 4;
        value.width = 240;
        Field status = Field::of(Field::Kind::radios, statusKey, QStringLiteral("状态"));
        status.fullWidth = true;
        status.options = desktopCodeOptions(DesktopBaseDataLabels::statuses());
        status.blankLabel = DesktopBaseDataLabels::unset;
        Field remark = Field::of(Field::Kind::text, remarkKey, QStringLiteral("备注"));
        remark.fullWidth = true;
        remark.lines = 2;
        remark.hint = QStringLiteral("请输入备注");
        DesktopBaseDataFieldLayout fields;
        fields.stem = QStringLiteral("ratio");
        fields.formName = QStringLiteral("desktop-ratio-form-fields");
        fields.arrangement = DesktopBaseDataArrangement::column;
        fields.labelWidth = 88;
        fields.rowSpacing = 18;
        fields.detailInBoxes = true;
        fields.sections = {{QString(), {code, name, value, status, remark}}};
        return fields;
    }();
    return layout;
}

DesktopBaseDataValues ratioValues(const DesktopRatio &ratio)
{
    return {{idKey, ratio.ratioId},     {codeKey, ratio.ratioCode},
            {nameKey, ratio.ratioName}, {valueKey, desktopRatioValueText(ratio.ratioValue)},
            {statusKey, ratio.status},  {remarkKey, ratio.remark}};
}

DesktopRatio ratioOf(const DesktopBaseDataValues &values)
{
    DesktopRatio ratio;
    ratio.ratioId = values.value(idKey);
    ratio.ratioCode = values.value(codeKey);
    ratio.ratioName = values.value(nameKey);
    // A text that is no plain decimal fails with the same message as checkForm. This function does
    // not count the decimal places; isSavableValue does that on the finished ratio.
    const std::optional<Decimal> value = Decimal::parsePlain(values.value(valueKey).trimmed());
    if (!value) {
        throw ArgumentError(QStringLiteral("ratioValue"), DesktopRatioController::valueRuleText);
    }
    ratio.ratioValue = *value;
    ratio.status = values.value(statusKey);
    ratio.remark = values.value(remarkKey);
    return ratio;
}

DesktopBaseDataFieldForm *newRatioForm(QPointer<DesktopRatioController> controller)
{
    const auto opened = [](const DesktopRatio &ratio) {
        DesktopBaseDataValues values = ratioValues(ratio);
        // Only the form fills in a missing status. ratioValues leaves it empty, so other views
        // built on it still show that none was set. A code that is not empty stays as it is, known
        // or not.
        if (values.value(statusKey).isEmpty()) {
            values.insert(statusKey, QStringLiteral("enabled"));
        }
        return values;
    };
    DesktopBaseDataFieldForm *form = desktopBaseDataFieldFormOver(
        ratioFieldLayout(), controller, opened, &ratioOf, [](const DesktopBaseDataValues &values) {
            // Code and name are trimmed first, so spaces alone do not count. The status is not
            // tested here, as an empty one was already replaced when the ratio was opened.
            return !values.value(codeKey).trimmed().isEmpty() && !values.value(nameKey).trimmed().isEmpty() &&
                   isValidRatioValue(values.value(valueKey));
        });
    // The value says what it takes while its text is none.
    if (DesktopNumberStepper *stepper = form->stepper(valueKey)) {
        // The QPointer turns null once the field is destroyed, so a later signal does nothing.
        // Passing the form as the context object also ends the connection when the form goes.
        QPointer<DesktopFormField> field = form->field(valueKey);
        QObject::connect(stepper, &DesktopNumberStepper::changed, form, [field](const QString &text) {
            if (field) {
                // An empty text clears the error: "0.12345" sets it and going back to "0.1234"
                // removes it. This runs only when the stepper reports a change, so connecting it
                // does not itself mark the field.
                field->setError(isValidRatioValue(text) ? QString() : valueFieldText);
            }
        });
    }
    return form;
}
