#pragma once

#include "core/json.h"
#include "core/session/management_domain_scope.h"
#include "features/workers/desktop_worker_clock_site_repository.h"
#include "features/workers/worker_management_repository.h"

#include <functional>
#include <memory>

class ApiClient;
class SessionRegistry;

// The body of an av profile update and of an approving av entry audit, from the factory request's
// data: "normalUnitPrice" must be a decimal above 0 with at most two decimals once trailing zeros are
// dropped (else ApiException "班单价必须大于0，最多两位小数"); "memberId", "workType",
// "employmentType", "skillLevel", "normalUnitPrice" and "projectScopeType" copied (null when absent) and
// "projectIds", empty for the scope "all".
Json avWorkerProfileCommand(const Json &data);

// The attendance, clock-in site and site-project routes of an av management session, for the
// controllers written against the factory routes: each admits only its paths, sends them to the av
// routes, and checks before and after each request that the session scope is the bound one
// ("工人管理会话已变化，请重新进入") and that the rights of the call still hold
// ("当前无权执行此工人管理操作"). A request it does not take fails with UnsupportedError naming it,
// before anything is sent. A check failing after a write keeps its error although the service acted.
class AvWorkerAttendanceRepositories final
{
public:
    using Check = std::function<bool()>;

    // ArgumentError "AV 考勤需要 AV 管理会话" unless the scope is of the av domain and the client (the
    // management realm's by default) serves that realm.
    AvWorkerAttendanceRepositories(Check attendanceEnabled, Check canCreateSite, Check canAuditAttendance,
                                   Check canEditSite, Check canReadAttendance, Check canReadSites,
                                   ManagementDomainScope scope, SessionRegistry &registry,
                                   ApiClient *client = nullptr);
    ~AvWorkerAttendanceRepositories();

    // The attendance list and its audit; the labour report routes are refused.
    const std::shared_ptr<const WorkerManagementRepository> &attendance() const { return m_attendance; }
    // The clock-in sites and the worker-app settings.
    const std::shared_ptr<const DesktopWorkerClockSiteRepository> &sites() const { return m_sites; }
    // The project options of the site form, alone.
    const std::shared_ptr<const WorkerManagementRepository> &siteProjects() const { return m_siteProjects; }

private:
    std::shared_ptr<const WorkerManagementRepository> m_attendance;
    std::shared_ptr<const DesktopWorkerClockSiteRepository> m_sites;
    std::shared_ptr<const WorkerManagementRepository> m_siteProjects;
};

// The entry audit, profile and console menu routes of an av management session, checked as the
// attendance routes are, a missing read right failing with "当前无权查看工人管理" and a missing leave
// right with "当前无权办理工人离场". The console menu is made here from the read rights.
class AvWorkerMemberRepositories final
{
public:
    using Check = std::function<bool()>;

    // ArgumentError "AV 工人管理需要 AV 管理会话" as above; StateError "工人管理会话已变化，请重新进入"
    // when the scope is no longer the registry's.
    AvWorkerMemberRepositories(Check canAuditMembers, Check canEditProfiles, Check canLeave,
                               Check canReadAttendance, Check canReadAudit, Check canReadProfiles,
                               ManagementDomainScope scope, SessionRegistry &registry,
                               ApiClient *client = nullptr);
    ~AvWorkerMemberRepositories();

    const std::shared_ptr<const WorkerManagementRepository> &audit() const { return m_audit; }
    const std::shared_ptr<const WorkerManagementRepository> &profiles() const { return m_profiles; }
    // "worker-member-audit", "worker-profile" and "worker-attendance", each while its read right holds.
    const std::shared_ptr<const WorkerManagementGateway> &menu() const { return m_menu; }

private:
    std::shared_ptr<const WorkerManagementRepository> m_audit;
    std::shared_ptr<const WorkerManagementRepository> m_profiles;
    std::shared_ptr<const WorkerManagementGateway> m_menu;
};
