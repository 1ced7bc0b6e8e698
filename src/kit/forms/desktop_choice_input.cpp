/*
 * Draws a field-like box with a value or placeholder, a trailing icon and a clear button, and
 * turns clicks and keys into the owner's tap and clear actions. The setters and the hover, focus
 * and resize handlers store what changed and then call refresh, which derives focus policy,
 * cursor, tooltip, button visibility and content geometry from that state. The box never changes
 * its value by itself: the owner's action does its work and calls setValue.
 */
#include "kit/forms/desktop_choice_input.h"

#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

namespace {
constexpr int paddingLeft = 11;
constexpr int trailingWidth = 28;
constexpr int trailingIcon = 16;
} // namespace

DesktopChoiceInput::DesktopChoiceInput(const QString &iconName, const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_iconName(iconName)
    , m_placeholder(placeholder)
    , m_clearButton(new DesktopIconButton(QStringLiteral("cancel"), QStringLiteral("清空选择"), 24, 14, this))
{
    setObjectName(QStringLiteral("desktop-choice-input"));
    setAttribute(Qt::WA_Hover);
    setFont(DesktopThemeFonts::font(14));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_clearButton->setObjectName(QStringLiteral("desktop-choice-clear"));
    // Without focus of its own, the button leaves the keyboard focus with the box when it is
    // clicked, and clear then sets it there explicitly.
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setOnPressed([this] { clear(); });
    m_clearButton->hide();
    refresh();
}

void DesktopChoiceInput::setValue(const QString &value)
{
    m_value = value;
    refresh();
}

void DesktopChoiceInput::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    refresh();
}

void DesktopChoiceInput::setContent(QWidget *content)
{
    // The box owns its content, so the former widget is deleted at once and must not be used by
    // the caller afterwards. Null brings back the painted text.
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        content->show();
    }
    refresh();
}

void DesktopChoiceInput::setChoiceEnabled(bool enabled)
{
    m_enabled = enabled;
    refresh();
}

void DesktopChoiceInput::setOnTap(std::function<void()> action)
{
    m_onTap = std::move(action);
    refresh();
}

void DesktopChoiceInput::setOnClear(std::function<void()> action)
{
    m_onClear = std::move(action);
    refresh();
}

bool DesktopChoiceInput::isActive() const
{
    return m_enabled && bool(m_onTap);
}

bool DesktopChoiceInput::hasValue() const
{
    // A value of spaces alone counts as none: the placeholder shows and there is nothing to clear.
    return !m_value.trimmed().isEmpty();
}

QString DesktopChoiceInput::displayText() const
{
    return hasValue() ? m_value.trimmed() : m_placeholder;
}

QColor DesktopChoiceInput::currentBorderColor() const
{
    // The order is the precedence: an inactive box keeps the disabled border even when its field
    // is invalid, and an invalid one keeps the error colour while focused or hovered.
    if (!isActive()) {
        return DesktopPalette::disabledBorder;
    }
    if (DesktopFieldFeedback::invalidOf(this)) {
        return DesktopPalette::error;
    }
    if (hasFocus()) {
        return DesktopPalette::accent;
    }
    if (m_hovered) {
        return DesktopPalette::placeholder;
    }
    return DesktopPalette::border;
}

bool DesktopChoiceInput::clearButtonShown() const
{
    // The button appears only under the pointer or with focus, so a resting box gives its whole
    // text width to the value.
    return isActive() && hasValue() && m_onClear && (m_hovered || hasFocus());
}

