#pragma once

#include "shell/worker_console/desktop_worker_member_audit.h"

#include <QCoro/QCoroTask>

#include <memory>

class DesktopWorkerAuditController;
class WorkerManagementRepository;

// The member audit a worker entry notice opens: an audit controller whose query names that member,
// page 1, 20 a page; loading reads its members and options together.
class DesktopWorkerNoticeMemberAudit final : public DesktopWorkerMemberAudit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerNoticeMemberAudit)

public:
    DesktopWorkerNoticeMemberAudit(std::shared_ptr<const WorkerManagementRepository> repository,
                                   const QString &memberId, QObject *parent = nullptr);
    ~DesktopWorkerNoticeMemberAudit() override;

    DesktopWorkerAuditController *auditController() const { return m_audit; }

    QCoro::Task<void> load() override;
    bool hasMember(const QString &memberId) const override;
    // Disposes the audit controller, which detaches and disposes its member controller.
    void dispose() override;

private:
    static QCoro::Task<void> loadTogether(QCoro::Task<void> members, QCoro::Task<void> options);

    DesktopWorkerAuditController *m_audit;
};
