#pragma once

#include "core/json.h"
#include "features/dashboards/calendar_project_vo.h"
#include "features/dashboards/schedule_event.h"
#include "features/dashboards/todo_item_vo.h"

#include <QtCore/QList>

// One calendar day in detail. The body's "date" is not kept.
struct CalendarDetailVo
{
    QList<EntryProjectVo> entryProjects;
    QList<ExitProjectVo> exitProjects;
    QList<TodoItemVo> todoItems;

    // Lenient: a list that is missing or not a list is empty, elements that are not objects are
    // skipped.
    static CalendarDetailVo fromJson(const Json &map);

    // All entries, then all exits, then the to-dos, each group in the order received.
    QList<ScheduleEvent> toScheduleEvents() const;

    friend bool operator==(const CalendarDetailVo &, const CalendarDetailVo &) = default;
};
