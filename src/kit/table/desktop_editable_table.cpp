/*
 * Lays out a table whose cells are live widgets handed in by the caller, with optional header
 * labels, trailing merged cells and a horizontal scroll bar. `plan` works out all column edges and
 * row heights for a width without changing anything; `arrange` stores that result in `m_plan` and
 * places the widgets from it. The grid then paints stripes and lines from the same `m_plan`, so
 * drawing and placement agree as long as changes that affect size go through `arrange`. Setters
 * that only alter the look just repaint. A size change inside a cell comes back as a layout
 * request on the grid, which arranges again and tells the outer layout.
 */
#include "kit/table/desktop_editable_table.h"

#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_table_palette.h"
#include "kit/table/desktop_table_width_resolver.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Shared by the background, the scroll area's mask, the outline and the shadow, so that their
// corners coincide.
constexpr qreal editableCardRadius = 14;
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 4;

// The height a widget gets at a given width, so wrapped text counts its extra lines. The lower
// bound beats the maximum: a hint of 20 with minimum height 32 and maximum 28 gives floor 32 and a
// result of 32.
int naturalHeight(const QWidget *widget, int width)
{
    const int wanted =
        widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    const int floor = std::max({0, widget->minimumSizeHint().height(), widget->minimumHeight()});
    return std::min(std::max(wanted, floor), std::max(floor, widget->maximumHeight()));
}

} // namespace

// The laid-out grid: backgrounds and lines painted under the caller's cells.
class DesktopEditableTable::Grid final : public QWidget
{
public:
    explicit Grid(DesktopEditableTable *table)
        : m_table(table)
    {
        setObjectName(QStringLiteral("desktop-editable-grid"));
    }

protected:
    bool event(QEvent *event) override
    {
        // The grid has no QLayout, so a cell whose size hint changes posts this request here. Rows
        // are measured again first, then `updateGeometry` lets the layout around the table ask for
        // the new height.
        if (event->type() == QEvent::LayoutRequest) {
            m_table->arrange();
            m_table->updateGeometry();
            return true;
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const Plan &plan = m_table->m_plan;
        const qsizetype n = plan.widths.size();
        // Before the first `arrange`, or without columns, there is nothing to draw, and `edges`
        // may still be empty, so this must come before the lookup below.
        if (n == 0) {
            return;
        }
        const int m = m_table->mergedCount();
        const qsizetype inner = m > 0 ? n - m : n;
        // Stripes and row lines end here, so each merged column reads as one tall cell. With 5
        // columns, 2 of them merged, `inner` is 3 and `edges.at(3)` is the right side of the third
        // column.
        const int innerRight = plan.edges.at(inner);
        painter.fillRect(rect(), DesktopPalette::white);
        painter.fillRect(QRect(0, 0, plan.width, plan.headerHeight), DesktopTablePalette::headerBackground);
        for (qsizetype row = 0; row < plan.rowTops.size(); ++row) {
            if (m_table->m_striped && row % 2 == 1) {
                painter.fillRect(QRect(0, plan.rowTops.at(row), innerRight, plan.rowHeights.at(row)),
                                 DesktopTablePalette::editableStripe);
            }
        }
        if (!m_table->m_bordered) {
            return;
        }
        const QColor line = DesktopTablePalette::grid;
        const bool hasBody = !plan.rowTops.isEmpty();
        if (hasBody) {
            // Drawn on the header's last pixel row, so it takes no height of its own. Without a
            // header row this is y = -1, outside the grid, and nothing shows.
            painter.fillRect(QRect(0, plan.headerHeight - 1, plan.width, 1), line);
            // The last row gets no line below it.
            for (qsizetype row = 0; row + 1 < plan.rowTops.size(); ++row) {
                painter.fillRect(QRect(0, plan.rowTops.at(row) + plan.rowHeights.at(row) - 1, innerRight, 1),
                                 line);
            }
        }
        if (!m_table->m_verticalDividers) {
            return;
        }
        for (qsizetype column = 1; column < n; ++column) {
            // Each divider lies on the last pixel of the column to its left. The loop starts at 1
            // and stops before `n`, which leaves the outer sides to the rounded outline.
            const int x = plan.edges.at(column) - 1;
            painter.fillRect(QRect(x, 0, 1, plan.headerHeight), line);
            if (hasBody) {
                painter.fillRect(QRect(x, plan.bodyTop, 1, plan.bodyHeight), line);
            }
        }
    }

private:
    // Kept as a pointer because the scroll area reparents the grid to its viewport, so
    // `parentWidget()` does not lead to the table.
    DesktopEditableTable *m_table;
};

// The rounded outline, drawn over the clipped grid.
class DesktopEditableTable::Frame final : public QWidget
{
public:
    explicit Frame(DesktopEditableTable *table)
        : QWidget(table)
        , m_table(table)
    {
        // The outline lies on top of the whole table; without this it would take the clicks meant
        // for the cells.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_table->m_bordered) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(DesktopTablePalette::grid, 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the centre of the 1 px pen on pixel centres, which keeps the
        // straight sides sharp and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), editableCardRadius,
                                editableCardRadius);
    }

private:
    DesktopEditableTable *m_table;
};

