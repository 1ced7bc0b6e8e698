#include "kit/forms/desktop_form_presentation.h"

#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_grid.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QFontMetrics>

#include <QtWidgets/QWidget>

DesktopFormField *desktopPresentedFormField(bool asDialog, const QString &label, QWidget *control,
                                            bool required, bool fullWidth)
{
    DesktopFormFieldOptions options;
    options.required = required;
    options.fullWidth = fullWidth;
    if (asDialog) {
        options.labelPosition = DesktopFormLabelPosition::Side;
        // A label longer than the column widens its field's label rather than wrapping onto two lines.
        const QString shown = required ? QStringLiteral("* ") + label : label;
        options.labelWidth = qMax(84, QFontMetrics(DesktopThemeFonts::font(14)).horizontalAdvance(shown) + 1);
        // Beside a block (the attachment queue, the remark) the label stands at its first line.
        options.alignLabelTop = control->property("desktopFormBlock").toBool();
    } else {
        options.labelPosition = DesktopFormLabelPosition::Top;
        options.labelAlign = Qt::AlignLeft;
    }
    return new DesktopFormField(label, control, options);
}

DesktopFormSectionOptions desktopPresentedSectionOptions(bool asDialog)
{
    DesktopFormSectionOptions options;
    if (asDialog) {
        options.insets = QMargins(0, 4, 0, 4);
        options.headerGap = 14;
        options.dividerTitle = true;
        options.grid = DesktopFormGridOptions{600, 2, 24, 14};
    } else {
        // On the tab's grey workspace each section stands on its own card.
        options.bordered = true;
        options.insets = QMargins(20, 18, 20, 20);
        options.grid = DesktopFormGridOptions{560, 2, 20, 16};
    }
    return options;
}

DesktopFormSection *desktopFormSectionOf(const QString &title, const DesktopFormSectionOptions &options,
                                         const QList<QWidget *> &fields)
{
    auto *section = new DesktopFormSection(title, options);
    for (QWidget *field : fields) {
        section->addChild(field);
    }
    return section;
}
