#include "kit/forms/desktop_form_layout.h"

#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_presentation.h"
#include "kit/forms/desktop_switch.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/time/desktop_date_input.h"

#include <QtCore/QObject>

DesktopFormLayout::DesktopFormLayout(bool asDialog)
    : m_asDialog(asDialog)
{}

DesktopFormField *DesktopFormLayout::named(DesktopFormField *field, const QString &name)
{
    field->setObjectName(name + QStringLiteral("-field"));
    return field;
}

DesktopFormField *DesktopFormLayout::field(const QString &label, QWidget *control, bool required,
                                           bool fullWidth) const
{
    return desktopPresentedFormField(m_asDialog, label, control, required, fullWidth);
}

DesktopFormSection *DesktopFormLayout::section(const QString &title, const QList<QWidget *> &fields,
                                               const QString &description) const
{
    DesktopFormSectionOptions options = desktopPresentedSectionOptions(m_asDialog);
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
    made.control = new DesktopTextInput(lines);
    made.control->setObjectName(name + QStringLiteral("-input"));
    made.control->setHint(hint);
    made.control->setMarksChanged(true);
    if (edited) {
        QObject::connect(made.control, &DesktopTextInput::textEdited, made.control, std::move(edited));
    }
    made.field = named(field(label, made.control, required, fullWidth), name);
    return made;
}

DesktopFormLayout::Field<DesktopReadonlyInput>
DesktopFormLayout::readonly(const QString &name, const QString &label, bool required, const QString &value,
                            const QString &placeholder, bool plainInDialog) const
{
    DesktopReadonlyInput::Style style;
    // The dialog's side labels read the value as plain text.
    if (m_asDialog && plainInDialog) {
        style.borderColor = Qt::transparent;
    }
    Field<DesktopReadonlyInput> made;
    made.control = new DesktopReadonlyInput(value, placeholder, style);
    made.control->setObjectName(name);
    made.field = named(field(label, made.control, required), name);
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

DesktopFormLayout::Field<DesktopNumberStepper>
DesktopFormLayout::number(const QString &name, const QString &label, bool required,
                          const DesktopNumberStepperOptions &options,
                          std::function<void(const QString &)> changed) const
{
    Field<DesktopNumberStepper> made;
    made.control = new DesktopNumberStepper(options);
    made.control->setObjectName(name);
    made.control->setInputKey(name + QStringLiteral("-input"));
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

DesktopFormLayout::Field<DesktopAttachmentQueue>
DesktopFormLayout::attachments(const QString &name, const QString &label, bool required,
                               AttachmentListModel *model, std::function<void()> pick,
                               const QString &tip) const
{
    Field<DesktopAttachmentQueue> made;
    made.control = new DesktopAttachmentQueue(m_asDialog);
    made.control->setObjectName(name);
    if (model) {
        made.control->setModel(model);
    }
    made.control->setOnPick(std::move(pick));
    made.field = named(field(label, made.control, required, true), name);
    if (!tip.isEmpty()) {
        made.field->setTip(tip);
    }
    return made;
}

void desktopSetFormFieldError(DesktopFormField *field, const QString &message)
{
    if (field && field->error() != message) {
        field->setError(message);
    }
}

void desktopFocusFormField(DesktopFormField *field, QWidget *focus)
{
    QWidget *target = focus ? focus : (field ? field->control() : nullptr);
    if (target && target->isVisible() && target->isEnabled()) {
        target->setFocus(Qt::OtherFocusReason);
        // The field with its label and message, wherever the form is scrolled to.
        revealDesktopWidget(field ? field : target);
    }
}