DesktopEditableTable::DesktopEditableTable(QWidget *parent)
    : QWidget(parent)
    , m_headerColor(DesktopTablePalette::headerText)
    , m_headerFont(DesktopThemeFonts::font(13, QFont::DemiBold))
    , m_scroll(new QScrollArea(this))
    , m_grid(new Grid(this))
    , m_frame(new Frame(this))
{
    setObjectName(QStringLiteral("desktop-editable-table"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_scroll->setObjectName(QStringLiteral("desktop-editable-table-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // `arrange` sizes the grid itself; a resizable scroll area would stretch it to the viewport
    // and override the planned size.
    m_scroll->setWidgetResizable(false);
    // There is no vertical scrolling here: the table reports its full height through
    // `heightForWidth` instead.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_grid);
    m_shadow = new DesktopShadowCaster(this, desktopPanelShadow(), editableCardRadius);
}

DesktopEditableTable::~DesktopEditableTable() = default;

// Makes the grid the cell's parent, and so its owner. An accessible name set by the caller is
// kept; otherwise the column title serves. `show` is needed because reparenting hides a widget.
void DesktopEditableTable::adopt(QWidget *cell, const QString &title)
{
    if (!cell) {
        return;
    }
    if (cell->parentWidget() != m_grid) {
        cell->setParent(m_grid);
    }
    if (cell->accessibleName().isEmpty()) {
        cell->setAccessibleName(title);
    }
    cell->show();
}

void DesktopEditableTable::setColumns(const QList<DesktopEditableColumn> &columns)
{
    m_columns = columns;
    rebuildHeaders();
    arrange();
    updateGeometry();
}

// Leaves `m_headers` either empty or with exactly one label per column, in column order. `plan`
// and `arrange` match labels to columns by index, so call `arrange` after this.
void DesktopEditableTable::rebuildHeaders()
{
    qDeleteAll(m_headers);
    m_headers.clear();
    // Columns without any title make a table of lines alone: no header row.
    if (std::none_of(m_columns.cbegin(), m_columns.cend(),
                     [](const DesktopEditableColumn &column) { return !column.title.isEmpty(); })) {
        return;
    }
    for (const DesktopEditableColumn &column : std::as_const(m_columns)) {
        auto *label = new QLabel(column.title, m_grid);
        label->setObjectName(QStringLiteral("desktop-editable-header"));
        // Titles are shown literally, even when they contain something that looks like markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment((column.textAlign & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        label->setFont(m_headerFont);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, m_headerColor);
        label->setPalette(palette);
        label->show();
        m_headers.append(label);
    }
}

void DesktopEditableTable::setHeaderStyle(const QColor &color, const QFont &font)
{
    m_headerColor = color;
    m_headerFont = font;
    rebuildHeaders();
    arrange();
}

// Replaces the rows and reuses the widgets that appear again, in whatever row or column they now
// stand. Cells in neither the new rows nor the merged list are disposed of here, so the caller
// must not use them afterwards.
void DesktopEditableTable::setRows(const QList<DesktopEditableRow> &rows)
{
    QList<QWidget *> kept;
    for (const DesktopEditableRow &row : rows) {
        kept.append(row.cells);
    }
    for (const DesktopEditableRow &row : std::as_const(m_rows)) {
        for (QWidget *cell : row.cells) {
            if (cell && !kept.contains(cell) && !m_merged.contains(cell)) {
                // Deletion waits for the event loop, so a cell may be dropped from within its own
                // signal handler; hiding it keeps it from showing until then.
                cell->hide();
                cell->deleteLater();
            }
        }
    }
    m_rows = rows;
    for (const DesktopEditableRow &row : std::as_const(m_rows)) {
        for (qsizetype i = 0; i < row.cells.size(); ++i) {
            // `value` yields a default column when a row has more cells than there are columns, so
            // the extra ones get an empty title instead of an out-of-range access.
            adopt(row.cells.at(i), m_columns.value(i).title);
        }
    }
    arrange();
    updateGeometry();
}

int DesktopEditableTable::rowIndexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).key == key) {
            return int(i);
        }
    }
    return -1;
}

