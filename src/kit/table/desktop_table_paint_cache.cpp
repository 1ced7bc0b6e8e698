#include "kit/table/desktop_table_paint_cache.h"

#include "kit/icons/desktop_icon_engine.h"
#include "kit/table/desktop_table_check_box.h"
#include "kit/table/desktop_table_text.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int maxTexts = 4096;
constexpr int maxPictures = 512;
// The text pictures' bytes at most, in kB.
constexpr int maxTextPictureKb = 16 * 1024;
// Antialiasing may reach a pixel beyond a glyph's box.
constexpr int pictureMargin = 2;
constexpr int tagPadding = 8;

QPixmap blank(const QSize &size, qreal ratio)
{
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

DesktopTablePaintCache::DesktopTablePaintCache()
    : m_texts(maxTexts)
    , m_textPictures(maxTextPictureKb)
{}

const QFont &DesktopTablePaintCache::font(const QFont &base, std::optional<QFont::Weight> weight)
{
    const int key = weight ? int(*weight) : int(base.weight());
    auto found = m_fonts.find(key);
    if (found == m_fonts.end()) {
        QFont font = base;
        font.setWeight(QFont::Weight(key));
        found = m_fonts.insert(key, font);
    }
    return found.value();
}

namespace {

QString flattened(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return flat;
}

DesktopTablePaintCache::Line lineOf(const QTextLine &line, int from = -1, int length = -1)
{
    DesktopTablePaintCache::Line result;
    if (line.isValid()) {
        result.runs = line.glyphRuns(from, length);
        result.width = line.naturalTextWidth();
        result.origin = line.position();
        result.ascent = line.ascent();
    }
    return result;
}

// The layout's text as one unwrapped line. The glyphs stay cached past endLayout(): by default the layout
// drops its shaping there, and the glyph runs and cursor positions read afterwards shaped the whole
// text a second time.
QTextLine unwrappedLine(QTextLayout &layout)
{
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

DesktopTablePaintCache::Line singleLine(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    return lineOf(unwrappedLine(layout));
}

// The ellipsis an elided text ends with: the font's own "…", else three dots, as Qt elides.
DesktopTablePaintCache::Line ellipsisOf(const QFont &font)
{
    QFontMetrics metrics(font);
    return singleLine(metrics.inFont(QChar(0x2026)) ? QString(QChar(0x2026)) : QStringLiteral("..."), font);
}

bool anyRightToLeft(const QList<QGlyphRun> &runs)
{
    return std::any_of(runs.cbegin(), runs.cend(), [](const QGlyphRun &run) { return run.isRightToLeft(); });
}

// Whether the text holds a character that can start a right-to-left run. Without one, every run of
// it is left-to-right, and an elided text needs no glyph runs of its whole length to tell.
bool mayRunRightToLeft(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        if (c.unicode() < 0x0590) {
            return false;
        }
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            // A surrogate pair is told by its high half: no left-to-right high half is conservative.
            return c.isHighSurrogate();
        }
    });
}

} // namespace

DesktopTablePaintCache::Line DesktopTablePaintCache::fittedLine(const QString &text, const QFont &font,
                                                                int width)
{
    QTextLayout layout(text, font);
    const QTextLine line = unwrappedLine(layout);
    return fittedLine(layout, line, font, width);
}

