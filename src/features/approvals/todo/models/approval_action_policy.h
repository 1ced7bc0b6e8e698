#pragma once

#include <QtCore/QStringList>

// The actions of an approval detail, as its action states name them.
enum class ApprovalActionKind
{
    approve,
    reject,
    prepareResubmit
};

// Which of approve and reject the task offers.
struct ApprovalActionPolicy
{
    bool canApprove = false;
    bool canReject = false;

    // The task's action codes, compared exactly ("approve", "reject"); a task marked for
    // resubmission offers neither. Without a task detail: no codes and no flag.
    static ApprovalActionPolicy resolve(const QStringList &actionCodes, bool resubmitTask);

    friend bool operator==(const ApprovalActionPolicy &, const ApprovalActionPolicy &) = default;
};
