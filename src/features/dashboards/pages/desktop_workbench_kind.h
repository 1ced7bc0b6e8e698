#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>
#include <optional>

struct DesktopCalendarDay;

// The selected event kind of the workbench (0 entry, 1 exit, 2 personal), none for all kinds.
using DesktopWorkbenchKindFilter = std::optional<int>;

// One of the three kinds of calendar events, with the texts and the colour the workbench shows it in.
struct DesktopWorkbenchKind
{
    int index = 0;
    // "entry", "exit" or "personal": the event type and the stem of the widget keys.
    QString key;
    // The legend and section title.
    QString title;
    QString shortLabel;
    // The unit of the day dialog's summary cards.
    QString unit;
    QColor color;

    static constexpr int count = 3;

    // The kinds in their order.
    static const QList<DesktopWorkbenchKind> &all();
    static const DesktopWorkbenchKind &at(int index);
    // The index of an event type, none for a type the workbench does not know.
    static std::optional<int> indexOfType(const QString &type);
    // True when the kind counts under the filter.
    static bool passes(int index, DesktopWorkbenchKindFilter filter);
};

// A day's three counts in kind order, each 0 when the filter leaves its kind out; 0, 0, 0 without a day.
std::array<int, DesktopWorkbenchKind::count>
desktopWorkbenchFilteredCounts(const DesktopCalendarDay *day, DesktopWorkbenchKindFilter filter);
