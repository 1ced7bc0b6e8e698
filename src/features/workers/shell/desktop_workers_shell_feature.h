#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class AvWorkerRosterController;
class DesktopShellState;
class DesktopWorkerAttendanceController;
class DesktopWorkerAuditController;
class DesktopWorkerClockSiteController;
class DesktopWorkerManagementController;
class DesktopWorkerNoticeMemberAudit;
class DesktopWorkerProfileController;
class DesktopWorkspaceContextController;
class WorkerManagementRepository;

// The worker areas of a shell: the console menu controller (made by the factory this module installs,
// as the catalog needs it before any feature exists) with its page context, the profile, audit and
// attendance controllers and the clock-in sites with the worker-app settings, over the factory routes
// of the shell's client or, in an av shell, over the av worker adapters; an av shell also keeps the
// worker roster. They live as long as the shell and are disposed with the feature.
class DesktopWorkersShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkersShellFeature)

public:
    explicit DesktopWorkersShellFeature(DesktopShellState &state);

    // Registers the module and installs the console and notice-audit factories.
    static void registerModule();
    // The worker routes of a shell: its client, bound to its scope.
    static std::shared_ptr<const WorkerManagementRepository> repositoryOf(DesktopShellState &state);

    void accessChanged() override;

    DesktopWorkerManagementController *management() const;
    DesktopWorkspaceContextController *managementContext() const { return m_managementContext; }
    DesktopWorkerProfileController *profiles() const { return m_profiles; }
    DesktopWorkerAuditController *audits() const { return m_audits; }
    DesktopWorkerAttendanceController *attendance() const { return m_attendance; }
    DesktopWorkerClockSiteController *clockSites() const { return m_clockSites; }
    DesktopWorkspaceContextController *clockSiteContext() const { return m_clockSiteContext; }
    // The audit controller of a worker notice's tab (its tab id), none for any other tab.
    DesktopWorkerAuditController *noticeAudit(const QString &tabId) const;
    // Keeps the notice audit made for a member, so its tab's page shows it.
    void rememberNoticeAudit(const QString &memberId, DesktopWorkerNoticeMemberAudit *audit);
    // Only in an av shell.
    AvWorkerRosterController *roster() const { return m_roster; }
    DesktopWorkspaceContextController *rosterContext() const { return m_rosterContext; }

private:
    QPointer<DesktopWorkerManagementController> m_management;
    DesktopWorkspaceContextController *m_managementContext = nullptr;
    DesktopWorkerProfileController *m_profiles = nullptr;
    DesktopWorkerAuditController *m_audits = nullptr;
    DesktopWorkerAttendanceController *m_attendance = nullptr;
    DesktopWorkerClockSiteController *m_clockSites = nullptr;
    DesktopWorkspaceContextController *m_clockSiteContext = nullptr;
    AvWorkerRosterController *m_roster = nullptr;
    DesktopWorkspaceContextController *m_rosterContext = nullptr;
    // The notice audits by their tabs' ids; the messages feature owns and releases them.
    QHash<QString, QPointer<DesktopWorkerNoticeMemberAudit>> m_noticeAudits;
    // The read verdicts last passed on to the sites and the roster; a first refusal is passed on too.
    bool m_sitesReadable = true;
    bool m_rosterReadable = true;
    // The signature of the roster's action verdicts last passed on, empty before the first: a form
    // open to edit closes when only its edit right goes.
    QString m_rosterRights;
};