DesktopTablePaintCache::Line DesktopTablePaintCache::fittedLine(const QTextLayout &layout,
                                                                const QTextLine &line, const QFont &font,
                                                                int width)
{
    if (!line.isValid() || line.naturalTextWidth() <= width) {
        return lineOf(line);
    }
    const QString &text = layout.text();
    const int from = line.textStart();
    // Cut from the one shaping of the whole text: the longest start (at a character boundary) that
    // leaves room for the ellipsis, which is placed right after it. Shaping the text again for the
    // cut, as QFontMetrics::elidedText and a second layout would, tripled the cost of a long cell.
    const int fontKey = font.pixelSize() * 1000 + font.weight();
    auto found = m_ellipses.find(fontKey);
    if (found == m_ellipses.end()) {
        found = m_ellipses.insert(fontKey, ellipsisOf(font));
    }
    const Line &ellipsis = found.value();
    const qreal room = width - ellipsis.width;
    int cut = from;
    for (int next = layout.nextCursorPosition(from); next > cut && next <= int(text.size());
         next = layout.nextCursorPosition(cut)) {
        if (line.cursorToX(next) > room) {
            break;
        }
        cut = next;
    }
    if (cut == from || (mayRunRightToLeft(text) && anyRightToLeft(line.glyphRuns()))) {
        // Nothing fits before the ellipsis, or a right-to-left text: Qt's own elision.
        return singleLine(QFontMetrics(font).elidedText(text.mid(from), Qt::ElideRight, width), font);
    }
    Line elided = lineOf(line, from, cut - from);
    const qreal at = line.cursorToX(cut);
    // The ellipsis' runs are relative to its own layout; move them to the cut, on the text's baseline.
    const QPointF shift(at - ellipsis.origin.x(),
                        line.position().y() + line.ascent() - ellipsis.origin.y() - ellipsis.ascent);
    for (QGlyphRun run : ellipsis.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &position : positions) {
            position += shift;
        }
        run.setPositions(positions);
        elided.runs.append(run);
    }
    elided.width = at + ellipsis.width;
    return elided;
}

DesktopTablePaintCache::Text DesktopTablePaintCache::layOut(const QString &text, const QFont &font, int width,
                                                            int maxLines)
{
    Text entry;
    const QFontMetrics metrics(font);
    entry.lineHeight = metrics.lineSpacing();
    if (maxLines <= 1) {
        entry.lines.append(fittedLine(flattened(text), font, width));
        return entry;
    }
    QString laidOut = text;
    laidOut.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    // The glyph runs are read after endLayout(): kept, they are not shaped again there.
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    // The last allowed line when it carries the rest unwrapped, in this layout.
    int restLine = -1;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        if (entry.lines.size() == maxLines - 1) {
            const QTextLine next = layout.createLine();
            if (next.isValid()) {
                // More text follows: the last allowed line carries the rest, cut with an ellipsis.
                QString rest = laidOut.mid(line.textStart());
                if (rest.contains(QChar::LineSeparator) || mayRunRightToLeft(laidOut)) {
                    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
                    entry.lines.append(fittedLine(rest, font, width));
                } else {
                    // A rest of one line, in one direction with the text before it: the same line taken
                    // to the end, cut once the layout ended, rather than the rest shaped a second time.
                    line.setNumColumns(std::numeric_limits<int>::max());
                    restLine = line.lineNumber();
                }
                break;
            }
        }
        Line result;
        result.origin = line.position();
        result.width = line.naturalTextWidth();
        entry.lines.append(result);
    }
    layout.endLayout();
    // Glyph runs are complete only after the layout ended.
    for (int i = 0; i < layout.lineCount() && i < entry.lines.size(); ++i) {
        if (entry.lines.at(i).runs.isEmpty() && entry.lines.at(i).origin == layout.lineAt(i).position()) {
            entry.lines[i].runs = layout.lineAt(i).glyphRuns();
        }
    }
    if (restLine >= 0) {
        entry.lines.append(fittedLine(layout, layout.lineAt(restLine), font, width));
    }
    return entry;
}

void DesktopTablePaintCache::drawLines(QPainter &painter, const QRect &rect, const Text &entry,
                                       Qt::Alignment horizontal)
{
    const int total = entry.lineHeight * int(entry.lines.size());
    qreal y = rect.top() + (rect.height() - total) / 2;
    for (const Line &line : std::as_const(entry.lines)) {
        const qreal width = std::min<qreal>(line.width, rect.width());
        qreal x = rect.left();
        if (horizontal & Qt::AlignHCenter) {
            x += (rect.width() - width) / 2;
        } else if (horizontal & Qt::AlignRight) {
            x = rect.right() + 1 - width;
        }
        // Rounded the same way wherever the rectangle stands, so that a text's picture, made at the
        // origin, lands on the very pixels its glyphs would have.
        const QPointF at(std::floor(x - line.origin.x() + 0.5), std::floor(y - line.origin.y() + 0.5));
        for (const QGlyphRun &run : line.runs) {
            painter.drawGlyphRun(at, run);
        }
        y += entry.lineHeight;
    }
}

