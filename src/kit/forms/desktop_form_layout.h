#pragma once

#include "core/forms/field_errors.h"
#include "core/number_rule.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_option_select.h"
#include "kit/time/desktop_date_picker.h"
#include "kit/time/desktop_date_time_input.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class AttachmentListModel;
class DesktopAttachmentQueue;
class DesktopChoiceBar;
class DesktopDateInput;
class DesktopFormField;
class DesktopFormSection;
class DesktopSegmentSelect;
class DesktopSelectInput;
class DesktopSwitch;
class DesktopRichTextEditor;
class DesktopTextInput;
class FormTextField;
class QObject;
class QWidget;

// The bare controls of the makers below, for a table's cells.
// A drop-down of options named `name` with its hint, searchable when asked.
template <typename Option>
DesktopOptionSelect<Option> *
desktopOptionSelect(const QString &name, typename DesktopOptionSelect<Option>::LabelOf labelOf,
                    const QString &hint, std::function<void(const Option &)> chosen, bool searchable = false)
{
    auto *made = new DesktopOptionSelect<Option>(std::move(labelOf));
    made->setObjectName(name);
    made->setHint(hint);
    made->setSearchable(searchable);
    made->setOnChanged(std::move(chosen));
    return made;
}
// A text input named `name` that marks the workspace changed when the user types; `edited` hears it.
DesktopTextInput *desktopFormTextInput(const QString &name, const QString &hint,
                                       std::function<void(const QString &)> edited, int lines = 1);

// A text input named `name` for a figure of the field's rule: what is typed or pasted keeps only its
// longest leading part the rule reads (NumberRule::typedPrefix: never rounded, never read as a double),
// so that the input holds nothing the field's check refuses for its form; `edited` hears it.
DesktopTextInput *desktopAmountInput(const QString &name, const QString &hint,
                                     std::function<void(const QString &)> edited, NumberRule::Rule rule);

// The look of a form that keeps its own in the dialog and on the tab alike, in place of the
// presentation's: its fields' options (their label placement; required and full width come from each
// field) and its sections' options.
struct DesktopFormLook
{
    DesktopFormFieldOptions field;
    DesktopFormSectionOptions section;
    // The attachment queue with its compact rows.
    bool compactAttachments = false;
};

// The fields and sections of a business form, laid out for its presentation: side labels in the
// dialog, top labels on the tab, two fields a row unless a field takes the full width. Each maker
// returns the control with the labelled field that holds it; controls and fields are named from the
// given name ("<name>-input", "<name>-field") so tests and the shell find them.
class DesktopFormLayout final
{
public:
    template <typename Control>
    struct Field
    {
        Control *control = nullptr;
        DesktopFormField *field = nullptr;
    };

    explicit DesktopFormLayout(bool asDialog);
    DesktopFormLayout(bool asDialog, DesktopFormLook look);

    bool asDialog() const { return m_asDialog; }

    DesktopFormField *field(const QString &label, QWidget *control, bool required,
                            bool fullWidth = false) const;
    // A section holding the fields in order; the description stands under the title on the tab.
    DesktopFormSection *section(const QString &title, const QList<QWidget *> &fields,
                                const QString &description = {}) const;
    // The form's sections one under another in a widget named `name`, `spacing` apart.
    static QWidget *column(const QString &name, const QList<QWidget *> &sections, int spacing = 12);

