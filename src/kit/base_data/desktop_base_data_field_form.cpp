#include "kit/base_data/desktop_base_data_field_form.h"

#include "core/errors.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_presentation.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_select.h"

#include <QtWidgets/QVBoxLayout>

namespace {

using Kind = DesktopBaseDataFieldSpec::Kind;

// The label a radio or select shows for a value: its option's, the blank label for an empty one, else
// the value itself.
QString choiceLabel(const DesktopBaseDataFieldSpec &spec, const QString &value)
{
    for (const auto &option : spec.options) {
        if (option.first == value) {
            return option.second;
        }
    }
    return value.isEmpty() ? spec.blankLabel : value;
}

DesktopOptionSelect<QString> *choiceSelect(const DesktopBaseDataFieldSpec &spec)
{
    auto *select =
        new DesktopOptionSelect<QString>([spec](const QString &value) { return choiceLabel(spec, value); });
    QList<QString> values;
    for (const auto &option : spec.options) {
        values.append(option.first);
    }
    select->setOptions(values);
    select->setHint(spec.hint);
    return select;
}

DesktopOptionRadios *radiosOf(const DesktopBaseDataFieldSpec &spec, const QString &value)
{
    auto *radios = new DesktopOptionRadios(spec.options, value);
    radios->setBlankLabel(spec.blankLabel);
    return radios;
}

DesktopNumberStepper *stepperOf(const DesktopBaseDataFieldSpec &spec)
{
    DesktopNumberStepperOptions options;
    options.subject = spec.label;
    options.decimals = spec.decimals;
    options.step = spec.step;
    return new DesktopNumberStepper(options);
}

// The titled two-column sections, each field holding the control made for it.
void layOut(QWidget *owner, const DesktopBaseDataFieldLayout &layout,
            const std::function<QWidget *(const DesktopBaseDataFieldSpec &spec)> &controlOf)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    DesktopFormSectionOptions sectionOptions = desktopPresentedSectionOptions(true);
    sectionOptions.grid.breakpoint = 520;
    sectionOptions.grid.columnSpacing = layout.columnSpacing;
    sectionOptions.grid.rowSpacing = layout.rowSpacing;
    for (const DesktopBaseDataFieldSection &section : layout.sections) {
        QList<QWidget *> fields;
        for (const DesktopBaseDataFieldSpec &spec : section.fields) {
            DesktopFormFieldOptions options;
            options.required = spec.required;
            options.fullWidth = spec.fullWidth;
            options.labelPosition = DesktopFormLabelPosition::Side;
            options.labelWidth = layout.labelWidth;
            options.alignLabelTop = spec.kind == Kind::text && spec.lines > 1;
            auto *field = new DesktopFormField(spec.label, controlOf(spec), options);
            field->setObjectName(layout.stem + QStringLiteral("-field-") + spec.key);
            fields.append(field);
        }
        column->addWidget(desktopFormSectionOf(section.title, sectionOptions, fields));
    }
}

} // namespace

struct DesktopBaseDataFieldForm::Control
{
    DesktopBaseDataFieldSpec spec;
    DesktopTextInput *text = nullptr;
    DesktopOptionRadios *radios = nullptr;
    DesktopOptionSelect<QString> *select = nullptr;
    DesktopNumberStepper *number = nullptr;
};

DesktopBaseDataFieldForm::DesktopBaseDataFieldForm(DesktopBaseDataFieldLayout layout,
                                                   DesktopBaseDataFieldFormBehaviour behaviour,
                                                   QWidget *parent)
    : DesktopBaseDataFormEditor(parent)
    , m_layout(std::move(layout))
    , m_behaviour(std::move(behaviour))
{
    setObjectName(m_layout.stem + QStringLiteral("-form-fields"));
    layOut(this, m_layout, [this](const DesktopBaseDataFieldSpec &spec) -> QWidget * {
        Control control;
        control.spec = spec;
        const QString name = m_layout.stem + QLatin1Char('-') + spec.key;
        QWidget *widget = nullptr;
        switch (spec.kind) {
        case Kind::text:
            control.text = new DesktopTextInput(spec.lines);
            control.text->setFieldKey(name);
            control.text->setHint(spec.hint);
            if (spec.lines > 1) {
                control.text->setMinimumBoxHeight(52);
            }
            connect(control.text, &DesktopTextInput::textEdited, this, &DesktopBaseDataFormEditor::edited);
            widget = control.text;
            break;
        case Kind::radios:
            control.radios = radiosOf(spec, QString());
            widget = control.radios;
            break;
        case Kind::choice:
            control.select = choiceSelect(spec);
            control.select->setOnChanged(
                [this, key = spec.key](const QString &value) { choose(key, value); });
            widget = control.select;
            break;
        case Kind::number:
            control.number = stepperOf(spec);
            control.number->setInputKey(name);
            connect(control.number, &DesktopNumberStepper::changed, this, &DesktopBaseDataFormEditor::edited);
            widget = control.number;
            break;
        }
        widget->setObjectName(name);
        m_controls.append(control);
        return widget;
    });
    setEditable(true);
}

DesktopBaseDataFieldForm::~DesktopBaseDataFieldForm() = default;

