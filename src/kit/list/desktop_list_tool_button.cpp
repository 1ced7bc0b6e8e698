/*
 * Paints a round icon button whose usability follows from its action. `setOnPressed` stores the
 * action and derives the enabled state, focus policy and cursor from it; `paintEvent` picks its
 * colours from the enabled state, hover and focus. The constructor goes through the same setter,
 * so a button made without an action starts disabled.
 */
#include "kit/list/desktop_list_tool_button.h"

#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_column.h"

#include <QtGui/QPainter>

namespace {
constexpr int box = 32;
constexpr int glyphSize = 16;
} // namespace

DesktopListToolButton::DesktopListToolButton(const QString &tooltip, const QString &iconName,
                                             std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(iconName)
{
    setObjectName(QStringLiteral("desktop-list-tool-button"));
    setFixedSize(box, box);
    // Makes Qt repaint when the pointer enters or leaves, which the hover colour in `paintEvent`
    // relies on.
    setAttribute(Qt::WA_Hover);
    setTooltipText(tooltip);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed) {
            // Runs a copy, since the action may itself call `setOnPressed` and so replace the
            // stored function while it is still running.
            const std::function<void()> onPressed = m_onPressed;
            onPressed();
        }
    });
    setOnPressed(std::move(onPressed));
}

void DesktopListToolButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    // The state is read from `m_onPressed`, as the parameter has been moved from by now.
    setEnabled(bool(m_onPressed));
    setFocusPolicy(m_onPressed ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_onPressed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void DesktopListToolButton::setTooltipText(const QString &tooltip)
{
    m_tooltip = tooltip;
    setToolTip(desktopPlainToolTip(tooltip));
    setAccessibleName(tooltip);
}

void DesktopListToolButton::setIconName(const QString &name)
{
    m_icon = name;
    update();
}

QSize DesktopListToolButton::sizeHint() const
{
    return QSize(box, box);
}

void DesktopListToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // Tested together with `enabled`, because the pointer can rest on a disabled button too.
    const bool active = enabled && (underMouse() || hasFocus());
    painter.setPen(QPen(active ? DesktopPalette::accent : DesktopPalette::border, 1));
    painter.setBrush(enabled ? DesktopPalette::white : DesktopPalette::disabledFill);
    // A 1-pixel pen is centred on its path: inset by half a pixel, the circle runs from 0.5 to
    // 31.5 and its outline stays within the 32 pixels.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // (32 - 16) / 2 puts the icon at 8, leaving 8 pixels on each side.
    const QRectF icon((width() - glyphSize) / 2.0, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
    DesktopIconEngine::paintIcon(&painter, icon, m_icon,
                                 !enabled ? DesktopPalette::disabledText
                                 : active ? DesktopPalette::accent
                                          : DesktopPalette::regularText);
}