void DesktopChoiceInput::refresh()
{
    // Each derived property is set again here, so any new state that isActive, hasValue or
    // clearButtonShown depends on must end in a call to this method.
    setFocusPolicy(isActive() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setDesktopPlainToolTip(this, hasValue() ? m_value.trimmed() : QString());
    setAccessibleName(displayText());
    m_clearButton->setVisible(clearButtonShown());
    if (m_content) {
        m_content->setGeometry(textArea());
    }
    update();
}

QRect DesktopChoiceInput::textArea() const
{
    // This asks the condition and not the button's visibility, so the result is right whatever the
    // button shows at the moment. At a width of 160 with a 24-wide clear button the text gets 160
    // - 11 - 28 - 24 = 97 pixels, and 121 without it. A very narrow box yields zero, not a
    // negative width.
    const int clear = clearButtonShown() ? m_clearButton->width() : 0;
    return QRect(paddingLeft, 0, qMax(0, width() - paddingLeft - trailingWidth - clear), height());
}

bool DesktopChoiceInput::canAct() const
{
    // The route is checked at the moment of acting, since refresh is not run when a dialog opens
    // or closes; the box therefore keeps its active look under one.
    return isActive() && DesktopModalStack::isInTopmostRoute(this);
}

void DesktopChoiceInput::activate()
{
    if (!canAct()) {
        return;
    }
    // Focus is taken before the action runs, so it is already on this box if the action opens
    // something that moves it on.
    setFocus(Qt::OtherFocusReason);
    m_onTap();
}

void DesktopChoiceInput::clear()
{
    // The value is not checked here: the key handler does so itself, and the button is hidden
    // while there is none.
    if (!canAct() || !m_onClear) {
        return;
    }
    setFocus(Qt::OtherFocusReason);
    m_onClear();
}

QSize DesktopChoiceInput::sizeHint() const
{
    return QSize(160, 32);
}

QSize DesktopChoiceInput::minimumSizeHint() const
{
    return QSize(60, 32);
}

void DesktopChoiceInput::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(currentBorderColor(), 1));
    painter.setBrush(isActive() ? DesktopPalette::white : DesktopPalette::disabledFill);
    // The half-pixel inset puts the centre of the one-pixel pen on pixel centres, which keeps the
    // straight edges crisp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (!m_content) {
        const QRect text = textArea();
        QColor color = hasValue() ? DesktopPalette::regularText : DesktopPalette::placeholder;
        if (!isActive()) {
            color = DesktopPalette::disabledText;
        }
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font()).elidedText(displayText(), Qt::ElideRight, text.width()));
    }
    // The icon stays where it is while the clear button shows beside it: a click on it opens the
    // chooser and never clears.
    const QRectF icon(width() - trailingWidth + (trailingWidth - trailingIcon) / 2.0 - 4,
                      (height() - trailingIcon) / 2.0, trailingIcon, trailingIcon);
    DesktopIconEngine::paintIcon(&painter, icon, m_iconName,
                                 isActive() ? DesktopPalette::secondaryText : DesktopPalette::disabledText);
}

void DesktopChoiceInput::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A left press is accepted even when activate declines, so it does not travel on to the
        // parent widget.
        activate();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DesktopChoiceInput::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Down:
        activate();
        event->accept();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Without a clear action or a value the key goes to the base class, which leaves it
        // unaccepted for the parent.
        if (m_onClear && hasValue()) {
            clear();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void DesktopChoiceInput::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    refresh();
    QWidget::enterEvent(event);
}

void DesktopChoiceInput::leaveEvent(QEvent *event)
{
    m_hovered = false;
    refresh();
    QWidget::leaveEvent(event);
}

void DesktopChoiceInput::focusInEvent(QFocusEvent *event)
{
    refresh();
    QWidget::focusInEvent(event);
}

void DesktopChoiceInput::focusOutEvent(QFocusEvent *event)
{
    refresh();
    QWidget::focusOutEvent(event);
}

void DesktopChoiceInput::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button ends where the trailing area begins: at width 160 and a button width of 24 it
    // starts at x = 108, just where textArea ends (11 + 97).
    m_clearButton->move(width() - trailingWidth - m_clearButton->width(),
                        (height() - m_clearButton->height()) / 2);
    refresh();
}