void DesktopEditableTable::setBordered(bool bordered)
{
    m_bordered = bordered;
    if (bordered && !m_shadow) {
        m_shadow = new DesktopShadowCaster(this, desktopPanelShadow(), editableCardRadius);
    } else if (!bordered && m_shadow) {
        // The pointer is cleared after the delete because it also records whether a shadow exists,
        // which the next call tests.
        delete m_shadow;
        m_shadow = nullptr;
    }
    m_grid->update();
    m_frame->update();
}

void DesktopEditableTable::setVerticalDividers(bool dividers)
{
    m_verticalDividers = dividers;
    m_grid->update();
}

void DesktopEditableTable::setStriped(bool striped)
{
    m_striped = striped;
    m_grid->update();
}

// Sets the cells that span the whole body in the last columns, one per column. Cells missing from
// the new list are deleted later by the event loop.
void DesktopEditableTable::setMergedCells(const QList<QWidget *> &cells)
{
    for (QWidget *cell : std::as_const(m_merged)) {
        if (!cells.contains(cell)) {
            cell->hide();
            cell->deleteLater();
        }
    }
    m_merged = cells;
    // The merged cells match the trailing columns: 5 columns and 2 cells give 3, so the cells take
    // the titles of columns 3 and 4.
    const int first = int(m_columns.size()) - int(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        adopt(cells.at(i), m_columns.value(first + i).title);
    }
    arrange();
    updateGeometry();
}

int DesktopEditableTable::mergedCount() const
{
    // Capped at the column count, so that columns minus merged cells never goes below zero.
    return int(std::min(m_merged.size(), m_columns.size()));
}

qreal DesktopEditableTable::baseWidth() const
{
    qreal base = 0;
    for (const DesktopEditableColumn &column : m_columns) {
        base += column.width;
    }
    return base;
}

QList<qreal> DesktopEditableTable::resolveWidths(const QList<DesktopEditableColumn> &columns, qreal available)
{
    qreal base = 0;
    for (const DesktopEditableColumn &column : columns) {
        base += column.width;
    }
    QList<qreal> widths;
    if (columns.isEmpty()) {
        return widths;
    }
    // Spare room is shared equally, not in proportion. Widths 100 and 200 with 360 available get
    // 30 each, giving 130 and 230; with 200 available the extra is 0 and the base widths stay.
    const qreal extra = (std::max(available, base) - base) / qreal(columns.size());
    widths.reserve(columns.size());
    for (const DesktopEditableColumn &column : columns) {
        widths.append(column.width + extra);
    }
    return widths;
}

QWidget *DesktopEditableTable::grid() const
{
    return m_grid;
}

QList<qreal> DesktopEditableTable::columnWidths() const
{
    // The fractional widths of the last `arrange`; the pixel positions come from `m_plan.edges`.
    return m_plan.widths;
}

int DesktopEditableTable::gridWidth(int available) const
{
    // Fills the available width but stops shrinking at the least width, rounded up to a whole
    // pixel; beyond that point the grid is wider than the table and scrolls.
    return std::max(available, int(std::ceil(leastWidth())));
}

void DesktopEditableTable::setShrinkFloor(qreal fraction)
{
    // The share of their base widths the columns may shrink to before the table scrolls; at 1.0
    // they do not shrink at all.
    m_shrinkFloor = std::clamp(fraction, 0.1, 1.0);
    arrange();
}

