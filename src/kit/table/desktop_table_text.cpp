/*
 * Breaks cell text into a limited number of lines and draws them. A limit of one or less flattens
 * line breaks to spaces and elides, while a larger limit wraps with QTextLayout. paint() takes its
 * wrapped lines from lines(), so measuring and drawing break the text at the same places, and
 * height() counts with the same line spacing.
 */
#include "kit/table/desktop_table_text.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>

namespace {

QString oneLine(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString flat = text;
    // The pair goes first, otherwise each Windows line break would leave two spaces.
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return flat;
}

} // namespace

QStringList DesktopTableText::lines(const QString &text, const QFont &font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    if (text.isEmpty() || width <= 0) {
        return {};
    }
    if (maxLines <= 1) {
        return {metrics.elidedText(oneLine(text), Qt::ElideRight, width)};
    }
    QString laidOut = text;
    // QTextLayout breaks at the Unicode line separator, not at a newline character. The pair is
    // replaced first so that it gives one break.
    laidOut.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    // A word wider than the column is broken inside instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList result;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // The last permitted line takes all the text from its start, not just what fits, so
        // elidedText adds an ellipsis exactly when something is left over. With maxLines 3 this
        // happens once two lines are stored.
        if (result.size() == maxLines - 1) {
            QString rest = laidOut.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            result.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        QString part = laidOut.mid(line.textStart(), line.textLength());
        // The separator that ends a line is counted in its length and must not be drawn.
        part.remove(QChar::LineSeparator);
        result.append(part);
    }
    layout.endLayout();
    return result;
}

int DesktopTableText::height(const QFont &font, int lines)
{
    return QFontMetrics(font).lineSpacing() * std::max(1, lines);
}

void DesktopTableText::paint(QPainter &painter, const QRect &rect, const QString &text, const QFont &font,
                             const QColor &color, Qt::Alignment horizontal, int maxLines)
{
    if (text.isEmpty() || rect.width() <= 0) {
        return;
    }
    painter.setFont(font);
    painter.setPen(color);
    const Qt::Alignment align = (horizontal & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    if (maxLines <= 1) {
        const QFontMetrics metrics(font);
        painter.drawText(rect, int(align | Qt::TextSingleLine),
                         metrics.elidedText(oneLine(text), Qt::ElideRight, rect.width()));
        return;
    }
    const QStringList parts = lines(text, font, rect.width(), maxLines);
    const int lineHeight = QFontMetrics(font).lineSpacing();
    const int total = lineHeight * int(parts.size());
    // Two lines of 18 pixels in a rectangle 40 high start 2 pixels below its top; a block taller
    // than the rectangle starts above it.
    int y = rect.top() + (rect.height() - total) / 2;
    const Qt::Alignment lineAlign = (horizontal & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    for (const QString &part : parts) {
        painter.drawText(QRect(rect.left(), y, rect.width(), lineHeight), int(lineAlign | Qt::TextSingleLine),
                         part);
        y += lineHeight;
    }
}
