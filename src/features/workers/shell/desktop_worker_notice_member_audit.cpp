/*
 * Provides the audit behind one worker notice: it builds an audit controller whose query is fixed
 * to one member and passes that controller's changes on as its own. Loading starts the member and
 * option reads before waiting for either, and membership is answered from what the controller
 * currently holds.
 */
#include "features/workers/shell/desktop_worker_notice_member_audit.h"

#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/worker_management_repository.h"

namespace {

WorkerManagementMemberQuery noticeQuery(const QString &memberId)
{
    WorkerManagementMemberQuery query;
    query.pageNum = 1;
    query.pageSize = 20;
    query.memberId = memberId;
    return query;
}

} // namespace

DesktopWorkerNoticeMemberAudit::DesktopWorkerNoticeMemberAudit(
    std::shared_ptr<const WorkerManagementRepository> repository, const QString &memberId, QObject *parent)
    : DesktopWorkerMemberAudit(parent)
    , m_audit(new DesktopWorkerAuditController(
          new WorkerManagementMemberController(noticeQuery(memberId), std::move(repository)), this))
{
    connect(m_audit, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

DesktopWorkerNoticeMemberAudit::~DesktopWorkerNoticeMemberAudit() = default;

QCoro::Task<void> DesktopWorkerNoticeMemberAudit::load()
{
    // Both start at once and run side by side.
    QCoro::Task<void> members = m_audit->load();
    QCoro::Task<void> options = m_audit->loadOptions();
    // This function is no coroutine itself: both calls above have run before the joined task is
    // made. The tasks are moved in because that coroutine must own them while it is suspended.
    return loadTogether(std::move(members), std::move(options));
}

QCoro::Task<void> DesktopWorkerNoticeMemberAudit::loadTogether(QCoro::Task<void> members,
                                                               QCoro::Task<void> options)
{
    co_await std::move(members);
    co_await std::move(options);
}

bool DesktopWorkerNoticeMemberAudit::hasMember(const QString &memberId) const
{
    // Before the members are loaded the list has no match and the answer is false.
    for (const DesktopWorkerAuditMember &member : m_audit->members()) {
        if (member.memberId == memberId) {
            return true;
        }
    }
    return false;
}

void DesktopWorkerNoticeMemberAudit::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Cut before the controller is disposed, so nothing it emits while closing reaches this
    // object's listeners.
    disconnect(m_audit, nullptr, this, nullptr);
    m_audit->dispose();
    DesktopWorkerMemberAudit::dispose();
}
