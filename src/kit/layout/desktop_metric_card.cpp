/*
 * Paints a clickable card with a title, a label and a value, in several styles picked by the
 * options. Border, minimum height, corner radius and padding each come from a small helper that
 * tests the options in order of precedence, and both the size hint and the painting draw on these
 * helpers. The card starts disabled and becomes clickable when setOnTap() receives an action,
 * except in the dashboard style, which stays inert. Setters that change a text or the selection
 * also refresh the accessible name and description. Two static functions compute columns and card
 * width for a grid of such cards.
 */
#include "kit/layout/desktop_metric_card.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_tabular_figures.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

DesktopMetricCard::DesktopMetricCard(const Options &options, const QString &title, const QString &label,
                                     const QString &value, QWidget *parent)
    : QAbstractButton(parent)
    , m_options(options)
    , m_title(title)
    , m_label(label)
    , m_value(value)
{
    setObjectName(QStringLiteral("desktop-metric-card"));
    // Hover makes Qt repaint the card when the pointer enters or leaves, which currentBorder()
    // needs to show its hover colour.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(options.dashboard ? Qt::NoFocus : Qt::StrongFocus);
    // The vertical policy is fixed, so the height of sizeHint() is the height the card gets in a
    // layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The action is read at click time, so setOnTap() can replace it without connecting again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action && isEnabled() && !m_options.dashboard) {
            m_action();
        }
    });
    setEnabled(false);
    // A one-line card may cut its title short: the whole title is a hover away.
    if (isOneLine()) {
        setToolTip(title);
    }
    refreshAccessibility();
}

void DesktopMetricCard::setValue(const QString &value)
{
    m_value = value;
    refreshAccessibility();
    update();
}

void DesktopMetricCard::setLabel(const QString &label)
{
    m_label = label;
    refreshAccessibility();
    update();
}

void DesktopMetricCard::setValueFontSize(int pixelSize)
{
    if (pixelSize == m_options.valueFontSize) {
        return;
    }
    m_options.valueFontSize = pixelSize;
    // The font size feeds sizeHint(), so the layout has to ask again; a new value or label only
    // needs a repaint.
    updateGeometry();
    update();
}

void DesktopMetricCard::setSelected(bool selected)
{
    m_selected = selected;
    refreshAccessibility();
    update();
}

