/*
 * Sets up a centred label in the secondary text colour that lets mouse events through to whatever
 * lies beneath it.
 */
#include "kit/table/desktop_table_empty_state.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

DesktopTableEmptyState::DesktopTableEmptyState(const QString &label, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("desktop-table-empty-state"));
    // Plain text keeps markup characters in the label visible as typed.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFont(DesktopThemeFonts::font(14));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
    setPalette(palette);
    setText(label);
}
