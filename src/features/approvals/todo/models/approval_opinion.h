#pragma once

#include "features/approvals/todo/models/flow_history_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What happened at one node of a flow's history.
enum class ApprovalStatus
{
    unknown,
    initiated,
    approved,
    rejected,
    waiting,
    copy,
    skipped,
    delegate
};

// One workflow history node as the detail shows it.
struct ApprovalOpinion
{
    QString nodeName;
    // Who acted (or started the flow); empty when no name is known.
    QString personName;
    std::optional<QString> time;
    ApprovalStatus status = ApprovalStatus::unknown;
    std::optional<QString> comment;
    std::optional<QString> runDuration;

    friend bool operator==(const ApprovalOpinion &, const ApprovalOpinion &) = default;
};

// Every node of the history, oldest first. Nodes with a time are ordered by it among the positions
// such nodes hold (equal times keep their order); nodes without one stay where they were sent.
QList<ApprovalOpinion> buildApprovalOpinions(const FlowHistoryListVo &history);
