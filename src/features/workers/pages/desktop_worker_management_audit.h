#pragma once

#include "core/tenant/management_permission_context.h"
#include "features/workers/desktop_worker_rows.h"
#include "features/workers/pages/desktop_worker_list_parts.h"
#include "kit/list_page/desktop_list_page.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class DesktopModalRoute;
class DesktopQueryList;
class DesktopWorkerAuditController;
class DesktopWorkspaceContextController;

// The entry audit workspace of the worker console: the applications with their filters and paging
// (neither while the controller names one member, as a worker notice's tab does), "审核" on a pending
// application for an auditor and "查看" on every other, each opening the audit dialog. A list-page
// definition over the shell's (or the notice tab's) audit controller; it keeps nothing in the
// destination's page state.
class DesktopWorkerAuditWorkspace final : public DesktopListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerAuditWorkspace)

public:
    static inline const QString nameKey = QStringLiteral("workerName");
    static inline const QString phoneKey = QStringLiteral("phone");
    static inline const QString statusKey = QStringLiteral("auditStatus");

    struct Inputs
    {
        DesktopWorkerAuditController *audits = nullptr;
        ManagementPermissionContext *permissions = nullptr;
        // False once the console is gone.
        std::function<bool()> canAudit;
        std::function<QCoro::Task<void>()> openingLoad;
    };

    explicit DesktopWorkerAuditWorkspace(Inputs inputs, QWidget *parent = nullptr);
    ~DesktopWorkerAuditWorkspace() override;

    // Resets the controller's action state and opens the application's dialog.
    void openMember(const QString &memberId);
    QList<DesktopModalRoute *> openDialogs() const;

private:
    using Holder = std::shared_ptr<QPointer<DesktopWorkerAuditWorkspace>>;

    DesktopWorkerAuditWorkspace(Inputs inputs, DesktopQueryList *list,
                                DesktopWorkspaceContextController *context, Holder holder, QWidget *parent);
    static DesktopListPageDefinition definitionOf(const Inputs &inputs, Holder holder);
    static DesktopQueryList *listOf(DesktopWorkerAuditController *audits);
    std::optional<DesktopWorkerAuditMember> memberOnPage(const QString &memberId) const;

    Inputs m_inputs;
    QPointer<DesktopWorkerAuditController> m_audits;
    QPointer<ManagementPermissionContext> m_permissions;
    DesktopQueryList *m_list = nullptr;
    DesktopWorkerOpenDialogs m_dialogs;
};
