/*
 * Makes the labelled controls of a form and ties them to its state. The makers share one path:
 * create the control, name it, attach the callback, wrap it with its label through field, and name
 * that wrapper with named. The layout keeps its label width and visibility conditions behind
 * shared pointers, which is why const makers can change them and why copies of a layout work on
 * the same lists. The free functions bind inputs to a text field in both directions, set error
 * messages and move the focus.
 */
#include "kit/forms/desktop_form_layout.h"

#include "core/async/ignoring_failure.h"
#include "core/forms/form_text_field.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_choice_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_presentation.h"
#include "kit/forms/desktop_switch.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/rich_text/desktop_rich_text_editor.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/time/desktop_date_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QValidator>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

// The parameters are taken by value because the coroutine is suspended while the picker is open.
// Its own copies stay valid even if the input, and the tap handler stored in it, are deleted
// meanwhile.
QCoro::Task<void> pickFormDate(QPointer<DesktopDateInput> input,
                               std::function<std::optional<DesktopDatePickerOptions>()> options,
                               std::function<void(const QDate &)> chosen)
{
    std::optional<DesktopDatePickerOptions> given = options ? options() : std::nullopt;
    // Checked after options has run, so an input deleted by that callback is noticed too. A
    // missing callback ends the tap just like one that returns nothing.
    if (!input || !given) {
        co_return;
    }
    if (!given->anchor) {
        given->anchor = input.data();
    }
    const std::optional<QDate> picked = co_await showDesktopDatePicker(input, *given);
    // The input may have gone during the wait, or no day may have been picked; chosen is not
    // called in either case.
    if (input && picked && chosen) {
        chosen(*picked);
    }
}

// Keeps only the longest leading figure of the rule of what was typed or pasted, and says what it
// dropped; an edit past the rule's digits is refused whole.
class AmountPrefixValidator final : public QValidator
{
public:
    AmountPrefixValidator(NumberRule::Rule rule, DesktopTextInput *input, QObject *parent)
        : QValidator(parent)
        , m_rule(std::move(rule))
        , m_input(input)
    {}

    // A line edit takes over the text and cursor written back through these two references, so
    // cutting the input here changes what the user sees. Returning Invalid makes it drop the edit
    // and keep its earlier text.
    State validate(QString &input, int &position) const override
    {
        const QString kept = NumberRule::typedPrefix(input, m_rule);
        // The digits are checked on the part that is kept, so characters that are cut off anyway
        // do not cause the whole edit to be refused.
        if (!NumberRule::takesTyped(kept, m_rule)) {
            tell(NumberRule::message(NumberRule::Fault::Digits, m_rule));
            return Invalid;
        }
        if (kept != input) {
            // The message is built from the full input, so this has to come before the input is
            // overwritten.
            tell(NumberRule::typedRefusal(input, m_rule));
            input = kept;
            // The cursor may not stand past the shortened text: if six characters are cut to four,
            // a cursor at 6 moves to 4.
            position = std::min(position, int(kept.size()));
        }
        return Acceptable;
    }

private:
    void tell(const QString &text) const
    {
        if (m_input) {
            m_input->tellRefused(text);
        }
    }

    NumberRule::Rule m_rule;
    QPointer<DesktopTextInput> m_input;
};

} // namespace

DesktopTextInput *desktopAmountInput(const QString &name, const QString &hint,
                                     std::function<void(const QString &)> edited, NumberRule::Rule rule)
{
    DesktopTextInput *input = desktopFormTextInput(name, hint, std::move(edited));
    // A line edit does not take ownership of its validator, so the validator is made its child and
    // is deleted with it.
    input->lineEdit()->setValidator(new AmountPrefixValidator(std::move(rule), input, input->lineEdit()));
    input->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return input;
}

DesktopFormLayout::DesktopFormLayout(bool asDialog)
    : m_asDialog(asDialog)
{}

DesktopFormLayout::DesktopFormLayout(bool asDialog, DesktopFormLook look)
    : m_asDialog(asDialog)
    , m_look(std::move(look))
{}

void DesktopFormLayout::showWhen(DesktopFormField *field, std::function<bool()> shown) const
{
    // Registering runs the conditions at once, this one included, so whatever the condition
    // captures must be ready before this call.
    m_shownWhen->append({field, std::move(shown)});
    refreshShown();
}

