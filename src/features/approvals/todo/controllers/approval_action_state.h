#pragma once

#include "features/approvals/todo/models/approval_action_policy.h"

#include <variant>

// Nothing has run since the detail controller was made.
struct ApprovalActionIdle
{
    friend bool operator==(const ApprovalActionIdle &, const ApprovalActionIdle &) = default;
};

// A resubmission is being prepared.
struct ApprovalActionPreparing
{
    friend bool operator==(const ApprovalActionPreparing &, const ApprovalActionPreparing &) = default;
};

// Approve re-reads the task before it submits.
struct ApprovalActionRefreshingTask
{
    friend bool operator==(const ApprovalActionRefreshingTask &,
                           const ApprovalActionRefreshingTask &) = default;
};

struct ApprovalActionSubmitting
{
    ApprovalActionKind kind = ApprovalActionKind::approve;
    friend bool operator==(const ApprovalActionSubmitting &, const ApprovalActionSubmitting &) = default;
};

struct ApprovalActionSucceeded
{
    ApprovalActionKind kind = ApprovalActionKind::approve;
    friend bool operator==(const ApprovalActionSucceeded &, const ApprovalActionSucceeded &) = default;
};

// The message is the detail controller's error.
struct ApprovalActionFailed
{
    friend bool operator==(const ApprovalActionFailed &, const ApprovalActionFailed &) = default;
};

// The state of the detail's one running action.
using ApprovalActionState =
    std::variant<ApprovalActionIdle, ApprovalActionPreparing, ApprovalActionRefreshingTask,
                 ApprovalActionSubmitting, ApprovalActionSucceeded, ApprovalActionFailed>;

// Preparing, refreshing the task and submitting.
bool isApprovalActionBusy(const ApprovalActionState &state);
