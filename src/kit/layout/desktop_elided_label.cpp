/*
 * Draws a text with an optional coloured prefix on a limited number of lines and cuts the last one
 * with an ellipsis. Prefix and text are joined into one string, which layoutLines() breaks for a
 * given width; painting, heightForWidth() and isElided() all go through it, so they agree on the
 * breaks. Nothing is cached between calls. Setters that can alter the size call updateGeometry(),
 * while those for colour and alignment only repaint.
 */
#include "kit/layout/desktop_elided_label.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

DesktopElidedLabel::DesktopElidedLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(DesktopPalette::regularText)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void DesktopElidedLabel::setText(const QString &text)
{
    if (m_text == text) {
        return;
    }
    m_text = text;
    setAccessibleName(fullText());
    refreshToolTip();
    updateGeometry();
    update();
}

void DesktopElidedLabel::setPrefix(const QString &prefix, const QColor &color)
{
    m_prefix = prefix;
    m_prefixColor = color;
    updateGeometry();
    update();
}

void DesktopElidedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void DesktopElidedLabel::setMaxLines(int lines)
{
    // At least one line is kept, because layoutLines() recognises the last line by counting up to
    // this number.
    m_maxLines = qMax(1, lines);
    updateGeometry();
    update();
}

void DesktopElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void DesktopElidedLabel::setFullTextToolTip(bool enabled)
{
    m_fullTextToolTip = enabled;
    refreshToolTip();
}

bool DesktopElidedLabel::isElided() const
{
    return layoutLines(width()).elided;
}

QString DesktopElidedLabel::fullText() const
{
    return m_prefix + m_text;
}

void DesktopElidedLabel::refreshToolTip()
{
    // The tooltip carries the text without the prefix, unlike the accessible name set in
    // setText().
    setDesktopPlainToolTip(this, m_fullTextToolTip ? m_text : QString());
}

DesktopElidedLabel::Lines DesktopElidedLabel::layoutLines(int width) const
{
    Lines result;
    const QString text = fullText();
    // No text or no width gives an empty list, which counts as not elided.
    if (text.isEmpty() || width <= 0) {
        return result;
    }
    const QFontMetrics metrics(font());
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(m_maxLines > 1 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The last permitted line takes all the remaining text and lets the font metrics cut it,
        // instead of accepting a wrapped piece. With two lines allowed, the first pass (0 + 1)
        // wraps normally and the second (1 + 1) elides the rest. Text that runs out earlier leaves
        // the loop through the invalid line.
        if (result.lines.size() + 1 == m_maxLines) {
            const QString rest = text.mid(line.textStart());
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
            result.elided = elided != rest;
            result.lines.append(elided);
            break;
        }
        // The width must be set before the length is read, since it decides where the line breaks.
        line.setLineWidth(width);
        result.lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return result;
}

QSize DesktopElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(fullText());
    // The hint describes the text on a single line; the height for several lines comes from
    // heightForWidth().
    return QSize(width + 1, metrics.height());
}

QSize DesktopElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    // The label may shrink to the width of two ellipses, but a shorter text asks for no more than
    // its own width.
    return QSize(qMin(sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("…")) * 2),
                 metrics.height());
}

bool DesktopElidedLabel::hasHeightForWidth() const
{
    return m_maxLines > 1;
}

int DesktopElidedLabel::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    // An empty label still claims the height of one line.
    const qsizetype lines = qMax<qsizetype>(1, layoutLines(width).lines.size());
    return int(lines) * metrics.height();
}

void DesktopElidedLabel::paintEvent(QPaintEvent *)
{
    const Lines result = layoutLines(width());
    if (result.lines.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int blockHeight = int(result.lines.size()) * metrics.height();
    int y = 0;
    if (m_alignment & Qt::AlignVCenter) {
        // Two lines of 16 in a height of 40 start at (40 - 32) / 2 = 4.
        y = (height() - blockHeight) / 2;
    } else if (m_alignment & Qt::AlignBottom) {
        y = height() - blockHeight;
    }
    // Counts the prefix characters not drawn yet, so a prefix that wraps keeps its colour on the
    // next line. For "* " before "Name", the first line gives up two characters and the count
    // drops to 0; a prefix of 5 on a line of 3 leaves 2 for the following one.
    qsizetype prefixLeft = m_prefix.size();
    for (const QString &line : result.lines) {
        const int lineWidth = metrics.horizontalAdvance(line);
        int x = 0;
        if (m_alignment & Qt::AlignRight) {
            x = width() - lineWidth;
        } else if (m_alignment & Qt::AlignHCenter) {
            x = (width() - lineWidth) / 2;
        }
        const QString prefixPart = line.left(prefixLeft);
        const QString rest = line.mid(prefixPart.size());
        prefixLeft -= prefixPart.size();
        // drawText() with a point expects the baseline, not the top of the line.
        const int baseline = y + metrics.ascent();
        if (!prefixPart.isEmpty()) {
            painter.setPen(m_prefixColor);
            painter.drawText(x, baseline, prefixPart);
            x += metrics.horizontalAdvance(prefixPart);
        }
        // Only the text turns grey when disabled; the prefix keeps its colour.
        painter.setPen(isEnabled() ? m_color : DesktopPalette::disabledText);
        painter.drawText(x, baseline, rest);
        y += metrics.height();
    }
}

void DesktopElidedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // The size hints are measured with the widget's font, so a new font makes the old ones
        // stale.
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
