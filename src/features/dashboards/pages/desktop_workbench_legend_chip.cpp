/*
 * Draws a pill-shaped, checkable button for one event kind. The filter set from outside decides
 * both the checked state and the opacity, while hover and focus only change the fill and the
 * outline. Measuring and painting share one font helper and the same paddings, so the title fits
 * the size hint.
 */
#include "features/dashboards/pages/desktop_workbench_legend_chip.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int dotSize = 10;
constexpr int padding = 12;
constexpr int dotGap = 8;
constexpr qreal fadedOpacity = 0.45;

// The text scale is read at each call, and the size never drops below 1.
QFont chipFont()
{
    return DesktopThemeFonts::font(std::max(1, qRound(14 * DesktopThemeFonts::textScaleFactor())));
}

} // namespace

DesktopWorkbenchLegendChip::DesktopWorkbenchLegendChip(const DesktopWorkbenchKind &kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("calendar-filter-") + kind.key);
    setText(kind.title);
    setAccessibleName(kind.title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DesktopWorkbenchLegendChip::setFilter(DesktopWorkbenchKindFilter filter)
{
    // A click toggles a checkable button by itself, so this call also brings the chip back in line
    // with the real filter.
    setChecked(filter && *filter == m_kind.index);
    const qreal opacity = DesktopWorkbenchKind::passes(m_kind.index, filter) ? 1.0 : fadedOpacity;
    // A relative comparison is enough here, as neither opacity is ever 0.
    if (!qFuzzyCompare(opacity, m_opacity)) {
        m_opacity = opacity;
        update();
    }
}

QSize DesktopWorkbenchLegendChip::sizeHint() const
{
    const QFontMetrics metrics(chipFont());
    // A font height of 20 gives 24 + 8 = 32, the minimum; 30 gives 36 + 8 = 44.
    const int height = std::max(32, int(std::ceil(metrics.height() * 1.2)) + 8);
    return QSize(padding + dotSize + dotGap + metrics.horizontalAdvance(m_kind.title) + padding, height);
}

bool DesktopWorkbenchLegendChip::event(QEvent *event)
{
    // The event still goes on to the base class, which handles clicks, keys and focus.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        m_hovered = event->type() == QEvent::Enter;
        update();
    }
    return QAbstractButton::event(event);
}

void DesktopWorkbenchLegendChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_kind.color;
    fill.setAlphaF(isChecked() ? 0.14f : (m_hovered ? 0.1f : 0.06f));
    painter.setBrush(fill);
    painter.setPen(QPen(isChecked() || hasFocus() ? m_kind.color : DesktopPalette::cardBorder, 1));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_kind.color);
    painter.drawEllipse(QRectF(padding, (height() - dotSize) / 2.0, dotSize, dotSize));
    painter.setFont(chipFont());
    painter.setPen(DesktopPalette::primaryText);
    painter.drawText(QRectF(padding + dotSize + dotGap, 0, width() - padding - dotSize - dotGap, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_kind.title);
}