void DesktopFormLayout::refreshShown() const
{
    // Entries of deleted fields stay in the list and are skipped through their null pointer. A
    // condition can be asked twice in one pass for a field not yet placed, so it should have no
    // side effects.
    for (const ShownWhen &entry : std::as_const(*m_shownWhen)) {
        // A field not yet placed is only ever hidden: shown without a parent it would be a window.
        if (entry.field && (entry.field->parentWidget() || !entry.shown())) {
            // A field hidden before it is placed stays hidden when its parent is shown. If its
            // condition turns true in the meantime, it takes another refreshShown after the
            // placing to bring it back.
            entry.field->setVisible(entry.shown());
        }
    }
}

DesktopFormField *DesktopFormLayout::named(DesktopFormField *field, const QString &name)
{
    field->setObjectName(name + QStringLiteral("-field"));
    return field;
}

DesktopFormField *DesktopFormLayout::field(const QString &label, QWidget *control, bool required,
                                           bool fullWidth) const
{
    // The form's own look is copied and only required and fullWidth are replaced. Returning here
    // also leaves these fields out of the shared label width below, so their labels keep the width
    // the look gives.
    if (m_look) {
        DesktopFormFieldOptions options = m_look->field;
        options.required = required;
        options.fullWidth = fullWidth;
        return new DesktopFormField(label, control, options);
    }
    DesktopFormField *made = desktopPresentedFormField(m_asDialog, label, control, required, fullWidth);
    if (!m_asDialog) {
        return made;
    }
    // The widest label so far sets the width for all. If the earlier fields stand at 80 and a new
    // one needs 96, the earlier ones are widened to 96; a later one needing 70 is itself set to
    // 96.
    LabelColumn &labels = *m_labels;
    const int width = made->options().labelWidth;
    if (width > labels.width) {
        labels.width = width;
        for (const QPointer<DesktopFormField> &earlier : std::as_const(labels.fields)) {
            if (earlier) {
                earlier->setLabelWidth(width);
            }
        }
    } else {
        made->setLabelWidth(labels.width);
    }
    // Fields deleted since are dropped so that the list does not keep growing. The shared width
    // does not shrink with them.
    labels.fields.removeAll(nullptr);
    labels.fields.append(made);
    return made;
}

QWidget *DesktopFormLayout::column(const QString &name, const QList<QWidget *> &sections, int spacing)
{
    // The widget has no parent until the caller places it; adding the sections to its layout makes
    // it their parent.
    auto *made = new QWidget;
    made->setObjectName(name);
    auto *layout = new QVBoxLayout(made);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *section : sections) {
        layout->addWidget(section);
    }
    return made;
}

DesktopFormSection *DesktopFormLayout::section(const QString &title, const QList<QWidget *> &fields,
                                               const QString &description) const
{
    DesktopFormSectionOptions options = m_look ? m_look->section : desktopPresentedSectionOptions(m_asDialog);
    // An empty description leaves the one already in the options, if there is one, in place.
    if (!description.isEmpty()) {
        options.description = description;
    }
    return desktopFormSectionOf(title, options, fields);
}

DesktopFormLayout::Field<DesktopTextInput>
DesktopFormLayout::text(const QString &name, const QString &label, const QString &hint, bool required,
                        std::function<void(const QString &)> edited, int lines, bool fullWidth) const
{
    Field<DesktopTextInput> made;
    made.control = desktopFormTextInput(name + QStringLiteral("-input"), hint, std::move(edited), lines);
    made.field = named(field(label, made.control, required, fullWidth), name);
    return made;
}

DesktopFormLayout::Field<DesktopTextInput>
DesktopFormLayout::amount(const QString &name, const QString &label, const QString &hint, bool required,
                          std::function<void(const QString &)> edited, NumberRule::Rule rule) const
{
    Field<DesktopTextInput> made;
    made.control =
        desktopAmountInput(name + QStringLiteral("-input"), hint, std::move(edited), std::move(rule));
    made.field = named(field(label, made.control, required), name);
    return made;
}

DesktopFormLayout::Field<DesktopReadonlyInput>
DesktopFormLayout::readonly(const QString &name, const QString &label, bool required, const QString &value,
                            const QString &placeholder, bool plainInDialog, bool fullWidth) const
{
    DesktopReadonlyInput::Style style;
    // The dialog's side labels read the value as plain text.
    if (m_asDialog && plainInDialog) {
        style.borderColor = Qt::transparent;
    }
    Field<DesktopReadonlyInput> made;
    made.control = new DesktopReadonlyInput(value, placeholder, style);
    made.control->setObjectName(name);
    made.field = named(field(label, made.control, required, fullWidth), name);
    return made;
}

