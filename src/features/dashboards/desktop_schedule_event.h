#pragma once

#include "features/dashboards/schedule_event.h"

#include <QtCore/QString>

#include <optional>

// An event row of the workbench's day dialog.
struct DesktopScheduleEvent
{
    ScheduleEventType type = ScheduleEventType::entry;
    QString title;
    // Projects only.
    std::optional<QString> clientName;
    // The project's status code; projects only.
    std::optional<QString> projectStatus;
    // The to-do's content; none for projects.
    std::optional<QString> content;
    // The to-do is done; false for projects.
    bool isDone = false;

    static DesktopScheduleEvent fromRoot(const ScheduleEvent &event);

    friend bool operator==(const DesktopScheduleEvent &, const DesktopScheduleEvent &) = default;
};
