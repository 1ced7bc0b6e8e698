/*
 * Builds a record's editable form and its read-only detail from the same field layout, so both
 * share control builders and placement. The form makes one control per field spec, takes its
 * values once in fill() and keeps them as the baseline. Typed text stays in its widget, while
 * picked values go through choose() into m_chosen; both routes emit edited(), which recomputes the
 * derived fields. values() lays the controls' texts over the baseline, and the dirty check, the
 * confirm check and the save work from those texts.
 */
#include "kit/base_data/desktop_base_data_field_form.h"

#include "core/errors.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_grid.h"
#include "kit/forms/desktop_form_presentation.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_switch.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_select.h"
#include "kit/select/desktop_segment_select.h"

#include <QtWidgets/QVBoxLayout>

namespace {

using Kind = DesktopBaseDataFieldSpec::Kind;

// The one text that counts as on when a toggle's value is read. The comparison is exact, so
// "True", "1" or an empty text all show the switch off.
const QString flagOn = QStringLiteral("true");
// What a detail shows for an empty text, whichever box it stands in.
const QString emptyDetailText = QStringLiteral("-");

bool isOption(const DesktopBaseDataFieldSpec &spec, const QString &value)
{
    for (const auto &option : spec.options) {
        if (option.first == value) {
            return true;
        }
    }
    return false;
}

// The label a radio or select shows for a value: its option's, the blank label for an empty one, else the
// unknown label or the value itself.
QString choiceLabel(const DesktopBaseDataFieldSpec &spec, const QString &value)
{
    for (const auto &option : spec.options) {
        if (option.first == value) {
            return option.second;
        }
    }
    // Options are searched first, so an option whose own value is empty keeps its own label and
    // the blank label serves just the lists without one.
    if (value.isEmpty()) {
        return spec.blankLabel;
    }
    // With options a and b and a stored "x", this gives the unknown label, or "x" itself when the
    // spec has no such label.
    return spec.unknownLabel.isEmpty() ? value : spec.unknownLabel;
}

// A given name replaces the object name alone; inputKey() ignores it. With stem "unit", key "code"
// and name "unitCode", the control is named "unitCode" while its inner input keeps the key
// "unit-code".
QString controlName(const DesktopBaseDataFieldLayout &layout, const DesktopBaseDataFieldSpec &spec)
{
    return spec.name.isEmpty() ? layout.stem + QLatin1Char('-') + spec.key : spec.name;
}

QString inputKey(const DesktopBaseDataFieldLayout &layout, const DesktopBaseDataFieldSpec &spec)
{
    return layout.stem + QLatin1Char('-') + spec.key;
}

DesktopOptionSelect<QString> *choiceSelect(const DesktopBaseDataFieldSpec &spec)
{
    // The label function holds its own copy of the spec, because the select calls it for as long
    // as it lives, and a detail's layout is just a reference that the caller may drop once the
    // detail is built.
    auto *select =
        new DesktopOptionSelect<QString>([spec](const QString &value) { return choiceLabel(spec, value); });
    if (!spec.hint.isEmpty()) {
        select->setHint(spec.hint);
    }
    return select;
}

QList<QString> optionValues(const DesktopBaseDataFieldSpec &spec)
{
    QList<QString> values;
    for (const auto &option : spec.options) {
        values.append(option.first);
    }
    return values;
}

// The select's options with this value chosen: a value none of them comes first where the field says so.
void showChoice(DesktopOptionSelect<QString> *select, const DesktopBaseDataFieldSpec &spec,
                const QString &value)
{
    QList<QString> values = optionValues(spec);
    // The extra entry is worked out afresh for each value shown. With options a and b, showing "x"
    // lists x, a, b; choosing a then lists a, b again, so the unknown value cannot be picked a
    // second time.
    if (spec.listsUnknown && !values.contains(value)) {
        values.prepend(value);
    }
    select->setOptions(values);
    select->setValue(value);
}

// Sets no change action, which leaves the radios greyed. The detail wants that; the form adds the
// action later in setEditable().
DesktopOptionRadios *radiosOf(const DesktopBaseDataFieldSpec &spec, const QString &value)
{
    auto *radios = new DesktopOptionRadios(spec.options, value);
    radios->setBlankLabel(spec.blankLabel);
    return radios;
}

// The stepper gets no value here: the form writes it in show(), the detail through
// setReadonlyValue().
DesktopNumberStepper *stepperOf(const DesktopBaseDataFieldSpec &spec)
{
    DesktopNumberStepperOptions options;
    options.subject = spec.label;
    options.decimals = spec.decimals;
    options.step = spec.step;
    options.width = spec.width;
    return new DesktopNumberStepper(options);
}

DesktopTextInput *textBoxOf(const DesktopBaseDataFieldSpec &spec)
{
    auto *box = new DesktopTextInput(spec.lines);
    // The default of -1 means no limit. Zero is passed on as a real limit.
    if (spec.maxLength >= 0) {
        box->setMaxLength(spec.maxLength);
    }
    return box;
}

// An empty tip clears the one shown before, so this must run at each change of value. With options
// a and b, "x" or an empty text brings the tip up and a takes it away.
void showUnknownTip(DesktopFormField *field, const DesktopBaseDataFieldSpec &spec, const QString &value)
{
    if (field && !spec.unknownTip.isEmpty()) {
        field->setTip(isOption(spec, value) ? QString() : spec.unknownTip);
    }
}

// The sections, the column or the grid of fields, each holding the control made for it; the fields are handed
// back by key.
QMap<QString, DesktopFormField *>
layOut(QWidget *owner, const DesktopBaseDataFieldLayout &layout,
       const std::function<QWidget *(const DesktopBaseDataFieldSpec &spec)> &controlOf, bool detail = false)
{
    // Keys have to be unique across all sections, not just within one: a second field under the
    // same key would replace the first in this map, whereas controlOf() finds the first.
    QMap<QString, DesktopFormField *> made;
    const auto fieldsOf = [&](const DesktopBaseDataFieldSection &section) {
        QList<QWidget *> fields;
        for (const DesktopBaseDataFieldSpec &spec : section.fields) {
            DesktopFormFieldOptions options;
            options.required = spec.required;
            options.fullWidth = spec.fullWidth;
            options.labelPosition = DesktopFormLabelPosition::Side;
            options.labelWidth = layout.labelWidth;
            // A label goes to the top when the layout asks it of all labels, or beside a text of
            // several lines. In the detail the second case also needs detailLabelsAtTop: a
            // three-line text with that flag off has its label at the top in the form but not in
            // the detail.
            const bool severalLines = spec.kind == Kind::text && spec.lines > 1;
            options.alignLabelTop =
                layout.labelsAtTop || (severalLines && (!detail || layout.detailLabelsAtTop));
            // The control is made before the field that wraps it, so the callback cannot know its
            // field yet. The form fills in that link from the returned map afterwards.
            auto *field = new DesktopFormField(spec.label, controlOf(spec), options);
            field->setObjectName(layout.stem + QStringLiteral("-field-") + spec.key);
            made.insert(spec.key, field);
            fields.append(field);
        }
        return fields;
    };
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    switch (layout.arrangement) {
    case DesktopBaseDataArrangement::sections: {
        column->setSpacing(16);
        DesktopFormSectionOptions sectionOptions = desktopPresentedSectionOptions(true);
        sectionOptions.grid.breakpoint = layout.breakpoint;
        sectionOptions.grid.columnSpacing = layout.columnSpacing;
        sectionOptions.grid.rowSpacing = layout.rowSpacing;
        for (const DesktopBaseDataFieldSection &section : layout.sections) {
            column->addWidget(desktopFormSectionOf(section.title, sectionOptions, fieldsOf(section)));
        }
        break;
    }
    case DesktopBaseDataArrangement::column:
        column->setSpacing(layout.rowSpacing);
        for (const DesktopBaseDataFieldSection &section : layout.sections) {
            for (QWidget *field : fieldsOf(section)) {
                column->addWidget(field);
            }
        }
        break;
    case DesktopBaseDataArrangement::grid: {
        DesktopFormGridOptions options;
        options.breakpoint = layout.breakpoint;
        options.columns = 2;
        options.columnSpacing = layout.columnSpacing;
        options.rowSpacing = layout.rowSpacing;
        auto *grid = new DesktopFormGrid(options);
        grid->setObjectName(layout.gridName);
        // The sections' fields are joined in order into one list, so a section's first field may
        // share a row with the last one of the section before.
        QList<QWidget *> fields;
        for (const DesktopBaseDataFieldSection &section : layout.sections) {
            fields += fieldsOf(section);
        }
        grid->setChildren(fields);
        column->addWidget(grid);
        break;
    }
    }
    return made;
}

} // namespace

