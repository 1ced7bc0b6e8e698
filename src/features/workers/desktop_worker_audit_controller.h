#pragma once

#include "features/workers/desktop_worker_busy_notifier.h"
#include "features/workers/desktop_worker_drafts.h"
#include "features/workers/desktop_worker_rows.h"
#include "features/workers/worker_management_member_controller.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <optional>

// The entry applications and their audit, for the console's audit area and for a work notice that
// names one member.
class DesktopWorkerAuditController final : public DesktopWorkerBusyNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerAuditController)

public:
    // Takes the member controller over (a new one at page 1, page size 10, no filters, over the
    // factory routes, when none is given).
    explicit DesktopWorkerAuditController(WorkerManagementMemberController *members = nullptr,
                                          QObject *parent = nullptr);
    ~DesktopWorkerAuditController() override;

    WorkerManagementMemberController *memberController() const { return m_members; }

    QList<DesktopWorkerAuditMember> members() const;
    // The query names one member (a work notice's audit).
    bool isTargetedMemberRead() const;
    bool isLoading() const;
    bool hasError() const;
    std::optional<QString> errorMessage() const;
    qint64 total() const;
    int page() const;
    int pageSize() const;
    QString auditStatus() const;
    QString phone() const;
    QString workerName() const;

    std::optional<DesktopWorkerAuditOptions> options() const;
    bool isLoadingOptions() const;
    bool hasOptionsError() const;
    std::optional<QString> optionsErrorMessage() const;
    bool isAuditing() const;
    std::optional<QString> actionErrorMessage() const;

    // A targeted read reads its own query again; otherwise page 1 of 10 without filters.
    QCoro::Task<void> load();
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadOptions();
    // That page with that page size; the filters stay.
    QCoro::Task<void> setPage(int page, int pageSize);
    // Page 1 at the current page size with these filters (name and phone trimmed) and no member.
    QCoro::Task<void> search(QString auditStatus, QString phone, QString workerName);
    // False at once while an audit runs; otherwise the action's answer.
    QCoro::Task<bool> audit(DesktopWorkerAuditDraft draft);
    // The rule the draft breaks, which `audit` refuses it with; none when it may be sent.
    static std::optional<QString> refusalOf(const DesktopWorkerAuditDraft &draft);
    void resetActionState();

    // Also detaches and disposes the member controller.
    void dispose() override;

private:
    WorkerManagementMemberController *m_members;
};
