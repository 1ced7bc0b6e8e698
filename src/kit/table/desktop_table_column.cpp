/*
 * Builds the values a table column and its cells are described with, and works out how narrow a
 * column may become. The factories fill only the fields that belong to their kind of cell or tag
 * and leave the rest at their defaults. The width functions build on one another: the content's
 * least width is measured from a sample text, then raised into the column's minimum and fixed
 * widths.
 */
#include "kit/table/desktop_table_column.h"

#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_table_delegate.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

QString desktopTableSortDirectionText(DesktopTableSortDirection direction)
{
    return direction == DesktopTableSortDirection::Ascending ? QStringLiteral("ascending")
                                                             : QStringLiteral("descending");
}

// The match is exact and case-sensitive; other text, the empty one included, gives no direction
// rather than a default.
std::optional<DesktopTableSortDirection> desktopTableSortDirectionFromText(const QString &text)
{
    if (text == QLatin1String("ascending")) {
        return DesktopTableSortDirection::Ascending;
    }
    if (text == QLatin1String("descending")) {
        return DesktopTableSortDirection::Descending;
    }
    return std::nullopt;
}

// The only one of the three tag factories that sets a border; status and business tags leave it
// empty.
DesktopTableCellTag DesktopTableCellTag::tone(const QString &label, DesktopTagTone tone)
{
    const DesktopWebTagColors colors = desktopWebTagColors(tone);
    return DesktopTableCellTag{label, DesktopTagColors{colors.text, colors.fill}, colors.border};
}

DesktopTableCellTag DesktopTableCellTag::status(const QString &label)
{
    return DesktopTableCellTag{label, desktopStatusTagColors(label), std::nullopt};
}

DesktopTableCellTag DesktopTableCellTag::business(const QString &typeCode, const QString &label)
{
    return DesktopTableCellTag{label, desktopBusinessTagColors(typeCode), std::nullopt};
}

// A colour or weight left out stays unset in the cell, which keeps "not given" apart from a chosen
// value.
DesktopTableCell DesktopTableCell::plainText(const QString &text, std::optional<QColor> color,
                                             std::optional<QFont::Weight> weight)
{
    DesktopTableCell cell;
    cell.kind = Kind::Text;
    cell.text = text;
    cell.color = color;
    cell.fontWeight = weight;
    return cell;
}

DesktopTableCell DesktopTableCell::tagList(const QList<DesktopTableCellTag> &tags)
{
    DesktopTableCell cell;
    cell.kind = Kind::Tags;
    cell.tags = tags;
    return cell;
}

DesktopTableCell DesktopTableCell::actionList(const QList<DesktopTableCellAction> &actions)
{
    DesktopTableCell cell;
    cell.kind = Kind::Actions;
    cell.actions = actions;
    return cell;
}

DesktopTableCell DesktopTableCell::custom(Painter paint, ClickHandler onClick, const QString &toolTip)
{
    DesktopTableCell cell;
    cell.kind = Kind::Custom;
    cell.paint = std::move(paint);
    cell.onClick = std::move(onClick);
    cell.toolTip = toolTip;
    return cell;
}

// A column that leaves minWidth at 0 gets 48, and one with 120 keeps 120.
qreal desktopTableColumnFloor(const DesktopTableColumn &column)
{
    return std::max<qreal>(column.minWidth, 48);
}

qreal desktopTableContentWidth(DesktopTableColumnContent content)
{
    if (content == DesktopTableColumnContent::Text) {
        // Zero never wins the max in desktopTableColumnFittingContent over a width of zero or
        // more, so text columns keep the page's widths.
        return 0;
    }
    // Seven-digit amounts with separators and a sign, the widest figure these lists hold.
    const QString widest = content == DesktopTableColumnContent::Figure
                               ? QStringLiteral("-9,999,999.99")
                               : QStringLiteral("2026-12-28 23:59:59");
    const QFontMetricsF metrics(DesktopThemeFonts::font(14));
    // One pixel more, as whole-pixel widths may round a column down.
    return std::ceil(metrics.horizontalAdvance(widest)) + 2 * DesktopTableDelegate::cellPadding + 1;
}

// Works on its own copy and only ever raises widths. With a least width of 110, a fixed width of
// 90 becomes 110 and one of 150 stays. A flexible column gets no fixed width here; its raised
// minWidth also lifts desktopTableColumnFloor, so the resizing bound follows the content.
DesktopTableColumn desktopTableColumnFittingContent(DesktopTableColumn column)
{
    const qreal least = desktopTableContentWidth(column.content);
    column.minWidth = std::max(column.minWidth, least);
    if (column.width) {
        column.width = std::max(*column.width, least);
    }
    return column;
}
