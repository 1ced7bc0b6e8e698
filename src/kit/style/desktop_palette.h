#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

// Every colour of the kit, in one place: the form palette, the theme's extra roles and the tone tables
// of buttons, tags, toasts and dialogs. Widgets take their colours from here, never from literals.

constexpr QColor desktopArgb(quint32 argb)
{
    return QColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF),
                  int((argb >> 24) & 0xFF));
}

namespace DesktopPalette {
// Form palette, shared by forms, controls, dialogs and toasts.
inline constexpr QColor primaryText = desktopArgb(0xFF303133);
inline constexpr QColor regularText = desktopArgb(0xFF606266);
inline constexpr QColor secondaryText = desktopArgb(0xFF909399);
inline constexpr QColor placeholder = desktopArgb(0xFFC0C4CC);
inline constexpr QColor disabledText = desktopArgb(0xFFA8ABB2);
inline constexpr QColor border = desktopArgb(0xFFDCDFE6);
inline constexpr QColor disabledBorder = desktopArgb(0xFFE4E7ED);
inline constexpr QColor disabledFill = desktopArgb(0xFFF5F7FA);
inline constexpr QColor accent = desktopArgb(0xFF409EFF);
inline constexpr QColor error = desktopArgb(0xFFF56C6C);
inline constexpr QColor warning = desktopArgb(0xFFE6A23C);
inline constexpr QColor success = desktopArgb(0xFF67C23A);

// Theme roles beyond the form palette.
inline constexpr QColor white = desktopArgb(0xFFFFFFFF);
inline constexpr QColor accentContainer = desktopArgb(0xFFEBF5FF);
inline constexpr QColor divider = desktopArgb(0xFFEBEEF5);
inline constexpr QColor pageBackground = desktopArgb(0xFFF5F7FB);
inline constexpr QColor menuBorder = desktopArgb(0xFFE4E7ED);
inline constexpr QColor weekdayText = desktopArgb(0xFF515A6E);

// Surfaces.
inline constexpr QColor panelBorder = desktopArgb(0xFFE4E7ED);
inline constexpr QColor cardBorder = desktopArgb(0xFFE5E7EB);
inline constexpr QColor asideBackground = desktopArgb(0xFFF8F8F9);
inline constexpr QColor slate = desktopArgb(0xFF0F172A);
inline constexpr QColor slateText = desktopArgb(0xFF475569);
inline constexpr QColor darkSlateText = desktopArgb(0xFF1E293B);
inline constexpr QColor mutedText = desktopArgb(0xFF909399);
inline constexpr QColor lightText = desktopArgb(0xFF94A3B8);
inline constexpr QColor summaryBlue = desktopArgb(0xFF3B82F6);
inline constexpr QColor barrier = desktopArgb(0x80000000);
inline constexpr QColor veil = desktopArgb(0xE6FFFFFF);

// Details of single components.
inline constexpr QColor multiLineHint = desktopArgb(0xFF9499A6);
inline constexpr QColor modalDivider = desktopArgb(0xFFE8E8E8);
inline constexpr QColor modalWarningTone = desktopArgb(0xFFB9824E);
inline constexpr QColor errorNoticeFill = desktopArgb(0xFFFEF0F0);
inline constexpr QColor noticeErrorText = desktopArgb(0xFFE24B4A);
inline constexpr QColor noticeErrorFill = desktopArgb(0xFFFFF1F0);
inline constexpr QColor noticeSuccessText = desktopArgb(0xFF2BA471);
inline constexpr QColor noticeSuccessFill = desktopArgb(0xFFEAF7F5);
inline constexpr QColor tagDefaultText = desktopArgb(0xFF909399);
inline constexpr QColor tagDefaultFill = desktopArgb(0xFFEBEEF5);
} // namespace DesktopPalette

enum class DesktopPlainButtonTone
{
    Primary,
    Success,
    Warning,
    Danger
};
enum class DesktopTagTone
{
    Primary,
    Success,
    Info,
    Warning,
    Danger
};
enum class DesktopToastType
{
    Success,
    Error,
    Info,
    Warning
};
enum class DesktopModalActionTone
{
    Primary,
    Warning,
    Danger
};

struct DesktopPlainButtonColors
{
    QColor foreground;
    QColor fill;
    QColor border;
    QColor disabledForeground;
    QColor disabledBorder;
};

struct DesktopTagColors
{
    QColor text;
    QColor fill;
};

struct DesktopWebTagColors
{
    QColor text;
    QColor fill;
    QColor border;
};

struct DesktopToastTone
{
    QString label;
    QColor foreground;
    QColor background;
    QColor border;
    QString icon;
};

DesktopPlainButtonColors desktopPlainButtonColors(DesktopPlainButtonTone tone);
DesktopWebTagColors desktopWebTagColors(DesktopTagTone tone);
// The colours of an approval status word; any other word gets the default grey.
DesktopTagColors desktopStatusTagColors(const QString &word);
// The group of a business type code ("payment", "invoice", …), empty for an unknown code.
QString desktopBusinessTagGroup(const QString &typeCode);
DesktopTagColors desktopBusinessTagColors(const QString &typeCode);
DesktopToastTone desktopToastTone(DesktopToastType type);
QColor desktopModalToneColor(DesktopModalActionTone tone);