// Throws and does not return, so a caller can end a branch with it and needs no return value
// there.
void refuseDesktopBaseDataSave(const QString &text)
{
    throw StateError(text);
}

QString desktopBaseDataFlag(bool on)
{
    return on ? flagOn : QStringLiteral("false");
}

// What is not passed here keeps the struct's defaults, such as one line, no length limit and two
// decimals; callers set the rest on the returned spec.
DesktopBaseDataFieldSpec DesktopBaseDataFieldSpec::of(Kind kind, const QString &key, const QString &label,
                                                      bool required)
{
    DesktopBaseDataFieldSpec spec;
    spec.kind = kind;
    spec.key = key;
    spec.label = label;
    spec.required = required;
    return spec;
}

DesktopBaseDataFieldSpec DesktopBaseDataFieldSpec::typed(const QString &key, const QString &label,
                                                         bool required)
{
    DesktopBaseDataFieldSpec spec = of(Kind::text, key, label, required);
    // The label "名称" gives the hint "请输入名称".
    spec.hint = QStringLiteral("请输入") + label;
    return spec;
}

// A spec with its widget. Just the pointer that fits the spec's kind is set, and the methods below
// choose their branch by which pointer is not null, not by the kind. The struct deletes none of
// these widgets; field is set once the layout is done.
struct DesktopBaseDataFieldForm::Control
{
    DesktopBaseDataFieldSpec spec;
    DesktopFormField *field = nullptr;
    DesktopTextInput *text = nullptr;
    DesktopOptionRadios *radios = nullptr;
    DesktopOptionSelect<QString> *select = nullptr;
    DesktopNumberStepper *number = nullptr;
    DesktopSwitch *toggle = nullptr;
    DesktopSegmentSelect *segments = nullptr;
    DesktopReadonlyInput *derived = nullptr;
};

