/*
 * Lays out and paints text so that its digits line up whatever the font's own digit widths are:
 * each digit gets a cell as wide as the widest one, and the text between digits keeps its natural
 * width. pieces() makes this layout, and measuring, eliding, drawing and the label's selection all
 * build on it, so they agree on every position. The label keeps QLabel's text and selection
 * handling but replaces its size hints and painting.
 */
#include "kit/style/desktop_tabular_figures.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString ellipsis = QStringLiteral("…");

bool isFigure(QChar c)
{
    // ASCII digits only, the ones figureWidth measures; digits of other scripts stay in the
    // ordinary runs.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

qreal DesktopTabularFigures::figureWidth(const QFont &font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    }
    return widest;
}

// With a cell of 8 and a colon 3 wide, "1:23" becomes pieces at x 0, 8, 11 and 19, ending at 27.
// start is the index into the text, which the label needs to map its selection. Empty text gives
// an empty list.
QList<DesktopTabularFigures::Piece> DesktopTabularFigures::pieces(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    const qreal cell = figureWidth(font);
    QList<Piece> result;
    qreal x = 0;
    int index = 0;
    while (index < text.size()) {
        Piece piece;
        piece.start = index;
        piece.x = x;
        piece.figure = isFigure(text.at(index));
        if (piece.figure) {
            piece.text = text.mid(index, 1);
            piece.width = cell;
            ++index;
        } else {
            int end = index;
            while (end < text.size() && !isFigure(text.at(end))) {
                ++end;
            }
            piece.text = text.mid(index, end - index);
            piece.width = metrics.horizontalAdvance(piece.text);
            index = end;
        }
        x += piece.width;
        result.append(piece);
    }
    return result;
}

qreal DesktopTabularFigures::width(const QFont &font, const QString &text)
{
    const QList<Piece> all = pieces(font, text);
    return all.isEmpty() ? 0 : all.last().x + all.last().width;
}

QString DesktopTabularFigures::elided(const QFont &font, const QString &text, qreal width)
{
    if (DesktopTabularFigures::width(font, text) <= width) {
        return text;
    }
    QString kept = text;
    while (!kept.isEmpty()) {
        // A surrogate pair goes as a whole, since half of one is not a valid character.
        kept.chop(kept.size() >= 2 && kept.back().isLowSurrogate() ? 2 : 1);
        // Chopping comes before measuring, so the last round tries the ellipsis alone; if even
        // that is too wide, the result is empty.
        if (DesktopTabularFigures::width(font, kept + ellipsis) <= width) {
            return kept + ellipsis;
        }
    }
    return QString();
}

// Uses the font already set on the painter. Text is centred vertically whatever the alignment
// says, and it is not clipped: right-aligned text wider than the rectangle starts to the left of
// it.
void DesktopTabularFigures::draw(QPainter &painter, const QRectF &rect, Qt::Alignment alignment,
                                 const QString &text)
{
    const QFont font = painter.font();
    const QFontMetricsF metrics(font);
    const qreal total = width(font, text);
    qreal left = rect.left();
    if (alignment & Qt::AlignRight) {
        left = rect.right() - total;
    } else if (alignment & Qt::AlignHCenter) {
        left = rect.left() + (rect.width() - total) / 2;
    }
    // For a rectangle 20 high at y 0 and a font of height 16 and ascent 12, the baseline is 2 + 12
    // = 14.
    const qreal baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    for (const Piece &piece : pieces(font, text)) {
        // A figure sits in the middle of its cell.
        const qreal inset = piece.figure ? (piece.width - metrics.horizontalAdvance(piece.text)) / 2 : 0;
        painter.drawText(QPointF(left + piece.x + inset, std::round(baseline)), piece.text);
    }
}

DesktopTabularLabel::DesktopTabularLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // The layout measures and draws the raw string, so QLabel must not interpret it as markup
    // either.
    setTextFormat(Qt::PlainText);
}

QSize DesktopTabularLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Rounded up, as a fraction cut off would clip the last piece.
    const int width = int(std::ceil(DesktopTabularFigures::width(font(), text())));
    return QSize(width + margins.left() + margins.right(),
                 QFontMetrics(font()).height() + margins.top() + margins.bottom());
}

QSize DesktopTabularLabel::minimumSizeHint() const
{
    return sizeHint();
}

void DesktopTabularLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const QRectF area = contentsRect();
    const QString shown = text();
    const QList<DesktopTabularFigures::Piece> pieces = DesktopTabularFigures::pieces(font(), shown);
    const qreal total = pieces.isEmpty() ? 0 : pieces.last().x + pieces.last().width;
    qreal left = area.left();
    if (alignment() & Qt::AlignRight) {
        left = area.right() - total;
    } else if (alignment() & Qt::AlignHCenter) {
        left = area.left() + (area.width() - total) / 2;
    }
    // The label's own machinery keeps the selection; it is shown over the tabular positions.
    if (hasSelectedText()) {
        const int from = selectionStart();
        const int to = from + int(selectedText().size());
        const QFontMetricsF metrics(font());
        // Piece positions start at 0, so -1 can stand for "no selected piece found yet".
        qreal start = -1;
        qreal end = -1;
        for (const DesktopTabularFigures::Piece &piece : pieces) {
            const int pieceEnd = piece.start + int(piece.text.size());
            if (pieceEnd <= from || piece.start >= to) {
                continue;
            }
            // Turns a text index into an x position. A figure counts by its whole cell, a run by
            // the width of its text before the index; selecting "23" in "1:23" with cells of 8 and
            // a colon of 3 highlights 11 to 27.
            const auto offset = [&](int index) {
                if (piece.figure || index <= piece.start) {
                    return index <= piece.start ? piece.x : piece.x + piece.width;
                }
                return piece.x + metrics.horizontalAdvance(piece.text.left(index - piece.start));
            };
            start = start < 0 ? offset(std::max(from, piece.start)) : start;
            end = offset(std::min(to, pieceEnd));
        }
        if (start >= 0) {
            painter.fillRect(QRectF(left + start, area.top(), end - start, area.height()),
                             palette().color(QPalette::Highlight));
        }
    }
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // The rectangle is exactly as wide as the text and already aligned, so left alignment puts the
    // text on the same origin as the highlight.
    DesktopTabularFigures::draw(painter, QRectF(left, area.top(), total, area.height()), Qt::AlignLeft,
                                shown);
}
