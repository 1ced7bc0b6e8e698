#pragma once

#include "kit/base_data/desktop_base_data_form_dialog.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopFormField;
class DesktopNumberStepper;
class DesktopOptionRadios;
class DesktopReadonlyInput;
class DesktopSegmentSelect;
class DesktopSwitch;
class DesktopTextInput;
template <typename T>
class DesktopOptionSelect;

// A record as its dialogs hold it: the text of each field by key, and any other key the record needs again
// when it is saved (its id), passed through untouched.
using DesktopBaseDataValues = QMap<QString, QString>;

// One field of a base-data record's form and detail dialogs, its value a text under its key.
struct DesktopBaseDataFieldSpec
{
    enum class Kind
    {
        // A text box of `lines` lines (several: a 52 high box in the form, the label at its top).
        text,
        // The options as radios side by side; a stored value that is none of them is one more radio.
        radios,
        // The options in a drop-down select showing the chosen label or the hint.
        choice,
        // An exact decimal with step buttons, written with `decimals` places, never below 0.
        number,
        // An on/off switch with `switchText` beside it; its value is "true" or "false".
        toggle,
        // The options as segments side by side.
        segments,
        // A read-only, selectable text `derive` makes of the form's values as they stand, made again on
        // every edit and choice (an expression built from its parts); `blankLabel` while it is empty.
        // It is neither saved nor part of the dirty check.
        derived,
    };

    Kind kind = Kind::text;
    QString key;
    QString label;
    bool required = false;
    // Takes the whole row of its section.
    bool fullWidth = false;
    int lines = 1;
    // The text box's or the select's hint.
    QString hint;
    // Value and label: the radios', the select's and the segments' choices.
    QList<QPair<QString, QString>> options;
    // What a radio or select shows for an empty stored value ("未设置").
    QString blankLabel;
    // What a select shows for a stored value none of its options; the value itself without it.
    QString unknownLabel;
    // A select lists a stored value none of its options first, so it stays chosen until another is.
    bool listsUnknown = false;
    // The tip under the field while its value is none of the options (segments and radios).
    QString unknownTip;
    // The control's tooltip.
    QString toolTip;
    // The longest text a box takes; any length without it.
    int maxLength = -1;
    // The number's step and places, and its fixed width (the cell's otherwise).
    QString step = QStringLiteral("1");
    int decimals = 2;
    std::optional<int> width;
    // Typing in the number marks the workspace changed.
    bool marksChanged = true;
    QString switchText;
    // The control's object name, "<stem>-<key>" unless given; its input's key is "<stem>-<key>".
    QString name;
    // The detail's object name, "<stem>-detail-<key>" unless given.
    QString detailName;
    // The detail's text for a stored value; by default the value itself.
    std::function<QString(const QString &value)> detailText;
    // What a derived field shows for the values.
    std::function<QString(const DesktopBaseDataValues &values)> derive;

    // A field of this kind under its key and label.
    static DesktopBaseDataFieldSpec of(Kind kind, const QString &key, const QString &label,
                                       bool required = false);
    // A one-line text box hinted "请输入" and its label.
    static DesktopBaseDataFieldSpec typed(const QString &key, const QString &label, bool required = false);
};

struct DesktopBaseDataFieldSection
{
    QString title;
    QList<DesktopBaseDataFieldSpec> fields;
};

// How the fields of a record's dialogs stand.
enum class DesktopBaseDataArrangement
{
    // Each section a title over two columns of fields.
    sections,
    // The fields one under another, `rowSpacing` apart, whatever their sections.
    column,
    // The fields in one grid of two columns without titles, named `gridName`.
    grid,
};

// The sections of a record's dialogs: each a title over two columns of fields with their labels at the side,
// right-aligned in a column of `labelWidth`; one column below `breakpoint`. Controls are named `stem` + "-" +
// key (their inner inputs take that as field key), their fields `stem` + "-field-" + key, the detail's
// controls `stem` + "-detail-" + key.
struct DesktopBaseDataFieldLayout
{
    QString stem;
    QList<DesktopBaseDataFieldSection> sections;
    DesktopBaseDataArrangement arrangement = DesktopBaseDataArrangement::sections;
    // The form's object name, `stem` + "-form-fields" unless given.
    QString formName;
    QString gridName;
    int labelWidth = 88;
    int columnSpacing = 16;
    int rowSpacing = 18;
    qreal breakpoint = 520;
    // Every label level with its control's first line, not only beside a box of several lines.
    bool labelsAtTop = false;
    // In the detail too, the label of a text of several lines stands level with its first line; centred
    // beside it otherwise.
    bool detailLabelsAtTop = true;
    // The detail shows the texts in locked text boxes of the form's size, not in read-only values.
    bool detailInBoxes = false;
};

