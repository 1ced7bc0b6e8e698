/*
 * Builds the theme as a plain value from the shared palette, then translates it into the QPalette
 * and QFont that Qt widgets understand and installs them on the application. Colour roles are
 * filled first, and the button, menu, input and date picker groups copy from them, so a role
 * changed in the builder reaches each group that uses it. The copies are independent afterwards:
 * changing theme.colors on a finished theme leaves those groups as they were, while palette()
 * reads the roles anew at each call.
 */
#include "kit/style/desktop_app_theme.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_style.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QApplication>

DesktopTheme buildDesktopTheme()
{
    DesktopTheme theme;
    theme.fontFamilies = DesktopThemeFonts::families();

    // A reference, so the assignments land in the theme itself. The groups below read from it and
    // must stay after this block.
    DesktopThemeColors &c = theme.colors;
    c.seed = DesktopPalette::accent;
    c.primary = DesktopPalette::accent;
    c.secondary = DesktopPalette::accent;
    c.onPrimary = DesktopPalette::white;
    c.onSecondary = DesktopPalette::white;
    c.primaryContainer = DesktopPalette::accentContainer;
    c.secondaryContainer = DesktopPalette::accentContainer;
    c.onPrimaryContainer = DesktopPalette::primaryText;
    c.onSecondaryContainer = DesktopPalette::primaryText;
    c.surface = DesktopPalette::white;
    c.onSurface = DesktopPalette::regularText;
    c.onSurfaceVariant = DesktopPalette::secondaryText;
    c.error = DesktopPalette::error;
    c.pageBackground = DesktopPalette::pageBackground;
    c.outline = DesktopPalette::border;
    c.outlineVariant = DesktopPalette::divider;
    c.disabled = DesktopPalette::disabledText;
    c.disabledFill = DesktopPalette::disabledFill;
    c.hint = DesktopPalette::placeholder;
    c.menuBorder = DesktopPalette::menuBorder;
    c.weekday = DesktopPalette::weekdayText;
    c.heading = DesktopPalette::primaryText;
    c.body = DesktopPalette::regularText;

    DesktopThemeButtons &b = theme.buttons;
    b.minimumSize = QSize(64, 32);
    // QMargins takes left, top, right, bottom, so this is 15 at the sides and 4 above and below.
    b.padding = QMargins(15, 4, 15, 4);
    b.textPixelSize = 14;
    b.textWeight = QFont::Medium;
    b.radius = 10;
    b.filledGround = c.primary;
    b.filledText = c.onPrimary;
    b.disabledGround = c.disabledFill;
    b.disabledText = c.disabled;
    b.textButtonText = c.primary;
    b.outlinedText = c.body;
    b.outlinedBorder = c.outline;

    DesktopThemeMenus &m = theme.menus;
    m.ground = c.surface;
    m.verticalPadding = 4;
    m.maximumHeight = 320;
    // Side width 1 and corner radius 10; the shadow is not a setting here, as the border adds it
    // when it paints.
    m.border = DesktopMenuBorder(1, c.menuBorder, 10);
    m.itemMinimumHeight = 34;
    m.itemPaddingLeft = 20;
    m.itemPaddingRight = 32;
    m.itemTextPixelSize = 14;
    m.itemText = c.body;
    m.itemSelectedText = c.primary;
    m.itemDisabledText = c.disabled;
    m.itemHoverGround = c.disabledFill;

    DesktopThemeInputs &i = theme.inputs;
    i.contentPadding = QMargins(11, 4, 11, 4);
    i.fill = c.surface;
    i.radius = 10;
    i.border = c.outline;
    i.focusedBorder = c.primary;
    i.errorBorder = c.error;
    // The colour roles have no disabled border, so the menu border serves; it has the same value
    // as DesktopPalette::disabledBorder.
    i.disabledBorder = c.menuBorder;
    i.text = c.body;
    i.hint = c.hint;

    DesktopThemeDatePicker &d = theme.datePicker;
    d.ground = c.surface;
    d.radius = 10;
    d.headerGround = c.surface;
    d.headerText = c.heading;
    d.weekdayPixelSize = 12;
    d.weekdayText = c.weekday;
    d.dayPixelSize = 14;
    d.dayText = c.body;
    d.selectedDayGround = c.primary;
    d.selectedDayText = c.onPrimary;
    d.disabledDayText = c.disabled;
    d.dayHighlight = c.primaryContainer;
    // The same colour as dayHighlight, so a highlighted day and a range look alike in ground
    // colour.
    d.rangeGround = c.primaryContainer;
    d.divider = c.outlineVariant;

    theme.dialogGround = c.surface;
    theme.dialogRadius = 14;
    theme.dialogTitlePixelSize = 18;
    theme.dialogTitleColor = c.heading;
    theme.cardGround = c.surface;
    theme.cardRadius = 4;
    theme.cardBorder = c.outline;
    theme.roundCheckBoxes = true;
    return theme;
}

QPalette DesktopTheme::palette() const
{
    // Roles not set below keep the colours of this base palette.
    QPalette palette = desktopPalette();
    // setColor without a group writes the active, inactive and disabled groups alike, so the
    // disabled colours further down must come after these calls or they would be overwritten.
    palette.setColor(QPalette::Window, colors.pageBackground);
    palette.setColor(QPalette::WindowText, colors.body);
    palette.setColor(QPalette::Base, colors.surface);
    palette.setColor(QPalette::Text, colors.body);
    palette.setColor(QPalette::PlaceholderText, colors.hint);
    palette.setColor(QPalette::Button, colors.surface);
    palette.setColor(QPalette::ButtonText, colors.body);
    palette.setColor(QPalette::Highlight, colors.primary);
    palette.setColor(QPalette::HighlightedText, colors.onPrimary);
    palette.setColor(QPalette::Link, colors.primary);
    palette.setColor(QPalette::Mid, colors.outline);
    palette.setColor(QPalette::Midlight, colors.outlineVariant);
    // Disabled text is greyed in each role that widgets draw text with: plain windows, input
    // fields and buttons.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, colors.disabled);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, colors.disabledFill);
    palette.setColor(QPalette::Disabled, QPalette::Button, colors.disabledFill);
    return palette;
}

QFont DesktopTheme::font(int pixelSize, QFont::Weight weight) const
{
    QFont font;
    font.setFamilies(fontFamilies);
    // A size in pixels replaces any point size the default font brought along, so the text does
    // not follow the screen's point scaling.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void applyDesktopAppTheme(QApplication &application, const DesktopTheme &theme)
{
    // Goes first, so that the theme's palette and font are set last and stand over whatever this
    // call has put in place.
    applyDesktopTheme(application);
    QApplication::setPalette(theme.palette());
    QApplication::setFont(theme.font(14));
}
