#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QtCore/QPointer>

#include <memory>

class DesktopShellState;
class DesktopWorkerAttendanceController;
class DesktopWorkerAuditController;
class DesktopWorkerManagementController;
class DesktopWorkerProfileController;
class DesktopWorkspaceContextController;
class WorkerManagementRepository;

// The worker console of a factory shell: the console menu controller (made by the factory this module
// installs, as the catalog needs it before any feature exists) with its page context, and the profile,
// audit and attendance controllers, all over the factory routes of the shell's client. They live as
// long as the shell and are released in that order. An av shell gets none of them yet.
class DesktopWorkersShellFeature final : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkersShellFeature)

public:
    explicit DesktopWorkersShellFeature(DesktopShellState &state);
    ~DesktopWorkersShellFeature() override;

    // Registers the module and installs the console and notice-audit factories.
    static void registerModule();
    // The worker routes of a shell: its client, bound to its scope.
    static std::shared_ptr<const WorkerManagementRepository> repositoryOf(DesktopShellState &state);

    void dispose() override;

    DesktopWorkerManagementController *management() const;
    DesktopWorkspaceContextController *managementContext() const { return m_managementContext; }
    DesktopWorkerProfileController *profiles() const { return m_profiles; }
    DesktopWorkerAuditController *audits() const { return m_audits; }
    DesktopWorkerAttendanceController *attendance() const { return m_attendance; }

private:
    QPointer<DesktopShellState> m_state;
    QPointer<DesktopWorkerManagementController> m_management;
    DesktopWorkspaceContextController *m_managementContext = nullptr;
    DesktopWorkerProfileController *m_profiles = nullptr;
    DesktopWorkerAuditController *m_audits = nullptr;
    DesktopWorkerAttendanceController *m_attendance = nullptr;
    bool m_disposed = false;
};
