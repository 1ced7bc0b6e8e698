#pragma once

#include "kit/table/desktop_table_column.h"

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtGui/QFont>
#include <QtGui/QGlyphRun>
#include <QtGui/QPixmap>

#include <optional>

class QPainter;
class QTextLayout;
class QTextLine;

// What the table's delegate would otherwise shape, elide and rasterise again at every paint: cell
// texts laid out for a width (as static texts), and the small pictures of checkboxes, tags and icons.
// Bounded, so a long scroll through many rows keeps only recent entries.
class DesktopTablePaintCache final
{
public:
    struct Line
    {
        QList<QGlyphRun> runs;
        qreal width = 0;
        // Where the line stood in its layout; the runs' positions are relative to that layout.
        QPointF origin;
        qreal ascent = 0;
    };
    struct Text
    {
        QList<Line> lines;
        int lineHeight = 0;
        // How often the text was painted over a known backdrop; from picturedFromUse on it is kept as
        // a picture for that backdrop.
        int backdropUses = 0;
    };
    // The opaque colour a cell's area was just filled with. Over it, a text painted again is a copy of
    // the picture made the first time instead of its glyphs blended afresh, which is most of a table's
    // paint: the same statuses, dates, names and remarks stand in many rows.
    struct Backdrop
    {
        QColor color;
        // The cell the picture may cover; a text whose glyphs reach beyond it is drawn as usual.
        QRect area;
    };

    // The paint of a text over a known backdrop from which on it is copied from its picture. Making a
    // picture costs about two paints of its glyphs: a real list's client, manager or date stands in a
    // few rows, not in all, and a picture made at its second showing was mostly never used again.
    static constexpr int picturedFromUse = 3;

    DesktopTablePaintCache();

    // A font of the body size at a weight, made once.
    const QFont &font(const QFont &base, std::optional<QFont::Weight> weight);
    void paintText(QPainter &painter, const QRect &rect, const QString &text, const QFont &font,
                   const QColor &color, Qt::Alignment horizontal, int maxLines,
                   const Backdrop *backdrop = nullptr);
    QPixmap checkBox(Qt::CheckState state, bool enabled, bool hovered, qreal ratio);
    // A tag's picture; one wider than `maxWidth` is that wide, its label elided.
    QPixmap tag(const DesktopTableCellTag &tag, const QFont &font, int height, qreal ratio,
                std::optional<int> maxWidth = std::nullopt);
    QPixmap icon(const QString &name, const QColor &color, int size, qreal ratio);
    void clear();

private:
    struct PictureKey
    {
        QString text;
        int font = 0;
        QSize size;
        int maxLines = 1;
        int alignment = 0;
        QRgb color = 0;
        QRgb backdrop = 0;
        qreal ratio = 1;
        bool operator==(const PictureKey &other) const = default;
        friend size_t qHash(const PictureKey &key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, key.text, key.font, key.size.width(), key.size.height(), key.maxLines,
                              key.alignment, key.color, key.backdrop, key.ratio);
        }
    };
    // A text's picture over its backdrop, and where it stands relative to the text's rectangle.
    struct Picture
    {
        QPixmap pixmap;
        QPoint offset;
    };

    // Draws the laid-out lines in `rect` as every paint places them.
    static void drawLines(QPainter &painter, const QRect &rect, const Text &entry, Qt::Alignment horizontal);
    // The picture of `entry` over the backdrop colour, or none when its glyphs leave `room`, the
    // backdrop's area relative to the text's rectangle.
    static std::optional<Picture> pictureOf(const Text &entry, const QRect &rect, const QColor &color,
                                            Qt::Alignment horizontal, const QColor &backdrop,
                                            const QRect &room, qreal ratio);
    Text layOut(const QString &text, const QFont &font, int width, int maxLines);
    // One line at most `width` wide, cut with an ellipsis when the text is wider.
    Line fittedLine(const QString &text, const QFont &font, int width);
    // The same of a line laid out unwrapped from its start to the end of its layout's text, which has
    // ended its layout with its glyphs kept.
    Line fittedLine(const QTextLayout &layout, const QTextLine &line, const QFont &font, int width);

    struct TextKey
    {
        QString text;
        int font = 0;
        int width = 0;
        int maxLines = 1;
        bool operator==(const TextKey &other) const = default;
        friend size_t qHash(const TextKey &key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, key.text, key.font, key.width, key.maxLines);
        }
    };

    QHash<int, QFont> m_fonts;
    // The ellipsis laid out once per font.
    QHash<int, Line> m_ellipses;
    QCache<TextKey, Text> m_texts;
    // Bounded by the pictures' bytes (in kB).
    QCache<PictureKey, std::optional<Picture>> m_textPictures;
    // A checkbox's, a tag's or an icon's picture: looked up for every such cell at every paint, so
    // compared as it is rather than formatted into a text first.
    struct PixmapKey
    {
        enum Kind
        {
            CheckBox,
            Tag,
            Icon
        } kind = CheckBox;
        QString text;
        QRgb first = 0;
        QRgb second = 0;
        QRgb third = 0;
        int flag = 0;
        int size = 0;
        int limit = 0;
        qreal ratio = 1;
        bool operator==(const PixmapKey &other) const = default;
        friend size_t qHash(const PixmapKey &key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, int(key.kind), key.text, key.first, key.second, key.third, key.flag,
                              key.size, key.limit, key.ratio);
        }
    };
    QHash<PixmapKey, QPixmap> m_pictures;
};
