/*
 * Measures the text piece by piece between line-break positions and stops at the first one too
 * wide; empty text fits.
 */
#include "kit/layout/desktop_text_wrap.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QFontMetrics>

bool desktopTextWrapsWithin(const QString &text, const QFontMetrics &metrics, int width)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    for (qsizetype end = breaks.toNextBoundary(); end != -1; end = breaks.toNextBoundary()) {
        // Trimmed, so the space before a break does not count: "ab cd" is measured as "ab" and
        // "cd".
        if (metrics.horizontalAdvance(text.mid(start, end - start).trimmed()) > width) {
            return false;
        }
        start = end;
    }
    return true;
}
