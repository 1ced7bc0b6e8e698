#pragma once

#include "kit/table/desktop_table_column.h"

#include <QtCore/QRect>
#include <QtCore/QString>

#include <functional>

// An on/off switch in a table cell (a record enabled or disabled): painted in the middle of the cell,
// faded while it does not react, and toggled by a click on it or just beside it while it reacts.
class DesktopListSwitchCell final
{
public:
    DesktopListSwitchCell() = delete;

    // Where the switch stands in `content`.
    static QRect rect(const QRect &content);
    // The cell of a switch that is `on`; `toggle` runs for a click on it while it `reacts`.
    static DesktopTableCell cell(bool on, bool reacts, std::function<void()> toggle, const QString &toolTip);
};
