/*
 * Holds the rules for resubmitting a returned record: when a seed is usable, and what a
 * resubmission state means to its observers. The state is a variant whose alternatives each report
 * their own phase, and the busy test builds on that phase.
 */
#include "features/approvals/todo/models/approval_resubmit.h"

bool ApprovalResubmitSeed::isValid() const
{
    const bool hasTask = taskId && !taskId->trimmed().isEmpty();
    return !businessId.trimmed().isEmpty() && businessType != AppBusinessType::unknown &&
           (!instanceId.trimmed().isEmpty() || hasTask);
}

ApprovalResubmitSeed ApprovalResubmitSeed::copyWith(QString newInstanceId,
                                                    std::optional<QString> newTaskId) const
{
    // The values are positional and must follow the field order of the struct. A task id of none
    // clears the seed's old one.
    return {std::move(newInstanceId), businessId, businessType, businessKey, std::move(newTaskId)};
}

ApprovalResubmitPhase approvalResubmitPhase(const ApprovalResubmitState &state)
{
    return std::visit([](const auto &value) { return value.phase(); }, state);
}

bool isApprovalResubmitBusy(const ApprovalResubmitState &state)
{
    switch (approvalResubmitPhase(state)) {
    case ApprovalResubmitPhase::validatingTask:
    case ApprovalResubmitPhase::savingBusiness:
    case ApprovalResubmitPhase::submittingWorkflow:
        return true;
    case ApprovalResubmitPhase::idle:
    case ApprovalResubmitPhase::succeeded:
    case ApprovalResubmitPhase::failed:
        break;
    }
    return false;
}

std::optional<QString> approvalResubmitFailureMessage(const ApprovalResubmitState &state)
{
    const auto *failed = std::get_if<ApprovalResubmitFailed>(&state);
    if (!failed) {
        return std::nullopt;
    }
    // This stage is tested first because reaching it already means the record was saved, whatever
    // businessSaved says. A failure while validating with businessSaved set gets the second
    // wording, which points to an earlier save.
    if (failed->stage == ApprovalResubmitFailureStage::submittingWorkflow) {
        return QStringLiteral("业务已保存，但流程重提失败：") + failed->message;
    }
    if (failed->businessSaved) {
        return QStringLiteral("此前业务已保存，本次重提未完成：") + failed->message;
    }
    return failed->message;
}
