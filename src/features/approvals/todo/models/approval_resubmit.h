#pragma once

#include "features/approvals/business/app_business_type.h"

#include <QtCore/QString>

#include <optional>
#include <variant>

// The returned task a form resubmits: prepared by the approval detail, handed to the form it opens.
struct ApprovalResubmitSeed
{
    // May be empty.
    QString instanceId;
    QString businessId;
    AppBusinessType businessType = AppBusinessType::unknown;
    QString businessKey;
    // The returned task, when already known.
    std::optional<QString> taskId;

    // A business id, a known type, and an instance id or a task id.
    bool isValid() const;
    ApprovalResubmitSeed copyWith(QString instanceId, std::optional<QString> taskId) const;

    friend bool operator==(const ApprovalResubmitSeed &, const ApprovalResubmitSeed &) = default;
};

// The task the resolver found and checked.
struct ApprovalResubmitContext
{
    // Completed with the instance id and the task id found.
    ApprovalResubmitSeed seed;
    // As the task detail gives it.
    QString taskId;

    friend bool operator==(const ApprovalResubmitContext &, const ApprovalResubmitContext &) = default;
};

enum class ApprovalResubmitPhase
{
    idle,
    validatingTask,
    savingBusiness,
    submittingWorkflow,
    succeeded,
    failed
};

enum class ApprovalResubmitFailureStage
{
    validatingTask,
    savingBusiness,
    submittingWorkflow
};

struct ApprovalResubmitIdle
{
    ApprovalResubmitPhase phase() const { return ApprovalResubmitPhase::idle; }
    friend bool operator==(const ApprovalResubmitIdle &, const ApprovalResubmitIdle &) = default;
};

struct ApprovalResubmitValidatingTask
{
    ApprovalResubmitPhase phase() const { return ApprovalResubmitPhase::validatingTask; }
    friend bool operator==(const ApprovalResubmitValidatingTask &,
                           const ApprovalResubmitValidatingTask &) = default;
};

struct ApprovalResubmitSavingBusiness
{
    ApprovalResubmitPhase phase() const { return ApprovalResubmitPhase::savingBusiness; }
    friend bool operator==(const ApprovalResubmitSavingBusiness &,
                           const ApprovalResubmitSavingBusiness &) = default;
};

struct ApprovalResubmitSubmittingWorkflow
{
    ApprovalResubmitPhase phase() const { return ApprovalResubmitPhase::submittingWorkflow; }
    friend bool operator==(const ApprovalResubmitSubmittingWorkflow &,
                           const ApprovalResubmitSubmittingWorkflow &) = default;
};

struct ApprovalResubmitSucceeded
{
    ApprovalResubmitPhase phase() const { return ApprovalResubmitPhase::succeeded; }
    friend bool operator==(const ApprovalResubmitSucceeded &, const ApprovalResubmitSucceeded &) = default;
};

struct ApprovalResubmitFailed
{
    ApprovalResubmitFailureStage stage = ApprovalResubmitFailureStage::validatingTask;
    // Whether an earlier or this attempt saved the record.
    bool businessSaved = false;
    QString message;

    ApprovalResubmitPhase phase() const { return ApprovalResubmitPhase::failed; }
    friend bool operator==(const ApprovalResubmitFailed &, const ApprovalResubmitFailed &) = default;
};

using ApprovalResubmitState =
    std::variant<ApprovalResubmitIdle, ApprovalResubmitValidatingTask, ApprovalResubmitSavingBusiness,
                 ApprovalResubmitSubmittingWorkflow, ApprovalResubmitSucceeded, ApprovalResubmitFailed>;

ApprovalResubmitPhase approvalResubmitPhase(const ApprovalResubmitState &state);
// Validating, saving and submitting.
bool isApprovalResubmitBusy(const ApprovalResubmitState &state);
// Only a failed state has one; it tells whether the record is already saved.
std::optional<QString> approvalResubmitFailureMessage(const ApprovalResubmitState &state);
