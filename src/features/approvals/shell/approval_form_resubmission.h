#pragma once

#include "features/approvals/todo/models/approval_resubmit.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QtCore/QPointer>

class ApprovalResubmitCoordinator;

// The resubmission a form tab works through: the returned task's seed and a coordinator of the
// form's own, which re-checks the task, saves the record and completes the task.
class ApprovalFormResubmission final : public DesktopFormResubmission
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApprovalFormResubmission)

public:
    // Takes the coordinator over.
    ApprovalFormResubmission(ApprovalResubmitSeed seed, ApprovalResubmitCoordinator *coordinator,
                             QObject *parent = nullptr);
    ~ApprovalFormResubmission() override;

    const ApprovalResubmitSeed &seed() const { return m_seed; }
    QString businessId() const override;
    bool isBusy() const override;
    std::optional<QString> failureMessage() const override;
    QCoro::Task<bool> submit(Snapshot snapshot, RightCheck canSubmit, SaveStep save) override;

private:
    ApprovalResubmitSeed m_seed;
    QPointer<ApprovalResubmitCoordinator> m_coordinator;
};
