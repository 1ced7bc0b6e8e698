#pragma once

#include "core/json.h"

// The workbench counts of the signed-in user; only the waiting to-dos are kept.
struct WorkbenchSummaryVo
{
    qint64 todoCount = 0;

    // Absent data gives 0. Present data must be an object whose "todoCount", "finishCount" and
    // "copyCount" are JSON integers or absent; anything else fails with FormatError naming the key.
    static WorkbenchSummaryVo fromJson(const Json &data);

    friend bool operator==(const WorkbenchSummaryVo &, const WorkbenchSummaryVo &) = default;
};
