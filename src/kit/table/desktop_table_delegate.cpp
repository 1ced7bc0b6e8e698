/*
 * Lays out and paints a table's body cells from its model and answers tool tip requests for them.
 * paint() chooses the fill, works out how far the cell is in view and hands data columns to
 * paintColumnCell(), which branches by cell kind. Painting and hit testing go through the same
 * rectangle helpers, so an icon's hot spot follows its drawn place. With a body view,
 * paintRowBackgrounds() has to run before the cells and paintGrid() after them; for other widgets
 * paint() adds the fill and bottom line itself. Texts, fonts and pictures come from m_cache,
 * shared by the const paint methods.
 */
#include "kit/table/desktop_table_delegate.h"

#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_table_body_view.h"
#include "kit/table/desktop_table_check_box.h"
#include "kit/table/desktop_table_model.h"
#include "kit/table/desktop_table_palette.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <limits>

namespace {
// Also the least content width in which paintTags() still draws a shrunken first tag.
constexpr int tagHeight = 22;
constexpr int tagGap = 4;
} // namespace

// The model is held as a plain pointer and used without null checks, so it must be valid whenever
// the delegate paints or answers a tool tip.
DesktopTableDelegate::DesktopTableDelegate(DesktopTableModel *model, QObject *parent)
    : QAbstractItemDelegate(parent)
    , m_model(model)
    , m_body(DesktopThemeFonts::font(14))
    , m_tagFont(DesktopThemeFonts::font(12))
{}

// Like the two setters below, this only stores the value; the caller has to have the view
// repainted or laid out again.
void DesktopTableDelegate::setStriped(bool striped)
{
    m_striped = striped;
}

// Read by paintGrid() alone, so a cell painted outside a body view gets no vertical line.
void DesktopTableDelegate::setVerticalDividers(bool dividers)
{
    m_verticalDividers = dividers;
}

// Feeds sizeHint() only; painting takes the real heights from the rectangles and the view.
void DesktopTableDelegate::setRowHeight(int height)
{
    m_rowHeight = height;
}

// The bottom pixel row is left out because the grid line is drawn there. A 100 by 65 cell at (0,
// 0) gives x from 8 to 91 and a height of 64.
QRect DesktopTableDelegate::contentRect(const QRect &cell)
{
    return cell.adjusted(cellPadding, 0, -cellPadding, -1);
}

// With an edge of 400, content ending at 450 is cut to end at 391, which leaves 8 free pixels
// before the edge. Content starting beyond that comes back with no positive width, so callers
// compare the width with leastShownWidth before drawing.
QRect DesktopTableDelegate::inView(const QRect &content, int edge)
{
    if (content.right() < edge - cellPadding) {
        return content;
    }
    QRect shown = content;
    shown.setRight(edge - 1 - cellPadding);
    return shown;
}

QRect DesktopTableDelegate::expanderRect(const QRect &content, const DesktopTableRowTree &tree,
                                         const DesktopTableTreeLook &look)
{
    // The icon stays 16 px, centred in a box that may be wider.
    constexpr int icon = 16;
    // A 24 px expander box puts the icon 4 px in; a box narrower than the icon adds no offset
    // rather than a negative one.
    const int x = content.left() + look.indentOf(tree.depth) + std::max(0, look.expanderWidth - icon) / 2;
    return QRect(x, content.top() + (content.height() - icon) / 2, icon, icon);
}

QRect DesktopTableDelegate::afterTreeLead(const QRect &content, const DesktopTableRowTree &tree,
                                          const DesktopTableTreeLook &look)
{
    // Capping the lead at the content's width leaves an empty rectangle, not an inverted one, when
    // a deep row's indent exceeds the cell.
    const int lead = std::min(content.width(), look.indentOf(tree.depth) + look.expanderWidth + treeGap);
    return content.adjusted(lead, 0, 0, 0);
}

