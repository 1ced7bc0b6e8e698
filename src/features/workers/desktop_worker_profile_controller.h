#pragma once

#include "features/workers/desktop_worker_busy_notifier.h"
#include "features/workers/desktop_worker_drafts.h"
#include "features/workers/desktop_worker_rows.h"
#include "features/workers/worker_management_member_controller.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <optional>

// The admitted workers: their profiles, a leave and a profile update.
class DesktopWorkerProfileController final : public DesktopWorkerBusyNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerProfileController)

public:
    // Takes the member controller over (a new one at page 1, page size 10, status "approved", over the
    // factory routes, when none is given).
    explicit DesktopWorkerProfileController(WorkerManagementMemberController *members = nullptr,
                                            QObject *parent = nullptr);
    ~DesktopWorkerProfileController() override;

    WorkerManagementMemberController *memberController() const { return m_members; }

    QList<DesktopWorkerProfile> profiles() const;
    DesktopWorkerProfileFilter filter() const;
    bool isLoading() const;
    bool hasError() const;
    std::optional<QString> errorMessage() const;
    qint64 total() const;
    int page() const;
    int pageSize() const { return m_pageSize; }

    std::optional<DesktopWorkerAuditOptions> options() const;
    bool isLoadingOptions() const;
    bool hasOptionsError() const;
    std::optional<QString> optionsErrorMessage() const;
    bool isSaving() const;
    std::optional<QString> actionErrorMessage() const;
    // Neither loading nor failed, and an approved profile of the current page has that member id.
    bool canEditProfile(const QString &memberId) const;
    // The labels of the loaded options; the code itself when it is not among them.
    QString workTypeLabel(const std::optional<QString> &code) const;
    QString employmentTypeLabel(const std::optional<QString> &code) const;
    QString skillLevelLabel(const std::optional<QString> &code) const;

    // Page 1 of 10 of the current query.
    QCoro::Task<void> load();
    // That page with that page size, which is kept for later reads; the filters stay.
    QCoro::Task<void> setPage(int page, int pageSize);
    // Page 1 at the kept page size with the filter's texts trimmed, approved workers only.
    QCoro::Task<void> applyFilter(DesktopWorkerProfileFilter filter);
    QCoro::Task<void> resetFilter();
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadOptions();
    QCoro::Task<QList<DesktopWorkerAuditProjectOption>> loadProjectPage(QString keyword, int page) const;
    // False at once while a profile action runs or when the member may not be edited; updateProfile
    // also while the list or the options are not loaded.
    QCoro::Task<bool> leave(DesktopWorkerLeaveDraft draft);
    QCoro::Task<bool> updateProfile(DesktopWorkerProfileDraft draft);
    void resetActionState();

    // Also detaches and disposes the member controller.
    void dispose() override;

private:
    static QCoro::Task<QList<DesktopWorkerAuditProjectOption>>
    desktopProjectPage(QCoro::Task<QList<WorkerManagementProjectOption>> read);

    WorkerManagementMemberController *m_members;
    int m_pageSize = 10;
};
