#pragma once

#include "kit/style/desktop_palette.h"

#include "kit/table/desktop_table_column.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopSelectMenu;

// A single choice in a table cell (a record's status changed in place): a painted select box showing
// the chosen option's label or a hint, faded while it does not react, whose click opens the kit's option
// menu at the cell; and, after it, a trailing control: a small busy mark while the cell's change runs,
// or a compact text link (its records, say).
class DesktopListSelectCell final
{
public:
    DesktopListSelectCell() = delete;

    struct Spec
    {
        // Value and label, in the menu's order.
        QList<QPair<QString, QString>> options;
        // The chosen value; none shows `hint` in the placeholder colour.
        std::optional<QString> chosen;
        QString hint;
        bool reacts = true;
        // A choice in the menu; choosing the chosen value again runs nothing.
        std::function<void(const QString &value)> choose;
        // The trailing control: the busy mark while `busy`, else the link when it has a label.
        bool busy = false;
        QString linkLabel;
        QString linkToolTip;
        std::function<void()> link;
        // The object name of the menu opened at the cell.
        QString menuName;
        // A status this row cannot change: the chosen label (or the hint) as a tag of this tone in place
        // of the box, which opens nothing; the trailing link still works.
        std::optional<DesktopTagTone> fixedTone = std::nullopt;
    };

    // Where the box and the trailing control stand in `content`.
    static QRect boxRect(const QRect &content, const Spec &spec);
    static QRect trailingRect(const QRect &content, const Spec &spec);
    static DesktopTableCell cell(Spec spec);
    // A signature of what the cell shows, so its row is painted again when it changes.
    static QString signature(const Spec &spec);
    // Opens the option menu of `spec` at `anchor` (a rectangle of `view`); it goes once closed.
    static DesktopSelectMenu *openMenu(QWidget *view, const QRect &anchor, const Spec &spec);
};
