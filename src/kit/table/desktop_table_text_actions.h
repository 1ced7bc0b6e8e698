#pragma once

#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_column.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>

// One text link of a row's operations: a label in its colour, shown disabled without an action.
struct DesktopTableTextAction
{
    QString label;
    QColor color = DesktopPalette::accent;
    std::function<void()> onPressed = {};
};

// A cell of text links side by side, centred, each running its action when clicked; a click between
// them is not taken (the row is selected then).
DesktopTableCell desktopTableTextActionCell(const QList<DesktopTableTextAction> &actions);
