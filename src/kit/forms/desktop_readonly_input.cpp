#include "kit/forms/desktop_readonly_input.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

DesktopReadonlyInput::DesktopReadonlyInput(const QString &value, const QString &placeholder, QWidget *parent)
    : DesktopReadonlyInput(value, placeholder,
                           Style{1, Qt::AlignLeft, DesktopPalette::secondaryText, DesktopPalette::border, 32},
                           parent)
{}

DesktopReadonlyInput::DesktopReadonlyInput(const QString &value, const QString &placeholder,
                                           const Style &style, QWidget *parent)
    : QWidget(parent)
    , m_placeholder(placeholder)
    , m_style(style)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("desktop-readonly-input"));
    if (!m_style.textColor.isValid()) {
        m_style.textColor = DesktopPalette::secondaryText;
    }
    if (!m_style.borderColor.isValid()) {
        m_style.borderColor = DesktopPalette::border;
    }
    setMinimumHeight(m_style.minHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_label->setObjectName(QStringLiteral("desktop-readonly-input-text"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(DesktopThemeFonts::font(14));
    m_label->setWordWrap(m_style.maxLines > 1);
    m_label->setAlignment(m_style.alignment | Qt::AlignVCenter);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, m_style.textColor);
    m_label->setPalette(palette);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(11, 4, 11, 4);
    layout->addWidget(m_label);
    setValue(value);
}

void DesktopReadonlyInput::setValue(const QString &value)
{
    m_value = value;
    m_label->setText(shownText());
    m_label->setTextInteractionFlags(value.isEmpty() ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
    setDesktopPlainToolTip(this, value);
}

void DesktopReadonlyInput::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    m_label->setText(shownText());
}

QString DesktopReadonlyInput::shownText() const
{
    return m_value.isEmpty() ? m_placeholder : m_value;
}

void DesktopReadonlyInput::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_style.borderColor.alpha() > 0 ? QPen(m_style.borderColor, 1) : QPen(Qt::NoPen));
    painter.setBrush(DesktopPalette::disabledFill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
