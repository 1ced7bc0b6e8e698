#pragma once

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/table/desktop_table_row_data.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

enum class DesktopTableSortDirection
{
    Ascending,
    Descending
};

// "ascending" and "descending", the texts pages keep in their page state.
QString desktopTableSortDirectionText(DesktopTableSortDirection direction);
std::optional<DesktopTableSortDirection> desktopTableSortDirectionFromText(const QString &text);

// One icon button of a row-action cell; without onPressed it is shown disabled.
struct DesktopTableCellAction
{
    QString iconName = {};
    QString tooltip = {};
    std::function<void()> onPressed = {};
};

// A small coloured label inside a cell.
struct DesktopTableCellTag
{
    QString label = {};
    DesktopTagColors colors = {};
    std::optional<QColor> border = std::nullopt;

    static DesktopTableCellTag tone(const QString &label, DesktopTagTone tone);
    static DesktopTableCellTag status(const QString &label);
    static DesktopTableCellTag business(const QString &typeCode, const QString &label);
};

// What a cell builder shows in place of the default text cell. Cells are painted, never widgets, so a
// page of thousands of rows costs nothing until a row scrolls into view.
struct DesktopTableCell
{
    enum class Kind
    {
        Text,
        Tags,
        Actions,
        Custom
    };
    // Paints into the cell's content rectangle (the cell without its 8-pixel side padding).
    using Painter = std::function<void(QPainter &painter, const QRect &content)>;
    // A click at a point of the content rectangle; true when the cell took it (the row is then not selected).
    using ClickHandler = std::function<bool(const QPoint &point, const QSize &content)>;
    // A click told where the cell stands: the view it was clicked in, the content rectangle and the point
    // in that view's coordinates (a cell that opens a menu at itself); true when the cell took it.
    using AnchoredClickHandler =
        std::function<bool(QWidget *view, const QRect &content, const QPoint &point)>;

    Kind kind = Kind::Text;
    QString text = {};
    std::optional<QColor> color = std::nullopt;
    std::optional<QFont::Weight> fontWeight = std::nullopt;
    QList<DesktopTableCellTag> tags = {};
    QList<DesktopTableCellAction> actions = {};
    Painter paint = {};
    ClickHandler onClick = {};
    // In place of `onClick` where given.
    AnchoredClickHandler onClickAt = {};
    QString toolTip = {};

    static DesktopTableCell plainText(const QString &text, std::optional<QColor> color = std::nullopt,
                                      std::optional<QFont::Weight> weight = std::nullopt);
    static DesktopTableCell tagList(const QList<DesktopTableCellTag> &tags);
    static DesktopTableCell actionList(const QList<DesktopTableCellAction> &actions);
    static DesktopTableCell custom(Painter paint, ClickHandler onClick = {}, const QString &toolTip = {});
};

// What a column's cells hold where it decides the column's width.
enum class DesktopTableColumnContent
{
    Text,
    // Amounts and quantities: a figure is never clipped, so the column is never narrower than the
    // widest figure users meet.
    Figure,
    // Moments written to the second ("2026-12-09 10:15:00"), never cut short either.
    DateTime
};

// A column of a data table; pages keep constant lists of them and build them with designated initialisers.
struct DesktopTableColumn
{
    using CellBuilder =
        std::function<std::optional<DesktopTableCell>(const DesktopTableRowData &row, int cellIndex)>;

    // Identity of the column: its stored width and its resize grip; empty = none (not resizable).
    QString key = {};
    QString title = {};
    int flex = 1;
    // A fixed width; a column without one is flexible.
    std::optional<qreal> width = std::nullopt;
    // Base width of a flexible column and lower bound of its resizing.
    qreal minWidth = 0;
    int maxLines = 1;
    int headerMaxLines = 1;
    // Text cells in the accent blue (the identifying column).
    bool emphasized = false;
    std::optional<QFont::Weight> fontWeight = std::nullopt;
    // Background of the header cell and of the body cells.
    std::optional<QColor> decoration = std::nullopt;
    // A background of the header cell alone fading from the first colour to the second, left to right
    // (the highlighted column of a ranking).
    std::optional<QPair<QColor, QColor>> headerGradient = std::nullopt;
    // Text colour of the header and of text cells; wins over the defaults and `emphasized`.
    std::optional<QColor> color = std::nullopt;
    Qt::Alignment textAlign = Qt::AlignHCenter;
    // The direction shown in the header; none = not the sort column.
    std::optional<DesktopTableSortDirection> sortDirection = std::nullopt;
    // Header click; without it the header is not sortable.
    std::function<void()> onSort = {};
    // Custom cell; absent, or answering nothing, shows the default text cell.
    CellBuilder cellBuilder = {};
    // Where the column's text is in each row's cells; none = the column's position in the list.
    // Pages that hide columns keep their rows whole and point each visible column at its slot.
    std::optional<int> cellIndex = std::nullopt;
    // A figure column is widened to hold its figures whatever width the page gave.
    DesktopTableColumnContent content = DesktopTableColumnContent::Text;
};

// The lower bound of a column's width when resized or restored: its minimum width, at least 48.
qreal desktopTableColumnFloor(const DesktopTableColumn &column);
// The least width of a column of this content at the table's body font: the width of
// "-9,999,999.99" for figures, of "2026-12-28 23:59:59" for moments, with the cell's padding; none for
// text.
qreal desktopTableContentWidth(DesktopTableColumnContent content);
// The column with its widths raised to its content's least width.
DesktopTableColumn desktopTableColumnFittingContent(DesktopTableColumn column);