DesktopBaseDataFieldForm::DesktopBaseDataFieldForm(DesktopBaseDataFieldLayout layout,
                                                   DesktopBaseDataFieldFormBehaviour behaviour,
                                                   QWidget *parent)
    : DesktopBaseDataFormEditor(parent)
    , m_layout(std::move(layout))
    , m_behaviour(std::move(behaviour))
{
    setObjectName(m_layout.formName.isEmpty() ? m_layout.stem + QStringLiteral("-form-fields")
                                              : m_layout.formName);
    const QMap<QString, DesktopFormField *> fields =
        layOut(this, m_layout, [this](const DesktopBaseDataFieldSpec &spec) -> QWidget * {
            Control control;
            control.spec = spec;
            const QString key = inputKey(m_layout, spec);
            // Each kind needs a case that sets this pointer, since it is dereferenced right after
            // the switch. A new kind also needs its branch in show(), valueOf() and setEditable().
            QWidget *widget = nullptr;
            switch (spec.kind) {
            case Kind::text:
                control.text = textBoxOf(spec);
                control.text->setFieldKey(key);
                control.text->setHint(spec.hint);
                connect(control.text, &DesktopTextInput::textEdited, this,
                        &DesktopBaseDataFormEditor::edited);
                widget = control.text;
                break;
            case Kind::radios:
                // The radios start on an empty value, and fill() puts the stored one in later.
                control.radios = radiosOf(spec, QString());
                widget = control.radios;
                break;
            case Kind::choice:
                control.select = choiceSelect(spec);
                control.select->setOptions(optionValues(spec));
                // The handler captures the key by value, because it runs long after this callback
                // has returned. It leads to choose(), which records the value and announces the
                // edit.
                control.select->setOnChanged(
                    [this, key = spec.key](const QString &value) { choose(key, value); });
                widget = control.select;
                break;
            case Kind::number:
                control.number = stepperOf(spec);
                control.number->setInputKey(key);
                control.number->input()->setMarksChanged(spec.marksChanged);
                connect(control.number, &DesktopNumberStepper::changed, this,
                        &DesktopBaseDataFormEditor::edited);
                widget = control.number;
                break;
            case Kind::toggle:
                control.toggle = new DesktopSwitch(spec.switchText, false);
                widget = control.toggle;
                break;
            case Kind::segments:
                control.segments = new DesktopSegmentSelect(spec.options);
                control.segments->setOnChanged(
                    [this, key = spec.key](const QString &value) { choose(key, value); });
                widget = control.segments;
                break;
            case Kind::derived:
                control.derived = new DesktopReadonlyInput(QString(), spec.blankLabel);
                widget = control.derived;
                break;
            }
            widget->setObjectName(controlName(m_layout, spec));
            if (!spec.toolTip.isEmpty()) {
                widget->setToolTip(spec.toolTip);
            }
            // The list takes a copy, so the widget pointer has to be set before this line; a later
            // change to the local would be lost.
            m_controls.append(control);
            return widget;
        });
    // The fields exist only now that layOut() has returned. showUnknownTip() needs this link to
    // reach the field's tip.
    for (Control &control : m_controls) {
        control.field = fields.value(control.spec.key);
    }
    // Every edit and choice announces itself, so a derived field follows each.
    connect(this, &DesktopBaseDataFormEditor::edited, this, &DesktopBaseDataFieldForm::derive);
    // Runs once by hand, as nothing has been edited yet: the derived fields then show what their
    // functions make of the unfilled form.
    derive();
    // Needed even for a form that starts out editable, because this call gives the radios and
    // switches their change actions. Without it they would stay greyed.
    setEditable(true);
}