    // A text input ("<name>-input") that marks the workspace changed when the user types; `edited`
    // hears the user's text. More than one line makes it a block that takes the full width.
    Field<DesktopTextInput> text(const QString &name, const QString &label, const QString &hint,
                                 bool required, std::function<void(const QString &)> edited, int lines = 1,
                                 bool fullWidth = false) const;
    // An amount input ("<name>-input") that keeps only the longest leading figure of the field's rule
    // of what is typed or pasted (desktopAmountInput) and marks the workspace changed.
    Field<DesktopTextInput> amount(const QString &name, const QString &label, const QString &hint,
                                   bool required, std::function<void(const QString &)> edited,
                                   NumberRule::Rule rule) const;
    // A read-only value box named `name`; in the dialog without its border, read as plain text beside
    // the label, when `plainInDialog`.
    Field<DesktopReadonlyInput> readonly(const QString &name, const QString &label, bool required,
                                         const QString &value = {}, const QString &placeholder = {},
                                         bool plainInDialog = false, bool fullWidth = false) const;
    // The option select shown with its state (`DesktopOptionSelect::show`): its input "<name>-input",
    // its menu "<name>-menu", the chosen option found among the choices by `keyOf`. The field owns the
    // select, whoever `owner` is.
    template <typename Option>
    Field<DesktopOptionSelect<Option>>
    select(QObject *owner, const QString &name, const QString &label, bool required,
           typename DesktopOptionSelect<Option>::LabelOf labelOf,
           typename DesktopOptionSelect<Option>::LabelOf keyOf, std::function<void(const Option &)> chosen,
           DesktopOptionSelectTexts texts = {}, bool fullWidth = false) const
    {
        Q_UNUSED(owner)
        Field<DesktopOptionSelect<Option>> made;
        made.control =
            new DesktopOptionSelect<Option>(name, std::move(labelOf), std::move(keyOf), std::move(texts));
        made.control->setOnChosen(std::move(chosen));
        made.field = named(field(label, made.control, required, fullWidth), name);
        return made;
    }
    // The same option select named `name`, over options the page sets itself, with its hint (a search
    // box over them when `searchable`); `chosen` hears the user's pick.
    template <typename Option>
    Field<DesktopOptionSelect<Option>>
    optionSelect(const QString &name, const QString &label, bool required,
                 typename DesktopOptionSelect<Option>::LabelOf labelOf, const QString &hint,
                 std::function<void(const Option &)> chosen, bool searchable = false) const
    {
        Field<DesktopOptionSelect<Option>> made;
        made.control =
            desktopOptionSelect<Option>(name, std::move(labelOf), hint, std::move(chosen), searchable);
        made.field = named(field(label, made.control, required), name);
        return made;
    }
    // Several options as tags picked with check boxes (a search box over them when `searchable`), the
    // kit's multi-option select named `name`; `changed` hears the whole new choice, which the page sets.
    template <typename Option>
    Field<DesktopMultiOptionSelect<Option>>
    multiSelect(const QString &name, const QString &label, bool required,
                typename DesktopMultiOptionSelect<Option>::LabelOf labelOf, const QString &hint,
                std::function<void(const QList<Option> &)> changed, bool searchable = false,
                bool fullWidth = false) const
    {
        Field<DesktopMultiOptionSelect<Option>> made;
        made.control = new DesktopMultiOptionSelect<Option>(std::move(labelOf));
        made.control->setObjectName(name);
        made.control->setHint(hint);
        made.control->setSearchable(searchable);
        made.control->setOnChanged(std::move(changed));
        made.field = named(field(label, made.control, required, fullWidth), name);
        return made;
    }
    // A choice made in a picker of the page's own (a dialog listing projects or suppliers): the box
    // ("<name>-input") shows the chosen label or the placeholder, and `pick` runs when it is tapped.
    Field<DesktopSelectInput> picker(const QString &name, const QString &label, bool required,
                                     const QString &placeholder, std::function<void()> pick,
                                     bool fullWidth = false) const;
    // A date box ("<name>-input"); `pick` runs when it is tapped (the page opens its picker there).
    Field<DesktopDateInput> date(const QString &name, const QString &label, bool required,
                                 std::function<void()> pick,
                                 const QString &hint = QStringLiteral("请选择日期")) const;
    // A date box ("<name>-input") that opens the calendar under it: `options` gives the range and the
    // day already chosen when it is tapped (none leaves the tap unanswered); `chosen` hears the picked day.
    Field<DesktopDateInput> datePicker(const QString &name, const QString &label, bool required,
                                       std::function<std::optional<DesktopDatePickerOptions>()> options,
                                       std::function<void(const QDate &)> chosen,
                                       const QString &hint = QStringLiteral("请选择日期")) const;
    // A day and a time of day ("<name>-date-input" opening the calendar with the range and day
    // `options` gives, "<name>-time-input" taking "HH:mm"); `chosen` hears the new date-time.
    Field<DesktopDateTimeInput> dateTime(const QString &name, const QString &label, bool required,
                                         std::function<std::optional<DesktopDatePickerOptions>()> options,
                                         std::function<void(const QDateTime &)> chosen) const;
    // An exact decimal with step buttons ("<name>-input"); `changed` hears the user's text.
    Field<DesktopNumberStepper> number(const QString &name, const QString &label, bool required,
                                       const DesktopNumberStepperOptions &options,
                                       std::function<void(const QString &)> changed) const;
    // An on/off switch named `name`.
    Field<DesktopSwitch> toggle(const QString &name, const QString &label, const QString &text, bool value,
                                std::function<void(bool)> changed) const;
    // One of a few choices as segments ("<name>-choice"); `choices` are value and label.
    Field<DesktopSegmentSelect> choice(const QString &name, const QString &label, bool required,
                                       const QList<QPair<QString, QString>> &choices,
                                       std::function<void(const QString &)> chosen,
                                       bool fullWidth = false) const;
    // A few choices as a row of chips ("<name>-choice"), the full width; the page gives the chips.
    Field<DesktopChoiceBar> choiceBar(const QString &name, const QString &label, bool required,
                                      std::function<void(const QString &)> chosen) const;
    // A rich text editor named `name` over the HTML, the full width; `changed` hears the new HTML. It
    // keeps to the kit's rich text policy and opens no links.
    Field<DesktopRichTextEditor> richText(const QString &name, const QString &label, bool required,
                                          const QString &html,
                                          std::function<void(const QString &)> changed) const;
    // The attachment queue of a form ("<name>"), rendering the model and uploading what is picked
    // through `pick`; a full-width block with the tip under it.
    Field<DesktopAttachmentQueue> attachments(const QString &name, const QString &label, bool required,
                                              AttachmentListModel *model, std::function<void()> pick,
                                              const QString &tip = {}) const;

