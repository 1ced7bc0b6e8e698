#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the worker management routes answer from. Rows are JSON as the service sends them, so a test can
// seed any shape (a number where a text belongs, "projectIds" that is no list) besides the ordinary
// ones.
struct WorkerRoutesSeed
{
    // "/mobile/menu/worker-management": the "data" as sent (the three console entries by default).
    nlohmann::ordered_json menu = defaultMenu();
    // "/erp/selector/project/options": the projects, filtered by "projectName" (a part of the name)
    // and paged by "pageNum"/"pageSize"; the "data" is the page's list.
    std::vector<nlohmann::ordered_json> projects;
    // "/erp/worker/members/list": the members, filtered by "memberId" and "auditStatus" (equal) and
    // "workerNameSnapshot" and "phoneSnapshot" (a part of the text); the member audit, leave and
    // profile routes change them. A member's "workerId" is the report row's "userId".
    std::vector<nlohmann::ordered_json> members;
    // "/erp/worker/attendance/list": the records, filtered by the name and phone (a part), the project
    // id and the three statuses (equal), the project name (a part) and "params[beginTime]" /
    // "params[endTime]" (the work date within the range's days). A record's "memberId" names its member.
    std::vector<nlohmann::ordered_json> attendance;
    // The labour report a preview proposes: the rule's identity and shift lengths, the scene, and the
    // overtime price per hour. A preview also carries "previewToken", a key the client does not know.
    nlohmann::ordered_json rule = {{"calculationRuleId", "9001"}, {"calculationRuleVersion", 3},
                                   {"normalShiftMinutes", 480},   {"overtimeShiftMinutes", 60},
                                   {"sceneType", "daily_work"},   {"overtimeUnitPrice", "45.00"}};
    // The reports the submit made, oldest first: {"reportId","reportBillNo","attendanceIds","report"}.
    std::vector<nlohmann::ordered_json> reports;
    // Whole bodies sent instead of a route's own answer, by method and path after the prefix, e.g.
    // "POST /erp/worker/attendance/report-submit".
    std::map<std::string, nlohmann::ordered_json> replies;

    static nlohmann::ordered_json defaultMenu();
};

// The worker management routes over one seed. Every member locks; handlers run on the service's
// threads. Refusals answer code 500 with the reason, as the service refuses a business rule.
class WorkerRoutesState final
{
public:
    explicit WorkerRoutesState(WorkerRoutesSeed seed = {});

    WorkerRoutesSeed seed() const;
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }

    // The answer of a worker route, given the method and the request path after the prefix.
    ServiceReply answer(const ServiceRequest &request, const std::string &path, const std::string &prefix);

private:
    nlohmann::ordered_json memberList(const ServiceRequest &request) const;
    nlohmann::ordered_json attendanceList(const ServiceRequest &request) const;
    nlohmann::ordered_json projectOptions(const ServiceRequest &request) const;
    nlohmann::ordered_json auditMember(const nlohmann::ordered_json &body);
    nlohmann::ordered_json leaveMember(const nlohmann::ordered_json &body);
    nlohmann::ordered_json updateProfile(const nlohmann::ordered_json &body);
    nlohmann::ordered_json auditAttendance(const nlohmann::ordered_json &body);
    nlohmann::ordered_json preview(const nlohmann::ordered_json &body) const;
    nlohmann::ordered_json submit(const nlohmann::ordered_json &body);

    mutable std::mutex m_mutex;
    WorkerRoutesSeed m_seed;
};

// Installs GET "/mobile/menu/worker-management", "/erp/selector/project/options" (unless another module
// serves the projects; the seed's still name the previews' snapshots), "/erp/worker/members/list" and
// "/erp/worker/attendance/list", POST "/erp/worker/members/audit", "/erp/worker/members/leave",
// "/erp/worker/attendance/audit", "/erp/worker/attendance/report-preview" and
// "/erp/worker/attendance/report-submit", and PUT "/erp/worker/members/profile" at the prefix.
std::shared_ptr<WorkerRoutesState> installWorkerRoutes(LocalService &service, WorkerRoutesSeed seed = {},
                                                       const std::string &prefix = {},
                                                       bool installProjectOptions = true);

// A console menu item: {"menuKey","title","path","icon","group","permission","enabled"}.
nlohmann::ordered_json workerMenuItem(const std::string &menuKey, const std::string &title,
                                      bool enabled = true);
// A member: {"memberId","workerId","workerNameSnapshot","phoneSnapshot","auditStatus", "workType",
// "employmentType","skillLevel","normalUnitPrice","projectScopeType","projectIds","auditRemark",
// "auditTime","createTime","leaveTime"}; the working terms are null for a pending member when empty.
nlohmann::ordered_json workerMember(const std::string &memberId, const std::string &name,
                                    const std::string &phone, const std::string &auditStatus,
                                    const std::string &createTime);
// A clock-in record of a member at a project on a day, with its hours and statuses; the report
// fields follow from them ("ready" for an approved completed record, "open" otherwise).
nlohmann::ordered_json workerAttendance(const std::string &attendanceId, const nlohmann::ordered_json &member,
                                        const nlohmann::ordered_json &project, const std::string &workDate,
                                        const std::string &attendanceStatus, const std::string &auditStatus,
                                        const std::string &normalHours, const std::string &overtimeHours);
// A project option: {"projectId","projectNo","projectName","clientName","clientPrincipal",
// "projectManagerId","projectManagerName","establishDate","entryDate","exitDate"}.
nlohmann::ordered_json workerProject(const std::string &projectId, const std::string &projectNo,
                                     const std::string &projectName, const std::string &clientName);
