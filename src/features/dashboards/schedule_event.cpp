/*
 * Turns each event type into its fixed text key; a value outside the three enumerators falls back
 * to "entry".
 */
#include "features/dashboards/schedule_event.h"

QString scheduleEventTypeKey(ScheduleEventType type)
{
    switch (type) {
    case ScheduleEventType::entry:
        return QStringLiteral("entry");
    case ScheduleEventType::exit:
        return QStringLiteral("exit");
    case ScheduleEventType::personal:
        return QStringLiteral("personal");
    }
    return QStringLiteral("entry");
}