bool DesktopBaseDataFieldForm::fill()
{
    if (m_baseline) {
        return true;
    }
    const std::optional<DesktopBaseDataValues> initial =
        m_behaviour.initial ? m_behaviour.initial() : std::nullopt;
    if (!initial) {
        return false;
    }
    m_baseline = *initial;
    for (const Control &control : std::as_const(m_controls)) {
        show(control, m_baseline->value(control.spec.key));
    }
    return true;
}

void DesktopBaseDataFieldForm::show(const Control &control, const QString &value)
{
    if (control.text) {
        control.text->setText(value);
    } else if (control.number) {
        control.number->setText(value);
    } else if (control.radios) {
        m_chosen.insert(control.spec.key, value);
        control.radios->setValue(value);
    } else if (control.select) {
        m_chosen.insert(control.spec.key, value);
        control.select->setValue(value);
    }
}

QString DesktopBaseDataFieldForm::valueOf(const Control &control) const
{
    if (control.text) {
        return control.text->text();
    }
    if (control.number) {
        return control.number->text();
    }
    return m_chosen.value(control.spec.key);
}

void DesktopBaseDataFieldForm::choose(const QString &key, const QString &value)
{
    for (const Control &control : std::as_const(m_controls)) {
        if (control.spec.key != key || (!control.radios && !control.select)) {
            continue;
        }
        // A radio standing for a blank stored value is no choice.
        if (value.isEmpty() || m_chosen.value(key) == value) {
            return;
        }
        show(control, value);
        emit edited();
        return;
    }
}

DesktopBaseDataValues DesktopBaseDataFieldForm::values() const
{
    DesktopBaseDataValues values = m_baseline.value_or(DesktopBaseDataValues());
    for (const Control &control : m_controls) {
        values.insert(control.spec.key, valueOf(control));
    }
    return values;
}

bool DesktopBaseDataFieldForm::isDirty() const
{
    if (!m_baseline) {
        return false;
    }
    for (const Control &control : m_controls) {
        if (valueOf(control) != m_baseline->value(control.spec.key)) {
            return true;
        }
    }
    return false;
}

void DesktopBaseDataFieldForm::setEditable(bool editable)
{
    for (const Control &control : std::as_const(m_controls)) {
        if (control.text) {
            control.text->setEnabled(editable);
        } else if (control.number) {
            control.number->setEnabled(editable);
        } else if (control.select) {
            control.select->setSelectEnabled(editable);
        } else if (control.radios) {
            // Without an action the radios are greyed and take no clicks.
            if (editable) {
                control.radios->setOnChanged(
                    [this, key = control.spec.key](const QString &value) { choose(key, value); });
            } else {
                control.radios->setOnChanged({});
            }
        }
    }
}

bool DesktopBaseDataFieldForm::canConfirm() const
{
    return !m_behaviour.canConfirm || m_behaviour.canConfirm(values());
}

QCoro::Task<void> DesktopBaseDataFieldForm::save()
{
    if (!m_behaviour.save) {
        throw StateError(QStringLiteral("当前无法保存"));
    }
    return m_behaviour.save(values());
}

DesktopTextInput *DesktopBaseDataFieldForm::textInput(const QString &key) const
{
    for (const Control &control : m_controls) {
        if (control.spec.key == key) {
            return control.text;
        }
    }
    return nullptr;
}

DesktopOptionRadios *DesktopBaseDataFieldForm::radios(const QString &key) const
{
    for (const Control &control : m_controls) {
        if (control.spec.key == key) {
            return control.radios;
        }
    }
    return nullptr;
}

DesktopNumberStepper *DesktopBaseDataFieldForm::stepper(const QString &key) const
{
    for (const Control &control : m_controls) {
        if (control.spec.key == key) {
            return control.number;
        }
    }
    return nullptr;
}

DesktopOptionSelectView *DesktopBaseDataFieldForm::choice(const QString &key) const
{
    for (const Control &control : m_controls) {
        if (control.spec.key == key) {
            return control.select;
        }
    }
    return nullptr;
}

QWidget *createDesktopBaseDataFieldDetail(const DesktopBaseDataFieldLayout &layout,
                                          const DesktopBaseDataValues &values, QWidget *parent)
{
    auto *detail = new QWidget(parent);
    detail->setObjectName(layout.stem + QStringLiteral("-detail"));
    layOut(detail, layout, [&layout, &values](const DesktopBaseDataFieldSpec &spec) -> QWidget * {
        const QString value = values.value(spec.key);
        const QString shown = spec.detailText ? spec.detailText(value) : value;
        QWidget *widget = nullptr;
        switch (spec.kind) {
        case Kind::text: {
            DesktopReadonlyInput::Style style;
            if (spec.lines > 1) {
                style.maxLines = 4;
            }
            widget = new DesktopReadonlyInput(shown, QStringLiteral("-"), style);
            break;
        }
        case Kind::radios:
            // No change action: the radios stand greyed.
            widget = radiosOf(spec, value);
            break;
        case Kind::choice: {
            DesktopOptionSelect<QString> *select = choiceSelect(spec);
            select->setValue(value);
            select->setSelectEnabled(false);
            widget = select;
            break;
        }
        case Kind::number: {
            DesktopNumberStepper *number = stepperOf(spec);
            number->setReadonlyValue(shown);
            widget = number;
            break;
        }
        }
        widget->setObjectName(layout.stem + QStringLiteral("-detail-") + spec.key);
        return widget;
    });
    return detail;
}