QRect DesktopTableDelegate::cellContent(const QRect &cell, int row, int modelColumn) const
{
    const QRect content = contentRect(cell);
    // The second test matters when there is no tree column: a negative columnOf() could equal a
    // negative treeColumn(), and the row would then be indented for nothing.
    if (m_model->columnOf(modelColumn) != m_model->treeColumn() || m_model->treeColumn() < 0) {
        return content;
    }
    return afterTreeLead(content, m_model->rowAt(row).tree, m_model->treeLook());
}

QString DesktopTableDelegate::expanderToolTip(const QRect &content, const DesktopTableRowTree &tree,
                                              const DesktopTableTreeLook &look, const QPoint &point)
{
    // The 2 px margin is the one paintTreeLead() uses for its hover colour, so the tip appears
    // exactly where the icon lights up. Leaf rows have no expander and give an empty tip.
    if (!tree.hasChildren() || !expanderRect(content, tree, look).adjusted(-2, -2, 2, 2).contains(point)) {
        return {};
    }
    return tree.isExpanded() ? look.collapseTip : look.expandTip;
}

QFont DesktopTableDelegate::bodyFont(std::optional<QFont::Weight> weight) const
{
    return m_cache.font(m_body, weight);
}

void DesktopTableDelegate::clearCaches()
{
    m_cache.clear();
}

// The most specific colour wins: the cell's, then the column's, then the accent for an emphasized
// column. paintColumnCell() repeats the last two steps for columns without a cell builder, so a
// change here belongs there too.
QColor DesktopTableDelegate::textColor(const DesktopTableColumn &column, const DesktopTableCell &cell) const
{
    if (cell.color) {
        return *cell.color;
    }
    if (column.color) {
        return *column.color;
    }
    return column.emphasized ? DesktopTablePalette::accent : DesktopTablePalette::bodyText;
}

// The order is the priority: the current row keeps its colour under the pointer, and hover covers
// the stripe. Rows count from 0, so stripes fall on the second, fourth and so on. Both paint() and
// paintRowBackgrounds() use this, which keeps the backdrop handed to the text cache equal to the
// fill beneath it.
QColor DesktopTableDelegate::background(int row, bool hovered) const
{
    if (m_model->isCurrent(row)) {
        return DesktopTablePalette::currentRow;
    }
    if (hovered) {
        return DesktopTablePalette::hoverRow;
    }
    if (m_striped && row % 2 == 1) {
        return DesktopTablePalette::stripedRow;
    }
    return DesktopTablePalette::row;
}

QList<QRect> DesktopTableDelegate::actionRects(const QRect &content, qsizetype count, Qt::Alignment alignment)
{
    QList<QRect> rects;
    if (count <= 0) {
        return rects;
    }
    // Three actions take 3 * 18 + 2 * 8 = 70 px. In content 84 px wide starting at 8, the centred
    // boxes start at 15, 41 and 67; right-aligned ones start at 22, 48 and 74 and end on the
    // content's last pixel, 91.
    const int total = int(count) * actionBox + int(count - 1) * actionGap;
    // Centring is the fallback for alignments with neither the left nor the right flag. Nothing is
    // clamped, so boxes wider in total than the content stick out of it.
    int x = content.left() + (content.width() - total) / 2;
    if (alignment & Qt::AlignLeft) {
        x = content.left();
    } else if (alignment & Qt::AlignRight) {
        x = content.right() + 1 - total;
    }
    const int y = content.top() + (content.height() - actionBox) / 2;
    rects.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        rects.append(QRect(x, y, actionBox, actionBox));
        x += actionBox + actionGap;
    }
    return rects;
}

// Returns the index of the action under the point, or -1. Each box is widened by 2 px on every
// side; with a gap of 8 px between boxes the hot areas cannot overlap, and 4 px between neighbours
// belong to neither.
int DesktopTableDelegate::actionAt(const QRect &content, qsizetype count, Qt::Alignment alignment,
                                   const QPoint &point)
{
    const QList<QRect> rects = actionRects(content, count, alignment);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (rects.at(i).adjusted(-2, -2, 2, 2).contains(point)) {
            return int(i);
        }
    }
    return -1;
}

void DesktopTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // Null when the option's widget is not a body view; the cell then has no hover state, no edge
    // limit, and paints its own fill and bottom line.
    const auto *view = qobject_cast<const DesktopTableBodyView *>(option.widget);
    const int row = index.row();
    const int modelColumn = index.column();
    const QRect &rect = option.rect;
    const bool hovered = view && view->hoverRow() == row;
    const QPoint hover = hovered ? view->hoverPoint() : QPoint(-1, -1);
    const QColor fill = background(row, hovered);
    // A body view has filled the row already.
    if (!view) {
        painter->fillRect(rect, fill);
    }
    // Texts over the plain row fill may be copied from their pictures; a decorated column's is mixed.
    DesktopTablePaintCache::Backdrop backdrop{fill, rect};
    const DesktopTablePaintCache::Backdrop *plain = &backdrop;
    const DesktopTableModel::Slot slot = m_model->slotOf(modelColumn);
    if (slot == DesktopTableModel::Slot::Column) {
        const DesktopTableColumn &column = m_model->columns().at(m_model->columnOf(modelColumn));
        if (column.decoration) {
            painter->fillRect(rect, *column.decoration);
            // Without a plain backdrop the text is blended over what is already painted; a picture
            // prepared for the row's fill would not match the decoration.
            plain = nullptr;
        }
    }
    // What runs out of the body's view on the right (under a pinned column, or past the edge) is drawn
    // within the part in view: a text elided there, tags and icons only whole; never cut at the edge.
    const int edge = view && !view->isPinned() ? view->viewport()->width() : std::numeric_limits<int>::max();
    // Stops when the cell runs past the edge with at most its two paddings in view. With an edge
    // of 400, a cell starting at 384 shows 16 px and is left with its fill and decoration. The
    // first test spares narrow cells that are wholly in view.
    if (rect.right() >= edge && rect.left() + 2 * cellPadding >= edge) {
        return;
    }
    switch (slot) {
    case DesktopTableModel::Slot::Checkbox: {
        const QPixmap box =
            m_cache.checkBox(m_model->isChecked(row) ? Qt::Checked : Qt::Unchecked, m_model->canToggle(row),
                             DesktopTableCheckBox::boxIn(rect).adjusted(-4, -4, 4, 4).contains(hover),
                             painter->device()->devicePixelRatioF());
        // The pixmap holds device pixels, so it is centred by its logical size; its raw size would
        // misplace it on a scaled screen.
        const QSize size = box.deviceIndependentSize().toSize();
        painter->drawPixmap(rect.x() + (rect.width() - size.width()) / 2,
                            rect.y() + (rect.height() - size.height()) / 2, box);
        break;
    }
    case DesktopTableModel::Slot::Number:
        // Unlike data cells, the width test applies even when the column is wholly in view, so row
        // numbers need a column of at least 24 + 16 = 40 px.
        if (inView(contentRect(rect), edge).width() >= leastShownWidth) {
            m_cache.paintText(*painter, inView(contentRect(rect), edge), m_model->rowNumberText(row), m_body,
                              DesktopTablePalette::rowNumberText, Qt::AlignHCenter, 1, plain);
        }
        break;
    case DesktopTableModel::Slot::Column:
        paintColumnCell(*painter, rect, row, m_model->columnOf(modelColumn), hover, plain, edge);
        break;
    }
    if (!view) {
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), DesktopTablePalette::grid);
    }
}

