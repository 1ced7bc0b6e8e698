/*
 * Shows a month as a grid of weeks, with one child widget per day for input, focus and
 * accessibility. The day cells draw nothing themselves: the grid paints all of them, which lets a
 * raised cell reach over its neighbours. Setting a view copies its data into the cells, hides the
 * spare ones and fixes the grid's height from the badge count of each week. Clicks, keys and
 * accessible actions all end in the grid's one method for opening a day. Cell positions and
 * painting both come from the same rectangle calculation, so the input areas follow the picture.
 */
#include "features/dashboards/pages/desktop_workbench_month_grid.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QAccessible>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAccessibleWidget>

#include <algorithm>
#include <cmath>

namespace {

// Six weeks of seven days, the most a month can touch.
constexpr int cellSlots = 42;
constexpr int numberTop = 12;
constexpr int numberRight = 10;
constexpr int badgeSide = 8;
constexpr int badgeGap = 6;
// How far a hovered or focused cell moves up, in pixels.
constexpr qreal raiseBy = 2;
const QStringList weekdays{QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                           QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                           QStringLiteral("六")};

int scaledSize(int base, qreal scale)
{
    return std::max(1, qRound(base * scale));
}

// Presents a day cell to assistive tools as a selectable table cell with a press action.
class DayCellAccessible final : public QAccessibleWidget
{
public:
    explicit DayCellAccessible(DesktopWorkbenchDayCell *cell)
        : QAccessibleWidget(cell, QAccessible::Cell)
    {}

    // The cast holds because the factory creates this interface only for objects of that class.
    DesktopWorkbenchDayCell *cell() const { return static_cast<DesktopWorkbenchDayCell *>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = cell()->cell().selected;
        return state;
    }

    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }

    void doAction(const QString &name) override
    {
        if (name == QAccessibleActionInterface::pressAction()) {
            // Sends the Return key, so the action takes the same path as the keyboard.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(cell(), &press);
        }
    }
};

// Null for any other class lets Qt go on to its other factories.
QAccessibleInterface *dayCellFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("DesktopWorkbenchDayCell") && object && object->isWidgetType()) {
        return new DayCellAccessible(static_cast<DesktopWorkbenchDayCell *>(object));
    }
    return nullptr;
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

