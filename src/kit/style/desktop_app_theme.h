#pragma once

#include "kit/style/desktop_menu_border.h"

#include <QtCore/QMargins>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPalette>

class QApplication;

// The colour roles of the application's one light theme.
struct DesktopThemeColors
{
    QColor seed;
    QColor primary;
    QColor secondary;
    QColor onPrimary;
    QColor onSecondary;
    QColor primaryContainer;
    QColor secondaryContainer;
    QColor onPrimaryContainer;
    QColor onSecondaryContainer;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor error;
    QColor pageBackground;
    QColor outline;
    QColor outlineVariant;
    QColor disabled;
    QColor disabledFill;
    QColor hint;
    QColor menuBorder;
    QColor weekday;
    QColor heading;
    QColor body;
};

struct DesktopThemeButtons
{
    QSize minimumSize;
    QMargins padding;
    int textPixelSize = 0;
    QFont::Weight textWeight = QFont::Medium;
    qreal radius = 0;
    QColor filledGround;
    QColor filledText;
    QColor disabledGround;
    QColor disabledText;
    QColor textButtonText;
    QColor outlinedText;
    QColor outlinedBorder;
};

struct DesktopThemeMenus
{
    QColor ground;
    int verticalPadding = 0;
    int maximumHeight = 0;
    DesktopMenuBorder border;
    int itemMinimumHeight = 0;
    int itemPaddingLeft = 0;
    int itemPaddingRight = 0;
    int itemTextPixelSize = 0;
    QColor itemText;
    QColor itemSelectedText;
    QColor itemDisabledText;
    QColor itemHoverGround;
};

struct DesktopThemeInputs
{
    QMargins contentPadding;
    QColor fill;
    qreal radius = 0;
    QColor border;
    QColor focusedBorder;
    QColor errorBorder;
    QColor disabledBorder;
    QColor text;
    QColor hint;
};

struct DesktopThemeDatePicker
{
    QColor ground;
    qreal radius = 0;
    QColor headerGround;
    QColor headerText;
    int weekdayPixelSize = 0;
    QColor weekdayText;
    int dayPixelSize = 0;
    QColor dayText;
    QColor selectedDayGround;
    QColor selectedDayText;
    QColor disabledDayText;
    QColor dayHighlight;
    QColor rangeGround;
    QColor divider;
};

// The application's theme: typeface, colour roles and the default shapes the kit and the screens
// rely on. Light only.
struct DesktopTheme
{
    QStringList fontFamilies;
    DesktopThemeColors colors;
    DesktopThemeButtons buttons;
    DesktopThemeMenus menus;
    DesktopThemeInputs inputs;
    DesktopThemeDatePicker datePicker;
    QColor dialogGround;
    qreal dialogRadius = 0;
    int dialogTitlePixelSize = 0;
    QColor dialogTitleColor;
    QColor cardGround;
    qreal cardRadius = 0;
    QColor cardBorder;
    bool roundCheckBoxes = true;

    // The widget palette that carries the colour roles.
    QPalette palette() const;
    // A text font of the theme at a pixel size.
    QFont font(int pixelSize, QFont::Weight weight = QFont::Normal) const;
};

DesktopTheme buildDesktopTheme();

// Fusion with the kit's style, the theme's palette and its 14-pixel application font.
void applyDesktopAppTheme(QApplication &application, const DesktopTheme &theme = buildDesktopTheme());