qreal DesktopEditableTable::leastWidth() const
{
    return baseWidth() * m_shrinkFloor;
}

// Computes the complete layout for a width and leaves `m_plan` alone, so size hints can try widths
// the table does not have. Heights depend on the wrapped cell widths, so the column edges must be
// settled first.
DesktopEditableTable::Plan DesktopEditableTable::plan(int width) const
{
    Plan result;
    result.width = gridWidth(width);
    const qreal base = baseWidth();
    if (result.width < base && base > 0) {
        // Narrower than the base widths but not below the floor: every column gives in proportion.
        const qreal scale = qreal(result.width) / base;
        for (const DesktopEditableColumn &column : m_columns) {
            result.widths.append(column.width * scale);
        }
    } else {
        result.widths = resolveWidths(m_columns, result.width);
    }
    const QList<int> pixels = DesktopTableWidthResolver::pixelWidths(result.widths);
    // Running sums with one entry more than there are columns: pixel widths 100 and 150 give 0,
    // 100, 250. Column i spans `edges[i]` to `edges[i + 1]`, so neighbours meet without a gap.
    result.edges.append(0);
    for (int pixel : pixels) {
        result.edges.append(result.edges.last() + pixel);
    }
    const qsizetype n = m_columns.size();
    auto cellWidth = [&](qsizetype column) {
        return std::max(0, result.edges.at(column + 1) - result.edges.at(column) - horizontalPadding * 2);
    };
    int header = m_headers.isEmpty() ? 0 : headerMinHeight;
    for (qsizetype i = 0; i < m_headers.size() && i < n; ++i) {
        header = std::max(header, naturalHeight(m_headers.at(i), cellWidth(i)) + verticalPadding * 2);
    }
    result.headerHeight = header;
    result.bodyTop = header;
    const int m = mergedCount();
    const qsizetype inner = m > 0 ? n - m : n;
    int y = header;
    for (const DesktopEditableRow &row : m_rows) {
        int height = rowMinHeight;
        // Null cells and cells under merged columns do not count towards the height. A row is as
        // tall as its tallest cell plus padding, but at least `rowMinHeight`: a 60 px cell asks
        // for 68.
        for (qsizetype i = 0; i < row.cells.size() && i < inner; ++i) {
            if (row.cells.at(i)) {
                height = std::max(height, naturalHeight(row.cells.at(i), cellWidth(i)) + verticalPadding * 2);
            }
        }
        result.rowTops.append(y);
        result.rowHeights.append(height);
        y += height;
    }
    int body = y - header;
    if (m > 0 && !m_rows.isEmpty()) {
        for (int i = 0; i < m; ++i) {
            const qsizetype column = inner + i;
            // A tall merged cell can stretch the body past its rows. If the rows sum to 96 and a
            // merged cell needs 112 plus 8 padding, the body is 120 while the row heights stay as
            // they are, leaving space below the last row.
            body = std::max(body, std::max(rowMinHeight, naturalHeight(m_merged.at(i), cellWidth(column)) +
                                                             verticalPadding * 2));
        }
    }
    result.bodyHeight = body;
    result.height = header + body;
    return result;
}

QRect DesktopEditableTable::cellRect(int row, int column) const
{
    // An edge on both sides is required, hence `column + 1`. The rectangle is in grid coordinates
    // and includes the padding.
    if (row < 0 || row >= m_plan.rowTops.size() || column < 0 || column + 1 >= m_plan.edges.size()) {
        return {};
    }
    return QRect(m_plan.edges.at(column), m_plan.rowTops.at(row),
                 m_plan.edges.at(column + 1) - m_plan.edges.at(column), m_plan.rowHeights.at(row));
}

QRect DesktopEditableTable::mergedCellRect(int index) const
{
    const int m = mergedCount();
    if (index < 0 || index >= m || m_rows.isEmpty()) {
        return {};
    }
    // Index 0 is the leftmost merged column; the rectangle covers the full body height, not a
    // single row.
    const int column = int(m_columns.size()) - m + index;
    return QRect(m_plan.edges.at(column), m_plan.bodyTop,
                 m_plan.edges.at(column + 1) - m_plan.edges.at(column), m_plan.bodyHeight);
}