DesktopWorkbenchDayCell::DesktopWorkbenchDayCell(int index, DesktopWorkbenchMonthGrid *grid)
    : QWidget(grid)
    , m_index(index)
    , m_grid(grid)
{
    // The static initialiser runs once per process, so the factory is installed once however many
    // cells are made.
    static const bool installed = [] {
        QAccessible::installFactory(dayCellFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Keeps Qt from filling the cell's background over what the grid has painted beneath it.
    setAttribute(Qt::WA_NoSystemBackground);
}

// Cells are reused from month to month, so the name, the description and the object name change
// with the date.
void DesktopWorkbenchDayCell::setCell(const DesktopWorkbenchCell &cell)
{
    // Has to be worked out before m_cell is overwritten.
    const bool selectionChanged = cell.selected != m_cell.selected || cell.dateKey != m_cell.dateKey;
    m_cell = cell;
    setObjectName(QStringLiteral("calendar-day-") + cell.dateKey);
    // What the cell's accessible interface reads: the day as its name, its badges as its description.
    setAccessibleName(cell.dateKey);
    QStringList badges;
    for (const DesktopWorkbenchBadge &badge : cell.badges) {
        badges.append(badge.text);
    }
    setAccessibleDescription(badges.join(QStringLiteral("，")));
    if (selectionChanged && QAccessible::isActive()) {
        QAccessible::State changed;
        // In this event a set flag says which state changed, not its new value; a reader gets that
        // from state().
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

bool DesktopWorkbenchDayCell::isRaised() const
{
    return m_hovered || hasFocus();
}

// A cell's raised look is painted by the grid and reaches outside the cell, so the grid is what
// needs the repaint.
bool DesktopWorkbenchDayCell::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_hovered = true;
        m_grid->update();
        break;
    case QEvent::Leave:
        m_hovered = false;
        // Leaving the cell also drops a press that has not been released yet.
        m_pressed = false;
        m_grid->update();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        m_grid->update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Left and right step by a day, up and down by a week of seven cells. Other keys go to the base
// class.
void DesktopWorkbenchDayCell::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_grid->openDay(this);
        return;
    case Qt::Key_Left:
        m_grid->moveFocus(this, -1);
        return;
    case Qt::Key_Right:
        m_grid->moveFocus(this, 1);
        return;
    case Qt::Key_Up:
        m_grid->moveFocus(this, -7);
        return;
    case Qt::Key_Down:
        m_grid->moveFocus(this, 7);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DesktopWorkbenchDayCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
    }
    QWidget::mousePressEvent(event);
}

// Only a left press and release inside the same cell count as a tap. The flag is read first and
// cleared before the day opens, so the callback finds no press pending.
void DesktopWorkbenchDayCell::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressed = false;
    if (tapped) {
        m_grid->openDay(this);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

DesktopWorkbenchMonthGrid::DesktopWorkbenchMonthGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home-month-grid"));
    // All cells are made once and start hidden; setView decides how many of them show.
    for (int index = 0; index < cellSlots; ++index) {
        auto *cell = new DesktopWorkbenchDayCell(index, this);
        cell->hide();
        m_cells.append(cell);
    }
    // Gives the grid a valid size and set of cells before its owner supplies a view.
    setView(DesktopWorkbenchMonthView::of(QDate(2000, 1, 1), {}, {}, {}, std::nullopt));
}

// The view and the text scale have to be stored first, since the row heights, the minimum width
// and the cell positions are all derived from them.
void DesktopWorkbenchMonthGrid::setView(DesktopWorkbenchMonthView view)
{
    m_view = std::move(view);
    m_scale = DesktopThemeFonts::textScaleFactor();
    const qsizetype shown = m_view.cells.size();
    for (qsizetype index = 0; index < m_cells.size(); ++index) {
        DesktopWorkbenchDayCell *cell = m_cells.at(index);
        if (index < shown) {
            cell->setCell(m_view.cells.at(index));
            cell->show();
        } else {
            // Hiding the focused cell would let the focus leave the grid. With 35 days shown,
            // focus on cell 40 moves to cell 34, which this loop has already shown.
            if (cell->hasFocus() && shown > 0) {
                m_cells.at(shown - 1)->setFocus();
            }
            cell->hide();
        }
    }
    setMinimumWidth(DesktopWorkbenchMonthView::minimumWidth(m_scale));
    int height = weekdayRowHeight();
    for (const int row : rowHeights()) {
        height += row;
    }
    // The extra pixel holds the closing line below the last week.
    setFixedHeight(height + 1);
    // Called directly because a view of the same size brings no resize event, though the row
    // heights may differ.
    placeCells();
    updateGeometry();
    update();
}

void DesktopWorkbenchMonthGrid::setOnOpenDay(std::function<void(const QDate &)> onOpenDay)
{
    m_onOpenDay = std::move(onOpenDay);
}

// Only the cells in use; the hidden spare ones are left out.
QList<DesktopWorkbenchDayCell *> DesktopWorkbenchMonthGrid::dayCells() const
{
    return m_cells.mid(0, m_view.cells.size());
}

// Null when the shown view does not contain the date.
DesktopWorkbenchDayCell *DesktopWorkbenchMonthGrid::dayCell(const QDate &date) const
{
    for (DesktopWorkbenchDayCell *cell : dayCells()) {
        if (cell->cell().date == date) {
            return cell;
        }
    }
    return nullptr;
}

int DesktopWorkbenchMonthGrid::weekdayRowHeight() const
{
    return std::max(36, DesktopWorkbenchMonthView::lineHeight(13, m_scale) + 16);
}

// One height per week, which grows with the number of badges the view states for that row.
QList<int> DesktopWorkbenchMonthGrid::rowHeights() const
{
    QList<int> heights;
    for (const int badges : m_view.rowBadges) {
        heights.append(DesktopWorkbenchMonthView::rowHeight(badges, m_scale));
    }
    return heights;
}

// Counted in pen widths, so the one-pixel pen draws 3 pixels and skips 3.
QList<qreal> DesktopWorkbenchMonthGrid::lineDashes()
{
    return {3, 3};
}

QSize DesktopWorkbenchMonthGrid::sizeHint() const
{
    return QSize(minimumWidth(), height());
}

QSize DesktopWorkbenchMonthGrid::minimumSizeHint() const
{
    return QSize(minimumWidth(), minimumHeight());
}

void DesktopWorkbenchMonthGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCells();
}

// A cell beyond the current view is ignored. The callback is copied first, so it may replace
// itself through setOnOpenDay while it runs.
void DesktopWorkbenchMonthGrid::openDay(const DesktopWorkbenchDayCell *cell)
{
    if (m_onOpenDay && cell->index() < m_view.cells.size()) {
        const std::function<void(const QDate &)> onOpenDay = m_onOpenDay;
        onOpenDay(cell->cell().date);
    }
}

// A step that leaves the view keeps the focus where it is: from cell 3, up gives -4 and does
// nothing. A step right from cell 6 goes to cell 7, the start of the next week.
void DesktopWorkbenchMonthGrid::moveFocus(const DesktopWorkbenchDayCell *from, int step)
{
    const int target = from->index() + step;
    if (target >= 0 && target < m_view.cells.size()) {
        m_cells.at(target)->setFocus(Qt::OtherFocusReason);
    }
}

// In a grid 700 wide, cell 9 lies in row 1 and column 2: its left edge is 200 and its top is the
// weekday row plus the height of the first week. A row outside the view gets height 0.
QRectF DesktopWorkbenchMonthGrid::cellRect(int index) const
{
    const qreal columnWidth = qreal(width()) / 7;
    const int row = index / 7;
    const int column = index % 7;
    const QList<int> heights = rowHeights();
    qreal top = weekdayRowHeight();
    for (int above = 0; above < row && above < heights.size(); ++above) {
        top += heights.at(above);
    }
    return QRectF(column * columnWidth, top, columnWidth, heights.value(row, 0));
}

void DesktopWorkbenchMonthGrid::placeCells()
{
    for (qsizetype index = 0; index < m_view.cells.size(); ++index) {
        // Rounding outwards could make neighbours overlap by a pixel, so the last column and row
        // of pixels are taken off. At a width of 705 the first cell covers 0 to 99 and the second
        // starts at 100.
        m_cells.at(index)->setGeometry(cellRect(int(index)).toAlignedRect().adjusted(0, 0, -1, -1));
    }
}

// The order sets what covers what: weekday names, tints, grid lines, flat cells, and then the
// raised ones.
void DesktopWorkbenchMonthGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const qreal columnWidth = qreal(width()) / 7;
    painter.setFont(DesktopThemeFonts::font(scaledSize(13, m_scale), QFont::DemiBold));
    painter.setPen(DesktopPalette::weekdayText);
    for (int column = 0; column < 7; ++column) {
        painter.drawText(QRectF(column * columnWidth, 0, columnWidth, weekdayRowHeight()), Qt::AlignCenter,
                         weekdays.at(column));
    }

    for (qsizetype index = 0; index < m_view.cells.size(); ++index) {
        const DesktopWorkbenchCell &cell = m_view.cells.at(index);
        // Tints go below the lines; a raised cell paints its own again, since its white card
        // covers this one.
        if (cell.tinted()) {
            painter.save();
            painter.setOpacity(cell.inMonth ? 1 : 0.3);
            painter.fillRect(cellRect(int(index)).adjusted(1, 1, -1, -1),
                             withAlpha(DesktopPalette::accent, 0.05));
            painter.restore();
        }
    }
    paintLines(painter);
    for (qsizetype index = 0; index < m_view.cells.size(); ++index) {
        if (!m_cells.at(index)->isRaised()) {
            paintCell(painter, m_view.cells.at(index), cellRect(int(index)), false);
        }
    }
    // The lifted cells last, over their neighbours' lines.
    for (qsizetype index = 0; index < m_view.cells.size(); ++index) {
        if (m_cells.at(index)->isRaised()) {
            paintCell(painter, m_view.cells.at(index), cellRect(int(index)), true);
        }
    }
}

