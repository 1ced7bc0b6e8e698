#pragma once

#include "features/dashboards/todo_item_vo.h"

#include <QtCore/QString>

#include <optional>

// The three kinds of calendar events, in the order the workbench lists them.
enum class ScheduleEventType
{
    entry,
    exit,
    personal,
};

// "entry", "exit" or "personal".
QString scheduleEventTypeKey(ScheduleEventType type);

// One event of a day, the same in both business domains.
struct ScheduleEvent
{
    // The project id, or the to-do's id.
    QString id;
    ScheduleEventType type = ScheduleEventType::entry;
    // The project name, or the to-do's title.
    QString title;
    // Projects only.
    std::optional<QString> clientName;
    std::optional<QString> projectStatus;
    std::optional<QString> projectNo;
    // To-dos only.
    std::optional<TodoItemVo> todo;

    friend bool operator==(const ScheduleEvent &, const ScheduleEvent &) = default;
};