DesktopFormLayout::Field<DesktopSelectInput>
DesktopFormLayout::picker(const QString &name, const QString &label, bool required,
                          const QString &placeholder, std::function<void()> pick, bool fullWidth) const
{
    Field<DesktopSelectInput> made;
    made.control = new DesktopSelectInput(placeholder);
    made.control->setObjectName(name + QStringLiteral("-input"));
    made.control->setOnTap(std::move(pick));
    made.field = named(field(label, made.control, required, fullWidth), name);
    return made;
}

DesktopFormLayout::Field<DesktopDateInput> DesktopFormLayout::date(const QString &name, const QString &label,
                                                                   bool required, std::function<void()> pick,
                                                                   const QString &hint) const
{
    Field<DesktopDateInput> made;
    made.control = new DesktopDateInput(hint);
    made.control->setObjectName(name + QStringLiteral("-input"));
    made.control->setOnTap(std::move(pick));
    made.field = named(field(label, made.control, required), name);
    return made;
}

DesktopFormLayout::Field<DesktopDateInput>
DesktopFormLayout::datePicker(const QString &name, const QString &label, bool required,
                              std::function<std::optional<DesktopDatePickerOptions>()> options,
                              std::function<void(const QDate &)> chosen, const QString &hint) const
{
    // The tap handler needs the control, which exists only once date has returned, so date gets an
    // empty callback and the real one is set afterwards.
    Field<DesktopDateInput> made = date(name, label, required, {}, hint);
    QPointer<DesktopDateInput> input(made.control);
    // The handler is kept for later taps, so each tap hands copies of the captured callbacks to
    // the coroutine and moves nothing out. The handler itself does not wait for the picker.
    made.control->setOnTap([input, options = std::move(options), chosen = std::move(chosen)] {
        ignoringFailure(pickFormDate(input, options, chosen));
    });
    return made;
}

DesktopFormLayout::Field<DesktopDateTimeInput>
DesktopFormLayout::dateTime(const QString &name, const QString &label, bool required,
                            std::function<std::optional<DesktopDatePickerOptions>()> options,
                            std::function<void(const QDateTime &)> chosen) const
{
    Field<DesktopDateTimeInput> made;
    made.control = new DesktopDateTimeInput(name);
    made.control->setPickerOptions(std::move(options));
    made.control->setOnChanged(std::move(chosen));
    made.field = named(field(label, made.control, required), name);
    return made;
}

DesktopFormLayout::Field<DesktopNumberStepper>
DesktopFormLayout::number(const QString &name, const QString &label, bool required,
                          const DesktopNumberStepperOptions &options,
                          std::function<void(const QString &)> changed) const
{
    Field<DesktopNumberStepper> made;
    made.control = new DesktopNumberStepper(options);
    made.control->setObjectName(name);
    made.control->setInputKey(name + QStringLiteral("-input"));
    // Calling an empty std::function throws, so the signal is connected only when there is
    // something to call. With the control as context, the connection ends when the control is
    // deleted.
    if (changed) {
        QObject::connect(made.control, &DesktopNumberStepper::changed, made.control, std::move(changed));
    }
    made.field = named(field(label, made.control, required), name);
    return made;
}

DesktopFormLayout::Field<DesktopSwitch> DesktopFormLayout::toggle(const QString &name, const QString &label,
                                                                  const QString &text, bool value,
                                                                  std::function<void(bool)> changed) const
{
    Field<DesktopSwitch> made;
    made.control = new DesktopSwitch(text, value);
    made.control->setObjectName(name);
    made.control->setOnChanged(std::move(changed));
    // Never marked as required: a switch has a value whether it is on or off.
    made.field = named(field(label, made.control, false), name);
    return made;
}

DesktopFormLayout::Field<DesktopSegmentSelect>
DesktopFormLayout::choice(const QString &name, const QString &label, bool required,
                          const QList<QPair<QString, QString>> &choices,
                          std::function<void(const QString &)> chosen, bool fullWidth) const
{
    Field<DesktopSegmentSelect> made;
    made.control = new DesktopSegmentSelect(choices);
    made.control->setObjectName(name + QStringLiteral("-choice"));
    made.control->setOnChanged(std::move(chosen));
    made.field = named(field(label, made.control, required, fullWidth), name);
    return made;
}

DesktopFormLayout::Field<DesktopChoiceBar>
DesktopFormLayout::choiceBar(const QString &name, const QString &label, bool required,
                             std::function<void(const QString &)> chosen) const
{
    Field<DesktopChoiceBar> made;
    made.control = new DesktopChoiceBar(name + QStringLiteral("-choice"), std::move(chosen));
    made.field = named(field(label, made.control, required, true), name);
    return made;
}