void DesktopMetricCard::setOnTap(std::function<void()> action)
{
    m_action = std::move(action);
    // An empty function disables the card again. This must come before the cursor is chosen,
    // because that choice asks isEnabled().
    setEnabled(bool(m_action) && !m_options.dashboard);
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void DesktopMetricCard::refreshAccessibility()
{
    // The texts are painted by hand and not set as button text, so the accessible name is
    // assembled from them. Empty parts are left out to avoid doubled spaces.
    QStringList parts;
    for (const QString &part : {m_title, m_label, m_value}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    setAccessibleName(parts.join(QLatin1Char(' ')));
    setAccessibleDescription(m_selected ? QStringLiteral("selected") : QString());
}

// Returns pen width and colour. The first matching case wins: dashboard, then selected or focused,
// then hovered, then the resting style, so a selected card keeps its thick border under the
// pointer.
QPair<int, QColor> DesktopMetricCard::currentBorder() const
{
    if (m_options.dashboard) {
        QColor white(Qt::white);
        white.setAlphaF(0.8f);
        return {1, white};
    }
    if (m_selected || hasFocus()) {
        return {2, DesktopPalette::accent};
    }
    if (isEnabled() && underMouse()) {
        return {1, DesktopPalette::accent};
    }
    if (m_options.compact && !m_options.dense) {
        return {1, DesktopPalette::cardBorder};
    }
    // A summary card at rest gets a transparent border, which paintEvent() recognises by its alpha
    // and skips.
    return {1, m_options.summaryStyle ? QColor(Qt::transparent) : DesktopPalette::panelBorder};
}

// The order of the tests matters where options combine: a card that is both dense and compact gets
// 76, not 87, unless it is a one-line card.
int DesktopMetricCard::minimumCardHeight() const
{
    if (m_options.dashboard) {
        return 153;
    }
    if (isOneLine()) {
        return 40;
    }
    if (m_options.dense) {
        return 76;
    }
    if (m_options.compact) {
        return 87;
    }
    return m_options.summaryStyle ? 106 : 92;
}

qreal DesktopMetricCard::cornerRadius() const
{
    if (m_options.dashboard) {
        return 20;
    }
    return m_options.summaryStyle && !m_options.compact ? 14 : 12;
}

QMargins DesktopMetricCard::cardPadding() const
{
    if (m_options.dashboard) {
        return {24, 28, 24, 28};
    }
    // Dense is tested before compact, so a card with both gets the tighter padding.
    if (m_options.dense) {
        return {12, 8, 12, 8};
    }
    if (!m_options.summaryStyle || m_options.compact) {
        return {18, 16, 18, 16};
    }
    return {20, 18, 20, 18};
}

int DesktopMetricCard::gridColumns(qreal width, qreal textScale, int maxColumns)
{
    // Each column needs its scaled card width plus a gap of 12, and adding 12 to the width makes
    // up for the last column having no gap after it. At scale 1, a width of 716 gives 728 / 182 =
    // 4 columns, while 715 falls just short and gives 3. The result is at least 1, and maxColumns
    // must be at least 1 as well.
    const int columns = int(std::floor((width + 12) / (170 * textScale + 12)));
    return qBound(1, columns, maxColumns);
}

qreal DesktopMetricCard::gridCardWidth(qreal width, int columns)
{
    // Shares out what the gaps leave: 716 in 4 columns gives (716 - 36) / 4 = 170. The column
    // count must not be 0; gridColumns() keeps to that.
    return (width - 12.0 * (columns - 1)) / columns;
}

QSize DesktopMetricCard::sizeHint() const
{
    const QMargins padding = cardPadding();
    int content = QFontMetrics(DesktopThemeFonts::font(14)).height() +
                  QFontMetrics(DesktopThemeFonts::font(m_options.valueFontSize)).height() + 10;
    // On one line the texts stand side by side, so the taller font counts instead of the sum.
    if (isOneLine()) {
        content = qMax(QFontMetrics(DesktopThemeFonts::font(14)).height(),
                       QFontMetrics(DesktopThemeFonts::font(m_options.valueFontSize)).height());
    } else if (!m_options.summaryStyle && !m_options.dashboard) {
        // Only the plain style stacks a title above the label, which adds a line and its gap of
        // 16.
        content += QFontMetrics(DesktopThemeFonts::font(14)).height() + 16;
    }
    return QSize(170, qMax(minimumCardHeight(), content + padding.top() + padding.bottom()));
}

QSize DesktopMetricCard::minimumSizeHint() const
{
    return QSize(120, minimumCardHeight());
}

void DesktopMetricCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = cornerRadius();
    // The inset of 1 leaves room for the outer half of the widest border, a pen of 2 centred on
    // this edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    const QList<QColor> &colors = m_options.gradientColors;
    if (colors.isEmpty()) {
        gradient.setColorAt(0, DesktopPalette::white);
    } else {
        for (qsizetype i = 0; i < colors.size(); ++i) {
            // The colours are spread evenly, so three of them sit at 0, 0.5 and 1. A single colour
            // is put at 0, which avoids dividing by zero.
            gradient.setColorAt(colors.size() == 1 ? 0 : qreal(i) / qreal(colors.size() - 1), colors.at(i));
        }
    }
    // White goes underneath so that translucent gradient colours blend with it and not with
    // whatever lies behind the card.
    painter.fillPath(shape, DesktopPalette::white);
    painter.fillPath(shape, gradient);
    if (m_options.dashboard) {
        // The decorative circle sits beyond the bottom-right corner, cut off by the rounded edge.
        painter.save();
        painter.setClipPath(shape);
        // The circle is 130 across and reaches 25 past the box on both sides: with the right edge
        // at 299 it runs from 194 to 324.
        const QRectF circle(box.right() + 25 - 130, box.bottom() + 25 - 130, 130, 130);
        QLinearGradient circleGradient(circle.topLeft(), circle.bottomRight());
        QColor from(Qt::white);
        from.setAlphaF(0.4f);
        QColor to(Qt::white);
        to.setAlphaF(0.05f);
        circleGradient.setColorAt(0, from);
        circleGradient.setColorAt(1, to);
        painter.setPen(Qt::NoPen);
        painter.setBrush(circleGradient);
        painter.drawEllipse(circle);
        // Restoring drops the clip, which would otherwise cut off the outer half of the border
        // drawn next.
        painter.restore();
    }
    const QPair<int, QColor> border = currentBorder();
    if (border.second.alpha() > 0) {
        painter.setPen(QPen(border.second, border.first));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, radius, radius);
    }

    const QRect content = rect().marginsRemoved(cardPadding());
    if (isOneLine()) {
        paintOneLine(painter, content);
        return;
    }
    const QFont labelFont = DesktopThemeFonts::font(
        m_options.dashboard ? 15 : 14,
        m_options.summaryStyle || m_options.dashboard ? QFont::DemiBold : QFont::Normal);
    const QFont valueFont = DesktopThemeFonts::font(m_options.valueFontSize, QFont::DemiBold);
    const QFontMetrics labelMetrics(labelFont);
    const QFontMetrics valueMetrics(valueFont);
    int blockHeight = labelMetrics.height() + valueMetrics.height();
    // The gap between label and value; dashboard is tested first, then compact, then summary.
    int gap = m_options.dashboard ? 16 : (m_options.compact ? 0 : (m_options.summaryStyle ? 10 : 8));
    blockHeight += gap;
    const bool showTitle = !m_options.summaryStyle && !m_options.dashboard;
    const QFont titleFont = DesktopThemeFonts::font(14, QFont::DemiBold);
    if (showTitle) {
        blockHeight += QFontMetrics(titleFont).height() + 16;
    }
    // The block of lines is centred: 60 high in 70, it starts 5 lower. A block taller than the
    // content starts at the top and does not climb into the padding.
    int y = content.top() + qMax(0, (content.height() - blockHeight) / 2);
    // Draws one elided line at y and moves y below it. Since y is captured by reference, the order
    // of the calls is the order on the card.
    auto drawLine = [&](const QString &text, const QFont &font, const QColor &color) {
        const QFontMetrics metrics(font);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRect(content.left(), y, content.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, content.width()));
        y += metrics.height();
    };
    if (showTitle) {
        drawLine(m_title, titleFont, DesktopPalette::primaryText);
        y += 16;
    }
    drawLine(m_label, labelFont,
             m_options.summaryStyle || m_options.dashboard ? DesktopPalette::slateText
                                                           : DesktopPalette::secondaryText);
    y += gap;
    // The value is a figure that changes in place: tabular digits keep it from jittering.
    painter.setFont(valueFont);
    painter.setPen(m_options.summaryStyle || m_options.dashboard ? DesktopPalette::darkSlateText
                                                                 : DesktopPalette::primaryText);
    DesktopTabularFigures::draw(painter, QRectF(content.left(), y, content.width(), valueMetrics.height()),
                                Qt::AlignLeft,
                                DesktopTabularFigures::elided(valueFont, m_value, content.width()));
}

