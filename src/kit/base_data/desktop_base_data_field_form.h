#pragma once

#include "kit/base_data/desktop_base_data_form_dialog.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopNumberStepper;
class DesktopOptionRadios;
class DesktopOptionSelectView;
class DesktopTextInput;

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
    // Value and label: the radios' and the select's choices.
    QList<QPair<QString, QString>> options;
    // What a radio or select shows for an empty stored value ("未设置").
    QString blankLabel;
    // The number's step and places.
    QString step = QStringLiteral("1");
    int decimals = 2;
    // The detail's text for a stored value; by default the value itself.
    std::function<QString(const QString &value)> detailText;
};

struct DesktopBaseDataFieldSection
{
    QString title;
    QList<DesktopBaseDataFieldSpec> fields;
};

// The sections of a record's dialogs: each a title over two columns of fields with their labels at the
// side, right-aligned in a column of `labelWidth`. Controls are named `stem` + "-" + key (their inner
// inputs take that as field key), the detail's `stem` + "-detail-" + key.
struct DesktopBaseDataFieldLayout
{
    QString stem;
    QList<DesktopBaseDataFieldSection> sections;
    int labelWidth = 88;
    int columnSpacing = 16;
    int rowSpacing = 18;
};

// A record as its dialogs hold it: the text of each field by key, and any other key the record needs
// again when it is saved (its id), passed through untouched.
using DesktopBaseDataValues = QMap<QString, QString>;

// What a feature tells the form about its record.
struct DesktopBaseDataFieldFormBehaviour
{
    // The values of the controller's prepared form; none while it holds none.
    std::function<std::optional<DesktopBaseDataValues>()> initial;
    // Whether "确定" may be pressed with these values; without it, always.
    std::function<bool(const DesktopBaseDataValues &values)> canConfirm;
    // Saves these values through the controller.
    std::function<QCoro::Task<void>(DesktopBaseDataValues values)> save;
};

// The form dialog's fields of one base-data record laid out by its definition: filled once from the
// prepared form, dirty when any value differs from the values it opened with (as texts).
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

    DesktopTextInput *textInput(const QString &key) const;
    DesktopOptionRadios *radios(const QString &key) const;
    DesktopNumberStepper *stepper(const QString &key) const;
    DesktopOptionSelectView *choice(const QString &key) const;
    // Sets a radios' or select's value as a choice of the user does.
    void choose(const QString &key, const QString &value);

private:
    struct Control;

    QString valueOf(const Control &control) const;
    void show(const Control &control, const QString &value);

    DesktopBaseDataFieldLayout m_layout;
    DesktopBaseDataFieldFormBehaviour m_behaviour;
    std::optional<DesktopBaseDataValues> m_baseline;
    QList<Control> m_controls;
    // The chosen values of the radios and selects.
    DesktopBaseDataValues m_chosen;
};

// The detail dialog's read-only record laid out as the form: texts in read-only boxes ("-" when
// empty), radios without a change action, selects disabled, numbers read-only with their buttons.
QWidget *createDesktopBaseDataFieldDetail(const DesktopBaseDataFieldLayout &layout,
                                          const DesktopBaseDataValues &values, QWidget *parent = nullptr);
