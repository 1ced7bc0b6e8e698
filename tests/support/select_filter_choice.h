#pragma once

#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_select_menu.h"

#include <QtCore/QString>

// Chooses an option of a select filter as the user does, through its menu entry.
inline bool chooseOption(DesktopSelectFilter *select, const QString &value)
{
    for (QWidget *item : select->menu()->items()) {
        auto *entry = qobject_cast<DesktopMenuItemButton *>(item);
        if (entry && entry->property("optionValue").toString() == value) {
            entry->activate();
            return true;
        }
    }
    return false;
}