DesktopFormLayout::Field<DesktopAttachmentQueue>
DesktopFormLayout::attachments(const QString &name, const QString &label, bool required,
                               AttachmentListModel *model, std::function<void()> pick,
                               const QString &tip) const
{
    Field<DesktopAttachmentQueue> made;
    // A form with its own look decides on compact rows by that look alone; otherwise the rows are
    // compact in the dialog and not on the tab.
    made.control = new DesktopAttachmentQueue(m_look ? m_look->compactAttachments : m_asDialog);
    made.control->setObjectName(name);
    if (model) {
        made.control->setModel(model);
    }
    made.control->setOnPick(std::move(pick));
    // The block is full width whatever the caller wants, as in choiceBar and richText; the
    // signature offers no choice.
    made.field = named(field(label, made.control, required, true), name);
    if (!tip.isEmpty()) {
        made.field->setTip(tip);
    }
    return made;
}

DesktopFormLayout::Field<DesktopRichTextEditor>
DesktopFormLayout::richText(const QString &name, const QString &label, bool required, const QString &html,
                            std::function<void(const QString &)> changed) const
{
    Field<DesktopRichTextEditor> made;
    made.control = new DesktopRichTextEditor(html, std::move(changed));
    made.control->setObjectName(name);
    made.field = named(field(label, made.control, required, true), name);
    return made;
}

DesktopTextInput *desktopFormTextInput(const QString &name, const QString &hint,
                                       std::function<void(const QString &)> edited, int lines)
{
    auto *input = new DesktopTextInput(lines);
    input->setObjectName(name);
    input->setHint(hint);
    // This makes user edits count as workspace changes, so a handler connected to the input need
    // not mark them itself.
    input->setMarksChanged(true);
    if (edited) {
        QObject::connect(input, &DesktopTextInput::textEdited, input, std::move(edited));
    }
    return input;
}

void desktopBindFormText(DesktopTextInput *input, FormTextField &bound)
{
    // The bound text may be deleted before the input, so the handlers check this pointer before
    // each use. The other case is covered by the input being the context of both connections.
    QPointer<FormTextField> guarded(&bound);
    // The first fill comes before the connections, so it is not written back to the bound text as
    // if the user had typed it.
    input->setText(bound.text());
    QObject::connect(input, &DesktopTextInput::textEdited, input, [guarded](const QString &text) {
        if (guarded) {
            guarded->setText(text);
        }
    });
    QObject::connect(&bound, &ChangeNotifier::changed, input, [input, guarded] {
        // The comparison stops the echo. When the user types "12", the bound text becomes "12" and
        // its change arrives here, where the input already reads "12" and is not set again in the
        // middle of typing.
        if (guarded && input->text() != guarded->text()) {
            input->setText(guarded->text());
        }
    });
}

void desktopBindFormText(DesktopNumberStepper *input, FormTextField &bound)
{
    QPointer<FormTextField> guarded(&bound);
    input->setText(bound.text());
    QObject::connect(input, &DesktopNumberStepper::changed, input, [input, guarded](const QString &text) {
        // The stepper gets no setMarksChanged as desktopFormTextInput gives its input, so the
        // binding marks the workspace itself, before the bound text changes and its listeners run.
        DesktopWorkspaceEditScope::markChanged(input);
        if (guarded) {
            guarded->setText(text);
        }
    });
    QObject::connect(&bound, &ChangeNotifier::changed, input, [input, guarded] {
        // As with the text input, a step from 3 to 4 writes "4" to the bound text, and the change
        // that comes back finds "4" already shown.
        if (guarded && input->text() != guarded->text()) {
            input->setText(guarded->text());
        }
    });
}

void desktopSetFormFieldError(DesktopFormField *field, const QString &message)
{
    // DesktopFormFieldErrors::show calls this for each bound field on every pass, so a field whose
    // message stays the same is left untouched.
    if (field && field->error() != message) {
        field->setError(message);
    }
}

void desktopFocusFormField(DesktopFormField *field, QWidget *focus)
{
    // An explicit focus widget wins over the field's own control; with neither, nothing happens.
    QWidget *target = focus ? focus : (field ? field->control() : nullptr);
    // A widget counts as visible only when its ancestors are shown too, so a call made before the
    // form is on screen neither moves the focus nor scrolls.
    if (target && target->isVisible() && target->isEnabled()) {
        target->setFocus(Qt::OtherFocusReason);
        // The field with its label and message, wherever the form is scrolled to.
        revealDesktopWidget(field ? field : target);
    }
}
