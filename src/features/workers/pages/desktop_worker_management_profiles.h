#pragma once

#include "core/tenant/management_permission_context.h"
#include "features/workers/desktop_worker_rows.h"
#include "features/workers/pages/desktop_worker_list_parts.h"
#include "kit/list_page/desktop_query_list_page_of.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class DesktopModalRoute;
class DesktopWorkerProfileController;
class DesktopWorkspaceContextController;

struct DesktopWorkerProfileWorkspaceInputs
{
    QPointer<DesktopWorkerProfileController> profiles;
    DesktopWorkspaceContextController *context = nullptr;
    QPointer<ManagementPermissionContext> permissions;
    // False once the console is gone.
    std::function<bool()> canEdit;
    std::function<bool()> canLeave;
    // The console's load the new workspace waits for before its scroll and row come back.
    std::function<QCoro::Task<void>()> openingLoad;
};

// The profile workspace of the worker console: the admitted workers with their name and phone
// filters, eleven columns, the detail "工人档案详情" and, by right, "维护" (the profile edit dialog)
// and "离场" (the leave dialog). A list-page definition over the shell's profile controller; the page
// context keeps only the two filters as typed, the table's scroll and the selected row.
class DesktopWorkerProfileWorkspace final
    : public DesktopQueryListPageOf<DesktopWorkerProfileWorkspaceInputs, DesktopWorkerProfile>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerProfileWorkspace)

public:
    static inline const QString nameKey = QStringLiteral("workerName");
    static inline const QString phoneKey = QStringLiteral("phone");

    using Inputs = DesktopWorkerProfileWorkspaceInputs;

    explicit DesktopWorkerProfileWorkspace(Inputs inputs, QWidget *parent = nullptr);
    ~DesktopWorkerProfileWorkspace() override;

    // The filter texts as typed.
    QString workerNameText() const;
    QString phoneText() const;
    void focusWorkerName();
    // The selected profile: a hint for the table only; the openings check it against the page.
    std::optional<QString> currentProfileId() const { return highlightedRow(); }
    void selectProfile(const QString &memberId);
    void clearCurrentProfile();

    void openProfileDetail(const QString &memberId);
    // Each does nothing unless its right, the selected profile and its state allow it.
    void openLeaveDialog();
    void openProfileEditDialog();
    QList<DesktopModalRoute *> openDialogs() const;

    static Unit unit();

private:
    QString projectNames(const DesktopWorkerProfile &profile) const;

    DesktopWorkerOpenDialogs m_dialogs;
};
