#pragma once

#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_detail_target.h"
#include "features/messages/work_notice_item.h"

#include <QtCore/QString>

#include <optional>
#include <variant>

// A page of the menu the notice names; the member audit opens from "worker-member-audit".
struct WorkNoticeMenuDetailTarget
{
    QString menuKey;
    // Empty when the notice names no member.
    QString memberId;

    friend bool operator==(const WorkNoticeMenuDetailTarget &, const WorkNoticeMenuDetailTarget &) = default;
};

// An approval task resolved through the approval module, its task detail checked.
struct WorkNoticeApprovalDetailTarget
{
    ApprovalDetailEntry entry;

    friend bool operator==(const WorkNoticeApprovalDetailTarget &,
                           const WorkNoticeApprovalDetailTarget &) = default;
};

// A business record built directly from the notice's business identity.
struct WorkNoticeBusinessDetailTarget
{
    ApprovalDetailEntry entry;

    friend bool operator==(const WorkNoticeBusinessDetailTarget &,
                           const WorkNoticeBusinessDetailTarget &) = default;
};

// What opening a notice leads to.
using WorkNoticeDetailTarget =
    std::variant<WorkNoticeMenuDetailTarget, WorkNoticeApprovalDetailTarget, WorkNoticeBusinessDetailTarget>;

// The entry an approval or business target opens; none for a menu target.
std::optional<ApprovalDetailEntry> workNoticeDetailEntry(const WorkNoticeDetailTarget &target);

// A workflow notice: approval or workflow type, workflow source, or a "workflow_" scene.
bool isApprovalWorkNotice(const WorkNoticeItem &notice);
// The entry of the notice's own business identity, when its business type is known; reads nothing.
std::optional<ApprovalDetailEntry> businessDetailEntryFromWorkNotice(const WorkNoticeItem &notice);
// What the approval module resolves an approval notice from; none for other notices.
std::optional<ApprovalDetailTargetSource> approvalDetailSourceFromWorkNotice(const WorkNoticeItem &notice);
