#include "shell/main/desktop_unread_badge.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>

DesktopUnreadBadge::DesktopUnreadBadge(int count, bool compact, QWidget *parent)
    : QWidget(parent)
    , m_count(count)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("desktop-unread-badge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

QString DesktopUnreadBadge::textOf(int count)
{
    if (count < 1) {
        return QString();
    }
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

void DesktopUnreadBadge::setCount(int count)
{
    if (count != m_count) {
        m_count = count;
        refresh();
    }
}

void DesktopUnreadBadge::setCompact(bool compact)
{
    if (compact != m_compact) {
        m_compact = compact;
        refresh();
    }
}

void DesktopUnreadBadge::refresh()
{
    setAccessibleName(QString::number(m_count));
    setVisible(m_count >= 1);
    setFixedSize(sizeHint());
    updateGeometry();
    update();
}

QFont DesktopUnreadBadge::badgeFont() const
{
    return DesktopThemeFonts::font(m_compact ? 9 : 11, QFont::DemiBold);
}

QSize DesktopUnreadBadge::sizeHint() const
{
    const int height = m_compact ? 14 : 18;
    const int textWidth = QFontMetrics(badgeFont()).horizontalAdvance(text());
    return QSize(qMax(height, textWidth + (m_compact ? 6 : 10)), height);
}

void DesktopUnreadBadge::paintEvent(QPaintEvent *)
{
    if (m_count < 1) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesktopPalette::error);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(DesktopPalette::white);
    painter.setFont(badgeFont());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
