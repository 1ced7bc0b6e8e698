#pragma once

#include "core/tenant/management_permission_context.h"
#include "features/workers/desktop_worker_rows.h"
#include "features/workers/pages/desktop_worker_list_parts.h"
#include "kit/list_page/desktop_query_list_page_of.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>

class DesktopModalRoute;
class DesktopWorkerAuditController;

struct DesktopWorkerAuditWorkspaceInputs
{
    QPointer<DesktopWorkerAuditController> audits;
    QPointer<ManagementPermissionContext> permissions;
    // False once the console is gone.
    std::function<bool()> canAudit;
    std::function<QCoro::Task<void>()> openingLoad;
};

// The entry audit workspace of the worker console: the applications with their filters and paging
// (neither while the controller names one member, as a worker notice's tab does), "审核" on a pending
// application for an auditor and "查看" on every other, each opening the audit dialog. A list-page
// definition over the shell's (or the notice tab's) audit controller; it keeps nothing in the
// destination's page state.
class DesktopWorkerAuditWorkspace final
    : public DesktopQueryListPageOf<DesktopWorkerAuditWorkspaceInputs, DesktopWorkerAuditMember>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerAuditWorkspace)

public:
    static inline const QString nameKey = QStringLiteral("workerName");
    static inline const QString phoneKey = QStringLiteral("phone");
    static inline const QString statusKey = QStringLiteral("auditStatus");

    using Inputs = DesktopWorkerAuditWorkspaceInputs;

    explicit DesktopWorkerAuditWorkspace(Inputs inputs, QWidget *parent = nullptr);
    ~DesktopWorkerAuditWorkspace() override;

    // Resets the controller's action state and opens the application's dialog.
    void openMember(const QString &memberId);
    QList<DesktopModalRoute *> openDialogs() const;

    static Unit unit();

private:
    DesktopWorkerOpenDialogs m_dialogs;
};
