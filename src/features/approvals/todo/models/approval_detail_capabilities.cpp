/*
 * Turns the entry's two identity checks, which exclude each other, into three load flags; with
 * neither, all stay false.
 */
#include "features/approvals/todo/models/approval_detail_capabilities.h"

ApprovalDetailCapabilities ApprovalDetailCapabilities::fromEntry(const ApprovalDetailEntry &entry)
{
    if (entry.canOpenNeutralFallback()) {
        return {false, true, false};
    }
    if (entry.hasResolvedBusinessIdentity()) {
        return {entry.allowsComments(), true, entry.type() != ApprovalDetailEntryType::business};
    }
    return {};
}
