#include "kit/style/desktop_plain_tool_tip.h"

#include <QtGui/QTextDocument>
#include <QtWidgets/QWidget>

QString desktopPlainToolTip(const QString &text)
{
    // Qt shows a tooltip that does not look like markup as it is; only one that does is escaped and
    // marked as rich text, so that its markup shows literally.
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setDesktopPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(desktopPlainToolTip(text));
}