    // Shows the field only while `shown` holds: asked now and again on every `refreshShown` (a form
    // whose fields follow a choice, the menu type, say). A hidden field keeps its control and whatever
    // the control holds; the grid closes up around it.
    void showWhen(DesktopFormField *field, std::function<bool()> shown) const;
    void refreshShown() const;

private:
    static DesktopFormField *named(DesktopFormField *field, const QString &name);

    struct ShownWhen
    {
        QPointer<DesktopFormField> field;
        std::function<bool()> shown;
    };

    // The side labels of one dialog share one width, the widest label's, so their controls line up.
    struct LabelColumn
    {
        int width = 0;
        QList<QPointer<DesktopFormField>> fields;
    };

    bool m_asDialog;
    std::optional<DesktopFormLook> m_look;
    std::shared_ptr<LabelColumn> m_labels = std::make_shared<LabelColumn>();
    std::shared_ptr<QList<ShownWhen>> m_shownWhen = std::make_shared<QList<ShownWhen>>();
};

// The input and the controller's text kept alike both ways: what the user types (or steps to) is the
// text, a text the controller sets shows. The binding ends with the input.
void desktopBindFormText(DesktopTextInput *input, FormTextField &bound);
void desktopBindFormText(DesktopNumberStepper *input, FormTextField &bound);

// A field's message (empty clears it), and the focus on its control; a missing field is passed over.
void desktopSetFormFieldError(DesktopFormField *field, const QString &message);
void desktopFocusFormField(DesktopFormField *field, QWidget *focus);

// The fields of a form by the controller's field enumeration: shows a validation's messages under their
// fields and clears the others, and puts the focus on the first invalid one after a refused submit.
template <typename Key>
class DesktopFormFieldErrors final
{
public:
    // `focus` is the control the focus goes to, the field's own control when none.
    void bind(Key key, DesktopFormField *field, QWidget *focus = nullptr)
    {
        m_fields.append({key, field, focus});
    }

    // Each bound field shows the message its key has, or none; `fallback` gives a message to show where
    // the validation has none (a failed load of the field's options, say).
    void show(const FieldErrors<Key> &errors,
              const std::function<std::optional<QString>(Key)> &fallback = {}) const
    {
        for (const Bound &bound : m_fields) {
            std::optional<QString> message = errors.messageOf(bound.key);
            if (!message && fallback) {
                message = fallback(bound.key);
            }
            desktopSetFormFieldError(bound.field, message.value_or(QString()));
        }
    }

    // The first invalid field in the form's order (the order the fields were bound), whatever order the
    // checks ran in; the validation's own first when none of its fields is bound.
    std::optional<typename FieldErrors<Key>::Entry> first(const FieldErrors<Key> &errors) const
    {
        for (const Bound &bound : m_fields) {
            if (const std::optional<QString> message = errors.messageOf(bound.key)) {
                return typename FieldErrors<Key>::Entry(bound.key, *message);
            }
        }
        return errors.first();
    }

    // The focus goes to the control of the first invalid field in the form's order.
    void focusFirst(const FieldErrors<Key> &errors) const
    {
        const std::optional<typename FieldErrors<Key>::Entry> shown = first(errors);
        if (!shown) {
            return;
        }
        for (const Bound &bound : m_fields) {
            if (bound.key == shown->first) {
                desktopFocusFormField(bound.field, bound.focus);
                return;
            }
        }
    }

private:
    struct Bound
    {
        Key key;
        DesktopFormField *field;
        QWidget *focus;
    };
    QList<Bound> m_fields;
};