std::optional<DesktopTablePaintCache::Picture>
DesktopTablePaintCache::pictureOf(const Text &entry, const QRect &rect, const QColor &color,
                                  Qt::Alignment horizontal, const QColor &backdrop, const QRect &room,
                                  qreal ratio)
{
    const QRect local(QPoint(0, 0), rect.size());
    QRectF ink;
    const int total = entry.lineHeight * int(entry.lines.size());
    qreal y = (local.height() - total) / 2;
    for (const Line &line : std::as_const(entry.lines)) {
        const qreal width = std::min<qreal>(line.width, local.width());
        qreal x = 0;
        if (horizontal & Qt::AlignHCenter) {
            x += (local.width() - width) / 2;
        } else if (horizontal & Qt::AlignRight) {
            x = local.right() + 1 - width;
        }
        const QPointF at(std::floor(x - line.origin.x() + 0.5), std::floor(y - line.origin.y() + 0.5));
        for (const QGlyphRun &run : line.runs) {
            // The glyphs' own outlines: a run's bounding rectangle is its logical box, which an
            // overhanging glyph leaves and which the moved ellipsis no longer matches.
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                ink |= font.boundingRect(glyphs.at(i)).translated(at + positions.at(i));
            }
        }
        y += entry.lineHeight;
    }
    if (ink.isEmpty()) {
        return std::nullopt;
    }
    const QRect bounds =
        ink.toAlignedRect().adjusted(-pictureMargin, -pictureMargin, pictureMargin, pictureMargin);
    if (!room.contains(bounds)) {
        return std::nullopt;
    }
    QImage image(bounds.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(backdrop);
    {
        QPainter painter(&image);
        painter.translate(-bounds.topLeft());
        painter.setPen(color);
        drawLines(painter, local, entry, horizontal);
    }
    return Picture{QPixmap::fromImage(std::move(image)), bounds.topLeft()};
}

void DesktopTablePaintCache::paintText(QPainter &painter, const QRect &rect, const QString &text,
                                       const QFont &font, const QColor &color, Qt::Alignment horizontal,
                                       int maxLines, const Backdrop *backdrop)
{
    if (text.isEmpty() || rect.width() <= 0) {
        return;
    }
    const int fontKey = font.pixelSize() * 1000 + font.weight();
    const TextKey key{text, fontKey, rect.width(), std::max(1, maxLines)};
    Text *entry = m_texts.object(key);
    if (!entry) {
        entry = new Text(layOut(text, font, rect.width(), maxLines));
        m_texts.insert(key, entry);
    }
    const bool pictured =
        backdrop && backdrop->color.alpha() == 255 && ++entry->backdropUses >= picturedFromUse;
    if (pictured) {
        const qreal ratio = painter.device()->devicePixelRatioF();
        const PictureKey pictureKey{text,
                                    fontKey,
                                    rect.size(),
                                    std::max(1, maxLines),
                                    int(horizontal & Qt::AlignHorizontal_Mask),
                                    color.rgba(),
                                    backdrop->color.rgba(),
                                    ratio};
        const QRect room = backdrop->area.translated(-rect.topLeft());
        std::optional<Picture> *picture = m_textPictures.object(pictureKey);
        if (!picture) {
            auto made = std::make_unique<std::optional<Picture>>(
                pictureOf(*entry, rect, color, horizontal, backdrop->color, room, ratio));
            const qsizetype bytes = *made ? (*made)->pixmap.width() * (*made)->pixmap.height() * 4 : 0;
            picture = made.get();
            m_textPictures.insert(pictureKey, made.release(), std::max<qsizetype>(1, bytes / 1024));
        }
        // The room is the cell's: a picture made for a cell that stood elsewhere may not fit this one.
        if (*picture &&
            room.contains(QRect((*picture)->offset, (*picture)->pixmap.deviceIndependentSize().toSize()))) {
            painter.drawPixmap(rect.topLeft() + (*picture)->offset, (*picture)->pixmap);
            return;
        }
    }
    painter.setPen(color);
    drawLines(painter, rect, *entry, horizontal);
}

