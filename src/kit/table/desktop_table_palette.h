/*
 * Names the colours used to draw tables, some taken from the kit palette and others fixed here,
 * all as compile-time constants with nothing to initialise.
 */
#pragma once

#include "kit/style/desktop_palette.h"

// The colours that carry state in tables; the rest come from the kit palette.
namespace DesktopTablePalette {
inline constexpr QColor grid = DesktopPalette::divider;
inline constexpr QColor headerBackground = desktopArgb(0xFFF8F8F9);
inline constexpr QColor headerText = desktopArgb(0xFF515A6E);
inline constexpr QColor bodyText = DesktopPalette::regularText;
inline constexpr QColor accent = DesktopPalette::accent;
// Equal to rowNumberText but a constant of its own, so changing one leaves the other alone.
inline constexpr QColor inactiveSort = desktopArgb(0xFF909399);
inline constexpr QColor rowNumberText = desktopArgb(0xFF909399);
inline constexpr QColor currentRow = desktopArgb(0xFFEBF5FF);
// Shares its value with headerBackground and editableStripe without being tied to them.
inline constexpr QColor hoverRow = desktopArgb(0xFFF8F8F9);
inline constexpr QColor stripedRow = desktopArgb(0xFFFAFAFA);
inline constexpr QColor row = DesktopPalette::white;
inline constexpr QColor disabledAction = DesktopPalette::placeholder;
inline constexpr QColor editableStripe = desktopArgb(0xFFF8F8F9);
} // namespace DesktopTablePalette
