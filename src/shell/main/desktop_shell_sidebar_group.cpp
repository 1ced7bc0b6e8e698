/*
 * Draws and lays out a section header of the sidebar as a hand-painted button that reports clicks
 * to a callback. Title, icon and expanded flag are fixed at construction, so showing another state
 * takes a new header. Resizing places the badge beside the chevron, and painting reads the badge's
 * position to decide where the title must end.
 */
#include "shell/main/desktop_shell_sidebar_group.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "shell/main/desktop_shell_icons.h"
#include "shell/main/desktop_shell_sidebar_item.h"
#include "shell/main/desktop_unread_badge.h"

#include <QtGui/QPainter>

namespace {

constexpr int glyphSize = 18;
constexpr int chevronSize = 16;

} // namespace

DesktopShellSidebarGroup::DesktopShellSidebarGroup(const QString &iconName, const QString &title,
                                                   bool expanded, std::function<void()> onTap, int badgeCount,
                                                   QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_title(title)
    , m_expanded(expanded)
    , m_onTap(std::move(onTap))
    , m_badge(new DesktopUnreadBadge(badgeCount, false, this))
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(DesktopShellSidebarItem::rowHeight);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap) {
            m_onTap();
        }
    });
}

QSize DesktopShellSidebarGroup::sizeHint() const
{
    return QSize(200, DesktopShellSidebarItem::rowHeight);
}

void DesktopShellSidebarGroup::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    const QSize size = m_badge->sizeHint();
    // Counted from the right edge: a 14 px margin, the chevron, a 6 px gap, then the badge. At
    // width 200 with a badge 20 px wide, x is 200 - 14 - 16 - 6 - 20 = 144.
    m_badge->move(width() - 14 - chevronSize - 6 - size.width(), (height() - size.height()) / 2);
}

void DesktopShellSidebarGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    const QColor foreground(226, 232, 240);
    DesktopShellIcons::paint(&painter, QRectF(18, (h - glyphSize) / 2.0, glyphSize, glyphSize), m_iconName,
                             DesktopPalette::lightText);
    const QRectF chevron(width() - 14 - chevronSize, (h - chevronSize) / 2.0, chevronSize, chevronSize);
    painter.save();
    // QPainter rotates about its origin, so the origin moves to the chevron's centre and back; the
    // chevron then turns in place.
    painter.translate(chevron.center());
    painter.rotate(m_expanded ? 90 : 0);
    painter.translate(-chevron.center());
    DesktopShellIcons::paint(&painter, chevron, DesktopShellIcons::groupChevronIcon(),
                             DesktopPalette::lightText);
    painter.restore();
    const int textLeft = 18 + glyphSize + 10;
    // A hidden badge gives its room to the title. At width 200 the title ends at 164 without a
    // badge, and at 138 with one placed at 144.
    const int right = (m_badge->isVisible() ? m_badge->x() : int(chevron.left())) - 6;
    const QFont font = DesktopThemeFonts::font(14, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(foreground);
    const QRect textRect(textLeft, 0, qMax(0, right - textLeft), h);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(m_title, Qt::ElideRight, textRect.width()));
}