QPixmap DesktopTablePaintCache::checkBox(Qt::CheckState state, bool enabled, bool hovered, qreal ratio)
{
    const PixmapKey key{PixmapKey::CheckBox, {}, QRgb(state), QRgb(enabled), QRgb(hovered), 0, 0, 0, ratio};
    auto found = m_pictures.constFind(key);
    if (found != m_pictures.constEnd()) {
        return found.value();
    }
    const int side = DesktopTableCheckBox::boxSize + 4;
    QPixmap pixmap = blank(QSize(side, side), ratio);
    {
        QPainter painter(&pixmap);
        DesktopTableCheckBox::paintBox(painter, QRect(0, 0, side, side), state, enabled, hovered);
    }
    if (m_pictures.size() >= maxPictures) {
        m_pictures.clear();
    }
    m_pictures.insert(key, pixmap);
    return pixmap;
}

QPixmap DesktopTablePaintCache::tag(const DesktopTableCellTag &tag, const QFont &font, int height,
                                    qreal ratio, std::optional<int> maxWidth)
{
    const PixmapKey key{PixmapKey::Tag,
                        tag.label,
                        tag.colors.text.rgba(),
                        tag.colors.fill.rgba(),
                        tag.border ? tag.border->rgba() : 0,
                        tag.border ? 1 : 0,
                        height,
                        maxWidth.value_or(-1),
                        ratio};
    auto found = m_pictures.constFind(key);
    if (found != m_pictures.constEnd()) {
        return found.value();
    }
    const QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(tag.label) + tagPadding * 2;
    QString label = tag.label;
    if (maxWidth && width > *maxWidth) {
        // Too long for its cell: elided inside a whole tag rather than cut at the cell's edge.
        width = std::max(1, *maxWidth);
        label = metrics.elidedText(tag.label, Qt::ElideRight, std::max(0, width - tagPadding * 2));
    }
    QPixmap pixmap = blank(QSize(width, height), ratio);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(tag.border ? QPen(*tag.border, 1) : QPen(Qt::NoPen));
        painter.setBrush(tag.colors.fill);
        painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 4, 4);
        painter.setFont(font);
        painter.setPen(tag.colors.text);
        painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter | Qt::TextSingleLine, label);
    }
    if (m_pictures.size() >= maxPictures) {
        m_pictures.clear();
    }
    m_pictures.insert(key, pixmap);
    return pixmap;
}

QPixmap DesktopTablePaintCache::icon(const QString &name, const QColor &color, int size, qreal ratio)
{
    const PixmapKey key{PixmapKey::Icon, name, color.rgba(), 0, 0, 0, size, 0, ratio};
    auto found = m_pictures.constFind(key);
    if (found != m_pictures.constEnd()) {
        return found.value();
    }
    QPixmap pixmap = blank(QSize(size, size), ratio);
    {
        QPainter painter(&pixmap);
        DesktopIconEngine::paintIcon(&painter, QRectF(0, 0, size, size), name, color);
    }
    if (m_pictures.size() >= maxPictures) {
        m_pictures.clear();
    }
    m_pictures.insert(key, pixmap);
    return pixmap;
}

void DesktopTablePaintCache::clear()
{
    m_texts.clear();
    m_textPictures.clear();
    m_ellipses.clear();
    m_pictures.clear();
    m_fonts.clear();
}
