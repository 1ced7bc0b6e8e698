/*
 * Paints a short text centred on a rounded, coloured box whose size follows the text. The named
 * constructors each turn a status word, a tone or a type code into a Style and pass it to the one
 * real constructor. From then on size and painting read only that Style, the label and the font.
 */
#include "kit/layout/desktop_tag.h"

#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>

namespace {

// Shared by the status and business tags, which differ only in where their colours come from; no
// border colour is set, so neither has an outline.
DesktopTag::Style statusMetrics(const DesktopTagColors &colors)
{
    DesktopTag::Style style;
    style.colors = colors;
    style.radius = 5;
    style.horizontalPadding = 8;
    style.minWidth = 52;
    style.minHeight = 24;
    style.verticalPadding = 3;
    return style;
}

} // namespace

DesktopTag::DesktopTag(const QString &label, const Style &style, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_style(style)
{
    setObjectName(QStringLiteral("desktop-tag"));
    setAccessibleName(label);
    setFont(DesktopThemeFonts::font(12));
    // Fixed both ways makes a layout keep to sizeHint instead of stretching the tag.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

DesktopTag *DesktopTag::status(const QString &label, QWidget *parent)
{
    return new DesktopTag(label, statusMetrics(desktopStatusTagColors(label)), parent);
}

DesktopTag *DesktopTag::web(const QString &label, DesktopTagTone tone, bool small, QWidget *parent)
{
    const DesktopWebTagColors colors = desktopWebTagColors(tone);
    Style style;
    style.colors = DesktopTagColors{colors.text, colors.fill};
    style.borderColor = colors.border;
    style.radius = 4;
    style.horizontalPadding = 9;
    style.minWidth = 0;
    style.minHeight = small ? 20 : 24;
    style.verticalPadding = 0;
    return new DesktopTag(label, style, parent);
}

DesktopTag *DesktopTag::business(const QString &typeCode, const QString &label, QWidget *parent)
{
    return new DesktopTag(label, statusMetrics(desktopBusinessTagColors(typeCode)), parent);
}

// The palette default applies only to a Style built without colours; the named constructors each
// set them.
QColor DesktopTag::textColor() const
{
    return m_style.colors ? m_style.colors->text : DesktopPalette::tagDefaultText;
}

QColor DesktopTag::fillColor() const
{
    return m_style.colors ? m_style.colors->fill : DesktopPalette::tagDefaultFill;
}

QSize DesktopTag::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Line height 1.0: the text box is the font size itself.
    const int textHeight = font().pixelSize() > 0 ? font().pixelSize() : metrics.height();
    // The minimum wins for short texts: with padding 8 and minimum 52, a text 30 wide needs 46 and
    // gets 52, one 50 wide gets 66.
    const int width =
        qMax(m_style.minWidth, metrics.horizontalAdvance(m_label) + m_style.horizontalPadding * 2);
    const int height = qMax(m_style.minHeight, textHeight + m_style.verticalPadding * 2);
    return QSize(width, height);
}

QSize DesktopTag::minimumSizeHint() const
{
    return sizeHint();
}

void DesktopTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(m_style.borderColor ? QPen(*m_style.borderColor, 1) : QPen(Qt::NoPen));
    painter.setBrush(fillColor());
    painter.drawRoundedRect(box, m_style.radius, m_style.radius);
    // Set only now, because the box above needed the border pen, or none.
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}
