/*
 * Builds and updates a wrapping plain-text label in the error colour, hidden at first. Setting a
 * text shows it and an empty text hides it, unless the line was reserved, which is remembered as a
 * dynamic property on the label itself.
 */
#include "kit/feedback/desktop_error_line.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>

QLabel *createDesktopErrorLine(const QString &objectName, QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName(objectName);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setFont(DesktopThemeFonts::font(13));
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::error);
    line->setPalette(palette);
    line->hide();
    return line;
}

namespace {
const char *const reservedLine = "desktopErrorLineReserved";
} // namespace

void setDesktopErrorLine(QLabel *line, const QString &text)
{
    if (line->text() != text) {
        line->setText(text);
    }
    // A reserved line stays visible while empty, because a hidden label would give up its minimum
    // height in the layout.
    line->setVisible(!text.isEmpty() || line->property(reservedLine).toBool());
}

void reserveDesktopErrorLine(QLabel *line)
{
    line->setProperty(reservedLine, true);
    line->setMinimumHeight(line->fontMetrics().lineSpacing());
    line->setVisible(true);
}
