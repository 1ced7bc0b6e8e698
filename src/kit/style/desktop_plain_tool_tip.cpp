#include "kit/style/desktop_plain_tool_tip.h"

#include <QtWidgets/QWidget>

QString desktopPlainToolTip(const QString &text)
{
    if (text.isEmpty()) {
        return {};
    }
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setDesktopPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(desktopPlainToolTip(text));
}
