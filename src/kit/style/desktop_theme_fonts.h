#pragma once

#include <QtCore/QStringList>
#include <QtGui/QFont>

// The theme's typeface with its fallbacks, the icon font and the user's text scale.
class DesktopThemeFonts final
{
public:
    DesktopThemeFonts() = delete;

    // The theme's families in fallback order; "Noto Sans CJK SC" comes last so Chinese renders on Linux.
    static QStringList families();
    static QString iconFamily();
    // A text font of the theme at a pixel size (never points).
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
    static QFont iconFont(int pixelSize);
    // Loads the embedded icon font once; false when it could not be registered.
    static bool install();

    // The user's text scale; layout thresholds that depend on text size multiply by it.
    static qreal textScaleFactor();
    static void setTextScaleFactor(qreal factor);
};
