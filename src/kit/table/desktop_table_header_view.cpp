/*
 * Paints the table's column titles with their sort arrows and turns clicks on sortable sections
 * into DesktopDataTable::sortSection() calls. The model maps each logical section to a slot, and
 * the titles, colours and sort state are read from its columns at paint time. Press and release
 * work as a pair through m_pressed. Titles are cut at the view's edge by the same minimum width
 * the body's cells use.
 */
#include "kit/table/desktop_table_header_view.h"

#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_body_view.h"
#include "kit/table/desktop_table_delegate.h"
#include "kit/table/desktop_table_model.h"
#include "kit/table/desktop_table_palette.h"
#include "kit/table/desktop_table_text.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>

namespace {
constexpr int padding = 8;
} // namespace

// Returns the section width a title needs on one line, including padding and, for sortable
// columns, the arrow's block. An advance of 52.3 becomes 53 + 1 = 54, so an unsortable title needs
// 54 + 16 = 70 px. An empty title gives 0, without padding.
qreal DesktopTableHeaderView::titleWidth(const DesktopTableColumn &column)
{
    if (column.title.isEmpty()) {
        return 0;
    }
    // As the painted title measures itself: in fractions, and a pixel more.
    const QFontMetricsF metrics(DesktopThemeFonts::font(13, QFont::DemiBold));
    const qreal text = std::ceil(metrics.horizontalAdvance(column.title)) + 1;
    return text + (column.onSort ? sortGap + sortSlot : 0) + 2 * padding;
}

DesktopTableHeaderView::DesktopTableHeaderView(DesktopDataTable *table, DesktopTableModel *model,
                                               QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_table(table)
    , m_model(model)
    , m_font(DesktopThemeFonts::font(13, QFont::DemiBold))
{
    setObjectName(QStringLiteral("desktop-table-header"));
    setSectionResizeMode(QHeaderView::Fixed);
    // The base class's click handling stays off; the mouse overrides below decide what counts as a
    // click.
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setMinimumSectionSize(0);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

// The extra pixel holds the bottom grid line: a row height of 40 gives a 41 px header with the
// line at y = 40.
void DesktopTableHeaderView::setRowHeight(int height)
{
    m_rowHeight = height;
    setFixedHeight(height + 1);
    updateGeometry();
}

// Names the section that paintSection() leaves without a right divider. It is only stored, so the
// caller has to trigger a repaint.
void DesktopTableHeaderView::setLastVisibleSection(int section)
{
    m_lastVisible = section;
}

QSize DesktopTableHeaderView::sizeHint() const
{
    return QSize(length(), m_rowHeight + 1);
}

// Accepts the -1 that logicalIndexAt() gives for a point outside the sections.
bool DesktopTableHeaderView::isSortable(int logicalIndex) const
{
    if (logicalIndex < 0 || m_model->slotOf(logicalIndex) != DesktopTableModel::Slot::Column) {
        return false;
    }
    return bool(m_model->columns().at(m_model->columnOf(logicalIndex)).onSort);
}

QString DesktopTableHeaderView::sectionToolTip(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= m_model->columnCount() ||
        m_model->slotOf(logicalIndex) != DesktopTableModel::Slot::Column) {
        return {};
    }
    const DesktopTableColumn &column = m_model->columns().at(m_model->columnOf(logicalIndex));
    return column.onSort ? QStringLiteral("按") + column.title + QStringLiteral("排序") : column.title;
}

void DesktopTableHeaderView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(QRect(0, 0, viewport()->width(), m_rowHeight),
                         DesktopTablePalette::headerBackground);
        painter.fillRect(QRect(0, m_rowHeight, viewport()->width(), 1), DesktopTablePalette::grid);
    }
    QHeaderView::paintEvent(event);
}

