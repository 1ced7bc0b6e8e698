/*
 * Reads the text as a strict date-time and shortens it for display, as from 2024-03-05 08:07 to
 * 03-05 08:07.
 */
#include "kit/timeline/desktop_workflow_time.h"

#include "core/time/app_time_formatter.h"

QString formatDesktopWorkflowTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    QString iso = trimmed;
    // Only the first blank becomes the ISO separator; the fallbacks return the text without this
    // change.
    const qsizetype blank = iso.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        iso[blank] = QLatin1Char('T');
    }
    const std::optional<AppDateTime> parsed = AppTimeFormatter::parseStrict(iso);
    if (!parsed) {
        return trimmed;
    }
    QDateTime moment = parsed->toDateTime();
    if (!moment.isValid()) {
        return trimmed;
    }
    if (parsed->utc) {
        moment = moment.toLocalTime();
    }
    return moment.toString(QStringLiteral("MM-dd HH:mm"));
}
