/*
 * Turns an option's value into a pick in the filter's own widgets and reports whether an entry was
 * found. A searchable filter is matched by label, since its rows are compared by their text;
 * otherwise the menu entries are matched by their optionValue property.
 */
#pragma once

#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/select/desktop_option_list.h"
#include "kit/select/desktop_option_select.h"

#include <QtCore/QString>

// Chooses an option of a select filter as the user does, through its menu entry (the row of its option
// list for a searchable filter).
inline bool chooseOption(DesktopSelectFilter *select, const QString &value)
{
    if (DesktopOptionSelectView *view = select->searchSelect()) {
        QString label;
        // The loop runs on after a match, so of options with the same value the last one gives the
        // label.
        for (const auto &option : select->options()) {
            if (option.first == value) {
                label = option.second;
            }
        }
        view->openMenu();
        const QList<int> shown = view->shownIndexes();
        const QList<DesktopOptionRow> &rows = view->listView()->optionModel()->rows();
        for (qsizetype row = 0; row < shown.size() && row < rows.size(); ++row) {
            // An unknown value leaves the label empty, which must not match a row without text.
            if (!label.isEmpty() && rows.at(row).label == label) {
                view->listView()->pick(int(row));
                return true;
            }
        }
        view->menu()->close();
        return false;
    }
    for (QWidget *item : select->menu()->items()) {
        auto *entry = qobject_cast<DesktopMenuItemButton *>(item);
        if (entry && entry->property("optionValue").toString() == value) {
            entry->activate();
            return true;
        }
    }
    return false;
}