void DesktopTableHeaderView::paintSection(QPainter *painter, const QRect &section, int logicalIndex) const
{
    const QRect rect(section.x(), 0, section.width(), m_rowHeight);
    painter->save();
    painter->fillRect(rect, DesktopTablePalette::headerBackground);
    // A title that runs out of the view on the right (under a pinned column) is elided in the part
    // in view, as the cells below it.
    const auto *view = qobject_cast<const DesktopTableBodyView *>(parentWidget());
    // Can be negative for a section wholly past the edge, hence the clamp in the next step.
    const int inView = view && !view->isPinned() ? viewport()->width() - rect.left() : rect.width();
    const QRect shown(rect.left(), 0, std::clamp(inView, 0, rect.width()), m_rowHeight);
    // A cut title needs 2 * 8 + 24 = 40 px in view. In a 300 px viewport, a 120 px section
    // starting at 270 shows 30 px and no title; starting at 250 it shows 50 px, and the title is
    // elided into 34.
    const bool titleFits =
        shown.width() == rect.width() || shown.width() >= 2 * padding + DesktopTableDelegate::leastShownWidth;
    const DesktopTableModel::Slot slot = m_model->slotOf(logicalIndex);
    if (slot == DesktopTableModel::Slot::Number) {
        if (titleFits) {
            DesktopTableText::paint(*painter, shown.adjusted(padding, padding, -padding, -padding),
                                    QStringLiteral("序号"), m_font, DesktopTablePalette::headerText,
                                    Qt::AlignHCenter, 1);
        }
    } else if (slot == DesktopTableModel::Slot::Column) {
        const DesktopTableColumn &column = m_model->columns().at(m_model->columnOf(logicalIndex));
        if (column.decoration) {
            painter->fillRect(rect, *column.decoration);
        }
        // Painted after the decoration, so an opaque gradient hides it.
        if (column.headerGradient) {
            QLinearGradient gradient(rect.topLeft(), rect.topRight());
            gradient.setColorAt(0, column.headerGradient->first);
            gradient.setColorAt(1, column.headerGradient->second);
            painter->fillRect(rect, gradient);
        }
        const QRect inner = shown.adjusted(padding, padding, -padding, -padding);
        const QColor color = column.color.value_or(DesktopTablePalette::headerText);
        if (!titleFits || (column.onSort && inner.width() < sortGap + sortSlot)) {
            // Nothing of the title (or not even its arrow) is in view yet.
        } else if (!column.onSort) {
            DesktopTableText::paint(*painter, inner, column.title, m_font, color, column.textAlign,
                                    column.headerMaxLines);
        } else {
            // The title and its arrow stand together, aligned as the column's text.
            const int iconBlock = sortGap + sortSlot;
            // The laid-out line is measured in fractions: an integer advance can fall a pixel short and
            // wrap a title that fits ("绩效奖金").
            const int natural = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(column.title))) + 1;
            // The arrow's block is reserved first, so a tight section shortens the title and keeps
            // the arrow.
            const int textWidth = std::max(0, std::min(natural, inner.width() - iconBlock));
            const int group = textWidth + iconBlock;

            int x = inner.left() + std::max(0, (inner.width() - group) / 2);
            if (column.textAlign & Qt::AlignLeft) {
                x = inner.left();
            } else if (column.textAlign & Qt::AlignRight) {
                x = std::max(inner.left(), inner.right() + 1 - group);
            }
            // Left-aligned because x already places title and arrow as one group; aligning again
            // inside the text box could open a gap before the arrow.
            DesktopTableText::paint(*painter, QRect(x, inner.top(), textWidth, inner.height()), column.title,
                                    m_font, color, Qt::AlignLeft, column.headerMaxLines);
            const QString icon = !column.sortDirection ? QStringLiteral("unfold_more")
                                 : *column.sortDirection == DesktopTableSortDirection::Ascending
                                     ? QStringLiteral("arrow_upward")
                                     : QStringLiteral("arrow_downward");
            const QRect slotRect(x + textWidth + sortGap, inner.top(), sortSlot, inner.height());
            const QRect iconRect(slotRect.x() + (sortSlot - sortIcon) / 2,
                                 slotRect.y() + (slotRect.height() - sortIcon) / 2, sortIcon, sortIcon);
            DesktopIconEngine::paintIcon(painter, iconRect, icon,
                                         column.sortDirection ? DesktopTablePalette::accent
                                                              : DesktopTablePalette::inactiveSort);
        }
    }
    // Drawn last, on the section's own final pixel column, so decoration and gradient cannot cover
    // it.
    if (logicalIndex != m_lastVisible && m_table->showsVerticalDividers()) {
        painter->fillRect(QRect(rect.right(), 0, 1, m_rowHeight), DesktopTablePalette::grid);
    }
    painter->restore();
}

// Remembers the section for the matching release; other buttons and unsortable sections store -1.
// The base class is not called, so its own press handling does not run.
void DesktopTableHeaderView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const int logical = logicalIndexAt(event->position().toPoint());
    m_pressed = event->button() == Qt::LeftButton && isSortable(logical) ? logical : -1;
}

void DesktopTableHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const int logical = logicalIndexAt(event->position().toPoint());
    // Cleared before sortSection() runs, so no press is pending whatever the sort does to the
    // header.
    const int pressed = m_pressed;
    m_pressed = -1;
    // Dragging to another section before letting go cancels the click.
    if (event->button() == Qt::LeftButton && pressed >= 0 && logical == pressed) {
        m_table->sortSection(logical);
    }
}

// Qt delivers the second press of a quick pair as a double click; without this, its release would
// find m_pressed at -1 and the second sort would be lost.
void DesktopTableHeaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void DesktopTableHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const int logical = logicalIndexAt(event->position().toPoint());
    viewport()->setCursor(isSortable(logical) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool DesktopTableHeaderView::viewportEvent(QEvent *event)
{
    // Answered here, so the base class's own tool tip handling is bypassed, even for sections with
    // an empty tip.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = sectionToolTip(logicalIndexAt(help->pos()));
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), desktopPlainToolTip(tip), viewport());
        }
        return true;
    }
    return QHeaderView::viewportEvent(event);
}
