#pragma once

#include <QtCore/QString>

// The timeline's time: month-day hour:minute in local time (UTC texts converted), or the trimmed text
// when it is no date-time.
QString formatDesktopWorkflowTime(const QString &text);