// Defined here and not in the header, where Control is just declared: destroying the list of
// controls needs the complete type.
DesktopBaseDataFieldForm::~DesktopBaseDataFieldForm() = default;

// Returns whether the form holds its values. Once filled, further calls change nothing, so typed
// text is not overwritten when the controller's form changes. While no prepared form is there it
// returns false and leaves the baseline unset, so it can be called again later.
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
    // show() does not recompute derived fields, so this is done once, after all the stored values
    // are in place.
    derive();
    return true;
}

// All derived fields are computed from one snapshot. values() does not read derived controls, so
// one derived field cannot build on the text another one shows.
void DesktopBaseDataFieldForm::derive()
{
    const DesktopBaseDataValues current = values();
    for (const Control &control : std::as_const(m_controls)) {
        if (control.derived && control.spec.derive) {
            control.derived->setValue(control.spec.derive(current));
        }
    }
}

// Puts a value on screen without emitting edited() itself, which lets fill() and choose() share
// it. Texts and numbers are kept by their widgets; the other kinds are also recorded in m_chosen,
// where valueOf() reads them.
void DesktopBaseDataFieldForm::show(const Control &control, const QString &value)
{
    if (control.derived) {
        return;
    }
    if (control.text) {
        control.text->setText(value);
        return;
    }
    if (control.number) {
        control.number->setText(value);
        return;
    }
    // The value is kept as it came, even if no option has it. A stored "x" outside the options
    // therefore reads back as "x" from radios, selects and segments, and saving an untouched
    // record does not change it.
    m_chosen.insert(control.spec.key, value);
    if (control.radios) {
        control.radios->setValue(value);
        showUnknownTip(control.field, control.spec, value);
    } else if (control.select) {
        showChoice(control.select, control.spec, value);
    } else if (control.toggle) {
        control.toggle->setValue(value == flagOn);
    } else if (control.segments) {
        control.segments->setValue(value);
        showUnknownTip(control.field, control.spec, value);
    }
}

// Gives the text to compare and save. A derived control has no entry in m_chosen and would read as
// empty, so callers skip that kind first.
QString DesktopBaseDataFieldForm::valueOf(const Control &control) const
{
    if (control.text) {
        return control.text->text();
    }
    if (control.number) {
        return control.number->text();
    }
    if (control.toggle) {
        // Whatever text was stored, a toggle reads back as exactly "true" or "false"; before
        // fill() it reads "false".
        return desktopBaseDataFlag(m_chosen.value(control.spec.key) == flagOn);
    }
    return m_chosen.value(control.spec.key);
}