void DesktopWorkbenchMonthGrid::paintLines(QPainter &painter) const
{
    painter.save();
    // Without antialiasing the thin dashes stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(DesktopPalette::border, 1);
    pen.setCosmetic(true);
    pen.setDashPattern(lineDashes());
    painter.setPen(pen);
    const qreal top = weekdayRowHeight();
    qreal bottom = top;
    for (const int row : rowHeights()) {
        bottom += row;
    }
    const qreal right = width() - 1;
    for (int line = 0; line <= 7; ++line) {
        // The line at column 7 would fall at the full width, just outside the widget, so it is
        // drawn one pixel further in.
        const qreal x = std::min(std::floor(line * qreal(width()) / 7), right);
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
    qreal y = top;
    for (const int row : rowHeights()) {
        painter.drawLine(QPointF(0, y), QPointF(right, y));
        y += row;
    }
    painter.drawLine(QPointF(0, bottom), QPointF(right, bottom));
    painter.restore();
}

// Draws one day within its area. The painter's state is saved and restored, so opacity and pens do
// not carry over to the next cell.
void DesktopWorkbenchMonthGrid::paintCell(QPainter &painter, const DesktopWorkbenchCell &cell,
                                          const QRectF &area, bool raised) const
{
    painter.save();
    QRectF rect = area;
    if (raised) {
        // An area at 100, 50 of 100 by 90 becomes a card at 101, 49 of 98 by 88.
        rect = area.adjusted(1, 1, -1, -1).translated(0, -raiseBy);
        paintDesktopShadow(painter, rect, 8, desktopPanelShadow());
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesktopPalette::white);
        painter.drawRoundedRect(rect, 8, 8);
    }
    // Set after the white card, which has to stay opaque to hide the lines even for a day outside
    // the month.
    painter.setOpacity(cell.inMonth ? 1 : 0.3);
    if (raised && cell.tinted()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(DesktopPalette::accent, 0.05));
        painter.drawRoundedRect(rect, 8, 8);
    }
    if (cell.selected) {
        painter.setPen(QPen(DesktopPalette::accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(3, 3, -3, -3), 6, 6);
    }

    const int numberHeight = DesktopWorkbenchMonthView::lineHeight(15, m_scale);
    const QFont numberFont = DesktopThemeFonts::font(scaledSize(15, m_scale), QFont::DemiBold);
    painter.setFont(numberFont);
    const QString number = QString::number(cell.date.day());
    const qreal numberWidth = QFontMetricsF(numberFont, this).horizontalAdvance(number);
    // The pill is never narrower than the number's height plus 4. With a height of 20, a number 9
    // wide gives 24 and one 17.2 wide gives 18 + 14 = 32.
    const qreal pillWidth = std::max<qreal>(numberHeight + 4, std::ceil(numberWidth) + 14);
    const QRectF numberBox(rect.right() - numberRight - pillWidth, rect.top() + numberTop, pillWidth,
                           numberHeight);
    // Today's white number wins over the accent colour of a selected day, as it stands on an
    // accent fill.
    if (cell.today) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesktopPalette::accent);
        painter.drawRoundedRect(numberBox, numberHeight / 2.0, numberHeight / 2.0);
        painter.setPen(DesktopPalette::white);
    } else {
        painter.setPen(cell.selected ? DesktopPalette::accent : DesktopPalette::primaryText);
    }
    painter.drawText(numberBox, Qt::AlignCenter, number);

    const QFont badgeFont = DesktopThemeFonts::font(scaledSize(12, m_scale));
    const QFontMetricsF badgeMetrics(badgeFont, this);
    painter.setFont(badgeFont);
    const int badgeHeight = DesktopWorkbenchMonthView::lineHeight(12, m_scale) + 8;
    // Badges stack downwards from here with no check against the cell's bottom. The row height
    // comes from DesktopWorkbenchMonthView, so a change to these distances has to be matched
    // there.
    qreal y = rect.top() + numberTop + numberHeight + 12;
    for (const DesktopWorkbenchBadge &badge : cell.badges) {
        const QColor color = DesktopWorkbenchKind::at(badge.kind).color;
        const qreal textWidth = std::ceil(badgeMetrics.horizontalAdvance(badge.text)) + 2;
        // In a cell 100 wide a badge gets at most 84. A text of 62 makes a badge of 78 and fits;
        // one of 80 is held to 84, which leaves 68 for the text, so it is shortened with an
        // ellipsis.
        const qreal badgeWidth = std::min<qreal>(textWidth + 16, rect.width() - 2 * badgeSide);
        const QRectF box(rect.left() + badgeSide, y, badgeWidth, badgeHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(color, 0.12));
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(color.darker(125));
        const QRectF textBox = box.adjusted(8, 0, -8, 0);
        const QString text = textWidth <= textBox.width()
                                 ? badge.text
                                 : badgeMetrics.elidedText(badge.text, Qt::ElideRight, textBox.width());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, text);
        y += badgeHeight + badgeGap;
    }
    painter.restore();
}
