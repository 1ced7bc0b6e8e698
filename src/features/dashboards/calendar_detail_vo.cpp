/*
 * Parses a day's three lists and flattens them into one list of ScheduleEvent. Entries and exits
 * share projectEvent, while to-dos are mapped separately and carry their whole source record.
 */
#include "features/dashboards/calendar_detail_vo.h"

#include "core/json_fields.h"
#include "core/json_records.h"

namespace {

// Takes the shared base, so an entry and an exit map alike. The id is the project's, hence a
// project listed under both entries and exits gives two events with equal ids that differ in type.
ScheduleEvent projectEvent(const CalendarProjectVo &project, ScheduleEventType type)
{
    ScheduleEvent event;
    event.id = project.projectId;
    event.type = type;
    event.title = project.projectName;
    event.clientName = project.clientName;
    event.projectStatus = project.projectStatus;
    event.projectNo = project.projectNo;
    return event;
}

} // namespace

CalendarDetailVo CalendarDetailVo::fromJson(const Json &map)
{
    CalendarDetailVo detail;
    detail.entryProjects = jsonRecordsOf<EntryProjectVo>(JsonFields::member(map, "entryProjects"));
    detail.exitProjects = jsonRecordsOf<ExitProjectVo>(JsonFields::member(map, "exitProjects"));
    detail.todoItems = jsonRecordsOf<TodoItemVo>(JsonFields::member(map, "todoItems"));
    return detail;
}

QList<ScheduleEvent> CalendarDetailVo::toScheduleEvents() const
{
    QList<ScheduleEvent> events;
    // One event results from each record, so the three sizes give the exact length: 2 entries, 1
    // exit and 3 to-dos reserve 6.
    events.reserve(entryProjects.size() + exitProjects.size() + todoItems.size());
    for (const EntryProjectVo &project : entryProjects) {
        events.append(projectEvent(project, ScheduleEventType::entry));
    }
    for (const ExitProjectVo &project : exitProjects) {
        events.append(projectEvent(project, ScheduleEventType::exit));
    }
    for (const TodoItemVo &item : todoItems) {
        ScheduleEvent event;
        event.id = item.id;
        event.type = ScheduleEventType::personal;
        event.title = item.title;
        event.todo = item;
        events.append(event);
    }
    return events;
}