void DesktopMetricCard::paintOneLine(QPainter &painter, const QRect &content) const
{
    // The figure keeps its whole width first, then the label; the title is elided into what is left.
    const QFont titleFont = DesktopThemeFonts::font(14, QFont::DemiBold);
    const QFont labelFont = DesktopThemeFonts::font(14);
    const QFont valueFont = DesktopThemeFonts::font(m_options.valueFontSize, QFont::DemiBold);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics labelMetrics(labelFont);
    constexpr int gap = 12;
    const QString value = DesktopTabularFigures::elided(valueFont, m_value, content.width());
    // The measured width is fractional and is rounded up so that the box is not narrower than the
    // figure.
    const int valueWidth =
        qMin(content.width(), int(std::ceil(DesktopTabularFigures::width(valueFont, value))));
    // The boxes are laid out from right to left. With content from 18 and 264 wide, a value of 60
    // starts at 222, a label of 50 then starts at 160, and the title keeps 160 - 12 - 18 = 130.
    const QRect valueBox(content.right() + 1 - valueWidth, content.top(), valueWidth, content.height());
    // Without a label no gap is taken here, because the title box subtracts its own gap further
    // down.
    int right = valueBox.left() - (m_label.isEmpty() ? 0 : gap);
    if (!m_label.isEmpty()) {
        // In a narrow card the label shrinks to the room left of the value, down to 0.
        const int labelWidth = qMin(labelMetrics.horizontalAdvance(m_label), qMax(0, right - content.left()));
        const QRect labelBox(right - labelWidth, content.top(), labelWidth, content.height());
        painter.setFont(labelFont);
        painter.setPen(DesktopPalette::secondaryText);
        painter.drawText(labelBox, Qt::AlignRight | Qt::AlignVCenter,
                         labelMetrics.elidedText(m_label, Qt::ElideRight, labelWidth));
        right = labelBox.left();
    }
    const QRect titleBox(content.left(), content.top(), qMax(0, right - gap - content.left()),
                         content.height());
    painter.setFont(titleFont);
    painter.setPen(DesktopPalette::primaryText);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, titleBox.width()));
    painter.setFont(valueFont);
    DesktopTabularFigures::draw(painter, QRectF(valueBox), Qt::AlignRight | Qt::AlignVCenter, value);
}