// The text a toggle's value is for on and off.
QString desktopBaseDataFlag(bool on);

// What a feature tells the form about its record.
struct DesktopBaseDataFieldFormBehaviour
{
    // The values of the controller's prepared form; none while it holds none.
    std::function<std::optional<DesktopBaseDataValues>()> initial;
    // Whether "确定" may be pressed with these values; without it, always.
    std::function<bool(const DesktopBaseDataValues &values)> canConfirm;
    // Saves these values through the controller; values that make no record fail at once.
    std::function<QCoro::Task<void>(DesktopBaseDataValues values)> save;
};

// The form dialog's fields of one base-data record laid out by its definition: filled once from the prepared
// form, dirty when any value differs from the values it opened with (as texts).
class DesktopBaseDataFieldForm final : public DesktopBaseDataFormEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopBaseDataFieldForm)

public:
    DesktopBaseDataFieldForm(DesktopBaseDataFieldLayout layout, DesktopBaseDataFieldFormBehaviour behaviour,
                             QWidget *parent = nullptr);
    ~DesktopBaseDataFieldForm() override;

    bool fill() override;
    bool isFilled() const override { return m_baseline.has_value(); }
    bool isDirty() const override;
    void setEditable(bool editable) override;
    bool canConfirm() const override;
    QCoro::Task<void> save() override;

    // The values as they stand: the baseline's, each field's as typed or chosen over it.
    DesktopBaseDataValues values() const;

    DesktopFormField *field(const QString &key) const;
    DesktopTextInput *textInput(const QString &key) const;
    DesktopOptionRadios *radios(const QString &key) const;
    DesktopNumberStepper *stepper(const QString &key) const;
    DesktopOptionSelect<QString> *choice(const QString &key) const;
    DesktopSwitch *toggle(const QString &key) const;
    DesktopSegmentSelect *segments(const QString &key) const;
    DesktopReadonlyInput *derived(const QString &key) const;
    // Sets a radios', select's, switch's or segments' value as a choice of the user does.
    void choose(const QString &key, const QString &value);

private:
    struct Control;

    const Control *controlOf(const QString &key) const;
    QString valueOf(const Control &control) const;
    void show(const Control &control, const QString &value);
    // Makes every derived field of the values as they stand.
    void derive();

    DesktopBaseDataFieldLayout m_layout;
    DesktopBaseDataFieldFormBehaviour m_behaviour;
    std::optional<DesktopBaseDataValues> m_baseline;
    QList<Control> m_controls;
    // The chosen values of the radios, selects, switches and segments.
    DesktopBaseDataValues m_chosen;
};

// Fails a save that can no longer run (its controller went) with this text.
[[noreturn]] void refuseDesktopBaseDataSave(const QString &text);

// The form of a base-data controller's prepared form: `valuesOf` gives the values it opens with from the
// controller's form, `formOf` the form of the values that the controller saves (refusing values that make no
// form with its rule's text, so the save fails at once); without the controller a save fails with
// `unavailable`.
template <typename Controller, typename ValuesOf, typename FormOf>
DesktopBaseDataFieldForm *
desktopBaseDataFieldFormOver(const DesktopBaseDataFieldLayout &layout, QPointer<Controller> controller,
                             ValuesOf valuesOf, FormOf formOf,
                             std::function<bool(const DesktopBaseDataValues &values)> canConfirm = {},
                             const QString &unavailable = QStringLiteral("当前无法保存"))
{
    DesktopBaseDataFieldFormBehaviour behaviour;
    behaviour.initial = [controller, valuesOf]() -> std::optional<DesktopBaseDataValues> {
        if (!controller || !controller->form()) {
            return std::nullopt;
        }
        return valuesOf(*controller->form());
    };
    behaviour.canConfirm = std::move(canConfirm);
    behaviour.save = [controller, formOf, unavailable](DesktopBaseDataValues values) -> QCoro::Task<void> {
        if (!controller) {
            refuseDesktopBaseDataSave(unavailable);
        }
        return controller->save(formOf(values));
    };
    return new DesktopBaseDataFieldForm(layout, std::move(behaviour));
}

// The detail dialog's read-only record laid out as the form: texts in read-only boxes ("-" when empty),
// radios without a change action, selects, switches and segments disabled, numbers read-only with their
// buttons.
QWidget *createDesktopBaseDataFieldDetail(const DesktopBaseDataFieldLayout &layout,
                                          const DesktopBaseDataValues &values, QWidget *parent = nullptr);
