#pragma once

#include "kit/forms/desktop_form_section.h"

#include <QtCore/QList>
#include <QtCore/QString>

class DesktopFormField;
class QWidget;

// How a business form lays out its fields and sections, in a modal dialog or on a workspace tab.

// Side labels in the dialog (at a block's first line), top labels on the tab.
DesktopFormField *desktopPresentedFormField(bool asDialog, const QString &label, QWidget *control,
                                            bool required, bool fullWidth = false);
// Borderless sections with a divider title in the dialog, bordered cards on the tab's workspace; two
// fields a row.
DesktopFormSectionOptions desktopPresentedSectionOptions(bool asDialog);
// A section holding the fields in order.
DesktopFormSection *desktopFormSectionOf(const QString &title, const DesktopFormSectionOptions &options,
                                         const QList<QWidget *> &fields);
