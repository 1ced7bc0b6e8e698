#pragma once

class QFontMetrics;
class QString;

// True when every piece of the text between two line-break chances fits the width: wrapped, the text
// then shows whole. A piece longer than the line (a code, a link) makes it false.
bool desktopTextWrapsWithin(const QString &text, const QFontMetrics &metrics, int width);
