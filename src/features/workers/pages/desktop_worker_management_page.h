#pragma once

#include "core/async/shared_result.h"
#include "core/tenant/management_permission_context.h"
#include "features/workers/desktop_worker_management_entry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopStateView;
class DesktopWorkerAttendanceController;
class DesktopWorkerAuditController;
class DesktopWorkerAuditWorkspace;
class DesktopWorkerManagementController;
class DesktopWorkerProfileController;
class DesktopWorkerProfileWorkspace;
class DesktopWorkspaceContextController;
class DesktopWorkspaceHeader;
class QVBoxLayout;

// What the shell hands the worker console page. The four controllers are the shell's, shared by the
// four destinations, and outlive the page.
struct DesktopWorkerManagementPageInputs
{
    DesktopWorkerManagementController *menu = nullptr;
    DesktopWorkerProfileController *profiles = nullptr;
    DesktopWorkerAuditController *audits = nullptr;
    DesktopWorkerAttendanceController *attendance = nullptr;
    // The one area shown; none for the console with its chips.
    std::optional<DesktopWorkerManagementMenuKind> kind;
    // Every right no callback answers is refused.
    bool readOnly = false;
    // A callback answering nothing leaves the right to `readOnly` and the permission codes.
    using Right = std::function<std::optional<bool>()>;
    Right canAudit;
    Right canAuditAttendance;
    Right canEdit;
    Right canLeave;
    // The destination's page state: the profile filters, the table's scroll and its selected row.
    DesktopWorkspaceContextController *contextController = nullptr;
};

// The worker console: learns from the console menu which worker areas the account may use, picks one
// (profiles first), loads it and shows its workspace; the console alone shows a chip per area. It
// holds no business data: lists, filters and selections live in the shell's controllers, so every
// destination shows the same rows.
class DesktopWorkerManagementPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerManagementPage)

public:
    explicit DesktopWorkerManagementPage(DesktopWorkerManagementPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopWorkerManagementPage() override;

    // The rights, answered now.
    bool canAudit() const;
    bool canAuditAttendance() const;
    bool canGenerateReport() const;
    bool canEdit() const;
    bool canLeave() const;
    // The same rights as checks that refuse once the page is gone.
    static std::function<bool()> rightWhileShown(QPointer<const DesktopWorkerManagementPage> page,
                                                 bool (DesktopWorkerManagementPage::*right)() const);

    ManagementPermissionContext *permissionContext() const { return m_permissions; }
    // The kind of the workspace shown: fixed, else selected, else the first entry's; none without entries.
    std::optional<DesktopWorkerManagementMenuKind> shownKind() const;
    std::optional<DesktopWorkerManagementMenuKind> selectedKind() const { return m_selected; }

    // Reads the menu again (or only when not loaded yet), picks the area and loads its data.
    QCoro::Task<void> loadWorkspace(bool refreshMenu = true);
    // What a chip does: shows that area and loads what it still lacks.
    void selectEntry(const DesktopWorkerManagementEntry &entry);
    // Ctrl+F: the focus goes to the profile workspace's worker-name filter.
    void focusSearch();

    DesktopWorkspaceHeader *header() const { return m_header; }
    DesktopButton *refreshButton() const { return m_refresh; }
    DesktopStateView *stateView() const { return m_state; }
    QWidget *menuPanel() const { return m_menuPanel; }
    QWidget *workspace() const { return m_workspace; }
    DesktopWorkerProfileWorkspace *profileWorkspace() const;
    DesktopWorkerAuditWorkspace *auditWorkspace() const;

private:
    using Right = DesktopWorkerManagementPageInputs::Right;

    void changed();
    void rebuild();
    void rebuildHeader(bool shown, std::optional<DesktopWorkerManagementMenuKind> kind);
    void rebuildMenu();
    void showWorkspace(DesktopWorkerManagementMenuKind kind);
    void clearWorkspace();
    QWidget *makeWorkspace(DesktopWorkerManagementMenuKind kind);
    std::optional<DesktopWorkerManagementEntry> entryForKind(DesktopWorkerManagementMenuKind kind) const;
    bool rightOf(const Right &callback, const QString &code) const;
    // The load a newly built workspace waits for before its view state comes back.
    QCoro::Task<void> openingLoad() const;
    void beginWorkspaceLoad();
    void endWorkspaceLoad();
    QCoro::Task<void> loadKind(DesktopWorkerManagementMenuKind kind);
    QCoro::Task<void> loadProfiles();

    DesktopWorkerManagementPageInputs m_inputs;
    QPointer<DesktopWorkerManagementController> m_menu;
    QPointer<DesktopWorkerProfileController> m_profiles;
    QPointer<DesktopWorkerAuditController> m_audits;
    QPointer<DesktopWorkerAttendanceController> m_attendance;
    QPointer<DesktopWorkspaceContextController> m_context;
    QPointer<ManagementPermissionContext> m_permissions;
    bool m_ownsPermissions = false;
    std::optional<DesktopWorkerManagementMenuKind> m_selected;
    std::optional<SharedResult<void>> m_workspaceLoad;

    QVBoxLayout *m_layout = nullptr;
    DesktopWorkspaceHeader *m_header = nullptr;
    std::optional<DesktopWorkerManagementMenuKind> m_headerKind;
    DesktopButton *m_refresh = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    DesktopStateView *m_state = nullptr;
    QWidget *m_statePanel = nullptr;
    QWidget *m_menuPanel = nullptr;
    QList<QPointer<DesktopButton>> m_chips;
    QString m_chipSignature;
    QWidget *m_workspace = nullptr;
    std::optional<DesktopWorkerManagementMenuKind> m_workspaceKind;
};
