/*
 * Draws the control that shows a date range as text and passes presses and clear requests to its
 * owner through two callbacks. The filter stores no range: the owner sets the label, and changes
 * to the callbacks or the enabled state all go through refresh, which derives the state of both
 * child buttons. A press moves the focus, registers the filter as the anchor and then runs the
 * action, and the range picker relies on that order.
 */
#include "kit/time/desktop_date_range_filter.h"

#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/time/desktop_date_range_picker.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

DesktopDateRangeButton::DesktopDateRangeButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("desktop-date-range-button"));
    setFont(DesktopThemeFonts::font(14));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DesktopDateRangeButton::sizeHint() const
{
    // paintEvent keeps 44 pixels free of text, 33 on the left and 11 on the right, so 46 lets the
    // whole label fit at the hinted width with two to spare.
    return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 46, 32);
}

QSize DesktopDateRangeButton::minimumSizeHint() const
{
    return QSize(60, 32);
}

void DesktopDateRangeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = DesktopPalette::border;
    // The first match wins: disabled hides focus, and focus hides hover.
    if (!isEnabled()) {
        border = DesktopPalette::disabledBorder;
    } else if (hasFocus()) {
        border = DesktopPalette::accent;
    } else if (underMouse()) {
        border = DesktopPalette::placeholder;
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(isEnabled() ? DesktopPalette::white : DesktopPalette::disabledFill);
    // The half-pixel inset centres the one-pixel pen on whole pixels and keeps the outline inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QColor foreground = isEnabled() ? DesktopPalette::regularText : DesktopPalette::disabledText;
    DesktopIconEngine::paintIcon(&painter, QRectF(11, (height() - 16) / 2.0, 16, 16),
                                 QStringLiteral("date_range"),
                                 isEnabled() ? DesktopPalette::secondaryText : DesktopPalette::disabledText);
    // Text starts 6 pixels after the icon (11 + 16 + 6 = 33); qMax stops a button narrower than 44
    // pixels from giving a negative width.
    const QRect textRect(33, 0, qMax(0, width() - 33 - 11), height());
    painter.setPen(foreground);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

void DesktopDateRangeButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

DesktopDateRangeFilter::DesktopDateRangeFilter(QWidget *parent)
    : QWidget(parent)
    , m_button(new DesktopDateRangeButton(this))
    , m_clear(new DesktopIconButton(QStringLiteral("close"), QStringLiteral("清除日期范围"), 32, 16, this))
{
    setObjectName(QStringLiteral("desktop-date-range-filter"));
    m_clear->setObjectName(QStringLiteral("desktop-date-range-clear"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_button, 1);
    layout->addWidget(m_clear);
    setFixedHeight(32);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (!m_enabled || !m_onPressed) {
            return;
        }
        // desktopDateRangeAmbientAnchor() accepts the anchor only while the focus is inside it, so
        // the focus must be here before the action runs.
        m_button->setFocus(Qt::OtherFocusReason);
        setDesktopDateRangeAmbientAnchor(this);
        m_onPressed();
    });
    m_clear->setOnPressed([this] {
        if (m_enabled && m_onClear) {
            m_onClear();
        }
    });
    // No clear action exists yet, so this first refresh hides the clear button.
    refresh();
}

void DesktopDateRangeFilter::setLabel(const QString &label)
{
    m_button->setText(label);
    m_button->setAccessibleName(label);
    // The tooltip carries the full text, since paintEvent may elide it.
    setDesktopPlainToolTip(m_button, label);
    m_button->update();
}

QString DesktopDateRangeFilter::label() const
{
    return m_button->text();
}

void DesktopDateRangeFilter::setOnPressed(std::function<void()> action)
{
    m_onPressed = std::move(action);
    refresh();
}

void DesktopDateRangeFilter::setOnClear(std::function<void()> action)
{
    m_onClear = std::move(action);
    refresh();
}

void DesktopDateRangeFilter::setClearTooltip(const QString &tooltip)
{
    if (tooltip == m_clear->toolTipText()) {
        return;
    }
    // The icon button keeps its tooltip for life, so a new text takes a new button.
    auto *clear = new DesktopIconButton(QStringLiteral("close"), tooltip, 32, 16, this);
    clear->setObjectName(m_clear->objectName());
    // The new button takes the old one's layout slot, so this must run before the old one is
    // deleted. Pointers taken earlier from clearButton() end with it.
    layout()->replaceWidget(m_clear, clear);
    delete m_clear;
    m_clear = clear;
    m_clear->setOnPressed([this] {
        if (m_enabled && m_onClear) {
            m_onClear();
        }
    });
    // The replacement has neither visibility nor active state set, so both are derived again.
    refresh();
}

void DesktopDateRangeFilter::setFilterEnabled(bool enabled)
{
    m_enabled = enabled;
    refresh();
}

void DesktopDateRangeFilter::refresh()
{
    m_button->setEnabled(m_enabled);
    // An empty action hides the clear button, while a disabled filter keeps it visible but
    // inactive.
    m_clear->setVisible(bool(m_onClear));
    m_clear->setActive(m_enabled);
}
