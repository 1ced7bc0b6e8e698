/*
 * Tests which alternative the action state holds; idle, succeeded and failed all count as not
 * busy.
 */
#include "features/approvals/todo/controllers/approval_action_state.h"

bool isApprovalActionBusy(const ApprovalActionState &state)
{
    return std::holds_alternative<ApprovalActionPreparing>(state) ||
           std::holds_alternative<ApprovalActionRefreshingTask>(state) ||
           std::holds_alternative<ApprovalActionSubmitting>(state);
}
