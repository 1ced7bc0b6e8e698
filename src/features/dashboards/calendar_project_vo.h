#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// A project on the calendar: the same fields whether it enters or leaves a site that day.
struct CalendarProjectVo
{
    // Never absent: an absent or null value is the empty text, a number its decimal text.
    QString projectId;
    QString projectNo;
    QString projectName;
    // None when absent, null or empty.
    std::optional<QString> clientName;
    std::optional<QString> clientPrincipal;
    std::optional<QString> projectManagerName;
    std::optional<QString> entryDate;
    std::optional<QString> exitDate;
    std::optional<QString> projectStatus;

    friend bool operator==(const CalendarProjectVo &, const CalendarProjectVo &) = default;

protected:
    static CalendarProjectVo read(const Json &map);
};

// A project entering a site on the day.
struct EntryProjectVo final : CalendarProjectVo
{
    static EntryProjectVo fromJson(const Json &map);
};

// A project leaving a site on the day.
struct ExitProjectVo final : CalendarProjectVo
{
    static ExitProjectVo fromJson(const Json &map);
};
