#pragma once

#include "kit/table/desktop_table_column.h"

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtGui/QFont>
#include <QtGui/QGlyphRun>
#include <QtGui/QPixmap>

class QPainter;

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
    };

    DesktopTablePaintCache();

    // A font of the body size at a weight, made once.
    const QFont &font(const QFont &base, std::optional<QFont::Weight> weight);
    void paintText(QPainter &painter, const QRect &rect, const QString &text, const QFont &font,
                   const QColor &color, Qt::Alignment horizontal, int maxLines);
    QPixmap checkBox(Qt::CheckState state, bool enabled, bool hovered, qreal ratio);
    QPixmap tag(const DesktopTableCellTag &tag, const QFont &font, int height, qreal ratio);
    QPixmap icon(const QString &name, const QColor &color, int size, qreal ratio);
    void clear();

private:
    Text layOut(const QString &text, const QFont &font, int width, int maxLines);
    // One line at most `width` wide, cut with an ellipsis when the text is wider.
    Line fittedLine(const QString &text, const QFont &font, int width);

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
    QHash<QString, QPixmap> m_pictures;
};