// Each fill spans the header's full length, shifted by the horizontal scroll offset, so one
// rectangle serves all cells of a row. Hidden rows are skipped, and a range without visible rows
// returns a null rectangle.
QRect DesktopTableDelegate::paintRowBackgrounds(QPainter &painter, const DesktopTableBodyView &view,
                                                int firstRow, int lastRow) const
{
    const int left = -view.horizontalHeader()->offset();
    const int width = view.horizontalHeader()->length();
    QRect filled;
    for (int row = firstRow; row <= lastRow; ++row) {
        if (view.isRowHidden(row)) {
            continue;
        }
        const QRect rect(left, view.rowViewportPosition(row), width, view.rowHeight(row));
        painter.fillRect(rect, background(row, view.hoverRow() == row));
        filled |= rect;
    }
    return filled;
}

void DesktopTableDelegate::paintGrid(QPainter &painter, const DesktopTableBodyView &view, int firstRow,
                                     int lastRow) const
{
    const int left = -view.horizontalHeader()->offset();
    const int width = view.horizontalHeader()->length();
    int top = -1;
    int bottom = -1;
    for (int row = firstRow; row <= lastRow; ++row) {
        if (view.isRowHidden(row) || view.rowHeight(row) <= 0) {
            continue;
        }
        const int y = view.rowViewportPosition(row);
        const int height = view.rowHeight(row);
        top = top < 0 ? y : std::min(top, y);
        bottom = std::max(bottom, y + height);
        // This is the row's last pixel line, the one contentRect() keeps free of content.
        painter.fillRect(QRect(left, y + height - 1, width, 1), DesktopTablePalette::grid);
    }
    if (!m_verticalDividers || top < 0) {
        return;
    }
    const int columns = view.model() ? view.model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        // The last visible column has no divider on its right; hidden and zero-width columns would
        // otherwise draw a line over their neighbour's.
        if (column == view.lastVisibleColumn() || view.isColumnHidden(column) ||
            view.columnWidth(column) <= 0) {
            continue;
        }
        const int x = view.columnViewportPosition(column) + view.columnWidth(column) - 1;
        painter.fillRect(QRect(x, top, 1, bottom - top), DesktopTablePalette::grid);
    }
}

// Draws one data cell in the order tree lead, visibility check, content. `whole` is the full
// content area and `content` the part of it in view; texts and tags are laid out in the latter,
// actions and custom painters depend on the former.
void DesktopTableDelegate::paintColumnCell(QPainter &painter, const QRect &rect, int row, int columnIndex,
                                           const QPoint &hover,
                                           const DesktopTablePaintCache::Backdrop *backdrop, int edge) const
{
    const DesktopTableColumn &column = m_model->columns().at(columnIndex);
    QRect whole = contentRect(rect);
    if (columnIndex == m_model->treeColumn()) {
        const DesktopTableRowTree &tree = m_model->rowAt(row).tree;
        // An expander that would touch the edge's padding is dropped together with the content
        // behind it, as that lies further right still.
        if (tree.hasChildren() &&
            expanderRect(whole, tree, m_model->treeLook()).right() >= edge - cellPadding) {
            return;
        }
        whole = paintTreeLead(painter, whole, tree, hover);
    }
    const QRect content = inView(whole, edge);
    // The minimum applies only to content that was cut; a narrow column wholly in view still
    // paints its text.
    if (content != whole && content.width() < leastShownWidth) {
        // Not even a glyph and an ellipsis would stand whole in what is in view.
        return;
    }
    if (!column.cellBuilder) {
        // The common case pays for no cell object at all.
        const QString text = m_model->cellText(row, columnIndex);
        m_cache.paintText(
            painter, content, text, bodyFont(column.fontWeight),
            column.color ? *column.color
                         : (column.emphasized ? DesktopTablePalette::accent : DesktopTablePalette::bodyText),
            column.textAlign, column.maxLines, backdrop);
        return;
    }
    const DesktopTableCell cell = m_model->cellAt(row, columnIndex);
    switch (cell.kind) {
    case DesktopTableCell::Kind::Text:
        // A weight set on the cell overrides the column's.
        m_cache.paintText(painter, content, cell.text,
                          bodyFont(cell.fontWeight ? cell.fontWeight : column.fontWeight),
                          textColor(column, cell), column.textAlign, column.maxLines, backdrop);
        break;
    case DesktopTableCell::Kind::Tags:
        paintTags(painter, content, cell.tags, column.textAlign);
        break;
    case DesktopTableCell::Kind::Actions:
        // Placed in the whole cell, where a click finds them; only those wholly in view are drawn.
        paintActions(painter, whole, cell.actions, column.textAlign, hover, content.right());
        break;
    case DesktopTableCell::Kind::Custom:
        // A painter of its own lays out for its whole cell: it shows once the cell is in view.
        if (cell.paint && content == whole) {
            // The save and restore pair keeps the callback's pen, font or transform from leaking
            // into later cells, and intersecting preserves a clip that was already set.
            painter.save();
            painter.setClipRect(content, Qt::IntersectClip);
            cell.paint(painter, content);
            painter.restore();
        }
        break;
    }
}

