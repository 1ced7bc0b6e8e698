/*
 * Draws a small icon that runs a stored callback on a left click or on Space, Return or Enter. The
 * callback is the one piece of state that matters: setOnPressed derives the enabled state, focus
 * policy and cursor from it, and painting takes its colours from the enabled state. Mouse and
 * keyboard both end in activate.
 */
#include "kit/table/desktop_table_icon_action.h"

#include "kit/icons/desktop_icon_engine.h"
#include "kit/table/desktop_table_column.h"
#include "kit/table/desktop_table_palette.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

DesktopTableIconAction::DesktopTableIconAction(const QString &tooltip, const QString &iconName,
                                               std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent)
    , m_tooltip(tooltip)
    , m_icon(iconName)
{
    setObjectName(QStringLiteral("desktop-table-icon-action"));
    setToolTip(desktopPlainToolTip(tooltip));
    setAccessibleName(tooltip);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnPressed(std::move(onPressed));
}

void DesktopTableIconAction::setOnPressed(std::function<void()> onPressed)
{
    // An empty callback makes the icon inert: disabled, skipped by Tab and drawn in the disabled
    // colour.
    m_onPressed = std::move(onPressed);
    setEnabled(bool(m_onPressed));
    setFocusPolicy(m_onPressed ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_onPressed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize DesktopTableIconAction::sizeHint() const
{
    return QSize(18, 18);
}

void DesktopTableIconAction::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (m_hovered || hasFocus())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesktopTablePalette::currentRow);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    DesktopIconEngine::paintIcon(&painter, QRectF(rect()).adjusted(2, 2, -2, -2), m_icon,
                                 isEnabled() ? DesktopTablePalette::accent
                                             : DesktopTablePalette::disabledAction);
}

void DesktopTableIconAction::activate()
{
    if (m_onPressed) {
        // The copy keeps the callable alive while it runs, because the callback may itself call
        // setOnPressed and replace m_onPressed.
        const std::function<void()> onPressed = m_onPressed;
        onPressed();
    }
}

void DesktopTableIconAction::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The widget that took the press also gets the release, even outside its bounds, so dragging
    // off the icon before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        activate();
    }
}

void DesktopTableIconAction::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopTableIconAction::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void DesktopTableIconAction::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}
