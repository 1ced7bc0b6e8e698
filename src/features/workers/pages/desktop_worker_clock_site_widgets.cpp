/*
 * Builds a styled text label, and a form field whose label sits at the top of a tall control. Both
 * return the widget under the given object name, and the caller places it in a layout.
 */
#include "features/workers/pages/desktop_worker_clock_site_widgets.h"

#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_layout.h"

#include <QtWidgets/QLabel>

QLabel *desktopWorkerClockSiteLabel(const QString &text, const QString &name, const QColor &color,
                                    int pixelSize)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    // Without this, QLabel would guess the format and render text that looks like markup, such as
    // a tag inside an error message.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

DesktopFormField *desktopWorkerClockSiteTopLabelled(const DesktopFormLayout &layout, const QString &label,
                                                    QWidget *control, const QString &name)
{
    // A block control: its label stands at its first line, as the form's other side labels stand.
    control->setProperty("desktopFormBlock", true);
    DesktopFormField *field = layout.field(label, control, false, true);
    field->setObjectName(name);
    return field;
}
