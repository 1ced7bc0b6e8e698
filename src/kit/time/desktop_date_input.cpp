/*
 * Sets up the base choice input with its icon name and object name.
 */
#include "kit/time/desktop_date_input.h"

DesktopDateInput::DesktopDateInput(const QString &placeholder, QWidget *parent)
    : DesktopChoiceInput(QStringLiteral("calendar_today"), placeholder, parent)
{
    setObjectName(QStringLiteral("desktop-date-input"));
}
