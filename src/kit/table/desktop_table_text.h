#pragma once

#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;

// Text of table cells and headers: wrapped to at most a number of lines, the last one cut with an
// ellipsis, centred vertically in its rectangle.
class DesktopTableText final
{
public:
    DesktopTableText() = delete;

    static QStringList lines(const QString &text, const QFont &font, int width, int maxLines);
    static void paint(QPainter &painter, const QRect &rect, const QString &text, const QFont &font,
                      const QColor &color, Qt::Alignment horizontal, int maxLines);
    // The height that lines of the font take.
    static int height(const QFont &font, int lines);
};
