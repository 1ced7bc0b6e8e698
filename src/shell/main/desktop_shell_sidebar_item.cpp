/*
 * Implements a sidebar row as a checkable button painted by hand, in a wide form and an icon-only
 * form chosen at construction. The checked flag stands for the selection and is set from outside;
 * a click runs the callback and leaves the flag alone. The badge is placed at construction and on
 * resizing, and painting reads its position to fit the title.
 */
#include "shell/main/desktop_shell_sidebar_item.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"
#include "shell/main/desktop_shell_icons.h"
#include "shell/main/desktop_unread_badge.h"

#include <QtGui/QPainter>

namespace {

constexpr int itemGlyphSize = 18;

// A nested row starts 16 px further in, at 34 instead of 18. A collapsed row gets 0 here, though
// paintEvent() centres its icon and does not ask for an inset then.
int leadingInset(bool collapsed, bool nested)
{
    if (collapsed) {
        return 0;
    }
    return nested ? 34 : 18;
}

} // namespace

DesktopShellSidebarItem::DesktopShellSidebarItem(const QString &iconName, const QString &title,
                                                 bool collapsed, bool selected, std::function<void()> onTap,
                                                 bool nested, int badgeCount, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_title(title)
    , m_collapsed(collapsed)
    , m_nested(nested)
    , m_onTap(std::move(onTap))
    , m_badge(new DesktopUnreadBadge(badgeCount, collapsed, this))
{
    setCheckable(true);
    setChecked(selected);
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(rowHeight);
    // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() test in
    // paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    if (collapsed) {
        setDesktopPlainToolTip(this, title);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap) {
            m_onTap();
        }
    });
    placeBadge();
}

// QAbstractButton calls this when a checkable button is clicked; the empty override stops the
// default toggle.
void DesktopShellSidebarItem::nextCheckState()
{
    // Selection follows the shell, never the click.
}

QSize DesktopShellSidebarItem::sizeHint() const
{
    return QSize(m_collapsed ? 54 : 200, rowHeight);
}

void DesktopShellSidebarItem::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placeBadge();
}

void DesktopShellSidebarItem::placeBadge()
{
    const QSize size = m_badge->sizeHint();
    if (m_collapsed) {
        // Centres the badge on the icon's top right corner. At width 54 the icon starts at 18, so
        // a badge 10 px wide goes to x = 18 + 18 - 5 = 31.
        const int iconLeft = (width() - itemGlyphSize) / 2;
        m_badge->move(iconLeft + itemGlyphSize - size.width() / 2,
                      (rowHeight - itemGlyphSize) / 2 - size.height() / 2);
    } else {
        m_badge->move(width() - 14 - size.width(), (rowHeight - size.height()) / 2);
    }
}

void DesktopShellSidebarItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QRectF band = QRectF(rect()).adjusted(6, 3, -6, -3);
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesktopPalette::accent);
        painter.drawRoundedRect(band, 6, 6);
    } else if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 20));
        painter.drawRoundedRect(band, 6, 6);
    }
    const QColor foreground = selected ? DesktopPalette::white : DesktopPalette::lightText;
    const int left = m_collapsed ? (width() - itemGlyphSize) / 2 : leadingInset(m_collapsed, m_nested);
    const QRectF iconRect(left, (rowHeight - itemGlyphSize) / 2.0, itemGlyphSize, itemGlyphSize);
    DesktopShellIcons::paint(&painter, iconRect, m_iconName, foreground);
    if (m_collapsed) {
        return;
    }
    const int textLeft = left + itemGlyphSize + 10;
    // Leaves 6 px before a visible badge; otherwise the title may run to the 14 px margin.
    const int right = m_badge->isVisible() ? m_badge->x() - 6 : width() - 14;
    const QFont font = DesktopThemeFonts::font(14, selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(selected ? DesktopPalette::white : QColor(226, 232, 240));
    const QRect textRect(textLeft, 0, qMax(0, right - textLeft), rowHeight);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(m_title, Qt::ElideRight, textRect.width()));
}