QRect DesktopTableDelegate::paintTreeLead(QPainter &painter, const QRect &content,
                                          const DesktopTableRowTree &tree, const QPoint &hover) const
{
    if (tree.hasChildren()) {
        const QRect box = expanderRect(content, tree, m_model->treeLook());
        const bool hovered = box.adjusted(-2, -2, 2, 2).contains(hover);
        painter.drawPixmap(
            box.topLeft(),
            m_cache.icon(tree.isExpanded() ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"),
                         hovered ? DesktopTablePalette::accent : DesktopPalette::secondaryText, box.width(),
                         painter.device()->devicePixelRatioF()));
    }
    // Leaves get the same lead as rows with children, so the contents of one level line up.
    return afterTreeLead(content, tree, m_model->treeLook());
}

void DesktopTableDelegate::paintTags(QPainter &painter, const QRect &content,
                                     const QList<DesktopTableCellTag> &tags, Qt::Alignment alignment) const
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    QList<QPixmap> pictures;
    int total = 0;
    for (const DesktopTableCellTag &tag : tags) {
        pictures.append(m_cache.tag(tag, m_tagFont, tagHeight, ratio));
        total += int(pictures.last().deviceIndependentSize().width());
    }
    // The maximum keeps an empty list from counting a gap of -1.
    total += int(qMax<qsizetype>(0, tags.size() - 1)) * tagGap;
    // Clamped to the content's left, so tags that do not fit lose the last ones, not the first.
    // Two tags of 50 and 40 px need 94 px; in 84 px the first is drawn at the left and the second,
    // ending at 94, is left out.
    int x = content.left() + qMax(0, (content.width() - total) / 2);
    if (alignment & Qt::AlignLeft) {
        x = content.left();
    } else if (alignment & Qt::AlignRight) {
        x = qMax(content.left(), content.right() + 1 - total);
    }
    const int y = content.top() + (content.height() - tagHeight) / 2;
    // Only whole tags: one that would be cut at the cell's edge is left out (the cell's tool tip names
    // them all), and a tag wider than the whole cell is shrunk to it.
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QPixmap &picture = pictures.at(i);
        const int width = int(picture.deviceIndependentSize().width());
        if (x + width - 1 > content.right()) {
            // Shrinking is for the first tag alone. Any later tag that does not fit ends the loop,
            // even if a shorter one follows, so the tags shown are an unbroken start of the list.
            if (i == 0 && x == content.left() && content.width() >= tagHeight) {
                painter.drawPixmap(x, y,
                                   m_cache.tag(tags.at(i), m_tagFont, tagHeight,
                                               painter.device()->devicePixelRatioF(), content.width()));
            }
            break;
        }
        painter.drawPixmap(x, y, picture);
        x += width + tagGap;
    }
}

