/*
 * Copies a schedule event into a flat row, taking the content and done state from its to-do when
 * it has one.
 */
#include "features/dashboards/desktop_schedule_event.h"

DesktopScheduleEvent DesktopScheduleEvent::fromRoot(const ScheduleEvent &event)
{
    DesktopScheduleEvent row;
    row.type = event.type;
    row.title = event.title;
    row.clientName = event.clientName;
    row.projectStatus = event.projectStatus;
    if (event.todo) {
        row.content = event.todo->content;
        row.isDone = event.todo->isDone();
    }
    return row;
}