void DesktopBaseDataFieldForm::choose(const QString &key, const QString &value)
{
    // Unknown keys are ignored, and so are texts and numbers, whose value lives in their widget
    // and not in m_chosen.
    const Control *control = controlOf(key);
    if (!control || control->text || control->number) {
        return;
    }
    // A radio standing for a blank stored value is no choice.
    if (value.isEmpty() || m_chosen.value(key) == value) {
        return;
    }
    // The value must be recorded before the signal goes out, because derive() and other listeners
    // read values() while edited() is being emitted.
    show(*control, value);
    emit edited();
}

DesktopBaseDataValues DesktopBaseDataFieldForm::values() const
{
    // Starting from the baseline carries along keys that have no field. With a baseline of id "7"
    // and name "A", typing "B" gives id "7" and name "B". Before fill() there are just the fields'
    // own keys.
    DesktopBaseDataValues values = m_baseline.value_or(DesktopBaseDataValues());
    for (const Control &control : m_controls) {
        if (!control.derived) {
            values.insert(control.spec.key, valueOf(control));
        }
    }
    return values;
}

// Compares against the baseline instead of remembering that an edit took place, so typing a change
// and undoing it makes the form clean again. A key missing from the baseline counts as an empty
// text. An unfilled form is not dirty.
bool DesktopBaseDataFieldForm::isDirty() const
{
    if (!m_baseline) {
        return false;
    }
    for (const Control &control : m_controls) {
        if (!control.derived && valueOf(control) != m_baseline->value(control.spec.key)) {
            return true;
        }
    }
    return false;
}

// Can be called repeatedly to lock and unlock the form. Derived controls have no branch, as they
// are read-only either way.
void DesktopBaseDataFieldForm::setEditable(bool editable)
{
    for (const Control &control : std::as_const(m_controls)) {
        // A copy for the handlers below, which outlive this loop.
        const QString key = control.spec.key;
        if (control.text) {
            control.text->setEnabled(editable);
        } else if (control.number) {
            control.number->setStepperEnabled(editable);
        } else if (control.select) {
            control.select->setSelectEnabled(editable);
        } else if (control.segments) {
            control.segments->setSelectEnabled(editable);
        } else if (control.radios) {
            // Without an action the radios are greyed and take no clicks.
            if (editable) {
                control.radios->setOnChanged([this, key](const QString &value) { choose(key, value); });
            } else {
                control.radios->setOnChanged({});
            }
        } else if (control.toggle) {
            // So is the switch.
            if (editable) {
                control.toggle->setOnChanged([this, key](bool on) { choose(key, desktopBaseDataFlag(on)); });
            } else {
                control.toggle->setOnChanged({});
            }
        }
    }
}

bool DesktopBaseDataFieldForm::canConfirm() const
{
    // The rule gets the values as they stand, unsaved typing included, so it can weigh several
    // fields against each other.
    return !m_behaviour.canConfirm || m_behaviour.canConfirm(values());
}

// This is a plain function that hands on the behaviour's task, not a coroutine. A refusal, here or
// in a behaviour that throws before it returns its task, therefore reaches the caller at the call
// itself and not when the task is awaited.
QCoro::Task<void> DesktopBaseDataFieldForm::save()
{
    if (!m_behaviour.save) {
        refuseDesktopBaseDataSave(QStringLiteral("当前无法保存"));
    }
    return m_behaviour.save(values());
}

// Returns a pointer into m_controls. It stays valid because the list grows only while the
// constructor runs.
const DesktopBaseDataFieldForm::Control *DesktopBaseDataFieldForm::controlOf(const QString &key) const
{
    for (const Control &control : m_controls) {
        if (control.spec.key == key) {
            return &control;
        }
    }
    return nullptr;
}

// Works for a field of any kind, unlike the typed lookups that follow; null for an unknown key.
DesktopFormField *DesktopBaseDataFieldForm::field(const QString &key) const
{
    const Control *control = controlOf(key);
    return control ? control->field : nullptr;
}