void DesktopTableDelegate::paintActions(QPainter &painter, const QRect &content,
                                        const QList<DesktopTableCellAction> &actions, Qt::Alignment alignment,
                                        const QPoint &hover, int right) const
{
    const QList<QRect> rects = actionRects(content, actions.size(), alignment);
    // The hot areas reach 2 px beyond the boxes, so a pointer outside the content is ruled out
    // first.
    const int hovered = content.contains(hover) ? actionAt(content, actions.size(), alignment, hover) : -1;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        // Boxes run from left to right, so once one passes the visible limit the following ones do
        // too.
        if (rects.at(i).right() > right) {
            break;
        }
        const DesktopTableCellAction &action = actions.at(i);
        // An action without a callback is drawn in the disabled colour and gets no hover
        // background.
        const bool enabled = bool(action.onPressed);
        if (enabled && hovered == i) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(DesktopTablePalette::currentRow);
            painter.drawRoundedRect(QRectF(rects.at(i)), 4, 4);
            painter.restore();
        }
        // Takes 2 px off each side of the 18 px box, leaving the 14 px of actionIcon centred in
        // it.
        const QRect icon = rects.at(i).adjusted(2, 2, -2, -2);
        painter.drawPixmap(icon.topLeft(), m_cache.icon(action.iconName,
                                                        enabled ? DesktopTablePalette::accent
                                                                : DesktopTablePalette::disabledAction,
                                                        icon.width(), painter.device()->devicePixelRatioF()));
    }
}

// The height is the same for every index, so views can size rows without asking the model; the
// width of 0 makes no demand on the column.
QSize DesktopTableDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(0, m_rowHeight);
}

// Expects an index in a data column, which helpEvent() checks first, because columnOf() is used to
// index the columns directly.
QString DesktopTableDelegate::cellToolTip(const QRect &cell, const QModelIndex &index,
                                          const QPoint &point) const
{
    const int columnIndex = m_model->columnOf(index.column());
    const DesktopTableColumn &column = m_model->columns().at(columnIndex);
    const DesktopTableCell built = m_model->cellAt(index.row(), columnIndex);
    switch (built.kind) {
    case DesktopTableCell::Kind::Text:
        return built.text;
    case DesktopTableCell::Kind::Tags:
        if (built.toolTip.isEmpty()) {
            // A tag left out or elided still tells its label.
            QStringList labels;
            for (const DesktopTableCellTag &tag : built.tags) {
                labels.append(tag.label);
            }
            return labels.join(QStringLiteral("、"));
        }
        return built.toolTip;
    case DesktopTableCell::Kind::Custom:
        return built.toolTip;
    case DesktopTableCell::Kind::Actions: {
        // This must be the rectangle paintActions() laid the icons out in, including the tree
        // lead, or tips would name the wrong icon.
        const QRect content = cellContent(cell, index.row(), index.column());
        const int hit = actionAt(content, built.actions.size(), column.textAlign, point);
        return hit >= 0 ? built.actions.at(hit).tooltip : QString();
    }
    }
    return {};
}

bool DesktopTableDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Anything but a tool tip request for a valid cell goes to the base class.
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid()) {
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    }
    QString tip;
    if (m_model->slotOf(index.column()) == DesktopTableModel::Slot::Column) {
        const int columnIndex = m_model->columnOf(index.column());
        // A tree row's expander names what a click does; the rest of the cell tells its own tip.
        if (columnIndex == m_model->treeColumn()) {
            tip = expanderToolTip(contentRect(option.rect), m_model->rowAt(index.row()).tree,
                                  m_model->treeLook(), event->pos());
        }
        if (tip.isEmpty()) {
            tip = cellToolTip(option.rect, index, event->pos());
        }
    }
    if (tip.isEmpty()) {
        // An earlier cell's tip may still be showing, so it is hidden before the event is
        // declined.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Passing the cell's rectangle in viewport coordinates makes Qt hide the tip once the pointer
    // leaves the cell.
    QToolTip::showText(event->globalPos(), desktopPlainToolTip(tip), view->viewport(), option.rect);
    return true;
}