QRect DesktopEditableTable::headerRect() const
{
    return QRect(0, 0, m_plan.width, m_plan.headerHeight);
}

void DesktopEditableTable::arrange()
{
    // Placing children can set off further events; a nested call returns here, so `m_plan` is not
    // replaced while its edges are being read.
    if (m_arranging) {
        return;
    }
    m_arranging = true;
    const int available = width();
    const bool scrolls = leastWidth() > available + 0.5;
    m_scroll->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_plan = plan(available);
    m_grid->resize(m_plan.width, m_plan.height);
    auto place = [](QWidget *widget, const QRect &cell) {
        const QRect content =
            cell.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
        // Centres the widget vertically and caps it at the cell's content height. In a 48 px row
        // the content is 40 high, so a 24 px widget starts 4 + 8 = 12 px below the row's top.
        const int height = std::min(content.height(), naturalHeight(widget, content.width()));
        widget->setGeometry(content.x(), content.y() + (content.height() - height) / 2, content.width(),
                            height);
    };
    for (qsizetype i = 0; i < m_headers.size(); ++i) {
        const QRect cell(m_plan.edges.at(i), 0, m_plan.edges.at(i + 1) - m_plan.edges.at(i),
                         m_plan.headerHeight);
        // Labels fill their whole cell and centre the text through their own alignment.
        m_headers.at(i)->setGeometry(
            cell.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding));
    }
    const int m = mergedCount();
    const qsizetype inner = m > 0 ? m_columns.size() - m : m_columns.size();
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        const QList<QWidget *> &cells = m_rows.at(row).cells;
        for (qsizetype column = 0; column < cells.size(); ++column) {
            QWidget *cell = cells.at(column);
            if (!cell) {
                continue;
            }
            // With merged columns, cells beyond the inner block are ignored.
            if (column >= inner) {
                cell->hide();
                continue;
            }
            // An earlier pass may have hidden this cell while its column was merged, so it has to
            // be shown again.
            cell->show();
            place(cell, cellRect(int(row), int(column)));
        }
    }
    for (int i = 0; i < m; ++i) {
        QWidget *cell = m_merged.at(i);
        // Without rows there is no body to span, so the merged cells disappear until rows arrive.
        cell->setVisible(!m_rows.isEmpty());
        if (!m_rows.isEmpty()) {
            place(cell, mergedCellRect(i));
        }
    }
    const int scrollBar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll) : 0;
    // The scroll area and the outline hug the content when the table is given more height than it
    // needs.
    const QRect area(0, 0, width(), std::min(height(), m_plan.height + scrollBar));
    m_scroll->setGeometry(area);
    m_frame->setGeometry(area);
    m_frame->raise();
    if (!area.isEmpty()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(QRect(QPoint(0, 0), area.size())), editableCardRadius, editableCardRadius);
        // Cell widgets and the grid paint square corners, so the scroll area is clipped to the
        // rounded shape. A mask has hard pixel edges; the antialiased outline is drawn over them.
        m_scroll->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    m_grid->update();
    m_arranging = false;
}

QSize DesktopEditableTable::sizeHint() const
{
    const int width = int(std::ceil(baseWidth()));
    return QSize(width, heightForWidth(width));
}

QSize DesktopEditableTable::minimumSizeHint() const
{
    // A minimum width of 0 lets the surrounding layout make the table narrower than its columns,
    // which is when it scrolls.
    return QSize(0, heightForWidth(int(std::ceil(leastWidth()))));
}

bool DesktopEditableTable::hasHeightForWidth() const
{
    return true;
}

int DesktopEditableTable::heightForWidth(int width) const
{
    const bool scrolls = baseWidth() > width + 0.5;
    const int scrollBar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll) : 0;
    return plan(width).height + scrollBar;
}

void DesktopEditableTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Column widths, wrapping and the scroll bar all follow the table's width, so a resize needs a
    // full new plan.
    arrange();
}

void DesktopEditableTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesktopPalette::white);
    painter.drawRoundedRect(QRectF(rect()), editableCardRadius, editableCardRadius);
}

bool DesktopEditableTable::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Arranges first, then still passes the request on, so QWidget's own handling is kept.
        arrange();
    }
    return QWidget::event(event);
}