// Like the lookups after it, this gives null both for an unknown key and for a field of another
// kind, so callers have to check the result or know the layout.
DesktopTextInput *DesktopBaseDataFieldForm::textInput(const QString &key) const
{
    const Control *control = controlOf(key);
    return control ? control->text : nullptr;
}

DesktopOptionRadios *DesktopBaseDataFieldForm::radios(const QString &key) const
{
    const Control *control = controlOf(key);
    return control ? control->radios : nullptr;
}

DesktopNumberStepper *DesktopBaseDataFieldForm::stepper(const QString &key) const
{
    const Control *control = controlOf(key);
    return control ? control->number : nullptr;
}

DesktopOptionSelect<QString> *DesktopBaseDataFieldForm::choice(const QString &key) const
{
    const Control *control = controlOf(key);
    return control ? control->select : nullptr;
}

DesktopSwitch *DesktopBaseDataFieldForm::toggle(const QString &key) const
{
    const Control *control = controlOf(key);
    return control ? control->toggle : nullptr;
}

DesktopSegmentSelect *DesktopBaseDataFieldForm::segments(const QString &key) const
{
    const Control *control = controlOf(key);
    return control ? control->segments : nullptr;
}

DesktopReadonlyInput *DesktopBaseDataFieldForm::derived(const QString &key) const
{
    const Control *control = controlOf(key);
    return control ? control->derived : nullptr;
}

// Takes a snapshot: the values are read while the controls are built, and a changed record needs a
// new detail. The callback may hold the layout and the values by reference because layOut() calls
// it before returning and does not keep it.
QWidget *createDesktopBaseDataFieldDetail(const DesktopBaseDataFieldLayout &layout,
                                          const DesktopBaseDataValues &values, QWidget *parent)
{
    auto *detail = new QWidget(parent);
    detail->setObjectName(layout.stem + QStringLiteral("-detail"));
    layOut(
        detail, layout,
        [&layout, &values](const DesktopBaseDataFieldSpec &spec) -> QWidget * {
            const QString value = values.value(spec.key);
            // The rewritten text serves just the text and number kinds. Radios, selects, switches
            // and segments need the stored value to find their option or state, and a derived
            // field works from the whole record.
            const QString shown = spec.detailText ? spec.detailText(value) : value;
            QWidget *widget = nullptr;
            switch (spec.kind) {
            case Kind::text: {
                if (layout.detailInBoxes) {
                    DesktopTextInput *box = textBoxOf(spec);
                    box->setText(shown);
                    box->setHint(emptyDetailText);
                    box->setReadOnly(true);
                    widget = box;
                    break;
                }
                DesktopReadonlyInput::Style style;
                // A text of several lines is limited to four lines here, however many its form box
                // has; a one-line text keeps the default style.
                if (spec.lines > 1) {
                    style.maxLines = 4;
                }
                widget = new DesktopReadonlyInput(shown, emptyDetailText, style);
                break;
            }
            case Kind::radios:
                // No change action: the radios stand greyed.
                widget = radiosOf(spec, value);
                break;
            case Kind::choice: {
                DesktopOptionSelect<QString> *select = choiceSelect(spec);
                // Goes the same way as the form, so a stored value outside the options is listed
                // and labelled alike in both.
                showChoice(select, spec, value);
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
            case Kind::toggle:
                // No change action: the switch stands greyed.
                widget = new DesktopSwitch(spec.switchText, value == flagOn);
                break;
            case Kind::segments: {
                auto *segments = new DesktopSegmentSelect(spec.options);
                segments->setValue(value);
                segments->setSelectEnabled(false);
                widget = segments;
                break;
            }
            case Kind::derived:
                // Computed from the stored values, just as the form does from its current ones.
                // Without a function the text is empty and the blank label stands in.
                widget =
                    new DesktopReadonlyInput(spec.derive ? spec.derive(values) : QString(), spec.blankLabel);
                break;
            }
            widget->setObjectName(spec.detailName.isEmpty()
                                      ? layout.stem + QStringLiteral("-detail-") + spec.key
                                      : spec.detailName);
            return widget;
        },
        true);
    return detail;
}
