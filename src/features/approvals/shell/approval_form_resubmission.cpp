/*
 * Carries a returned task's seed and a coordinator through a form tab. Busy state, failure text
 * and saving are passed on to the coordinator, whose change signals are repeated as this object's
 * own.
 */
#include "features/approvals/shell/approval_form_resubmission.h"

#include "features/approvals/todo/controllers/approval_resubmit_coordinator.h"

ApprovalFormResubmission::ApprovalFormResubmission(ApprovalResubmitSeed seed,
                                                   ApprovalResubmitCoordinator *coordinator, QObject *parent)
    : DesktopFormResubmission(parent)
    , m_seed(std::move(seed))
    , m_coordinator(coordinator)
{
    // The coordinator must not be null here; as a child it is deleted with this object.
    coordinator->setParent(this);
    connect(coordinator, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

ApprovalFormResubmission::~ApprovalFormResubmission()
{
    // The pointer clears itself if the coordinator was deleted first, so dispose is skipped then.
    if (m_coordinator) {
        m_coordinator->dispose();
    }
}

QString ApprovalFormResubmission::businessId() const
{
    return m_seed.businessId;
}

bool ApprovalFormResubmission::isBusy() const
{
    return m_coordinator && m_coordinator->isBusy();
}

std::optional<QString> ApprovalFormResubmission::failureMessage() const
{
    return m_coordinator ? m_coordinator->failureMessage() : std::nullopt;
}

QCoro::Task<bool> ApprovalFormResubmission::submit(Snapshot snapshot, RightCheck canSubmit, SaveStep save)
{
    QPointer<ApprovalResubmitCoordinator> coordinator = m_coordinator;
    // Without a coordinator nothing is saved and the result is false.
    if (!coordinator) {
        co_return false;
    }
    co_return co_await coordinator->submit(std::move(snapshot), std::move(canSubmit), std::move(save),
                                           m_seed);
}
