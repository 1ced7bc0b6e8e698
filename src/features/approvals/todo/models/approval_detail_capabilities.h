#pragma once

#include "features/approvals/todo/models/approval_detail_entry.h"

// What an opened detail may load besides its business record.
struct ApprovalDetailCapabilities
{
    bool supportsComments = false;
    bool supportsWorkflowHistory = false;
    bool supportsTaskContext = false;

    // A neutral fallback shows only the history; a resolved identity adds the entry's comments and,
    // for task and instance entries, the task context; anything else loads nothing.
    static ApprovalDetailCapabilities fromEntry(const ApprovalDetailEntry &entry);

    friend bool operator==(const ApprovalDetailCapabilities &, const ApprovalDetailCapabilities &) = default;
};
