/*
 * The resubmit flag is tested before the codes: ["approve"] gives {true, false}, but {false,
 * false} when flagged.
 */
#include "features/approvals/todo/models/approval_action_policy.h"

ApprovalActionPolicy ApprovalActionPolicy::resolve(const QStringList &actionCodes, bool resubmitTask)
{
    if (resubmitTask) {
        return {};
    }
    return {actionCodes.contains(QStringLiteral("approve"), Qt::CaseSensitive),
            actionCodes.contains(QStringLiteral("reject"), Qt::CaseSensitive)};
}
